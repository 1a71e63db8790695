/*
 * Answers the yes-or-no questions of level scripts through a constant table that ties a
 * condition's name and argument list to a small function. The functions keep no state of their
 * own: apart from the fixed answer of IsEditor, they ask the player's records or the active scene
 * at the moment of the call. Arguments are found by position, so args[0] and args[1] follow the
 * order of the argument list in the table row.
 */
#include "game/conditions.h"

#include <array>

#include "core/game.h"
#include "core/scene.h"
#include "player/player.h"

namespace Puzzle {

namespace {

using Core::Args;
using Core::Condition;
using Core::Scene;
using T = Core::ArgType;

// Declared ahead because the table below takes their addresses.
bool HasItem(const Args& args);
bool UsingItem(const Args& args);
bool Completed(const Args& args);
bool NotCompleted(const Args& args);
bool GetData(const Args& args);
bool GetGlobal(const Args& args);
bool IsEditor(const Args& args);

constexpr auto kEntries = std::to_array<Condition::Entry>({
    {"HasItem", &HasItem, {{"item", T::Text}}, "the player holds the item"},
    {"UsingItem",
     &UsingItem,
     {{"item", T::Text}},
     "the item is the player's current item and the player still holds it"},
    {"Completed", &Completed, {{"puzzle", T::Text}}, "the name is in the player's completed list"},
    {"NotCompleted",
     &NotCompleted,
     {{"puzzle", T::Text}},
     "the name is not in the player's completed list"},
    {"GetData",
     &GetData,
     {{"key", T::Text}, {"value", T::Text}},
     "the scene variable equals the value exactly (an unset variable reads as empty text and "
     "logs \"Key[key] not found.\")"},
    {"GetGlobal",
     &GetGlobal,
     {{"key", T::Text}, {"value", T::Text}},
     "the global equals the value exactly (an unset global reads as empty text)"},
    {"IsEditor", &IsEditor, {}, "never: always false in the game"},
});

bool HasItem(const Args& args) {
    return Player::HasItem(args[0]);
}

bool UsingItem(const Args& args) {
    return Player::UsingItem(args[0]);
}

bool Completed(const Args& args) {
    return Player::PuzzleCompleted(args[0]);
}

bool NotCompleted(const Args& args) {
    return !Player::PuzzleCompleted(args[0]);
}

bool GetData(const Args& args) {
    // With no active scene the answer is false whatever value is asked for, an empty one included.
    Scene* scene = Game::ActiveScene();
    // Without a level there is no variable to compare.
    return scene && scene->GetData(args[0]) == args[1];
}

bool GetGlobal(const Args& args) {
    return Player::GetGlobal(args[0], "") == args[1];
}

bool IsEditor(const Args&) {
    return false;
}

}  // namespace

// The span points into the constant table, which lives as long as the program, so a caller may
// keep it.
std::span<const Core::Condition::Entry> GameConditions() {
    return kEntries;
}

}  // namespace Puzzle
