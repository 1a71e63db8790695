/*
 * Turns a command's name and its text arguments into one call on the active scene, the player, the
 * shell's UI or the audio. A constant table ties each name to its handler and to the arguments
 * that handler reads. Execute looks the name up, checks the argument count against the entry and
 * only then calls the handler, so handlers index their arguments without testing the size. The
 * scene, UI and audio are fetched afresh from Game on each call and may be null, in which case the
 * handler quietly leaves them alone. Code that calls a handler directly must do the count check
 * itself.
 */
#include "core/action.h"

#include <array>
#include <vector>

#include "core/game.h"
#include "core/scene.h"
#include "elements/mover.h"
#include "engine/animator.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "media/audio.h"
#include "player/player.h"
#include "ui/game_ui.h"
#include "ui/raycast.h"
#include "ui/toggle_button.h"

namespace Puzzle {
namespace Core {

namespace {

using T = ArgType;
// Shared by the argument count check and the bad-value reports, so a command dropped for either
// reason ends its log line with the same outcome.
constexpr std::string_view kSkipped = "the command is skipped";

// Registry order is part of the vocabulary: keep it.
constexpr std::array<Action::Entry, 29> kEntries{{
    {"RunAction",
     &Action::RunAction,
     {{"group", T::Group}},
     "runs the group now, to its end, before the next command"},
    {"SwitchScene",
     &Action::SwitchScene,
     {{"level", T::Text}},
     "asks the shell to open the level (replaced 0.6 s later)"},
    {"SetVisible",
     &Action::SetVisible,
     {{"node", T::Node}, {"flag", T::Flag}},
     "shows the object when the flag is \"true\", hides it otherwise"},
    {"SetEnable",
     &Action::SetEnable,
     {{"name", T::Text}, {"flag", T::Flag}},
     "enables or disables the element and the puzzler registered under the name"},
    {"SetData",
     &Action::SetData,
     {{"key", T::Text}, {"value", T::Text}},
     "sets the scene variable (an empty key is ignored)"},
    {"PlayMovie",
     &Action::PlayMovie,
     {{"node", T::Node}, {"trigger", T::Text}},
     "enables the object's animator and sets the trigger"},
    {"StopMovie",
     &Action::StopMovie,
     {{"node", T::Node}},
     "disables the object's animator, freezing it where it is"},
    {"ResetMovie",
     &Action::ResetMovie,
     {{"node", T::Node}, {"trigger", T::Text}},
     "clears the trigger on the object's animator"},
    {"StartParticle",
     &Action::StartParticle,
     {{"node", T::Node}},
     "plays the object's particle system, children included"},
    {"StopParticle",
     &Action::StopParticle,
     {{"node", T::Node}},
     "stops emitting, children included; emitted particles live out their time"},
    {"PlaceObject",
     &Action::PlaceObject,
     {{"node", T::Node}, {"target", T::Node}},
     "puts the object at the target's world position at once"},
    {"MoveObject",
     &Action::MoveObject,
     {{"node", T::Node}, {"target", T::Node}, {"seconds", T::Seconds}},
     "glides the object's mover to the target in the given seconds"},
    {"SetGlobal",
     &Action::SetGlobal,
     {{"key", T::Text}, {"value", T::Text}},
     "sets the global (kept across levels, not saved)"},
    {"UploadGlobal",
     &Action::UploadGlobal,
     {{"global", T::Text}, {"key", T::Text}},
     "copies the scene variable into the global"},
    {"DownloadGlobal",
     &Action::DownloadGlobal,
     {{"global", T::Text}, {"key", T::Text}, {"default", T::Text}},
     "copies the global (or the default when it is not set) into the scene variable"},
    {"CallPuzzler", &Action::CallPuzzler, ArgList({{"puzzler", T::Text}}, true),
     "hands the arguments after the name to the puzzler registered under it"},
    {"CallElement", &Action::CallElement, ArgList({{"element", T::Text}}, true),
     "hands the arguments after the name to the element registered under it"},
    {"ActiveItem",
     &Action::ActiveItem,
     {{"item", T::Text}},
     "makes the item the current item, if it is held"},
    {"AddItem",
     &Action::AddItem,
     {{"item", T::Text}},
     "gives the item (saved) and shows it in the inventory bar"},
    {"RemoveItem",
     &Action::RemoveItem,
     {{"item", T::Text}},
     "takes the item away (saved) and redraws the inventory bar"},
    {"Complete",
     &Action::Complete,
     {{"puzzle", T::Text}},
     "adds the name to the completed list (saved); \"Level_n\" marks level n solved"},
    {"SetButtonState",
     &Action::SetButtonState,
     {{"node", T::Node}, {"state", T::Integer}},
     "shows the toggle button's look: 0 normal, 1 highlighted, 2 pressed, 3 disabled"},
    {"SetToggle",
     &Action::SetToggle,
     {{"node", T::Node}, {"flag", T::Flag}},
     "turns the toggle on when the flag is \"true\", off otherwise"},
    {"SetRaycast",
     &Action::SetRaycast,
     {{"node", T::Node}, {"flag", T::Flag}},
     "makes the object and its active subtree catch taps (\"true\") or let them through"},
    {"PlaySound",
     &Action::PlaySound,
     {{"clip", T::Text}, {"loop", T::Flag, true}},
     "plays the named sound, looping when the second argument is \"true\""},
    {"StopSound", &Action::StopSound, {}, "stops the sound that is playing"},
    {"ShowComplete", &Action::ShowComplete, {}, "shows the shell's completion effect"},
    {"ShowReset", &Action::ShowReset, {}, "shows the shell's reset effect"},
    {"RemoveMaterial",
     &Action::RemoveMaterial,
     {{"node", T::Node}},
     "gives the object's image its default material again"},
}};

// Names by length: a handful of candidates each, cheaper than hashing the name for every
// command.
struct EntryTable {
    // Exclusive bound: the longest name that fits has 31 characters. An entry with a longer name
    // needs this raised, because building the table indexes by length without a check.
    static constexpr std::size_t kMaxLength = 32;
    // The index is the name's length, so "SetData" and "AddItem" share slot 7. The pointers lead
    // into kEntries, which lives as long as the program, so they never dangle.
    std::array<std::vector<const Action::Entry*>, kMaxLength> byLength;
};

// Built on the first lookup and shared from then on. Initialisation of a function-local static is
// thread-safe, so no explicit set-up call is needed.
const EntryTable& Table() {
    static const EntryTable table = [] {
        EntryTable t;
        for (const Action::Entry& entry : kEntries)
            t.byLength[entry.name.size()].push_back(&entry);
        return t;
    }();
    return table;
}

// Resolves a name in the active scene at the moment of the call. Null means either that no level
// is active or that the scene gave back no object; callers treat both alike.
Engine::SceneObject* Node(const std::string& name) {
    Scene* scene = Game::ActiveScene();
    return scene ? scene->GetSceneObject(name) : nullptr;
}

// Folds three failures into one null: no level, no such object, or an object without the
// component. Handlers built on it need a single test and skip the command without logging.
template <class C>
C* NodeComponent(const std::string& name) {
    Engine::SceneObject* object = Node(name);
    return object ? object->GetComponent<C>() : nullptr;
}

}  // namespace

// A view of the constant array itself, not a copy, so it stays valid for the whole run.
std::span<const Action::Entry> Action::Entries() {
    return kEntries;
}

// Matches the whole name exactly, case included, and returns null when nothing matches. Only names
// of equal length are compared.
const Action::Entry* Action::Find(std::string_view name) {
    // Keeps the length a valid index: 32 characters or more would read past the array. An empty
    // name passes and finds slot 0 with no entries in it.
    if (name.size() >= EntryTable::kMaxLength) return nullptr;
    for (const Entry* entry : Table().byLength[name.size()]) {
        if (entry->name == name) return entry;
    }
    return nullptr;
}

// Entry point for running a command by name. Both an unknown name and a failed argument check
// return before any handler runs, so a rejected command changes nothing.
void Action::Execute(std::string_view action, const Args& args) {
    const Entry* entry = Find(action);
    if (!entry) {
        std::string line = "No exist action: ";
        line += action;
        Engine::Log::Info("script", line);
        return;
    }
    // Has to come before the call below: handlers read args[0] and onwards directly, and a short
    // list would be read out of bounds.
    if (!CheckArgCount(entry->name, entry->args, args, kSkipped)) return;
    entry->handler(args);
}

// --- Flow, objects and data ---------------------------------------------------------------

void Action::RunAction(const Args& args) {
    if (Scene* scene = Game::ActiveScene()) scene->Run(args[0]);
}

void Action::SwitchScene(const Args& args) {
    if (UI::GameUI* ui = Game::UI()) ui->SwitchScene(args[0]);
}

void Action::SetVisible(const Args& args) {
    if (Engine::SceneObject* object = Node(args[0])) object->SetActive(IsTrue(args[1]));
}

void Action::SetEnable(const Args& args) {
    Scene* scene = Game::ActiveScene();
    if (!scene) return;
    const bool flag = IsTrue(args[1]);
    // The name alone doesn't say whether it belongs to an element or a puzzler, so both registries
    // are told.
    scene->SetElementEnable(args[0], flag);
    scene->SetPuzzlerEnable(args[0], flag);
}

void Action::SetData(const Args& args) {
    if (Scene* scene = Game::ActiveScene()) scene->SetData(args[0], args[1]);
}

void Action::PlaceObject(const Args& args) {
    // Both are looked up (and cached) even when the first is missing.
    Engine::SceneObject* object = Node(args[0]);
    Engine::SceneObject* target = Node(args[1]);
    // Goes through world positions, so the two objects need not share a parent.
    if (object && target) object->Rect().SetWorldPosition(target->Rect().WorldPosition());
}

void Action::MoveObject(const Args& args) {
    // Parsed ahead of the lookups, so an unreadable number is logged even when the object or the
    // target is missing.
    const std::optional<float> seconds = ParseFloat(args[2]);
    if (!seconds) {
        // The 2 is the zero-based position of "seconds" in the entry's argument list. Find is
        // dereferenced unchecked because the name is in kEntries; renaming the entry means
        // changing this literal too, or the pointer would be null.
        LogBadArgument("MoveObject", Find("MoveObject")->args, 2, args[2], "a number", kSkipped);
        return;
    }
    Engine::SceneObject* object = Node(args[0]);
    Engine::SceneObject* target = Node(args[1]);
    if (!object || !target) return;
    auto* mover = object->GetComponent<Elements::Mover>();
    if (!mover) return;
    // StartMove takes no arguments, so the duration and target must be in place before it is
    // called. Both replace whatever the mover held and stay there afterwards.
    mover->duration = *seconds;
    mover->target = target;
    mover->StartMove();
}

void Action::SetGlobal(const Args& args) {
    Player::SetGlobal(args[0], args[1]);
}

// The global's name comes first here and in DownloadGlobal, although the copy runs the other way.
// With {"g", "k"} the scene variable k is read and the global g is written.
void Action::UploadGlobal(const Args& args) {
    // Without a level there is no variable to copy: the global keeps its value.
    if (Scene* scene = Game::ActiveScene()) Player::SetGlobal(args[0], scene->GetData(args[1]));
}

// The third argument is the fallback for an unset global: {"score", "points", "0"} sets points to
// "0" if score has no value. Without a level nothing is written.
void Action::DownloadGlobal(const Args& args) {
    if (Scene* scene = Game::ActiveScene())
        scene->SetData(args[1], Player::GetGlobal(args[0], args[2]));
}

// With {"lock", "open", "3"} the puzzler "lock" receives {"open", "3"}; with the name alone it
// receives an empty list. Skipping the first argument relies on the list not being empty, which
// the entry's required name ensures when the call comes through Execute.
void Action::CallPuzzler(const Args& args) {
    Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // A copy without the name: the command's own arguments stay whole for its next run.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    scene->CallPuzzler(args[0], rest);
}

void Action::CallElement(const Args& args) {
    Scene* scene = Game::ActiveScene();
    if (!scene) return;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    scene->CallElement(args[0], rest);
}

void Action::SetButtonState(const Args& args) {
    Engine::SceneObject* object = Node(args[0]);
    if (!object) return;
    auto* button = object->GetComponent<Util::ToggleButton>();
    if (!button) return;
    // Parsed only once the button is found, so unlike MoveObject a bad value aimed at a missing
    // button is not logged.
    const std::optional<int> state = ParseInt(args[1]);
    // The button has four looks; any other number would name none of them.
    if (!state || *state < 0 || *state > 3) {
        LogBadArgument("SetButtonState", Find("SetButtonState")->args, 1, args[1],
                       "a state from 0 to 3", kSkipped);
        return;
    }
    // The cast relies on the enum's values running from 0 to 3 in the order the entry's summary
    // gives; reordering the enum would change what existing scripts show.
    button->SetState(static_cast<Util::ToggleButton::State>(*state));
}

void Action::SetToggle(const Args& args) {
    if (auto* toggle = NodeComponent<Engine::Toggle>(args[0])) toggle->SetIsOn(IsTrue(args[1]));
}

void Action::SetRaycast(const Args& args) {
    Engine::SceneObject* object = Node(args[0]);
    if (!object) return;
    if (IsTrue(args[1])) {
        Util::Raycast::Enable(*object);
    } else {
        Util::Raycast::Disable(*object);
    }
}

void Action::RemoveMaterial(const Args& args) {
    if (auto* image = NodeComponent<Engine::Image>(args[0])) image->material.clear();
}

// --- Items, completion, media and effects ---------------------------------------------------

void Action::PlayMovie(const Args& args) {
    if (auto* animator = NodeComponent<Engine::Animator>(args[0])) {
        // StopMovie leaves the animator disabled, so it is switched on again before the trigger is
        // set.
        animator->SetEnabled(true);
        animator->SetTrigger(args[1]);
    }
}

void Action::StopMovie(const Args& args) {
    if (auto* animator = NodeComponent<Engine::Animator>(args[0])) animator->SetEnabled(false);
}

void Action::ResetMovie(const Args& args) {
    // Touches the trigger only; whether the animator is enabled stays as it was.
    if (auto* animator = NodeComponent<Engine::Animator>(args[0])) animator->ResetTrigger(args[1]);
}

void Action::StartParticle(const Args& args) {
    if (auto* particles = NodeComponent<Engine::ParticleSystem>(args[0])) particles->Play(true);
}

void Action::StopParticle(const Args& args) {
    if (auto* particles = NodeComponent<Engine::ParticleSystem>(args[0])) particles->Stop(true);
}

void Action::ActiveItem(const Args& args) {
    Player::ActiveItem(args[0]);
}

void Action::AddItem(const Args& args) {
    // The player's record is updated first and regardless of the UI, so the item is given even
    // when there is no inventory bar to draw it.
    Player::AddItem(args[0]);
    if (UI::GameUI* ui = Game::UI()) ui->AddItem(args[0]);
}

void Action::RemoveItem(const Args& args) {
    Player::RemoveItem(args[0]);
    if (UI::GameUI* ui = Game::UI()) ui->RemoveItem(args[0]);
}

// Only records the completion. The visual effect is a separate command, ShowComplete, which a
// script must issue itself.
void Action::Complete(const Args& args) {
    Player::CompletePuzzle(args[0]);
}

void Action::PlaySound(const Args& args) {
    // The loop flag is optional, so the size is tested before args[1] is read: {"click"} plays
    // once, {"click", "true"} loops.
    const bool loop = args.size() >= 2 && IsTrue(args[1]);
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio(args[0], loop);
}

void Action::StopSound(const Args&) {
    if (Audio* audio = Game::GameAudio()) audio->StopAudio();
}

void Action::ShowComplete(const Args&) {
    if (UI::GameUI* ui = Game::UI()) ui->ShowCompleteEffect();
}

void Action::ShowReset(const Args&) {
    if (UI::GameUI* ui = Game::UI()) ui->ShowResetEffect();
}

}  // namespace Core
}  // namespace Puzzle
