/*
 * Holds the script commands: a table ties each name to a handler, its argument types and a
 * description, and GameActions hands the table out. A handler gets its arguments as text, reaches
 * the scene, the shell, the audio or the player's data through Game and Player, and passes the
 * work on; when the scene, object or component it needs is absent, it does nothing. Handlers index
 * their arguments without counting them, save PlaySound's optional one, so a table entry and its
 * handler must change together. Commands that move, hide or drive an object start its components
 * first.
 */
#include "game/actions.h"

#include <array>
#include <optional>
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

namespace {

using Core::Action;
using Core::ArgList;
using Core::Args;
using Core::IsTrue;
using Core::LogBadArgument;
using Core::ParseFloat;
using Core::ParseInt;
using Core::SaneSeconds;
using Core::Scene;
using T = Core::ArgType;
// The closing words of both bad-argument messages below.
constexpr std::string_view kSkipped = "the command is skipped";

// Declared ahead so that the table can hold the handlers' addresses before their bodies appear.
void RunAction(const Args& args);
void SwitchScene(const Args& args);
void SetVisible(const Args& args);
void SetEnable(const Args& args);
void SetData(const Args& args);
void PlaceObject(const Args& args);
void MoveObject(const Args& args);
void SetGlobal(const Args& args);
void UploadGlobal(const Args& args);
void DownloadGlobal(const Args& args);
void CallPuzzler(const Args& args);
void CallElement(const Args& args);
void SetButtonState(const Args& args);
void SetToggle(const Args& args);
void SetRaycast(const Args& args);
void RemoveMaterial(const Args& args);
void PlayMovie(const Args& args);
void StopMovie(const Args& args);
void ResetMovie(const Args& args);
void StartParticle(const Args& args);
void StopParticle(const Args& args);
void ActiveItem(const Args& args);
void AddItem(const Args& args);
void RemoveItem(const Args& args);
void Complete(const Args& args);
void PlaySound(const Args& args);
void StopSound(const Args& args);
void ShowComplete(const Args& args);
void ShowReset(const Args& args);

// Registry order is part of the vocabulary: keep it.
constexpr auto kEntries = std::to_array<Action::Entry>({
    {"RunAction",
     &RunAction,
     {{"group", T::Group}},
     "runs the group now, to its end, before the next command"},
    {"SwitchScene",
     &SwitchScene,
     {{"level", T::Text}},
     "asks the shell to open the level (replaced 0.6 s later)"},
    {"SetVisible",
     &SetVisible,
     {{"node", T::Node}, {"flag", T::Flag}},
     "shows the object when the flag is \"true\", hides it otherwise"},
    {"SetEnable",
     &SetEnable,
     {{"name", T::Text}, {"flag", T::Flag}},
     "enables or disables the element and the puzzler registered under the name"},
    {"SetData",
     &SetData,
     {{"key", T::Text}, {"value", T::Text}},
     "sets the scene variable (an empty key is ignored)"},
    {"PlayMovie",
     &PlayMovie,
     {{"node", T::Node}, {"trigger", T::Text}},
     "enables the object's animator and sets the trigger"},
    {"StopMovie",
     &StopMovie,
     {{"node", T::Node}},
     "disables the object's animator, freezing it where it is"},
    {"ResetMovie",
     &ResetMovie,
     {{"node", T::Node}, {"trigger", T::Text}},
     "clears the trigger on the object's animator"},
    {"StartParticle",
     &StartParticle,
     {{"node", T::Node}},
     "plays the object's particle system, children included"},
    {"StopParticle",
     &StopParticle,
     {{"node", T::Node}},
     "stops emitting, children included; emitted particles live out their time"},
    {"PlaceObject",
     &PlaceObject,
     {{"node", T::Node}, {"target", T::Node}},
     "puts the object at the target's world position at once"},
    {"MoveObject",
     &MoveObject,
     {{"node", T::Node}, {"target", T::Node}, {"seconds", T::Seconds}},
     "glides the object's mover to the target in the given seconds"},
    {"SetGlobal",
     &SetGlobal,
     {{"key", T::Text}, {"value", T::Text}},
     "sets the global (kept across levels, not saved)"},
    {"UploadGlobal",
     &UploadGlobal,
     {{"global", T::Text}, {"key", T::Text}},
     "copies the scene variable into the global"},
    {"DownloadGlobal",
     &DownloadGlobal,
     {{"global", T::Text}, {"key", T::Text}, {"default", T::Text}},
     "copies the global (or the default when it is not set) into the scene variable"},
    {"CallPuzzler", &CallPuzzler, ArgList({{"puzzler", T::Text}}, true),
     "hands the arguments after the name to the puzzler registered under it"},
    {"CallElement", &CallElement, ArgList({{"element", T::Text}}, true),
     "hands the arguments after the name to the element registered under it"},
    {"ActiveItem",
     &ActiveItem,
     {{"item", T::Text}},
     "makes the item the current item, if it is held"},
    {"AddItem",
     &AddItem,
     {{"item", T::Text}},
     "gives the item (saved) and shows it in the inventory bar"},
    {"RemoveItem",
     &RemoveItem,
     {{"item", T::Text}},
     "takes the item away (saved) and redraws the inventory bar"},
    {"Complete",
     &Complete,
     {{"puzzle", T::Text}},
     "adds the name to the completed list (saved); \"Level_n\" marks level n solved"},
    {"SetButtonState",
     &SetButtonState,
     {{"node", T::Node}, {"state", T::Integer}},
     "shows the toggle button's look: 0 normal, 1 highlighted, 2 pressed, 3 disabled"},
    {"SetToggle",
     &SetToggle,
     {{"node", T::Node}, {"flag", T::Flag}},
     "turns the toggle on when the flag is \"true\", off otherwise"},
    {"SetRaycast",
     &SetRaycast,
     {{"node", T::Node}, {"flag", T::Flag}},
     "makes the object and its active subtree catch taps (\"true\") or let them through"},
    {"PlaySound",
     &PlaySound,
     {{"clip", T::Text}, {"loop", T::Flag, true}},
     "plays the named sound, looping when the second argument is \"true\""},
    {"StopSound", &StopSound, {}, "stops the sound that is playing"},
    {"ShowComplete", &ShowComplete, {}, "shows the shell's completion effect"},
    {"ShowReset", &ShowReset, {}, "shows the shell's reset effect"},
    {"RemoveMaterial",
     &RemoveMaterial,
     {{"node", T::Node}},
     "gives the object's image its default material again"},
});

// Null both when no level is active and when the level has no such object; callers treat the two
// alike and quietly do nothing.
Engine::SceneObject* Node(const std::string& name) {
    Scene* scene = Game::ActiveScene();
    return scene ? scene->GetSceneObject(name) : nullptr;
}

// What a script starts before it acts ("init" runs before the level's components start),
// so that a component's own start does not undo the command or take a changed place as
// its own. By index: a start may add components, and children it adds wait in a queue.
void StartComponents(Engine::SceneObject& object) {
    // The size is read again on each pass, so a component added by another's start is started in
    // the same loop.
    for (std::size_t i = 0; i < object.Components().size(); ++i)
        object.Components()[i]->StartNow();
}

void StartTree(Engine::SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;  // nothing below can start
    StartComponents(object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        StartTree(object.Child(i));
}

// From the top down to `at`, as the frame would start them.
void StartAbove(Engine::SceneObject* at, const Engine::SceneObject* top) {
    // Reached above the root, when the climb did not meet `top` on the way.
    if (!at) return;
    // Climbs before it starts anything, so the highest ancestor is started first. `top` itself is
    // started too, but nothing above it.
    if (at != top) StartAbove(at->Parent(), top);
    StartComponents(*at);
}

// A command that moves or hides an object reaches what is on it and below it, and what
// above it took its place at start (a jigsaw takes its pieces' homes).
void StartAround(Engine::SceneObject& object) {
    const Scene* scene = Game::ActiveScene();
    // Begins at the parent because StartTree takes care of the object itself. Without a scene the
    // climb goes on to the root. For an inactive object only the ancestors are started, as
    // StartTree returns at once.
    StartAbove(object.Parent(), scene ? &scene->Owner() : nullptr);
    StartTree(object);
}

// Started first if it has not yet (an "init" command runs before the level's components
// start), so that its own start does not undo what the command does.
template <class C>
C* NodeComponent(const std::string& name) {
    // Null when the object or the component is missing, so one test in the caller covers both.
    // Only the component asked for is started, not its neighbours or the objects around it.
    Engine::SceneObject* object = Node(name);
    C* component = object ? object->GetComponent<C>() : nullptr;
    if (component) component->StartNow();
    return component;
}

// --- Flow, objects and data ---------------------------------------------------------------

void RunAction(const Args& args) {
    // The group is looked up in the active scene, so without a level there is nothing to run.
    if (Scene* scene = Game::ActiveScene()) scene->Run(args[0]);
}

void SwitchScene(const Args& args) {
    if (UI::GameUI* ui = Game::UI()) ui->SwitchScene(args[0]);
}

void SetVisible(const Args& args) {
    Engine::SceneObject* object = Node(args[0]);
    if (!object) return;
    // Anything but what IsTrue accepts hides the object. The start has to come before SetActive,
    // because StartTree passes over an object that is already inactive.
    const bool show = IsTrue(args[1]);
    if (!show) StartAround(*object);  // hidden, what is below could not start
    object->SetActive(show);
}

void SetEnable(const Args& args) {
    Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // Read once, so the element and the puzzler of that name get the same answer.
    const bool flag = IsTrue(args[1]);
    scene->SetElementEnable(args[0], flag);
    scene->SetPuzzlerEnable(args[0], flag);
}

void SetData(const Args& args) {
    if (Scene* scene = Game::ActiveScene()) scene->SetData(args[0], args[1]);
}

void PlaceObject(const Args& args) {
    // Both are looked up (and cached) even when the first is missing.
    Engine::SceneObject* object = Node(args[0]);
    Engine::SceneObject* target = Node(args[1]);
    if (!object || !target) return;
    // Must come before the move: a component that notes its place at start would otherwise note
    // the target's.
    StartAround(*object);
    // World positions are used so that the two objects may hang under different parents.
    object->Rect().SetWorldPosition(target->Rect().WorldPosition());
}

void MoveObject(const Args& args) {
    // The time is checked before any object is looked up, so a bad one is logged even when the
    // objects do not exist.
    const std::optional<float> seconds = ParseFloat(args[2]);
    if (!seconds || !SaneSeconds(*seconds)) {
        // The 2 is the argument's place counted from zero. The text tells the two cases apart:
        // "abc" is not a number at all, while a number that SaneSeconds refuses is told the range.
        // The name given to Find must stay the one in the table, as its result is used unchecked.
        LogBadArgument("MoveObject", Action::Find("MoveObject")->args, 2, args[2],
                       seconds ? "a number of seconds up to a day" : "a number", kSkipped);
        return;
    }
    Engine::SceneObject* object = Node(args[0]);
    Engine::SceneObject* target = Node(args[1]);
    if (!object || !target) return;
    // An object without a mover is left where it is; the command does not fall back to placing it.
    auto* mover = object->GetComponent<Elements::Mover>();
    if (!mover) return;
    StartAround(*object);
    // StartMove takes no arguments, so the time and the target have to be in place before it is
    // called.
    mover->duration = *seconds;
    mover->target = target;
    mover->StartMove();
}

void SetGlobal(const Args& args) {
    // Needs no level, unlike the two copying commands below.
    Player::SetGlobal(args[0], args[1]);
}

// The global comes first and the scene variable second, the same order as in DownloadGlobal
// although the copy runs the other way.
void UploadGlobal(const Args& args) {
    // Without a level there is no variable to copy: the global keeps its value.
    if (Scene* scene = Game::ActiveScene()) Player::SetGlobal(args[0], scene->GetData(args[1]));
}

void DownloadGlobal(const Args& args) {
    // The third argument is the fallback passed to GetGlobal, so the scene variable is written
    // even when the global was not set.
    if (Scene* scene = Game::ActiveScene())
        scene->SetData(args[1], Player::GetGlobal(args[0], args[2]));
}

void CallPuzzler(const Args& args) {
    Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // A copy without the name: the command's own arguments stay whole for its next run.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // From the arguments {"lock", "3", "7"} the puzzler "lock" gets {"3", "7"}; a name alone
    // passes an empty list. The name itself must be there, or the copy would begin past the end.
    scene->CallPuzzler(args[0], rest);
}

void CallElement(const Args& args) {
    Scene* scene = Game::ActiveScene();
    if (!scene) return;
    // Leaves out the name, as CallPuzzler does.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    scene->CallElement(args[0], rest);
}

void SetButtonState(const Args& args) {
    Engine::SceneObject* object = Node(args[0]);
    if (!object) return;
    auto* button = object->GetComponent<Util::ToggleButton>();
    if (!button) return;
    // Started before the number is checked, so a refused state still leaves the button started,
    // with its normal look.
    button->StartNow();  // its start shows the normal look
    // Parsed only once the button is found: unlike MoveObject's time, a bad state for a missing
    // button is not logged.
    const std::optional<int> state = ParseInt(args[1]);
    // The button has four looks; any other number would name none of them.
    if (!state || *state < 0 || *state > 3) {
        LogBadArgument("SetButtonState", Action::Find("SetButtonState")->args, 1, args[1],
                       "a state from 0 to 3", kSkipped);
        return;
    }
    // The cast relies on the enum's values running from 0 to 3 in the order the table describes;
    // the check above keeps other numbers out.
    button->SetState(static_cast<Util::ToggleButton::State>(*state));
}

void SetToggle(const Args& args) {
    // NodeComponent has already run the toggle's start, so the value set here is not overwritten
    // by it.
    if (auto* toggle = NodeComponent<Engine::Toggle>(args[0])) toggle->SetIsOn(IsTrue(args[1]));
}

void SetRaycast(const Args& args) {
    Engine::SceneObject* object = Node(args[0]);
    if (!object) return;
    // Nothing is started here, in contrast to most commands on objects.
    if (IsTrue(args[1])) {
        Util::Raycast::Enable(*object);
    } else {
        Util::Raycast::Disable(*object);
    }
}

void RemoveMaterial(const Args& args) {
    // An empty material name stands for the default one.
    if (auto* image = NodeComponent<Engine::Image>(args[0])) image->material.clear();
}

// --- Items, completion, media and effects ---------------------------------------------------

void PlayMovie(const Args& args) {
    if (auto* animator = NodeComponent<Engine::Animator>(args[0])) {
        // Enabled first, since an earlier StopMovie may have left the animator off.
        animator->SetEnabled(true);
        animator->SetTrigger(args[1]);
    }
}

void StopMovie(const Args& args) {
    // Triggers are not touched here; ResetMovie is the command that clears one.
    if (auto* animator = NodeComponent<Engine::Animator>(args[0])) animator->SetEnabled(false);
}

void ResetMovie(const Args& args) {
    // Clears the one trigger named and no more: the animator is neither rewound nor switched on or
    // off.
    if (auto* animator = NodeComponent<Engine::Animator>(args[0])) animator->ResetTrigger(args[1]);
}

void StartParticle(const Args& args) {
    // The flag takes the child systems in, here and in StopParticle.
    if (auto* particles = NodeComponent<Engine::ParticleSystem>(args[0])) particles->Play(true);
}

void StopParticle(const Args& args) {
    if (auto* particles = NodeComponent<Engine::ParticleSystem>(args[0])) particles->Stop(true);
}

void ActiveItem(const Args& args) {
    // Goes to the player's data alone; unlike adding or removing an item, it tells the shell
    // nothing.
    Player::ActiveItem(args[0]);
}

void AddItem(const Args& args) {
    // The player's data comes first and does not depend on the shell, so the item is given even
    // when there is no bar to show it.
    Player::AddItem(args[0]);
    if (UI::GameUI* ui = Game::UI()) ui->AddItem(args[0]);
}

void RemoveItem(const Args& args) {
    // The same order as in AddItem: the item is gone from the player's data before the bar is
    // told.
    Player::RemoveItem(args[0]);
    if (UI::GameUI* ui = Game::UI()) ui->RemoveItem(args[0]);
}

void Complete(const Args& args) {
    // Works without a level or a shell, as it only touches the player's data.
    Player::CompletePuzzle(args[0]);
}

void PlaySound(const Args& args) {
    // The second argument may be left out, so the count is tested before it is read; without it
    // the sound plays once.
    const bool loop = args.size() >= 2 && IsTrue(args[1]);
    if (Audio* audio = Game::GameAudio()) audio->PlayAudio(args[0], loop);
}

void StopSound(const Args&) {
    // Takes no name, so it stops whatever sound PlaySound started last.
    if (Audio* audio = Game::GameAudio()) audio->StopAudio();
}

void ShowComplete(const Args&) {
    if (UI::GameUI* ui = Game::UI()) ui->ShowCompleteEffect();
}

void ShowReset(const Args&) {
    if (UI::GameUI* ui = Game::UI()) ui->ShowResetEffect();
}

}  // namespace

std::span<const Core::Action::Entry> GameActions() {
    // The span points into the constant table, which lasts as long as the program, so callers may
    // keep it.
    return kEntries;
}

}  // namespace Puzzle
