// Where in a level script the command being run comes from, so that a message about it can
// say so: "Level_2: group "openBox", executor 0, command 3: SetVisible: argument 2 (flag) is
// missing; the command is skipped."
#pragma once

#include <string>
#include <string_view>

namespace Puzzle {
namespace Core {

// Views into the level's object name and its script, which outlive the commands run.
struct ScriptPlace {
    std::string_view level;
    std::string_view group;
    int executor = -1;
    int command = -1;
};

// Makes place the current one for its lifetime and restores the one before.
class ScriptPlaceScope {
public:
    explicit ScriptPlaceScope(const ScriptPlace* place);
    ~ScriptPlaceScope();
    ScriptPlaceScope(const ScriptPlaceScope&) = delete;
    ScriptPlaceScope& operator=(const ScriptPlaceScope&) = delete;

private:
    const ScriptPlace* previous;
};

// "Level_2: group "openBox", executor 0, command 3: " while a command runs, else "".
std::string ScriptPlacePrefix();

}  // namespace Core
}  // namespace Puzzle
