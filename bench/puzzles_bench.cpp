// One frame of a level holding one of each mini-puzzle: every template snippet of
// docs/puzzles.md (a section's first JSON block is its objects, the second its script),
// plus a path puzzle that keeps playing its cells, a reel and a slider. The dial of the
// snippets is kept gliding, so a stepper moves in every frame.
//
//   build/bench/bench_puzzles_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/json_form.h"
#include "core/game.h"
#include "core/scene.h"
#include "elements/stepper.h"
#include "engine/device.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "player/player.h"
#include "records/serializer.h"

namespace {

namespace fs = std::filesystem;
using OrdTool::Json;

// The folder above bench/, taken from the path the compiler was given for this source. If that
// path is relative, the docs and test content are looked up from the working directory, so the
// benchmark then has to be started from where it was compiled.
const fs::path kSource = fs::path(__FILE__).parent_path().parent_path();

// A file that can't be opened gives an empty text and no error; the level is then built from
// kExtra alone.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The JSON blocks of every section of the page, in order.
std::vector<std::vector<std::string>> Sections(const std::string& doc) {
    // A section runs from one "## " heading to the next. The newline in the search text keeps a
    // heading on the very first line from matching, and the space keeps "###" subheadings inside
    // their section. For the last section end is npos, which every found position is below.
    std::vector<std::vector<std::string>> sections;
    std::size_t at = 0;
    while ((at = doc.find("\n## ", at)) != std::string::npos) {
        const std::size_t end = doc.find("\n## ", at + 1);
        std::vector<std::string> blocks;
        std::size_t from = at;
        while ((from = doc.find("```json\n", from)) != std::string::npos && from < end) {
            // 8 is the length of the opening fence with its newline. With the fence at 100 and the
            // closing one at 150, the block is the 42 characters from 108, and the search goes on
            // at 153.
            const std::size_t to = doc.find("```", from + 8);
            blocks.push_back(doc.substr(from + 8, to - from - 8));
            from = to + 3;
        }
        // Sections without JSON are dropped, so a caller may take blocks[0] unchecked.
        if (!blocks.empty()) sections.push_back(std::move(blocks));
        // Steps past the four characters of the heading mark; otherwise find would return the same
        // heading again.
        at += 4;
    }
    return sections;
}

// A path puzzle of nine cells that plays a cell every 0.05 s and fails on every step it
// is given, a reel and a slider.
const char* kExtra = R"(
{"name": "BenchPath", "rect": {"anchoredPosition": [-300, -600], "sizeDelta": [300, 300]},
 "components": [{"type": "Puzzle.Puzzles.GridLooper", "puzzlerName": "benchPath",
   "sprites": ["Sprites/Grid/off", "Sprites/Grid/on"], "correctSprites": ["Sprites/Grid/on", "Sprites/Grid/off"],
   "width": 3, "height": 3, "start": 4, "end": 0, "actionDuration": 0.05,
   "playAction": "benchPlay", "wrongAction": "benchWrong"}],
 "children": [
   {"name": "BP0", "rect": {"anchoredPosition": [-100, 100]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP1", "rect": {"anchoredPosition": [0, 100]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP2", "rect": {"anchoredPosition": [100, 100]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP3", "rect": {"anchoredPosition": [-100, 0]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP4", "rect": {"anchoredPosition": [0, 0]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP5", "rect": {"anchoredPosition": [100, 0]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP6", "rect": {"anchoredPosition": [-100, -100]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP7", "rect": {"anchoredPosition": [0, -100]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
   {"name": "BP8", "rect": {"anchoredPosition": [100, -100]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}
 ]},
{"name": "BenchReel", "rect": {"anchoredPosition": [300, -600], "sizeDelta": [100, 500]},
 "components": [{"type": "Engine.Image"},
   {"type": "Puzzle.Elements.LineStepper", "elementName": "benchReel", "step": 9, "speed": 0.02}]},
{"name": "BenchSlider", "rect": {"anchoredPosition": [0, -900], "sizeDelta": [400, 60]},
 "components": [{"type": "Engine.Image"}, {"type": "Engine.Slider"},
   {"type": "Puzzle.Elements.SliderStepper", "elementName": "benchSlider", "step": 4, "speed": 0.02}]})";

// Builds the level as JSON text and a merged script, instantiates it and steps it once, so that a
// benchmark starts with a running scene. If a part fails, scene or dial stays null, and the
// benchmark has to check both.
struct PuzzleLevel {
    PuzzleLevel() : world(kSource / "tests" / "puzzles"), driver(world) {
        Engine::Log::SetStderr(false);
        // The snippets complete puzzles: their saves go to a directory of their own.
        std::string pattern = (fs::temp_directory_path() / "puzzlebox-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own buffer. On failure data
        // stays empty, which the destructor takes as nothing to remove.
        if (::mkdtemp(pattern.data())) data = pattern;
        Engine::Device::SetPersistentDataPath(data.string());
        Puzzle::Player::Reload();
        Puzzle::RegisterGameTypes();
        std::string children = kExtra;
        Json conditions = Json::array();
        // The map finds a group by its name but iterates alphabetically; order keeps the names as
        // they first appeared.
        std::map<std::string, Json> groups;  // execs of the same name run one after another
        std::vector<std::string> order;
        // The two groups that kExtra's path puzzle names as its playAction and wrongAction.
        for (const char* name : {"benchPlay", "benchWrong"}) {
            order.push_back(name);
            groups[name] = Json::parse(
                std::string(R"({"name": ")") + name +
                R"(", "execs": [{"cmds": [{"name": "SetData", "args": ["benchSeen", "{{benchPath}}"]}]}]})");
        }
        // The objects are pasted in as raw text, so a malformed first block spoils the JSON of the
        // whole level. A script that doesn't parse gives a discarded value instead of throwing,
        // and its section keeps its objects.
        for (const auto& blocks : Sections(ReadText(kSource / "docs" / "puzzles.md"))) {
            children += ",\n" + blocks[0];
            if (blocks.size() < 2) continue;
            const Json script = Json::parse(blocks[1], nullptr, false);
            if (!script.is_object()) continue;
            for (const Json& condition : script.value("conditions", Json::array()))
                conditions.push_back(condition);
            for (const Json& group : script.value("execs", Json::array())) {
                const std::string name = group.value("name", "");
                // Has to come before groups[name], which inserts the missing key.
                if (!groups.count(name)) order.push_back(name);
                Json& merged = groups[name];
                // A new entry is null until it is set up here. Two sections with an "init" of two
                // and one executors end up as one "init" of three, in page order; other fields of
                // a group are not carried over.
                if (merged.is_null()) merged = {{"name", name}, {"execs", Json::array()}};
                for (const Json& executor : group.value("execs", Json::array()))
                    merged["execs"].push_back(executor);
            }
        }
        Json execs = Json::array();
        for (const std::string& name : order)
            execs.push_back(groups[name]);
        const Json script = {{"type", "scene_data"}, {"conditions", conditions}, {"execs", execs}};
        std::vector<OrdTool::JsonError> errors;
        const auto document = OrdTool::FromJson(script, errors);
        // A rejected script leaves the resource out. The record must be a SceneData, as std::get
        // throws on any other kind.
        if (document) {
            // Added before the level is instantiated, under the same name as the Scene's
            // configAsset below.
            world.GetResources().AddData(
                "Bench/script", VantorLib::Order::Serializer::WriteFile(
                                    std::get<Puzzle::Data::SceneData>(document->record), "Bench"));
        }
        const std::string level =
            R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
              "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Bench/script"}],
              "children": [)" +
            children + "]}";
        root = world.InstantiateJson(level, world.Root(), "bench level");
        driver.StepFrames(1);
        // Read after the first step, as the scene starts in that frame.
        scene = Puzzle::Game::ActiveScene();
        if (scene) dial = scene->GetSceneObject("Dial");
    }
    // Runs before the members are destroyed, so the active scene is cleared while the world still
    // exists. The error code keeps a failed removal from throwing out of the destructor.
    ~PuzzleLevel() {
        Puzzle::Game::SetActiveScene(nullptr);
        Engine::Log::SetStderr(true);
        std::error_code ignored;
        if (!data.empty()) fs::remove_all(data, ignored);
    }

    // The puzzlers and elements of the level.
    int Pieces() const {
        if (!root) return 0;
        return static_cast<int>(root->GetComponentsInChildren<Puzzle::Core::Puzzler>(true).size() +
                                root->GetComponentsInChildren<Puzzle::Core::Element>(true).size());
    }

    fs::path data;
    // Must stay declared before driver, which is constructed from it and destroyed first.
    Engine::World world;
    Engine::HeadlessDriver driver;
    Engine::SceneObject* root = nullptr;
    Puzzle::Core::Scene* scene = nullptr;
    Engine::SceneObject* dial = nullptr;
};

// The level is built outside the timed loop, anew for each run of this function by the library.
void BM_FrameWithEveryPuzzleKind(benchmark::State& state) {
    PuzzleLevel level;
    if (!level.scene || !level.dial) {
        state.SkipWithError("the level did not start");
        return;
    }
    auto* stepper = level.dial->GetComponent<Puzzle::Elements::Stepper>();
    // May be null; the loop then runs without the path's clicks.
    auto* path = level.scene->GetPuzzle("benchPath");
    for (auto _ : state) {
        // Restarted only once the last glide has ended, so a move is never cut short.
        if (!stepper->IsMoving()) stepper->StartMove();
        // A neighbour of the start, taken when the path is not playing: the step fails.
        if (path && path->IsEnabled()) path->OnClickCell(*path->Cells()[1]);
        // A fixed step advances the level equally per frame, however long the frame really took.
        level.world.Step(Engine::HeadlessDriver::FixedStep);
    }
    // Counted after the loop, so it adds nothing to the measured time.
    state.counters["components"] = level.Pieces();
}
BENCHMARK(BM_FrameWithEveryPuzzleKind)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
