// ordtool loca check: the text table against the templates that show it, measured with the
// front end's fonts; and the bundled content kept clean by it.
#include "support/game_run.h"

namespace {

using namespace GameRun;

constexpr const char* kLevel = R"({"name": "Level_1",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "children": [
    {"name": "Fits", "rect": {"size": [900, 100]},
     "components": [{"type": "Engine.Text", "fontSize": 40}, {"type": "Loca.LocaText", "locaId": "a.fits"}]},
    {"name": "Narrow", "rect": {"size": [200, 50]},
     "components": [{"type": "Engine.Text", "fontSize": 40}, {"type": "Loca.LocaText", "locaId": "a.long"}]},
    {"name": "Gap", "rect": {"size": [900, 100]},
     "components": [{"type": "Engine.Text", "fontSize": 40}, {"type": "Loca.LocaText", "locaId": "a.gap"}]},
    {"name": "Odd", "rect": {"size": [900, 100]},
     "components": [{"type": "Engine.Text", "fontSize": 40}, {"type": "Loca.LocaText", "locaId": "a.glyph"}]},
    {"name": "Typo", "rect": {"size": [900, 100]},
     "components": [{"type": "Engine.Text"}, {"type": "Loca.LocaText", "locaId": "a.fist"}]},
    {"name": "Skip", "rect": {"size": [300, 200]},
     "components": [{"type": "Engine.Image"}, {"type": "Engine.Button"}],
     "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       "components": [{"type": "Engine.Text", "fontSize": 40}, {"type": "Loca.LocaText", "locaId": "a.skip"}]}]},
    {"name": "WellDone", "rect": {"size": [300, 60]},
     "components": [{"type": "Engine.Image", "sprite": "Sprites/Level_1/banner"}],
     "children": [{"name": "Caption", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       "components": [{"type": "Engine.Text", "fontSize": 40}, {"type": "Loca.LocaText", "locaId": "a.done"}]}]}
  ]})";

std::string Row(const std::string& id, const std::string& en, const std::string& de,
                const std::string& ru) {
    return id + ",," + en + ",字," + de + ",Oui,Sim,Sí,Sì,예,はい," + ru + "\n";
}

TEST(LocaCheck, ReportsMissingIdsEmptyColumnsUnknownGlyphsAndOverflows) {
    const fs::path content =
        fs::temp_directory_path() / ("puzzlebox_loca_check_" + std::to_string(::getpid()));
    fs::remove_all(content);
    fs::create_directories(content / "Prefab" / "Level");
    fs::create_directories(content / "Loca");
    fs::create_directories(content / "Sprites" / "Level_1");
    std::ofstream(content / "Prefab" / "Level" / "Level_1.json") << kLevel;
    std::ofstream(content / "Sprites" / "Level_1" / "banner.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='60'/>";
    std::ofstream(content / "Loca" / "Loca.csv")
        << "id,note,en,zh,de,fr,pt,es,it,ko,ja,ru\n"
        << Row("a.fits", "Yes", "Ja", "Да")
        << Row("a.long", "A sentence far too long for its little box", "Ja", "Да")
        << Row("a.gap", "Yes", "", "Да")
        << Row("a.glyph", "Yes", "Ja", "Да \xF4\x8F\xBF\xBD")
        // Two lines fit the button's height, but a button's label has one.
        << Row("a.skip", "Skip", "Überspringen (kein Tipp)", "Да")
        // 278 px of German in a 300 px banner: inside its rectangle, but against its edges.
        << Row("a.done", "Well done!", "Gut gemacht!", "Да");

    const Result run = RunGame({ORDTOOL_PATH, "loca", "check", content.string()}, false);
    fs::remove_all(content);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string at = "Prefab/Level/Level_1.json: Level_1/";
    for (const std::string& line : {
             at + "Typo: loca id \"a.fist\" is not in Loca/Loca.csv",
             at + "Narrow: en: a.long overflows its 200 x 50 rectangle by ",
             at + "Odd: ru: a.glyph: U+10FFFD is in none of the game's fonts",
             at + "Skip/Label: de: a.skip wraps; a button's label is one line",
             at + "WellDone/Caption: de: a.done overflows its 260 x 60 rectangle by 18 px in "
                  "width at 40 px, keeping 20 px off a banner's edges",
             std::string("Loca/Loca.csv: row 4"),
             std::string("6 findings"),
         }) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("Fits"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Narrow: de"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Skip/Label: en"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("WellDone/Caption: en"), std::string::npos) << run.output;
}

TEST(LocaCheck, UsageErrors) {
    EXPECT_EQ(RunGame({ORDTOOL_PATH, "loca", "check"}, false).status, 2);
    EXPECT_EQ(RunGame({ORDTOOL_PATH, "loca", "check", "/nonexistent"}, false).status, 2);
}

// Every text of the bundled game fits its widget in all ten languages, has all ten, and
// draws with the game's fonts. A finding names the template, the object, the language, the
// id and by how much it overflows: shorten the text, or give its widget room.
TEST(LocaCheck, TheBundledContentIsClean) {
    const Result run = RunGame(
        {ORDTOOL_PATH, "loca", "check", (fs::path(PUZZLEBOX_SOURCE_DIR) / "content").string()},
        false);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
