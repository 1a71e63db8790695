// What a component kind tells the lint about itself, declared beside the kind's
// registration in its own floor: the fields that name variables and puzzlers, and a reader
// of the groups it runs and the faults that leave it stuck. The lint (src/authoring) reads
// these tables; nothing on the game's own path does.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Puzzle {
namespace Core {

// How the lint reads a component kind's fields beyond its group names; declared beside the
// kind's registration. Kinds registered below a declared one inherit its declaration.
struct LintFields {
    std::vector<std::string> variables;  // fields naming a scene variable the kind writes
    std::vector<std::string> puzzlers;   // fields naming a puzzler of the same level
};
void DeclareLintFields(std::string_view typeName, LintFields fields);

// A component of the template as a lint reader sees it: its authored fields by name.
class LintComponent {
public:
    virtual ~LintComponent() = default;
    virtual std::optional<std::string> String(std::string_view field) const = 0;
    virtual std::optional<double> Number(std::string_view field) const = 0;
    virtual std::optional<std::size_t> ArrayLength(std::string_view field) const = 0;
    // The JSON path of the field (of the component's type when the field is left out).
    virtual std::string Path(std::string_view field) const = 0;
};

// What a kind finds in one of its components: groups it runs by names it makes up (a dial
// "dial" with two answers runs "dial0" and "dial1"), as (JSON path, group) pairs, and
// faults in its fields that leave it stuck, as errors at their JSON path.
struct LintFacts {
    std::vector<std::pair<std::string, std::string>> groups;
    std::vector<std::pair<std::string, std::string>> faults;
};
using LintReader = void (*)(const LintComponent& component, LintFacts& out);
// Registers a reader for a kind and the kinds derived from it, beside its registration.
void RegisterLintReader(std::string typeName, LintReader reader);

// The tables as declared so far: fields by kind name, and readers in registration order.
const LintFields* DeclaredLintFields(std::string_view typeName);
const std::vector<std::pair<std::string, LintReader>>& LintReaders();

}  // namespace Core
}  // namespace Puzzle
