// The condition registry: the predicates a level script's condition groups test, by name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/script_args.h"

namespace Puzzle {
namespace Core {

class Condition {
public:
    using Predicate = bool (*)(const Args& args);

    struct Entry {
        std::string_view name;
        Predicate predicate;
        ArgList args;
        std::string_view summary;  // what makes it true, for the vocabulary docs
    };

    // Evaluates one condition by name. An unknown name logs "No exist condition: " + name
    // and is false; so is a condition missing an argument it reads (one line naming it).
    static bool Execute(std::string_view condition, const Args& args);

    // The seven entries, in registry order.
    static std::span<const Entry> Entries();
    static const Entry* Find(std::string_view name);

    static bool HasItem(const Args& args);
    static bool UsingItem(const Args& args);
    static bool Completed(const Args& args);
    static bool NotCompleted(const Args& args);
    static bool GetData(const Args& args);
    static bool GetGlobal(const Args& args);
    static bool IsEditor(const Args& args);
};

}  // namespace Core
}  // namespace Puzzle
