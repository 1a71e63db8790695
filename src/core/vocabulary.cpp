/*
 * Holds two process-wide tables, one for actions and one for conditions, and runs their entries by
 * name. Install keeps the caller's span and builds an index of pointers into it; Find searches
 * that index, and Execute goes through Find, checks the arguments and only then calls the
 * function. Before Install both indexes are empty, so a name looked up then is reported as
 * unknown.
 */
#include "core/vocabulary.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/log.h"

namespace Puzzle {
namespace Core {

namespace {

// Action names by length: a handful of candidates each, cheaper than hashing the name for
// every command.
struct ActionTable {
    // Indexed names run to 31 characters at most: the length is the bucket's index, so 32 would
    // fall past the end of byLength.
    static constexpr std::size_t kMaxLength = 32;
    std::span<const Action::Entry> entries;
    std::array<std::vector<const Action::Entry*>, kMaxLength> byLength;
};

ActionTable& Actions() {
    static ActionTable table;
    return table;
}

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a: short names, looked up per command
        // The cast to unsigned char keeps a negative char from being sign-extended into the upper
        // bits of h.
        for (const char c : s)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

struct ConditionTable {
    std::span<const Condition::Entry> entries;
    std::unordered_map<std::string_view, const Condition::Entry*, NameHash, std::equal_to<>> byName;
};

ConditionTable& Conditions() {
    static ConditionTable table;
    return table;
}

}  // namespace

// --- Actions --------------------------------------------------------------------------------

void Action::Install(std::span<const Entry> entries) {
    ActionTable& table = Actions();
    // Starting from a fresh table drops the old buckets, whose pointers lead into the entries
    // being replaced.
    table = ActionTable{};
    table.entries = entries;
    for (const Entry& entry : entries) {
        if (entry.name.size() < ActionTable::kMaxLength)
            table.byLength[entry.name.size()].push_back(&entry);
    }
}

std::span<const Action::Entry> Action::Entries() {
    return Actions().entries;
}

const Action::Entry* Action::Find(std::string_view name) {
    if (name.size() >= ActionTable::kMaxLength) return nullptr;
    // Only names of equal length are compared. Install filled the bucket in registry order, so of
    // two entries with one name the first wins.
    for (const Entry* entry : Actions().byLength[name.size()]) {
        if (entry->name == name) return entry;
    }
    return nullptr;
}

void Action::Execute(std::string_view action, const Args& args) {
    const Entry* entry = Find(action);
    if (!entry) {
        std::string line = "No exist action: ";
        line += action;
        Engine::Log::Info("script", line);
        return;
    }
    if (!CheckArgCount(entry->name, entry->args, args, "the command is skipped")) return;
    entry->handler(args);
}

// --- Conditions -----------------------------------------------------------------------------

void Condition::Install(std::span<const Entry> entries) {
    ConditionTable& table = Conditions();
    table.entries = entries;
    table.byName.clear();
    // emplace leaves an existing key alone, so the first of two equal names wins, as it does for
    // actions.
    for (const Entry& entry : entries)
        table.byName.emplace(entry.name, &entry);
}

std::span<const Condition::Entry> Condition::Entries() {
    return Conditions().entries;
}

const Condition::Entry* Condition::Find(std::string_view name) {
    const auto& byName = Conditions().byName;
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

bool Condition::Execute(std::string_view condition, const Args& args) {
    const Entry* entry = Find(condition);
    if (!entry) {
        std::string line = "No exist condition: ";
        line += condition;
        Engine::Log::Info("script", line);
        return false;
    }
    if (!CheckArgCount(entry->name, entry->args, args, "the condition is false")) return false;
    return entry->predicate(args);
}

}  // namespace Core
}  // namespace Puzzle
