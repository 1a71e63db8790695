// The staged hint of every bundled level, opened at two points of its walkthrough: at the
// start it nudges towards the first step, further on towards the step the player is at,
// never one already done. The walkthrough still solves the level with the hint opened and
// closed along the way.
#include "support/game_run.h"

namespace {

using namespace GameRun;

struct StagePoint {
    int level;
    int command;       // the hint is opened before this command of the walkthrough (0-based)
    const char* text;  // the text id of the stage shown there
};

// The second point of each level: its step, and what the panel says about it.
const StagePoint kPoints[] = {
    {1, 11, "hint_key"},    {2, 17, "hint_bed"},     {3, 23, "hint_pipes"},
    {4, 17, "hint_tune"},   {5, 21, "hint_scrap"},   {6, 23, "hint_take"},
    {7, 15, "hint_set"},    {8, 15, "hint_wheel"},   {9, 13, "hint_power"},
    {10, 13, "hint_scope"}, {11, 13, "hint_match"},  {12, 15, "hint_key"},
    {13, 9, "hint_crank"},  {14, 19, "hint_tubes"},  {15, 19, "hint_fountains"},
    {16, 31, "hint_take"},  {17, 15, "hint_key"},    {18, 58, "hint_flags"},
    {19, 25, "hint_steps"}, {20, 9, "hint_banners"},
};

class HintStages : public LevelRun, public testing::WithParamInterface<StagePoint> {};

TEST_P(HintStages, FollowTheWalkthrough) {
    const StagePoint point = GetParam();
    const std::string level = "Level_" + std::to_string(point.level);
    const std::vector<std::string> commands =
        Commands(ReadText(Content / "Replays" / (level + ".replay")));
    ASSERT_GT(commands.size(), static_cast<std::size_t>(point.command));
    std::string replay;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i == 1 || i == static_cast<std::size_t>(point.command))
            replay += "wait 0.3\ntap @Help\nwait 0.6\ntap @Close\nwait 0.6\n";
        replay += commands[i] + "\n";
    }
    const std::string log = PlayLevel(level, "stages", replay);
    std::vector<std::string> shown;
    const std::string mark = "Hint stage ";
    for (const std::string& line : Lines(log)) {
        const auto at = line.find(mark);
        if (at != std::string::npos) shown.push_back(line.substr(line.rfind(' ') + 1));
    }
    const std::string prefix = "level_" + std::to_string(point.level) + ".";
    ASSERT_EQ(shown.size(), 2u) << log;
    EXPECT_EQ(shown[0], prefix + "hint_start");
    EXPECT_EQ(shown[1], prefix + point.text);
    EXPECT_TRUE(Has(log, "Loaded Prefab/Level/Level_" + std::to_string(point.level + 1)) ||
                point.level == 20)
        << "the walkthrough no longer solves " << level;
}

INSTANTIATE_TEST_SUITE_P(Bundled, HintStages, testing::ValuesIn(kPoints),
                         [](const testing::TestParamInfo<StagePoint>& info) {
                             return "Level_" + std::to_string(info.param.level);
                         });

// Each stage of every bundled level shows a picture of its own step, named after its text
// (the stage of "level_9.hint_ship" shows Help/Pic/L_9_ship), and the picture is there.
TEST(BundledHintPictures, EveryStageShowsAPictureOfItsOwnStep) {
    for (int level = 1; level <= 20; ++level) {
        const std::string n = std::to_string(level);
        const std::string json = ReadText(Content / "Prefab" / "Level" / ("Level_" + n + ".json"));
        const std::string textKey = "\"text\": \"level_" + n + ".hint_";
        int stages = 0;
        for (auto at = json.find(textKey); at != std::string::npos;
             at = json.find(textKey, at + 1)) {
            ++stages;
            const auto nameAt = at + textKey.size();
            const std::string step = json.substr(nameAt, json.find('"', nameAt) - nameAt);
            const auto end = json.find('}', at);
            const auto picture = json.find("\"picture\": \"", at);
            ASSERT_LT(picture, end) << "Level_" << n << " hint_" << step << " has no picture";
            const auto pathAt = picture + 12;
            const std::string path = json.substr(pathAt, json.find('"', pathAt) - pathAt);
            EXPECT_EQ(path, "Help/Pic/L_" + n + "_" + step);
            EXPECT_TRUE(fs::exists(Content / (path + ".svg"))) << path;
        }
        EXPECT_GE(stages, 3) << "Level_" << n;
    }
}

}  // namespace

namespace {

using ReturnToALevel = LevelRun;

// Leaving Level 1 with the safe open and the key still in it, and coming back: the painting
// stays aside and the safe open with the key in it (completed-puzzle marks), and the hint
// goes on from there instead of starting over.
TEST_F(ReturnToALevel, TheStudyKeepsItsOpenedSafe) {
    const fs::path data = dir / "data";
    PlayLevel("Level_1", "first",
              "wait 0.8\ntap @Painting\nwait 1\ntap @Lamp\nwait 0.5\ntap @Safe\nwait 1.2\n", data);
    const std::vector<std::string> marks = Completed(data / "save.bin");
    EXPECT_NE(std::find(marks.begin(), marks.end(), "Level_1_safe"), marks.end());
    const std::string log =
        PlayLevel("Level_1", "again",
                  "wait 1\ntap @Help\nwait 0.6\ntap @Close\nwait 0.6\ntap @Key\nwait 0.5\n", data);
    EXPECT_TRUE(Has(log, "Hint stage 2 of Level_1: level_1.hint_key")) << log;
    EXPECT_TRUE(Has(log, "Run action [key]")) << "the key waits in the open safe\n" << log;
}

}  // namespace
