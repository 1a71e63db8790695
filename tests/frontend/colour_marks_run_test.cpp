// The colour puzzles with colour marks on, played headless and turned to grey: every colour
// that carries a clue or an answer shows a mark whose shape differs from the other colours'
// in the same room, on the clue and on the thing worked, so that the room can be solved
// without telling colours apart. Level 2's pots and Level 9's panel change as they play and
// Level 14's bubbles flash one colour after another; their marks are read at those moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/game_run.h"

namespace {

using namespace GameRun;

struct Mark {
    int x, y;            // the mark's centre, canvas pixels, y down
    const char* colour;  // what it stands for
};

struct Shot {
    double wait;  // seconds after the commands before, then a screenshot
    std::vector<Mark> marks;
    const char* before = "";  // replay lines played first
};

struct Room {
    int level;
    int commands;  // walkthrough commands played first
    std::vector<Shot> shots;
};

void PrintTo(const Room& room, std::ostream* out) {
    *out << "Level_" << room.level;
}

// The mark's shape in grey: a 16 x 16 sampling of the 48 px around its centre, each sample
// lighter or darker than the patch's mean. The mean adapts it to the colour beneath.
constexpr int kGrid = 16, kStep = 3;
using Shape = std::bitset<kGrid * kGrid>;

int Grey(Rgb p) {
    return (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
}

Shape ShapeAt(const Picture& picture, int cx, int cy, int& contrast) {
    std::array<int, kGrid * kGrid> grey{};
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i)
            grey[j * kGrid + i] = Grey(picture.At(cx + (i - kGrid / 2) * kStep + kStep / 2,
                                                  cy + (j - kGrid / 2) * kStep + kStep / 2));
    }
    const auto [lo, hi] = std::minmax_element(grey.begin(), grey.end());
    contrast = *hi - *lo;
    int sum = 0;
    for (int g : grey)
        sum += g;
    const int mean = sum / kGrid / kGrid;
    Shape shape;
    for (std::size_t k = 0; k < grey.size(); ++k)
        shape[k] = grey[k] > mean;
    return shape;
}

// Samples that differ between two shapes of different colours.
constexpr int kDistinct = 16;

const Room kRooms[] = {
    // The seed packet and the bed's pots, each pot's mark following its flower as it is
    // tapped round: yellow, red, violet over red, violet, red so far.
    {2,
     30,
     {{0.3,
       {{121, 898, "yellow"},
        {181, 898, "red"},
        {241, 898, "violet"},
        {121, 964, "red"},
        {181, 964, "violet"},
        {241, 964, "yellow"},
        {330, 1320, "yellow"},
        {540, 1320, "red"},
        {750, 1320, "violet"},
        {330, 1550, "red"},
        {540, 1550, "violet"},
        {750, 1550, "red"}}}}},
    // The sets of books and the brass plates of their colours on the shelf.
    {6,
     0,
     {{0.5,
       {{370, 665, "blue"},
        {710, 665, "red"},
        {540, 835, "green"},
        {370, 745, "red"},
        {540, 745, "green"},
        {710, 745, "blue"}}}}},
    // The sight's three figures through the eyepiece, then the hatch's dials of their colours.
    {10,
     42,
     {{0.2, {{410, 725, "gold"}, {648, 802, "blue"}, {483, 1003, "rose"}}},
      {0.6, {{270, 1500, "gold"}, {480, 1500, "blue"}, {690, 1500, "rose"}}, "tap @Sight\n"}}},
    // The clock's lamps, awake after the tune (the order), and the door's buttons (the lock).
    {4,
     39,
     {{0.3,
       {{290, 724, "blue"},
        {290, 456, "gold"},
        {156, 590, "green"},
        {424, 590, "red"},
        {764, 564, "red"},
        {896, 564, "green"},
        {764, 696, "blue"},
        {896, 696, "gold"}}}}},
    // The signal card, the panel's lights (a path already lit across some of them) and the
    // coloured glasses; then the lamp lit red and green through them.
    {9,
     16,
     {{0.4,
       {{916, 482, "red"},
        {916, 544, "white"},
        {916, 606, "green"},
        {916, 668, "red"},
        {230, 1105, "red"},
        {360, 1105, "white"},
        {100, 1105, "green"},
        {100, 1480, "red"},
        {230, 1355, "green"},
        {100, 1355, "white"},
        {400, 919, "red"},
        {540, 919, "white"},
        {680, 919, "green"}}}}},
    // The valves, then the bubbles' flashes of round two: green, amber, violet.
    {14,
     32,
     {{0.5, {{270, 1260, "violet"}, {540, 1260, "green"}, {810, 1260, "amber"}}},
      {1.3, {{965, 680, "green"}}},
      {0.8, {{965, 680, "amber"}}},
      {0.8, {{965, 680, "violet"}}}}},
    // The drums' lamps and the door's candy buttons.
    {17,
     0,
     {{0.5,
       {{635, 724, "lemon"},
        {255, 724, "pink"},
        {825, 724, "sky"},
        {445, 724, "mint"},
        {815, 1160, "pink"},
        {945, 1160, "mint"},
        {815, 1290, "lemon"},
        {945, 1290, "sky"}}}}},
    // The signal card and the flags out of the chest.
    {18,
     58,
     {{0.3,
       {{110, 558, "red"},
        {200, 558, "yellow"},
        {290, 558, "blue"},
        {380, 820, "blue"},
        {580, 820, "yellow"},
        {780, 820, "red"}}}}},
};

class ColourMarksRun : public LevelRun, public testing::WithParamInterface<Room> {};

TEST_P(ColourMarksRun, EachColourHasAShapeOfItsOwnInGrey) {
    const Room& room = GetParam();
    const std::string level = "Level_" + std::to_string(room.level);
    // Marks on, from the settings, as a player turns them on.
    const fs::path on = dir / "on.replay";
    std::ofstream(on) << "wait 0.2\ntap @Settings\nwait 0.5\ntap @ColourMarks\ntap @Close\n";
    Result run = Play({"--replay", on.string()});
    ASSERT_EQ(run.status, 0) << run.output;

    const std::vector<std::string> commands =
        Commands(ReadText(Content / "Replays" / (level + ".replay")));
    ASSERT_LE(static_cast<std::size_t>(room.commands), commands.size());
    std::string replay;
    for (int i = 0; i < room.commands; ++i)
        replay += commands[static_cast<std::size_t>(i)] + "\n";
    // Screenshots of a replay go below the working directory.
    std::vector<std::string> names;
    for (std::size_t s = 0; s < room.shots.size(); ++s) {
        names.push_back("marks_" + level + "_" + std::to_string(s) + ".png");
        replay += std::string(room.shots[s].before) + "wait " + std::to_string(room.shots[s].wait) +
                  "\nscreenshot " + names.back() + "\n";
    }
    const fs::path file = dir / "room.replay";
    std::ofstream(file) << replay;
    run = Play({"--level", level, "--replay", file.string()});
    ASSERT_EQ(run.status, 0) << run.output;

    struct Seen {
        const char* colour;
        Shape shape;
        std::string where;
    };
    std::vector<Seen> seen;
    for (std::size_t s = 0; s < room.shots.size(); ++s) {
        const Picture picture(names[s]);
        ASSERT_TRUE(picture.Loaded()) << names[s];
        for (const Mark& mark : room.shots[s].marks) {
            int contrast = 0;
            const Shape shape = ShapeAt(picture, mark.x, mark.y, contrast);
            const std::string where = std::string(mark.colour) + " at " + std::to_string(mark.x) +
                                      "," + std::to_string(mark.y) + " of " + names[s];
            EXPECT_GT(contrast, 90) << "no mark to see in grey: " << where;
            seen.push_back({mark.colour, shape, where});
        }
        fs::remove(names[s]);
    }
    for (std::size_t a = 0; a < seen.size(); ++a) {
        for (std::size_t b = a + 1; b < seen.size(); ++b) {
            if (std::string(seen[a].colour) == seen[b].colour) continue;
            EXPECT_GE(static_cast<int>((seen[a].shape ^ seen[b].shape).count()), kDistinct)
                << seen[a].where << " and " << seen[b].where << " look alike in grey";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, ColourMarksRun, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<Room>& info) {
                             return "Level_" + std::to_string(info.param.level);
                         });

}  // namespace
