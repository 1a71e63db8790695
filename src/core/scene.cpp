// The scene runtime. Sections: lifecycle · running groups · conditions · placeholders ·
// objects, variables, elements and puzzlers.
#include "core/scene.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>
#include <utility>

#include "core/delay.h"
#include "core/element.h"
#include "core/game.h"
#include "core/placeholders.h"
#include "core/script_args.h"
#include "core/script_place.h"
#include "core/vocabulary.h"
#include "engine/echo.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "records/serializer.h"

namespace Puzzle {
namespace Core {

namespace {

constexpr std::string_view kChannel = "script";

void LogNamed(std::string_view what, std::string_view name, std::string_view after) {
    std::string line(what);
    line += name;
    line += after;
    Engine::Log::Info(kChannel, line);
}

// Every occurrence, left to right; inserted text is not searched again. False when the
// text would grow past limit: it is cut there.
bool ReplaceAll(std::string& text, std::string_view from, std::string_view to, std::size_t limit) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return true;
    std::size_t next = text.find(from, at + from.size());
    if (next == std::string::npos && text.size() - from.size() + to.size() <= limit) {
        text.replace(at, from.size(), to);
        return true;
    }
    std::string out;
    out.reserve(std::min(limit, text.size() + to.size() * 2));
    std::size_t last = 0;
    while (at != std::string::npos) {
        out.append(text, last, at - last);
        out.append(to);
        last = at + from.size();
        if (out.size() > limit) {
            out.resize(limit);
            text.swap(out);
            return false;
        }
        at = text.find(from, last);
    }
    out.append(text, last, std::string::npos);
    const bool fits = out.size() <= limit;
    if (!fits) out.resize(limit);
    text.swap(out);
    return fits;
}

// Long arguments cost the frame's bound too: one command more for every KiB filled, so
// that a frame never copies more than some tens of megabytes.
long ArgumentCost(const std::vector<std::string>& args) {
    std::size_t bytes = 0;
    for (const std::string& arg : args)
        bytes += arg.size();
    return static_cast<long>(bytes / 1024);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Scene::VariableList() const {
    std::vector<std::pair<std::string, std::string>> out;
    env.ForEach(
        [&](const std::string& key, const std::string& value) { out.emplace_back(key, value); });
    std::sort(out.begin(), out.end());
    return out;
}

// --- Lifecycle ------------------------------------------------------------------------------

void Scene::Awake() {
    if (!configAsset) return;
    bool complete = false;
    config = VantorLib::Order::Serializer::ReadFile<Data::SceneData>(configAsset->bytes, &complete);
    if (!config) {
        Engine::Log::Warning(kChannel, "Level script \"" + configAsset->path +
                                           "\" is not a record file; no group of it can run.");
    } else if (!complete) {
        Engine::Log::Warning(kChannel,
                             "Level script \"" + configAsset->path +
                                 "\" is cut short or damaged; it runs as far as it was read.");
    }
    if (config) {
        execIndex = MakeIndex(config->execs);
        conditionIndex = MakeIndex(config->conditions);
    }
}

void Scene::Start() {
    Game::SetActiveScene(this);
    // Only objects active now count; a later duplicate name replaces an earlier one.
    for (Element* element : Owner().GetComponentsInChildren<Element>(false)) {
        if (!element->elementName.empty()) elements[element->elementName] = element;
    }
    for (Puzzler* puzzler : Owner().GetComponentsInChildren<Puzzler>(false)) {
        if (!puzzler->puzzlerName.empty()) puzzlers[puzzler->puzzlerName] = puzzler;
    }
    Run("init");
}

void Scene::Update(float) {
    RunDeferred();
}

// --- Running groups -------------------------------------------------------------------------

void Scene::Run(const std::string& name) {
    if (runAborted) return;
    if (!config) {
        LogNamed("Action [", name, "] not found.");
        return;
    }
    if (runDepth >= kMaxRunDepth) {
        Engine::Log::Warning(kChannel,
                             "Group [" + name + "] is run nested more than " +
                                 std::to_string(kMaxRunDepth) +
                                 " deep (a group that runs itself?); the run stops here.");
        runAborted = true;
        return;
    }
    std::string filled;
    const std::string_view wanted = FillInto(name, filled) ? std::string_view(filled) : name;
    const Data::ExecGroup* group = Find(config->execs, execIndex, wanted);
    if (!group) {
        LogNamed("Action [", name, "] not found.");
        return;
    }
    if (runObserver) runObserver(group->name);
    ++runDepth;
    const std::string_view outerGroup = runningGroup;
    runningGroup = group->name;
    Execute(group->execs);
    runningGroup = outerGroup;
    --runDepth;
    if (runAborted) {
        if (runDepth == 0) EndRun();
        return;
    }
    // Filled again: the group's commands may have changed the variables.
    LogNamed("Run action [", FilterArg(name), "]");
}

void Scene::Execute(const std::vector<Data::Executor>& actions) {
    ExecuteFrom(actions, {});
    if (execDepth == 0) deferring = false;
}

void Scene::LogBound(bool& flag, const std::string& what) const {
    if (std::exchange(flag, true)) return;
    Engine::Log::Warning(kChannel, ScriptPlacePrefix() + what);
}

void Scene::Defer(const std::vector<Data::Executor>& actions, Resume from) {
    // What waits for a later frame counts against the same bound as delayed commands.
    if (later.size() >= static_cast<std::size_t>(kMaxPendingCommands)) {
        LogBound(loggedPending, "more than " + std::to_string(kMaxPendingCommands) +
                                    " lists of commands are waiting for a later frame; this "
                                    "one is dropped.");
        return;
    }
    later.push_back({actions, from, std::string(runningGroup), currentRun, commandRuns});
}

void Scene::RunDeferred() {
    if (later.empty()) return;
    std::vector<Deferred> work = std::exchange(later, {});
    for (std::size_t k = 0; k < work.size(); ++k) {
        Deferred& item = work[k];
        // The rest of a run a limit stopped is dropped with it.
        if (item.run == stoppedRun) continue;
        // A run goes on counting where it left off; the parts of one run come one after
        // another, so the next part takes the count the part before it left.
        if (k == 0 || work[k - 1].run != item.run) commandRuns = item.commandRuns;
        resumedRun = item.run;
        const std::string_view outerGroup = runningGroup;
        runningGroup = item.group;
        ExecuteFrom(item.actions, item.from);
        runningGroup = outerGroup;
        if (deferring) {
            // What this one left comes first, then the lists after it.
            deferring = false;
            later.insert(later.end(), std::make_move_iterator(work.begin() + k + 1),
                         std::make_move_iterator(work.end()));
            return;
        }
    }
}

void Scene::EndRun() {
    // Stopped whole only when no list outside it goes on.
    if (runAborted && execDepth == 0) stoppedRun = currentRun;
    runAborted = false;
}

void Scene::ExecuteFrom(const std::vector<Data::Executor>& actions, Resume from) {
    // Immediate commands get their filled arguments in a buffer of this nesting level,
    // reused from command to command; nested runs take the next level's.
    // The outermost list starts a fresh count of commands run (the rest of a run put off to
    // a later frame goes on with its own); a run it stopped is over once it returns (a run
    // from Run is ended there).
    struct Level {
        explicit Level(Scene& scene) : scene(scene) {
            if (scene.execDepth++ != 0) return;
            if (scene.resumedRun != 0) {
                scene.currentRun = std::exchange(scene.resumedRun, 0);
            } else {
                scene.currentRun = ++scene.runSerial;
                scene.commandRuns = 0;
            }
        }
        ~Level() {
            if (--scene.execDepth == 0 && scene.runDepth == 0) scene.EndRun();
        }
        Scene& scene;
    } level(*this);
    if (argBuffers.size() < static_cast<std::size_t>(execDepth)) {
        argBuffers.push_back(std::make_unique<std::vector<std::string>>());
    }
    std::vector<std::string>& buffer = *argBuffers[static_cast<std::size_t>(execDepth) - 1];

    // Messages about a command name the level, the group and the command's place.
    ScriptPlace place{LevelName(), runningGroup};
    const ScriptPlaceScope inPlace(&place);
    for (std::size_t e = from.executor; e < actions.size(); ++e) {
        const Data::Executor& executor = actions[e];
        if (runAborted) return;
        // A list reached once the frame's commands ran out waits whole.
        if (deferring) return Defer(actions, {e, 0, 0, false});
        place.executor = static_cast<int>(e);
        place.command = -1;
        const bool resumed = e == from.executor && from.checked;
        // Checked when reached, so earlier commands of this list already count.
        if (!resumed && !Check(executor.condition)) continue;
        for (std::size_t c = resumed ? from.command : 0; c < executor.cmds.size(); ++c) {
            const Data::Command& command = executor.cmds[c];
            place.command = static_cast<int>(c);
            const int runs = command.range >= 1 ? command.range : 1;
            const int first = resumed && c == from.command ? from.iteration : 0;
            for (int i = first; i < runs; ++i) {
                if (runAborted) return;
                if (const long long frame = GetWorld().FrameCount(); frame != budgetFrame) {
                    budgetFrame = frame;
                    commandsThisFrame = 0;
                }
                if (++commandsThisFrame > kMaxCommandsPerFrame) {
                    LogBound(loggedFrame, command.name + ": more than " +
                                              std::to_string(kMaxCommandsPerFrame) +
                                              " commands in one frame; the rest runs in the next "
                                              "frames, in order.");
                    deferring = true;
                    return Defer(actions, {e, c, i, true});
                }
                if (++commandRuns > kMaxCommandRuns) {
                    Engine::Log::Warning(kChannel,
                                         ScriptPlacePrefix() + "more than " +
                                             std::to_string(kMaxCommandRuns) +
                                             " commands run at once (a range too large, or "
                                             "groups running each other); the run stops here.");
                    runAborted = true;
                    return;
                }
                SetIndex(i);
                const float delay = command.delay + command.delayStep * static_cast<float>(i);
                if (!SaneSeconds(delay)) {
                    std::ostringstream text;
                    text << ScriptPlacePrefix() << command.name << ": a delay of " << delay
                         << " s is not a wait a level can mean; the command is skipped.";
                    Engine::Log::Warning(kChannel, text.str());
                    continue;
                }
                if (delay > 0) {
                    std::vector<std::string> filled = FilterArgs(command.args);
                    commandsThisFrame += ArgumentCost(filled);
                    DelayExec(command.name, std::move(filled), delay);
                } else {
                    FillArgs(command.args, buffer);
                    commandsThisFrame += ArgumentCost(buffer);
                    if (filledTooLong) {
                        filledTooLong = false;
                        LogBound(loggedLength, command.name + ": an argument filled to more than " +
                                                   std::to_string(kMaxVariableBytes) +
                                                   " bytes; it is cut there.");
                    }
                    Action::Execute(command.name, buffer);
                }
                // A run within ran out of the frame's commands: this list goes on after it.
                if (deferring) return Defer(actions, {e, c, i + 1, true});
            }
        }
    }
}

void Scene::FillArgs(std::span<const std::string> args, std::vector<std::string>& out) const {
    out.resize(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!FillInto(args[i], out[i])) out[i].assign(args[i]);
    }
}

// "Level_2" of a level opened as "Prefab/Level/Level_2".
std::string_view Scene::LevelName() const {
    const std::string_view name = Owner().Name();
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

void Scene::DelayExec(const std::string& action, std::vector<std::string> args, float delay) {
    if (pendingCommands >= kMaxPendingCommands) {
        LogBound(loggedPending, action + ": more than " + std::to_string(kMaxPendingCommands) +
                                    " delayed commands are waiting (a group that schedules "
                                    "itself?); this one and others past the bound are dropped.");
        return;
    }
    ++pendingCommands;
    // Owned by this component: it never runs once the level is gone.
    StartRoutine(Util::Delay::Invoke(
        [this, action, args = std::move(args), group = std::string(runningGroup)] {
            --pendingCommands;
            const ScriptPlace place{LevelName(), group};
            const ScriptPlaceScope inPlace(&place);
            Action::Execute(action, args);
        },
        delay));
}

void Scene::SetIndex(int i) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, i);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    // Variables are never removed and their entries sit in a deque, which never moves
    // them, so the slot stays valid.
    if (!indexSlot) indexSlot = &env["i"];
    indexSlot->assign(text);
}

// --- Conditions -----------------------------------------------------------------------------

bool Scene::Check(const std::string& name) {
    if (name.empty()) return true;
    if (!config) return false;
    // Only the stored name is filled; the asked name is compared as given.
    if (const Data::ConditionGroup* found = Find(config->conditions, conditionIndex, name)) {
        const Data::ConditionGroup& group = *found;
        bool result;
        if (!group.orFlag) {
            result = true;
            for (const Data::Condition& condition : group.conditions) {
                result = Condition::Execute(condition.name, condition.args);
                if (!result) break;
            }
        } else {
            result = false;
            for (const Data::Condition& condition : group.conditions) {
                if (Condition::Execute(condition.name, condition.args)) {
                    result = true;
                    break;
                }
            }
        }
        return group.notFlag ? !result : result;
    }
    return false;
}

// --- Placeholders ---------------------------------------------------------------------------

bool Scene::FillInto(std::string_view text, std::string& out) const {
    // One pass, when it gives what the replacement below gives: with no braces outside the
    // tokens and none in the values, no replacement can form or break another token.
    const std::size_t size = text.size();
    std::size_t last = 0;
    bool any = false;
    for (std::size_t i = 0; i < size;) {
        const char c = text[i];
        if (c != '{' && c != '}') {
            ++i;
            continue;
        }
        std::size_t end = i + 2;
        if (c == '{' && end <= size && text[i + 1] == '{') {
            while (end < size && IsPlaceholderKeyChar(text[end]))
                ++end;
        }
        if (end == i + 2 || end + 1 >= size || text[end] != '}' || text[end + 1] != '}') {
            return FillBySearch(text, out);  // a brace outside a token
        }
        const std::string_view token = text.substr(i, end + 2 - i);
        const std::string* value = Lookup(PlaceholderKey(token));
        if (value && HasBrace(*value)) return FillBySearch(text, out);
        if (!any) {
            out.clear();
            any = true;
        }
        out.append(text.data() + last, i - last);
        out.append(value ? std::string_view(*value) : token);
        i = end + 2;
        last = i;
        if (out.size() > kMaxVariableBytes) {
            out.resize(kMaxVariableBytes);
            filledTooLong = true;
            return true;
        }
    }
    if (!any) return false;
    out.append(text.data() + last, size - last);
    if (out.size() > kMaxVariableBytes) {
        out.resize(kMaxVariableBytes);
        filledTooLong = true;
    }
    return true;
}

bool Scene::FillBySearch(std::string_view text, std::string& out) const {
    std::size_t pos = 0;
    std::string_view token;
    if (!NextPlaceholder(text, pos, token)) return false;
    // Tokens are found in the text as given; each replacement acts on the current text.
    out.assign(text);
    pos = 0;
    while (NextPlaceholder(text, pos, token)) {
        const std::string* value = Lookup(PlaceholderKey(token));
        if (value && !ReplaceAll(out, token, *value, kMaxVariableBytes)) {
            filledTooLong = true;
            return true;
        }
    }
    return true;
}

const std::string* Scene::Lookup(std::string_view key) const {
    // "{{i}}", the repetition index, is the commonest placeholder by far.
    if (indexSlot && key.size() == 1 && key[0] == 'i') return indexSlot;
    return env.Find(key);
}

template <class Groups>
Scene::NameIndex Scene::MakeIndex(const Groups& groups) {
    // A name holding no placeholder is never changed by filling, so it can be compared as
    // it stands; one holding a placeholder is filled anew at every lookup.
    NameIndex index;
    index.plain.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (HasPlaceholder(groups[i].name)) {
            index.placeholders.push_back(i);
        } else {
            index.plain.try_emplace(groups[i].name, i);
        }
    }
    return index;
}

template <class Groups>
const typename Groups::value_type* Scene::Find(const Groups& groups, const NameIndex& index,
                                               std::string_view wanted) const {
    const auto it = index.plain.find(wanted);
    const std::size_t plain = it == index.plain.end() ? groups.size() : it->second;
    // A name with a placeholder that stands before the plain match and fills to the same
    // text comes first.
    for (const std::size_t i : index.placeholders) {
        if (i >= plain) break;
        if (NameMatches(groups[i].name, wanted)) return &groups[i];
    }
    return plain < groups.size() ? &groups[plain] : nullptr;
}

bool Scene::NameMatches(const std::string& stored, std::string_view wanted) const {
    std::string filled;
    if (!FillInto(stored, filled)) return stored == wanted;
    return filled == wanted;
}

std::string Scene::FilterArg(const std::string& arg) {
    std::string out;
    if (!FillInto(arg, out)) return arg;
    return out;
}

std::vector<std::string> Scene::FilterArgs(std::span<const std::string> args) {
    if (args.empty()) return {};
    std::vector<std::string> out;
    out.reserve(args.size());
    for (const std::string& arg : args) {
        out.emplace_back();
        if (!FillInto(arg, out.back())) out.back() = arg;
    }
    return out;
}

// --- Objects, variables, elements and puzzlers ----------------------------------------------

std::size_t Scene::Variables::SlotOf(std::string_view key, std::size_t hash) const {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (!slot.entry || (slot.hash == hash && slot.entry->key == key)) return i;
    }
}

const std::string* Scene::Variables::Find(std::string_view key) const {
    if (slots.empty()) return nullptr;
    const Slot& slot = slots[SlotOf(key, StringHash{}(key))];
    return slot.entry ? &slot.entry->value : nullptr;
}

std::string& Scene::Variables::operator[](std::string_view key) {
    const std::size_t hash = StringHash{}(key);
    if ((entries.size() + 1) * 2 > slots.size()) {
        // Grown before it is more than half full, so that probes stay short.
        std::vector<Slot> old(std::max<std::size_t>(16, slots.size() * 2));
        old.swap(slots);
        for (const Slot& slot : old) {
            if (slot.entry) slots[SlotOf(slot.entry->key, slot.hash)] = slot;
        }
    }
    Slot& slot = slots[SlotOf(key, hash)];
    if (!slot.entry) {
        Entry& entry = entries.emplace_back();
        entry.key.assign(key);
        slot = {hash, &entry};
    }
    return slot.entry->value;
}

Engine::SceneObject* Scene::GetSceneObject(const std::string& node) {
    if (node == "this") return &Owner();
    if (node == "parent") return Owner().Parent();
    const auto it = objects.find(node);
    // A cached object that has been destroyed since reads as none, without a line.
    if (it != objects.end()) return it->second.Get();
    Engine::SceneObject* found = FindDeepChild(Owner(), node);
    if (!found) {
        LogNamed("Node [", node, "] not found.");
        return nullptr;
    }
    objects.emplace(node, found);
    return found;
}

Engine::SceneObject* Scene::FindDeepChild(Engine::SceneObject& parent, const std::string& name) {
    if (Engine::SceneObject* direct = parent.FindChild(name)) return direct;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        if (Engine::SceneObject* found = FindDeepChild(parent.Child(i), name)) return found;
    }
    return nullptr;
}

std::string Scene::GetData(const std::string& key) {
    if (const std::string* value = env.Find(key)) return *value;
    LogNamed("Key[", key, "] not found.");
    return {};
}

void Scene::SetData(const std::string& key, const std::string& value) {
    if (key.empty()) return;
    if (value.size() > kMaxVariableBytes) {
        LogBound(loggedLength, "variable " + Engine::Echo(key, 40) + " set to more than " +
                                   std::to_string(kMaxVariableBytes) +
                                   " bytes; it keeps its old value.");
        return;
    }
    env[key] = value;
}

// A level's elements and puzzlers may not have started when a script first reaches them
// ("init" runs as the scene starts): the call starts them first, so it finds them set up.
// One that cannot start yet (disabled, or on an inactive object) takes the call as it is.
void Scene::CallPuzzler(const std::string& name, const std::vector<std::string>& args) {
    if (Puzzler* puzzler = GetPuzzle(name)) puzzler->CallPuzzler(args);
}

void Scene::CallElement(const std::string& name, const std::vector<std::string>& args) {
    const auto it = elements.find(name);
    if (it == elements.end()) return;
    if (Element* element = it->second.Get()) {
        element->StartNow();
        element->CallElement(args);
    }
}

void Scene::SetElementEnable(const std::string& name, bool enable) {
    const auto it = elements.find(name);
    if (it == elements.end()) return;
    if (Element* element = it->second.Get()) {
        element->StartNow();
        element->SetEnable(enable);
        if (enable) element->StartNow();  // one that was off starts as it is switched on
    }
}

void Scene::SetPuzzlerEnable(const std::string& name, bool enable) {
    if (Puzzler* puzzler = GetPuzzle(name)) {
        puzzler->SetEnable(enable);
        if (enable) puzzler->StartNow();
    }
}

Puzzler* Scene::GetPuzzle(const std::string& name) {
    const auto it = puzzlers.find(name);
    Puzzler* puzzler = it == puzzlers.end() ? nullptr : it->second.Get();
    if (puzzler) puzzler->StartNow();
    return puzzler;
}

}  // namespace Core
}  // namespace Puzzle
