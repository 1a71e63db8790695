// The scene: the interpreter of a level's script and the directory of its objects,
// elements and puzzlers. One sits on the root object of every level template.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "records/scene_data.h"

namespace Puzzle {
namespace Core {

class Element;
class Puzzler;

class Scene : public Engine::Component {
public:
    // The level script bytes (an ord file), set in the level template.
    const Engine::DataAsset* configAsset = nullptr;

    void Awake() override;                  // reads the script
    void Start() override;                  // becomes the active scene, registers, runs "init"
    void Update(float deltaTime) override;  // runs what earlier frames had no room for
    float NextWake() const override { return later.empty() ? NeverWake : 0; }

    void Run(const std::string& name);
    void Execute(const std::vector<Data::Executor>& actions);
    bool Check(const std::string& name);

    Engine::SceneObject* GetSceneObject(const std::string& node);
    static Engine::SceneObject* FindDeepChild(Engine::SceneObject& parent, const std::string& name);

    std::string GetData(const std::string& key);
    void SetData(const std::string& key, const std::string& value);

    // These start an element or puzzler still waiting for its start ("init" runs before the
    // level's components start) before they reach it, so that its start undoes nothing.
    void CallPuzzler(const std::string& name, const std::vector<std::string>& args);
    void CallElement(const std::string& name, const std::vector<std::string>& args);
    void SetElementEnable(const std::string& name, bool enable);
    void SetPuzzlerEnable(const std::string& name, bool enable);
    Puzzler* GetPuzzle(const std::string& name);

    std::vector<std::string> FilterArgs(std::span<const std::string> args);
    std::string FilterArg(const std::string& arg);
    void DelayExec(const std::string& action, std::vector<std::string> args, float delay);

    Engine::Vec3 LastClickPosition() const { return lastClickPosition; }
    void SetLastClickPosition(Engine::Vec3 p) { lastClickPosition = p; }
    Engine::SceneObject* ClickedObject() const { return clickedObject.Get(); }
    void SetClickedObject(Engine::SceneObject* object) { clickedObject = object; }

    // Every scene variable set so far, by key, for the inspector.
    std::vector<std::pair<std::string, std::string>> VariableList() const;

    // None when the asset is not a record file.
    const Data::SceneData* Config() const { return config ? &*config : nullptr; }

    // Runs nested deeper than this stop the whole outer run (a group that runs itself).
    static constexpr int kMaxRunDepth = 64;
    // So do more command runs than this from one outer run, ranges and nested runs counted
    // together, in one frame or over several: a run's work stays bounded whatever a
    // script's ranges say.
    static constexpr int kMaxCommandRuns = 1 << 16;
    // What a script may ask of one scene (stated in docs/templates.md); each bound hit is
    // logged once a level, with the group and command. Delayed commands waiting past the
    // first bound are dropped; a variable set longer than the second keeps its old value (a
    // filled argument is cut there); commands past the third in one frame (a command with
    // long arguments counts one more for each KiB of them) run in the next frames, in order.
    // The frame's bound is four runs' worth: a run never waits for a later frame on its own,
    // nor do a few in one frame.
    static constexpr int kMaxPendingCommands = 10000;
    static constexpr std::size_t kMaxVariableBytes = 65535;
    static constexpr long kMaxCommandsPerFrame = 4L * kMaxCommandRuns;

    // Told the name of every group run, for tools that follow which groups ever run.
    using RunObserver = void (*)(const std::string& group);
    static void SetRunObserver(RunObserver observer) { runObserver = observer; }

private:
    struct StringHash {
        using is_transparent = void;
        // FNV-1a: keys are short names, hashed for every command and placeholder.
        std::size_t operator()(std::string_view s) const {
            std::uint64_t h = 14695981039346656037ull;
            for (const char c : s)
                h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            return static_cast<std::size_t>(h);  // the low half where size_t is 32 bits
        }
    };
    template <class V>
    using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

    // The script's variables. Every command reads some and many write one, and a large
    // script has tens of thousands: entries sit in a deque (they never move, so pointers to
    // values stay valid) and are found through an open-addressing table of their hashes,
    // one probe into a flat array and one look at the entry.
    class Variables {
    public:
        const std::string* Find(std::string_view key) const;
        std::string& operator[](std::string_view key);  // added empty when missing
        template <class F>
        void ForEach(F&& f) const {
            for (const Entry& e : entries)
                f(e.key, e.value);
        }

    private:
        struct Entry {
            std::string key, value;
        };
        struct Slot {
            std::size_t hash = 0;
            Entry* entry = nullptr;
        };
        std::size_t SlotOf(std::string_view key, std::size_t hash) const;
        std::deque<Entry> entries;
        std::vector<Slot> slots;  // a power of two in size, at most half full
    };

    // Fills placeholders of text into out; false (out untouched) when there are none.
    bool FillInto(std::string_view text, std::string& out) const;
    // The general form: every token of text as given replaced in the current text in turn.
    bool FillBySearch(std::string_view text, std::string& out) const;
    // Whether the stored name, filled, equals wanted.
    bool NameMatches(const std::string& stored, std::string_view wanted) const;
    // Group lookup by name: plain names from a map, the few names holding a placeholder
    // filled and compared in authored order; the first group of a name wins.
    struct NameIndex {
        StringMap<std::size_t> plain;           // first position of each plain name
        std::vector<std::size_t> placeholders;  // positions of names holding one, ascending
    };
    template <class Groups>
    static NameIndex MakeIndex(const Groups& groups);
    template <class Groups>
    const typename Groups::value_type* Find(const Groups& groups, const NameIndex& index,
                                            std::string_view wanted) const;
    void SetIndex(int i);
    // Where a list of commands goes on: the executor, command and repetition to run next.
    struct Resume {
        std::size_t executor = 0, command = 0;
        int iteration = 0;
        bool checked = false;  // the executor's condition held already
    };
    // The rest of a list the frame had no room for, run by Update in the frames after.
    struct Deferred {
        std::vector<Data::Executor> actions;
        Resume from;
        std::string group;
        std::uint64_t run;  // the outer run it is part of
        int commandRuns;    // that run's count of commands when it was put off
    };
    void ExecuteFrom(const std::vector<Data::Executor>& actions, Resume from);
    void Defer(const std::vector<Data::Executor>& actions, Resume from);
    void RunDeferred();
    // The outer run is over: a limit that stopped it stops its parts still waiting too.
    void EndRun();
    // Logs a bound hit, once a level for each bound (flag), with the current place.
    void LogBound(bool& flag, const std::string& what) const;
    const std::string* Lookup(std::string_view key) const;  // a variable, or null
    // FilterArgs into a buffer whose strings keep their storage.
    void FillArgs(std::span<const std::string> args, std::vector<std::string>& out) const;

    Variables env;
    StringMap<Engine::Ref<Engine::SceneObject>> objects;
    StringMap<Engine::Ref<Element>> elements;
    StringMap<Engine::Ref<Puzzler>> puzzlers;
    std::optional<Data::SceneData> config;
    NameIndex execIndex;
    NameIndex conditionIndex;
    Engine::Vec3 lastClickPosition;
    Engine::Ref<Engine::SceneObject> clickedObject;
    std::string* indexSlot = nullptr;  // env["i"], written for every command
    int runDepth = 0;
    int execDepth = 0;
    int commandRuns = 0;            // command runs since the outermost Execute began
    std::string_view runningGroup;  // the name of the group being run, for messages
    std::string_view LevelName() const;
    // One per Execute nesting level; boxed so that growing never moves a buffer in use.
    std::vector<std::unique_ptr<std::vector<std::string>>> argBuffers;
    bool runAborted = false;  // set when a limit was hit, until the outer run ends
    static inline RunObserver runObserver = nullptr;
    int pendingCommands = 0;  // delayed commands waiting
    long commandsThisFrame = 0;
    long long budgetFrame = -1;  // the frame commandsThisFrame counts
    bool deferring = false;      // the frame's commands ran out: lists on the stack defer the rest
    std::vector<Deferred> later;
    // Outer runs are numbered, so that the parts of one put off to later frames count
    // together and are dropped together when a limit stops it.
    std::uint64_t runSerial = 0, currentRun = 0, resumedRun = 0, stoppedRun = 0;
    mutable bool loggedPending = false, loggedLength = false, loggedFrame = false;
    mutable bool filledTooLong = false;  // a filled argument was cut
};

}  // namespace Core
}  // namespace Puzzle
