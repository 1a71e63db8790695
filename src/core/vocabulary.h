// The script vocabulary: the table of actions a level script's commands name and the table
// of conditions its condition groups test. The interpreter, the lint and the vocabulary
// docs read these tables; the game's top floor fills them once at start (Install), so that
// the interpreter needs none of the floors the actions reach.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/script_args.h"

namespace Puzzle {
namespace Core {

class Action {
public:
    using Handler = void (*)(const Args& args);

    struct Entry {
        std::string_view name;
        Handler handler;
        ArgList args;
        std::string_view summary;  // what it does, for the vocabulary docs
    };

    // The table, in registry order; the entries must outlive every use (a static table).
    // Installing again replaces it.
    static void Install(std::span<const Entry> entries);

    // Runs one action by name. An unknown name logs "No exist action: " + name; a command
    // missing an argument the action reads logs one line naming both and is skipped.
    static void Execute(std::string_view action, const Args& args);

    // The installed entries, in registry order; empty before Install.
    static std::span<const Entry> Entries();
    static const Entry* Find(std::string_view name);
};

class Condition {
public:
    using Predicate = bool (*)(const Args& args);

    struct Entry {
        std::string_view name;
        Predicate predicate;
        ArgList args;
        std::string_view summary;  // what makes it true, for the vocabulary docs
    };

    static void Install(std::span<const Entry> entries);

    // Evaluates one condition by name. An unknown name logs "No exist condition: " + name
    // and is false; so is a condition missing an argument it reads (one line naming it).
    static bool Execute(std::string_view condition, const Args& args);

    static std::span<const Entry> Entries();
    static const Entry* Find(std::string_view name);
};

}  // namespace Core
}  // namespace Puzzle
