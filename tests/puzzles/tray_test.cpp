// The pipe tray: which slot is free, what AddSlot copies and reports, and the authoring
// mistakes it survives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzles/pipe.h"
#include "puzzles/queue.h"
#include "support/fixture_level.h"

namespace {

using Puzzle::Elements::PipeCell;
using Puzzle::Puzzles::Slots;

// A 3 × 1 board of elbows and a tray of three slots; puzzler is the tray's reference.
std::string Level(const std::string& puzzler) {
    // Each pass adds one JSON object, with a comma before all but the first so that the array
    // stays valid. The names are S0 to S2, and x is 200 + 150 * i: 200, 350 and 500 at the same
    // height.
    std::string slots;
    for (int i = 0; i < 3; ++i) {
        if (i) slots += ",";
        slots +=
            R"({"name": "S)" + std::to_string(i) +
            R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
            std::to_string(200 + 150 * i) +
            R"(, 300]}, "components": [{"type": "Engine.Image"}, {"type": "Puzzle.Elements.PipeCell"}]})";
    }
    // The board's children are cells 0, 1 and 2, the indices AddSlot takes. They differ in
    // direction, so a test can tell which one was copied. The puzzler text is pasted in as raw
    // JSON, so a name must bring its own quotes.
    return R"({"name": "Level", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Inline/script"}],
      "children": [
        {"name": "Board", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Puzzle.Puzzles.PipePuzzle", "puzzlerName": "board", "width": 3,
                         "height": 1, "start": 0, "end": 2}],
         "children": [
           {"name": "B0", "components": [{"type": "Puzzle.Elements.PipeCell", "fields": {"type": "LPipe"}, "direction": "North"}]},
           {"name": "B1", "components": [{"type": "Puzzle.Elements.PipeCell", "fields": {"type": "LPipe"}, "direction": "South"}]},
           {"name": "B2", "components": [{"type": "Puzzle.Elements.PipeCell", "fields": {"type": "TPipe"}, "direction": "West"}]}]},
        {"name": "Tray", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "components": [{"type": "Puzzle.Puzzles.Slots", "puzzlerName": "tray", "puzzler": )" +
           puzzler + R"(, "setSlotAction": "slot"}],
         "children": [)" +
           slots + "]}]}";
}

// The first frame runs "init", which has the board set its variable before a test acts. "slot" is
// the tray's setSlotAction; the tests count its log line to learn how often a slot was filled.
const std::string kScript = R"({"type": "scene_data", "execs": [
  {"name": "init", "execs": [{"cmds": [{"name": "CallPuzzler", "args": ["board", "Update"]}]}]},
  {"name": "slot", "execs": [{"cmds": [{"name": "SetData", "args": ["slotted", "yes"]}]}]}]})";

class TrayTest : public PuzzleTest::FixtureLevel {
protected:
    // Pass puzzler as JSON text: a quoted object name, or null for a tray without a reference. The
    // script path must equal the configAsset in Level, or the scene would not find its script.
    Slots& OpenTray(const std::string& puzzler = "\"Board\"") {
        OpenText(Level(puzzler), kScript, "Inline/script");
        return *Object("Tray").GetComponent<Slots>();
    }
    // One character for each slot, S0 first, '1' when its object is active: "101" means that S0
    // and S2 are filled and S1 is free.
    std::string Full() {
        std::string out;
        for (int i = 0; i < 3; ++i)
            out += Object("S" + std::to_string(i)).ActiveSelf() ? '1' : '0';
        return out;
    }
};

TEST_F(TrayTest, SlotsFillInOrderAndReportUnderTheBoardsName) {
    Slots& tray = OpenTray();
    EXPECT_EQ(Full(), "000");
    tray.CallPuzzler({"RequestSlot"});
    EXPECT_EQ(Var("tray"), "0");

    // The 2 is a cell of the board, not a slot: the copy of B2 lands in S0, the first free slot,
    // with its type and direction.
    tray.CallPuzzler({"AddSlot", "2"});
    EXPECT_EQ(Full(), "100");
    const PipeCell& first = *Object("S0").GetComponent<PipeCell>();
    EXPECT_EQ(first.type, PipeCell::PipeType::TPipe);
    EXPECT_EQ(first.direction, PipeCell::PipeDirection::West);
    EXPECT_EQ(first.Value(), 14);
    EXPECT_EQ(Var("board"), "2");
    EXPECT_EQ(Var("boardDir"), "West");
    EXPECT_EQ(Var("boardValue"), "14");
    EXPECT_EQ(Var("tray"), "0");  // the tray's own variable is RequestSlot's alone

    tray.CallPuzzler({"AddSlot", "1"});
    tray.CallPuzzler({"RequestSlot"});
    // S0 and S1 are taken now, so the first free slot is 2.
    EXPECT_EQ(Var("tray"), "2");
    EXPECT_EQ(Var("boardDir"), "South");
    tray.CallPuzzler({"AddSlot", "0"});
    EXPECT_EQ(Full(), "111");
    tray.CallPuzzler({"RequestSlot"});
    // With no slot free the request answers -1 instead of keeping the earlier index.
    EXPECT_EQ(Var("tray"), "-1");
    tray.CallPuzzler({"AddSlot", "0"});  // full: nothing at all
    // Three adds found a slot and each ran the action once; the fourth did not run it.
    EXPECT_EQ(Count(Ran("slot")), 3);

    // Emptying the middle slot leaves its neighbours where they are, and the next request offers
    // the gap at 1.
    tray.RemoveSlot(*Object("S1").GetComponent<PipeCell>());
    EXPECT_EQ(Full(), "101");
    tray.CallPuzzler({"RequestSlot"});
    EXPECT_EQ(Var("tray"), "1");

    // Freeness is activity in the hierarchy: with the tray hidden every slot is free.
    Object("Tray").SetActive(false);
    // S0 still holds a pipe from before, yet it is offered because its parent is inactive.
    tray.RequestSlot();
    EXPECT_EQ(Var("tray"), "0");
}

TEST_F(TrayTest, BadAddSlotCallsChangeNothingWithOneLineEach) {
    Slots& tray = OpenTray();
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // No index, text that is not a number, one past the last cell (the board has cells 0 to 2),
    // and a negative index.
    const Case cases[] = {
        {{"AddSlot"},
         "Slots \"tray\": AddSlot needs a cell index of the pipe puzzle, got none; "
         "nothing changes."},
        {{"AddSlot", "x1"},
         "Slots \"tray\": AddSlot needs a cell index of the pipe puzzle, got "
         "\"x1\"; nothing changes."},
        {{"AddSlot", "3"},
         "Slots \"tray\": AddSlot 3 names no cell of \"board\"; nothing changes."},
        {{"AddSlot", "-1"},
         "Slots \"tray\": AddSlot -1 names no cell of \"board\"; nothing changes."},
    };
    // One tray serves all the cases, since none may change it. Count matches whole log lines, so
    // the wording must be exact.
    for (const Case& c : cases) {
        tray.CallPuzzler(c.args);
        EXPECT_EQ(Count(c.line), 1) << c.line;
    }
    // An empty call and an unknown command are ignored too, even with a valid index after it.
    tray.CallPuzzler({});
    tray.CallPuzzler({"Add", "0"});
    EXPECT_EQ(Full(), "000");
    EXPECT_EQ(Count(Ran("slot")), 0);
    EXPECT_EQ(Var("board"), "2");  // still the last status of "Update"
}

TEST_F(TrayTest, ATrayWithoutAPuzzlerTakesAndGivesNothing) {
    Slots& tray = OpenTray("null");
    // Cell 0 would be valid on the board, so only the missing reference can stop this call.
    tray.CallPuzzler({"AddSlot", "0"});
    EXPECT_EQ(Full(), "000");
    EXPECT_EQ(Count("Slots \"tray\": AddSlot 0: the tray has no puzzler; nothing changes."), 1);
    // A dropped pipe is refused as well, which OnDrop reports by returning false.
    EXPECT_FALSE(tray.OnDrop(*Object("S0").GetComponent<PipeCell>()));
}

}  // namespace
