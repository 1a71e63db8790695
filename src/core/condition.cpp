/*
 * Answers yes-or-no questions about the player and the active scene, asked by name with text
 * arguments. Execute finds the entry through a hash table built on first use, checks the argument
 * count and then calls the predicate, which can therefore index its arguments freely. Items,
 * completed puzzles and globals come from Player and need no level, while GetData needs an active
 * scene.
 */
#include "core/condition.h"

#include <array>
#include <unordered_map>

#include "core/game.h"
#include "core/scene.h"
#include "engine/log.h"
#include "player/player.h"

namespace Puzzle {
namespace Core {

namespace {

using T = ArgType;

// The count must match the rows: too many fail to compile, while too few leave trailing entries
// with an empty name and a null predicate.
constexpr std::array<Condition::Entry, 7> kEntries{{
    {"HasItem", &Condition::HasItem, {{"item", T::Text}}, "the player holds the item"},
    {"UsingItem",
     &Condition::UsingItem,
     {{"item", T::Text}},
     "the item is the player's current item and the player still holds it"},
    {"Completed",
     &Condition::Completed,
     {{"puzzle", T::Text}},
     "the name is in the player's completed list"},
    {"NotCompleted",
     &Condition::NotCompleted,
     {{"puzzle", T::Text}},
     "the name is not in the player's completed list"},
    {"GetData",
     &Condition::GetData,
     {{"key", T::Text}, {"value", T::Text}},
     "the scene variable equals the value exactly (an unset variable reads as empty text and "
     "logs \"Key[key] not found.\")"},
    {"GetGlobal",
     &Condition::GetGlobal,
     {{"key", T::Text}, {"value", T::Text}},
     "the global equals the value exactly (an unset global reads as empty text)"},
    {"IsEditor", &Condition::IsEditor, {}, "never: always false in the game"},
}};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
        std::size_t h = 14695981039346656037ull;  // FNV-1a: short names, looked up per command
        // The cast matters for bytes above 127: where char is signed they would sign-extend and
        // disturb the upper bits of the hash.
        for (const char c : s)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
};

const std::unordered_map<std::string_view, const Condition::Entry*, NameHash, std::equal_to<>>&
Table() {
    // Keys and values both refer to kEntries, so nothing is copied and nothing can dangle. If two
    // entries shared a name, emplace would keep the first.
    static const auto table = [] {
        std::unordered_map<std::string_view, const Condition::Entry*, NameHash, std::equal_to<>> t;
        for (const Condition::Entry& entry : kEntries)
            t.emplace(entry.name, &entry);
        return t;
    }();
    return table;
}

}  // namespace

std::span<const Condition::Entry> Condition::Entries() {
    return kEntries;
}

const Condition::Entry* Condition::Find(std::string_view name) {
    const auto& table = Table();
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

// Failure is false for negative conditions too: NotCompleted without its argument doesn't pass, so
// a faulty script line can't satisfy a test by accident.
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

bool Condition::HasItem(const Args& args) {
    return Player::HasItem(args[0]);
}

bool Condition::UsingItem(const Args& args) {
    return Player::UsingItem(args[0]);
}

bool Condition::Completed(const Args& args) {
    return Player::PuzzleCompleted(args[0]);
}

bool Condition::NotCompleted(const Args& args) {
    return !Player::PuzzleCompleted(args[0]);
}

bool Condition::GetData(const Args& args) {
    Scene* scene = Game::ActiveScene();
    // Without a level there is no variable to compare.
    return scene && scene->GetData(args[0]) == args[1];
}

// Works without a level, unlike GetData, because globals belong to the player and not to the
// scene.
bool Condition::GetGlobal(const Args& args) {
    return Player::GetGlobal(args[0], "") == args[1];
}

bool Condition::IsEditor(const Args&) {
    return false;
}

}  // namespace Core
}  // namespace Puzzle
