// Calls a level's "init" makes run as the scene starts, before the level's elements and
// puzzlers have started. Each script operation of each kind, called from "init", must leave
// the level as the same call made one frame later does, when everything has started.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/element.h"
#include "engine/widgets.h"
#include "support/template_level.h"

namespace ScriptTest {
namespace {

// One of each kind with script calls of its own, each under its own name. Dial and Reel
// are the safe's dials.
const char* kLevel = R"({
  "name": "Level_7",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Init"},
                 {"type": "Puzzle.Puzzles.SafeBox", "puzzlerName": "safe",
                  "steppers": ["Dial", "Reel"], "answer": [{"data": [3, 0]}, {"data": [0, 0]}]}],
  "children": [
    {"name": "Dial", "rect": {"anchoredPosition": [-400, 800], "sizeDelta": [100, 100]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.CircleStepper", "elementName": "dial", "step": 4,
                     "loop": true, "speed": 0.05}]},
    {"name": "Reel", "rect": {"anchoredPosition": [-200, 300], "sizeDelta": [100, 1100]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.LineStepper", "elementName": "reel", "step": 10,
                     "loop": true, "speed": 0.02}]},
    {"name": "Slide", "rect": {"anchoredPosition": [200, 800], "sizeDelta": [300, 40]},
     "components": [{"type": "Engine.Image"}, {"type": "Engine.Slider"},
                    {"type": "Puzzle.Elements.SliderStepper", "elementName": "slide", "step": 4,
                     "speed": 0.05}]},
    {"name": "Spot", "rect": {"anchoredPosition": [400, -800]}},
    {"name": "Box", "rect": {"anchoredPosition": [400, -600], "sizeDelta": [80, 80]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Mover", "elementName": "box", "duration": 0.5,
                     "target": "Spot"}]},
    {"name": "Clock", "rect": {"anchoredPosition": [0, 500], "sizeDelta": [200, 200]},
     "components": [{"type": "Puzzle.Puzzles.Clock", "puzzlerName": "clock",
                     "answer": [{"data": [12]}], "hourHand": "Clock/Hour"}],
     "children": [{"name": "Hour", "rect": {"sizeDelta": [20, 120]}}]},
    {"name": "Knob", "rect": {"anchoredPosition": [0, 200], "sizeDelta": [200, 200]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Knob", "elementName": "knob", "puzzleName": "clock",
                     "rotateFactor": 1}]},
    {"name": "Picture", "rect": {"anchoredPosition": [300, 0], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.Jigsaw", "puzzlerName": "jig", "existingPieces": [0],
                     "snapDistance": 20}],
     "children": [
       {"name": "P0", "rect": {"anchoredPosition": [-50, 0]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Both"}]},
       {"name": "P1", "rect": {"anchoredPosition": [50, 0]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Both"}]}]},
    {"name": "Row", "rect": {"anchoredPosition": [0, -300], "sizeDelta": [600, 100]},
     "components": [{"type": "Puzzle.Puzzles.Queue", "puzzlerName": "queue",
                     "startObject": "Row/Start", "spacing": 10}],
     "children": [
       {"name": "Start", "rect": {"anchoredPosition": [-300, 0]}},
       {"name": "Q0", "rect": {"anchoredPosition": [100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell", "value": 0},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Horizontal"}]},
       {"name": "Q1", "rect": {"anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell", "value": 1},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Horizontal"}]}]},
    {"name": "Grid", "rect": {"anchoredPosition": [-300, -600], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.PuzzleGrid", "puzzlerName": "grid", "width": 2,
                     "height": 1}],
     "children": [
       {"name": "G0", "rect": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
       {"name": "G1", "rect": {"anchoredPosition": [50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}]},
    {"name": "Keys", "rect": {"anchoredPosition": [0, -800], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.Sequencer", "puzzlerName": "keys",
                     "answer": [1, 0]}],
     "children": [
       {"name": "K0", "rect": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
       {"name": "K1", "rect": {"anchoredPosition": [50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}]}
  ]
})";

// The kinds that remain: the pipe board and its tray, the sequencers and the path, a
// sliding board, the keypad, and the elements without script calls of their own.
const char* kMore = R"({
  "name": "Level_8",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Init"}],
  "children": [
    {"name": "Board", "rect": {"anchoredPosition": [0, 700], "sizeDelta": [300, 100]},
     "components": [{"type": "Puzzle.Puzzles.PipePuzzle", "puzzlerName": "pipes", "width": 3,
                     "height": 1, "start": 0, "end": 2}],
     "children": [
       {"name": "B0", "rect": {"anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Puzzle.Elements.PipeCell", "fields": {"type": "IPipe"},
                        "direction": "East"}]},
       {"name": "B1", "rect": {"sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Puzzle.Elements.PipeCell", "fields": {"type": "LPipe"}}]},
       {"name": "B2", "rect": {"anchoredPosition": [100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Puzzle.Elements.PipeCell", "fields": {"type": "IPipe"},
                        "direction": "East"}]}]},
    {"name": "Tray", "rect": {"anchoredPosition": [0, 500], "sizeDelta": [300, 100]},
     "components": [{"type": "Puzzle.Puzzles.Slots", "puzzlerName": "tray", "puzzler": "Board"}],
     "children": [
       {"name": "S0", "rect": {"anchoredPosition": [-100, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.PipeCell"},
                       {"type": "Puzzle.Elements.Dragable", "direction": "Both",
                        "duration": 0.2}]}]},
    {"name": "Track", "rect": {"anchoredPosition": [0, 300], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.SequencerStepper", "puzzlerName": "track",
                     "answer": [0], "mover": "Track/Token"}],
     "children": [
       {"name": "C0", "rect": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "C1", "rect": {"anchoredPosition": [50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "Token", "rect": {"anchoredPosition": [0, 0], "sizeDelta": [60, 60]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Puzzle.Elements.StepperMover", "elementName": "token",
                        "position": 1, "duration": 0.2}]}]},
    {"name": "Loop", "rect": {"anchoredPosition": [-300, 100], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.SequencerLooper", "puzzlerName": "loop",
                     "answer": [1], "numChildren": 2, "actionDuration": 0.3}],
     "children": [{"name": "L0", "rect": {"sizeDelta": [100, 100]},
                   "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}]},
    {"name": "Player", "rect": {"anchoredPosition": [300, 100], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.SequencerPlayer", "puzzlerName": "player",
                     "answer": [0], "actionDuration": 0.3}],
     "children": [{"name": "R0", "rect": {"sizeDelta": [100, 100]},
                   "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}]},
    {"name": "Path", "rect": {"anchoredPosition": [0, -100], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.GridLooper", "puzzlerName": "path", "width": 2,
                     "height": 1, "start": 0, "end": 1, "actionDuration": 0.3}],
     "children": [
       {"name": "T0", "rect": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]},
       {"name": "T1", "rect": {"anchoredPosition": [50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}]},
    {"name": "Slide", "rect": {"anchoredPosition": [0, -300], "sizeDelta": [200, 100]},
     "components": [{"type": "Puzzle.Puzzles.ChessBoard", "puzzlerName": "chess", "width": 2,
                     "height": 1, "block": 9, "chesses": ["Slide/Piece"]}],
     "children": [
       {"name": "X0", "rect": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Puzzle.Elements.Cell"}]},
       {"name": "X1", "rect": {"anchoredPosition": [50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Puzzle.Elements.Cell", "value": 1}]},
       {"name": "Piece", "rect": {"anchoredPosition": [-50, 0], "sizeDelta": [100, 100]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Puzzle.Elements.Chess", "elementName": "piece", "width": 1,
                        "height": 1, "value": 1, "speed": 0.25}]}]},
    {"name": "Keypad", "rect": {"anchoredPosition": [-300, -500], "sizeDelta": [100, 100]},
     "components": [{"type": "Puzzle.Puzzles.PuzzleClicker", "puzzlerName": "keypad"}],
     "children": [{"name": "KP0", "rect": {"sizeDelta": [100, 100]},
                   "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.Cell"}]}]},
    {"name": "Lamp", "rect": {"anchoredPosition": [0, -500], "sizeDelta": [100, 100]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Clicker", "elementName": "lamp"},
                    {"type": "Puzzle.Elements.Dropper", "elementName": "drop"},
                    {"type": "Puzzle.Elements.Rotator", "elementName": "fan"}]},
    {"name": "Tilt", "rect": {"anchoredPosition": [300, -500], "sizeDelta": [100, 100]},
     "components": [{"type": "Puzzle.Special.Clock", "puzzlerName": "tilt", "targetClock": 3,
                     "text1": "Tilt/Face"},
                    {"type": "Puzzle.Special.Accelerator", "elementName": "shaker"}],
     "children": [{"name": "Face", "components": [{"type": "Engine.Text"}]}]}
  ]
})";

// One row of the table below: a script call, with the commands that prepare it, and the level it
// is played in. The same commands run either from "init" or from "later", so a row must not depend
// on which of the two groups holds them.
struct InitCall {
    // Doubles as the last part of the test's name, for which googletest demands letters, digits
    // and underscores only and no two rows alike.
    const char* name;
    std::vector<Command> cmds;
    // A row that leaves this out is played in the first level. Calls to "pipes", "tray", "token"
    // and the others that exist just in the second level must name kMore. With the wrong level
    // both runs could miss their target in the same way, and the comparison of the two texts alone
    // would not reveal it.
    const char* level = kLevel;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// InitCall. Without it a failing row would be reported as a dump of the struct's bytes instead of
// its name.
void PrintTo(const InitCall& call, std::ostream* out) {
    *out << call.name;
}

// Script arguments are strings, so the flag is spelled out as a word: Enable("dial", false) is
// SetEnable with "dial" and "false".
Command Enable(const std::string& name, bool on) {
    return Cmd("SetEnable", {name, on ? "true" : "false"});
}

// Each row starts from a fresh level, so one that needs an earlier state makes it with its own
// commands, and their order matters. DialStopMove first starts the move that it stops,
// DialSetValue first stores "3" under "dial", and BoxMoveBack first puts Box on Spot, away from
// its own place, so that there is a way back. JigsawPieceMovedBeforeThePuzzle shifts P1 before
// "jig" is asked to add it. To cover a new script call, add a row here; the element or puzzler it
// names must be in the level the row is played in.
const InitCall kCalls[] = {
    {"DialSetValue", {Cmd("SetData", {"dial", "3"}), Cmd("CallElement", {"dial", "SetValue"})}},
    {"DialStartMove", {Cmd("CallElement", {"dial", "StartMove"})}},
    {"DialStopMove",
     {Cmd("CallElement", {"dial", "StartMove"}), Cmd("CallElement", {"dial", "StopMove"})}},
    {"DialOff", {Enable("dial", false)}},
    {"ReelSetValue", {Cmd("SetData", {"reel", "4"}), Cmd("CallElement", {"reel", "SetValue"})}},
    {"ReelStartMove", {Cmd("CallElement", {"reel", "StartMove"})}},
    {"SlideSetValue", {Cmd("SetData", {"slide", "2"}), Cmd("CallElement", {"slide", "SetValue"})}},
    {"SlideStartMove", {Cmd("CallElement", {"slide", "StartMove"})}},
    {"SlideOff", {Enable("slide", false)}},
    {"BoxStartMove", {Cmd("CallElement", {"box", "StartMove"})}},
    {"BoxMoveBack", {Cmd("PlaceObject", {"Box", "Spot"}), Cmd("CallElement", {"box", "MoveBack"})}},
    {"BoxOff", {Enable("box", false)}},
    {"KnobOff", {Enable("knob", false)}},
    {"ClockOff", {Enable("clock", false)}},
    {"SafeCheck", {Cmd("CallPuzzler", {"safe", "Check"})}},
    {"JigsawAddPiece", {Cmd("CallPuzzler", {"jig", "AddPiece", "1"})}},
    {"JigsawOff", {Enable("jig", false)}},
    {"JigsawOffAndOn", {Enable("jig", false), Enable("jig", true)}},
    {"QueueOff", {Enable("queue", false)}},
    {"GridOff", {Enable("grid", false)}},
    {"SequencerOff", {Enable("keys", false)}},
    {"MoveObject", {Cmd("MoveObject", {"Box", "Spot", "0.25"})}},
    {"JigsawHidden", {Cmd("SetVisible", {"Picture", "false"})}},
    {"JigsawPieceMovedBeforeThePuzzle",
     {Cmd("PlaceObject", {"Picture/P1", "Spot"}), Cmd("CallPuzzler", {"jig", "AddPiece", "1"})}},
    {"PipesUpdate", {Cmd("CallPuzzler", {"pipes", "Update"})}, kMore},
    {"PipesRemovePipe",
     {Cmd("CallPuzzler", {"pipes", "Update"}), Cmd("CallPuzzler", {"pipes", "RemovePipe", "1"})},
     kMore},
    {"TrayRequestSlot", {Cmd("CallPuzzler", {"tray", "RequestSlot"})}, kMore},
    {"TrayAddSlotBeforeTheBoard", {Cmd("CallPuzzler", {"tray", "AddSlot", "2"})}, kMore},
    {"TokenReset", {Cmd("CallElement", {"token", "Reset"})}, kMore},
    {"TrackOff", {Enable("track", false)}, kMore},
    {"LooperOff", {Enable("loop", false)}, kMore},
    {"PlayerOff", {Enable("player", false)}, kMore},
    {"PathOff", {Enable("path", false)}, kMore},
    {"BoardOff", {Enable("chess", false)}, kMore},
    {"PieceOff", {Enable("piece", false)}, kMore},
    {"KeypadOff", {Enable("keypad", false)}, kMore},
    {"ClickerDropperRotatorOff",
     {Enable("lamp", false), Enable("drop", false), Enable("fan", false)},
     kMore},
    {"TiltClockAndAcceleratorOff", {Enable("tilt", false), Enable("shaker", false)}, kMore},
};

// Takes the level harness as its base and adds the parameter through WithParamInterface, since
// TestWithParam would bring a second testing::Test with it. One fixture object plays the level
// twice, so Played has to leave the harness as it found it.
class InitCallTest : public TemplateLevel, public testing::WithParamInterface<InitCall> {
protected:
    // Everything a call can change: objects shown, places, turns, enabled flags, slider
    // values, what takes taps, and the scene's variables.
    std::string Snapshot() {
        // The state becomes one text, so that a single string comparison covers everything and a
        // failure shows the lines that differ. Whatever is not written here is not tested: a new
        // kind of state that a call can change has to be added to Snapshot or Describe.
        std::string out;
        Describe(*root, 0, out);
        // Variables follow the object tree, one per line, in the order the scene lists them. That
        // order is part of the comparison, as is a variable that only one of the runs has set.
        for (const auto& [key, value] : scene->VariableList())
            out += key + "=" + value + "\n";
        return out;
    }
    // Writes an object on one line and then its children below it, two spaces deeper, all appended
    // to the same string. An active Box at depth 1, at (940, 360) and not turned, with an enabled
    // image that takes taps and one more enabled component, gives "  Box on (940.0, 360.0) 0.0:
    // +hits +".
    static void Describe(Engine::SceneObject& object, int depth, std::string& out) {
        // Serves the object's heading and then each slider value; it may be reused because its
        // text is appended to out before the next write. snprintf cuts a longer text off at 199
        // characters instead of overrunning, which would drop the numbers at the end, so object
        // names have to stay well below that.
        char line[200];
        // The world position also reveals a shifted parent in the lines of its children. Only x
        // and y are written, so a difference in depth alone goes unnoticed.
        const Engine::Vec3 p = object.Rect().WorldPosition();
        // The "%*s" with an empty string pads by depth * 2, so depth 2 gives four spaces. One
        // decimal lets tiny rounding differences between two runs of a glide vanish: 140.02 and
        // 139.98 both read 140.0. ActiveSelf is the object's own flag, so the children of a hidden
        // Picture may still read "on" while Picture itself reads "off".
        std::snprintf(line, sizeof line, "%*s%s %s (%.1f, %.1f) %.1f:", depth * 2, "",
                      object.Name().c_str(), object.ActiveSelf() ? "on" : "off", p.x, p.y,
                      object.Rect().LocalRotation());
        out += line;
        // Components are told apart only by their place in the list, as no type is written. Both
        // runs build the same template, so the same place means the same component.
        for (const auto& owned : object.Components()) {
            Engine::Component& component = *owned;
            // The enabled flag is written for every component, whatever its type, because
            // SetEnable rows such as DialOff are about this very state.
            out += component.IsEnabled() ? " +" : " -";
            // Only sliders and images add more than their flag. The casts look at one component at
            // a time, so an object such as Slide, which has both an image and a slider, gets both
            // entries.
            if (auto* slider = dynamic_cast<Engine::Slider*>(&component)) {
                // Two decimals here, against one for places, because a slider's whole range can be
                // small: with one decimal, 0.20 and 0.25 could read the same.
                std::snprintf(line, sizeof line, "slider=%.2f", slider->Value());
                out += line;
            } else if (auto* image = dynamic_cast<Engine::Image*>(&component)) {
                // Kept apart from the enabled flag, since an image can go on being drawn while it
                // no longer takes taps. A piece that is locked in one run and loose in the other
                // differs here.
                out += image->raycastTarget ? "hits" : "nohits";
            }
        }
        // Ends the object's line only after its last component, before the children start lines of
        // their own.
        out += "\n";
        // The walk goes on below inactive objects too, so a hidden jigsaw piece at the wrong place
        // is still found. Children are written in their order under the parent, which makes a
        // changed order a difference as well.
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
            Describe(object.Child(i), depth + 1, out);
    }

    // The level after the call and two seconds of play (every glide has ended).
    std::string Played(bool fromInit) {
        // Both runs get a script with the same two groups, and only the contents of "init" differ.
        // "later" is there in the first case too but is not run, so the moment of the call is the
        // one thing that separates the runs.
        SceneData data;
        // The empty vector is written with its full type because both branches of the conditional
        // must agree on one; a bare {} does not compile there.
        data.execs = {Group("init", fromInit ? GetParam().cmds : std::vector<Command>{}),
                      Group("later", GetParam().cmds)};
        // An EXPECT rather than an ASSERT, because the ASSERT macros return without a value and
        // this function returns a string.
        EXPECT_NE(Open(GetParam().level, data, "Test/Init", "Level.json"), nullptr);
        // Without a level there is nothing to walk, and Snapshot would dereference a null root. If
        // both runs end here, their empty texts are equal, but the failed expectation above has
        // already failed the test.
        if (!root) return {};
        // Runs after Open has returned and before any frame is stepped here, so both runs then get
        // the same 120 frames.
        if (!fromInit) scene->Run("later");
        // 120 frames for two seconds means 60 a second. The longest duration in the two templates
        // is Box's 0.5, or 30 frames, which leaves plenty of room. Anything slower that is added
        // must also come to rest within this time, or the snapshots would catch it halfway, at
        // different points.
        driver.StepFrames(120);
        // Taken while the level is still open, because it reads the root and the scene.
        std::string out = Snapshot();
        Close();
        // A fresh store, so that what the call saved does not come back in the other run.
        std::filesystem::remove_all(dir);
        // remove_all deletes the directory itself along with its contents, so it has to be made
        // again before anything is saved there.
        std::filesystem::create_directories(dir);
        // Emptying the directory clears only the files; the restart drops what the game still
        // holds in memory. It comes last, so that the game starts again on an empty store.
        Restart();
        return out;
    }
};

// The run with the late call sets the standard, and the run from "init" is measured against it.
// Neither text is checked against fixed values, so a call that goes wrong in the same way both
// times passes here; what a call should do is for the tests of its puzzle or element to say.
TEST_P(InitCallTest, FromInitLeavesTheLevelAsTheSameCallAFrameLater) {
    const std::string later = Played(false);
    const std::string fromInit = Played(true);
    // Both texts have many lines, and for those googletest prints a line-by-line difference, which
    // points straight at the object or variable that went astray.
    EXPECT_EQ(fromInit, later);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, InitCallTest, testing::ValuesIn(kCalls),
                         [](const testing::TestParamInfo<InitCall>& info) {
                             // Without this function the tests would be numbered by their place in
                             // the table, and inserting a row would rename those after it.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ScriptTest
