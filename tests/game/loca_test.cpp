// Localisation through the real store and widgets: the manager's choice of language, the
// table, texts with placeholders, pictures per language, and widgets that come and go
// around the manager and its change notification.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game.h"
#include "engine/device.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "loca/loca_image.h"
#include "loca/loca_manager.h"
#include "loca/loca_text.h"
#include "platform/file.h"
#include "records/loca.h"
#include "records/player_data.h"
#include "records/serializer.h"
#include "support/player_fixture.h"

namespace {

using Loca::LocaManager;
using Loca::LocaText;
using VantorLib::Order::Serializer;

// Languages that are not passed stay empty, which is how a test gets an entry with no text in one
// of them.
Loca::Language Entry(std::string id, std::string en, std::string de = "", std::string zh = "",
                     std::string ja = "") {
    Loca::Language e;
    e.id = std::move(id);
    e.en = std::move(en);
    e.de = std::move(de);
    e.zh = std::move(zh);
    e.ja = std::move(ja);
    return e;
}

// Packs the entries in the same file format the manager reads, so the tests go through the real
// parsing and not through a table set in memory.
std::vector<std::uint8_t> TableBytes(std::vector<Loca::Language> entries) {
    Loca::Loca table;
    table.languages = std::move(entries);
    return Serializer::WriteFile(table, "");
}

// "title" is the entry with four languages, used wherever the language changes. "lines" holds a
// backslash followed by an n as two characters, which the widget must turn into a real line break.
// "named" mixes a numbered placeholder with one that is not a number.
const std::vector<Loca::Language> kTable = {
    Entry("title", "The Study", "Das Arbeitszimmer", "书房", "書斎"),
    Entry("locked", "The door is locked.", "Die Tür ist abgeschlossen."),
    Entry("level", "Level {{0}}", "Level {{0}}"),
    Entry("twice", "{{0}} of {{0}}{{1}}"),
    Entry("plain", "No placeholders"),
    Entry("lines", "one\\ntwo"),
    Entry("named", "{{0}} and {{who}}"),
    Entry("only_en", "English only"),
};

// Two texts, one in a nested object, and one picture; the manager comes first, as on the
// shell, or separately (WithoutManager).
constexpr const char* kWidgets = R"({
  "name": "Panel",
  "children": [
    {"name": "Title", "components": [
      {"type": "Engine.Text"}, {"type": "Loca.LocaText", "locaId": "title"}]},
    {"name": "Box", "children": [
      {"name": "Locked", "components": [
        {"type": "Engine.Text"}, {"type": "Loca.LocaText", "locaId": "locked"}]}]},
    {"name": "Sign", "components": [
      {"type": "Engine.Image"}, {"type": "Loca.LocaImage", "basePath": "Pics/Sign_"}]}
  ]
})";

// Holds a world with a localisation table in its resources, on top of the player store of the base
// class. Tests add the manager and the widgets themselves, because the order in which they appear
// is part of what is tested.
class LocaTest : public PlayerStoreTest {
protected:
    // The game's types are registered before a template names them, and the device language is
    // fixed so that the outcome does not depend on the machine.
    void SetUp() override {
        PlayerStoreTest::SetUp();
        Puzzle::RegisterGameTypes();
        Engine::Device::SetLanguage(Engine::DeviceLanguage::English);
        world.GetResources().AddData("Loca/Test", TableBytes(kTable));
    }
    // The fixture's world is destroyed only after TearDown, so the game's global pointer is
    // cleared here before the manager it may point to goes. The device language is global as well
    // and must not reach the next test.
    void TearDown() override {
        Puzzle::Game::SetLoca(nullptr);
        Engine::Device::SetLanguage(Engine::DeviceLanguage::English);
        PlayerStoreTest::TearDown();
    }

    // An empty asset leaves the locaAsset field out altogether instead of writing an empty one.
    // The manager has read its table and chosen a language by the time this returns, so tests can
    // query it without a frame.
    LocaManager& AddManager(const std::string& asset = "Loca/Test") {
        const std::string json = R"({"name": "Loca", "components": [{"type": "Loca.LocaManager")" +
                                 (asset.empty() ? "" : R"(, "locaAsset": ")" + asset + "\"") +
                                 "}]}";
        Engine::SceneObject* object = world.InstantiateJson(json, world.Root(), "manager");
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<LocaManager>();
    }
    Engine::SceneObject& AddWidgets() {
        Engine::SceneObject* panel = world.InstantiateJson(kWidgets, world.Root(), "widgets");
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    // A text widget with its LocaText, built in code.
    LocaText& AddText(const std::string& id, std::vector<std::string> replaces = {}) {
        // The id is set after the component has been added, so tests step a frame, or call a
        // method of the widget, before they read the text.
        Engine::SceneObject& object = world.Root().AddChild("Text " + id);
        object.AddComponent<Engine::Text>();
        auto& text = object.AddComponent<LocaText>();
        text.locaId = id;
        text.replaces = std::move(replaces);
        return text;
    }
    static std::string Shown(const Engine::SceneObject& root, const std::string& path) {
        const Engine::SceneObject* object = root.FindChild(path);
        EXPECT_NE(object, nullptr) << path;
        // EXPECT does not stop the test, so a missing object gives an empty text here instead of a
        // null dereference.
        return object ? object->GetComponent<Engine::Text>()->text : "";
    }
    static std::string Shown(const LocaText& text) {
        return text.Owner().GetComponent<Engine::Text>()->text;
    }
    // The "language" entry of setting.bin as written; none when the file or entry is absent.
    std::optional<std::int32_t> SavedLanguage() const {
        // Reads the file on disk and not the player data in memory, so a choice that was changed
        // but not written would show up as missing.
        const auto bytes = Platform::File::ReadAll(SettingPath());
        if (!bytes) return std::nullopt;
        const auto settings = Serializer::DeserializeBinary<Puzzle::Data::Settings>(*bytes);
        for (const auto& s : settings.data) {
            if (s.key == "language") return s.value;
        }
        return std::nullopt;
    }
    // Restarts after the write, so a manager added next meets the number as a choice from an
    // earlier session.
    void SaveLanguageSetting(std::int32_t value) {
        Puzzle::Player::SetSetting("language", value);
        Restart();
    }

    Engine::World world;
    // Declared after the world because it is built from it; members are destroyed in reverse
    // order, so the driver goes first.
    Engine::HeadlessDriver driver{world};
};

TEST_F(LocaTest, LanguageIsTheSavedChoiceElseTheDevicesElseEnglish) {
    // A saved number the game knows wins over the device; 99 is unknown, so the device's 22
    // decides and gives "ja". Dutch, 35, is not offered and falls back to English, where current
    // becomes 10. Both Chinese numbers give "zh", but current keeps 41 for the traditional one, so
    // the code alone does not tell them apart.
    const struct {
        const char* what;
        std::int32_t saved;  // 0: no setting file
        int device;
        const char* code;
        std::int32_t current;
    } cases[] = {
        {"first start on a German device", 0, 15, "de", 15},
        {"the player picked English on a German device", 10, 15, "en", 10},
        {"a Dutch device", 0, 35, "en", 10},
        {"a device set to simplified Chinese", 0, 40, "zh", 40},
        {"a device set to traditional Chinese", 0, 41, "zh", 41},
        {"a saved number the game does not know", 99, 22, "ja", 22},
        {"a saved Korean", 23, 10, "ko", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case saved; the restart then drops it from memory too.
        std::filesystem::remove(SettingPath());
        Restart();
        if (c.saved != 0) SaveLanguageSetting(c.saved);
        Engine::Device::SetLanguage(c.device);
        Engine::LogCapture log;
        LocaManager& manager = AddManager();
        EXPECT_EQ(manager.GetLanguage(), c.code);
        EXPECT_EQ(manager.current, c.current);
        EXPECT_EQ(Puzzle::Game::Loca(), &manager);
        // A choice taken from the device or ignored is never written.
        EXPECT_EQ(SavedLanguage(), c.saved ? std::optional<std::int32_t>(c.saved) : std::nullopt);
        // A destroyed object goes at the end of the frame, so one frame is stepped to have the old
        // manager gone before the next case adds its own.
        manager.Owner().Destroy();
        driver.StepFrames(1);
    }
}

// Follows one choice from the click to the next start: the texts, the file and then a fresh
// manager on a device still set to German.
TEST_F(LocaTest, SetLanguageSavesTheChoiceAndEveryVisibleTextChangesAtOnce) {
    Engine::LogCapture quiet;  // the panel's picture is not there
    Engine::Device::SetLanguage(Engine::DeviceLanguage::German);
    AddManager();
    Engine::SceneObject& panel = AddWidgets();
    // The manager already exists, so the widgets fill their text while they are being created.
    EXPECT_EQ(Shown(panel, "Title"), "Das Arbeitszimmer") << "shown before the first frame";
    driver.StepFrames(1);
    EXPECT_EQ(Shown(panel, "Title"), "Das Arbeitszimmer");
    EXPECT_EQ(Shown(panel, "Box/Locked"), "Die Tür ist abgeschlossen.");
    EXPECT_EQ(SavedLanguage(), std::nullopt) << "the device's language is not a choice";

    Puzzle::Game::Loca()->SetLanguage("en");
    // No frame stepped: the notification updates every text inside SetLanguage.
    EXPECT_EQ(Shown(panel, "Title"), "The Study");
    EXPECT_EQ(Shown(panel, "Box/Locked"), "The door is locked.");
    EXPECT_EQ(SavedLanguage(), 10);

    // The next start keeps the choice, whatever the device says.
    Puzzle::Game::Loca()->Owner().Destroy();
    panel.Destroy();
    driver.StepFrames(1);
    // The device still says German, so English after this restart can only come from the saved
    // choice.
    Restart();
    AddManager();
    Engine::SceneObject& again = AddWidgets();
    driver.StepFrames(1);
    EXPECT_EQ(Shown(again, "Title"), "The Study");
}

TEST_F(LocaTest, SetLanguageWithTheCurrentOrAnUnknownCodeChangesNothing) {
    LocaManager& manager = AddManager();
    int calls = 0;
    Engine::SceneObject& listener = world.Root().AddChild("Listener");
    manager.AddOnChange(listener, [&] { ++calls; });
    // Taken before the calls and compared as a whole, so a setting file created by one of them
    // would show as well as a changed one.
    const auto before = Platform::File::ReadAll(SettingPath());
    Engine::LogCapture log;
    // "en" is the current language and passes silently; "nl", the empty code and "EN" are unknown
    // and log a line each, which makes the three lines below. "EN" shows that codes are
    // case-sensitive.
    for (const char* code : {"en", "nl", "", "EN"}) {
        manager.SetLanguage(code);
        EXPECT_EQ(manager.GetLanguage(), "en") << code;
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Platform::File::ReadAll(SettingPath()), before) << "nothing was saved";
    EXPECT_EQ(log.Lines().size(), 3u) << "one line per unknown code";
    // A real change at the end proves that the listener was connected, so the zero calls above
    // mean something.
    manager.SetLanguage("ja");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SavedLanguage(), 22);
}

TEST_F(LocaTest, TextsFillPlaceholdersFromTheReplacementsAndBreakLines) {
    AddManager();
    // An empty list and a list that is too short differ: with no replacements "Level {{0}}" keeps
    // its placeholder, but with one value {{0}} is filled and {{1}} in "twice" is removed. Line
    // breaks are converted in both cases.
    const struct {
        const char* id;
        std::vector<std::string> replaces;
        const char* shown;
    } cases[] = {
        {"level", {"7"}, "Level 7"},
        {"twice", {"7"}, "7 of 7"},    // key 0 in both places; key 1 has no value and goes
        {"level", {}, "Level {{0}}"},  // no replacements: placeholders stay
        {"plain", {"7"}, "No placeholders"},
        {"lines", {}, "one\ntwo"},
        {"lines", {"7"}, "one\ntwo"},
        {"missing", {"7"}, ""},
        {"named", {"7"}, "7 and {{who}}"},  // not a number: left as it is, with a log line
    };
    std::vector<LocaText*> texts;
    for (const auto& c : cases)
        texts.push_back(&AddText(c.id, c.replaces));
    // Starts after the widgets are built and covers the frame in which they fill their texts. Only
    // "named" may log there, so an id that is not in the table gives an empty text without a line.
    Engine::LogCapture log;
    driver.StepFrames(1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Shown(*texts[i]), cases[i].shown) << cases[i].id;
    EXPECT_EQ(log.Lines().size(), 1u);

    // The shell sets the level number itself.
    texts[0]->SetReplace({"12"});
    EXPECT_EQ(Shown(*texts[0]), "Level 12");
}

TEST_F(LocaTest, OnlyChineseKeepsTheWidgetsOwnFont) {
    // Only the addresses are compared. Being static, the fonts outlive the world, whose widget and
    // manager still point to them when the test body ends.
    static Engine::Font authored, fallback;
    LocaManager& manager = AddManager();
    manager.defautFont = &fallback;
    LocaText& text = AddText("title");
    text.Owner().GetComponent<Engine::Text>()->font = &authored;
    text.Awake();  // takes the authored font, as it does when created from a template
    driver.StepFrames(1);
    // The test starts in English, so each step is a real change. Going from "zh" to "ja" has to
    // replace the authored font with the manager's, and the font is set even for Korean, where the
    // text is empty.
    const struct {
        const char* code;
        const Engine::Font* font;
        const char* shown;
    } cases[] = {{"zh", &authored, "书房"},
                 {"ja", &fallback, "書斎"},
                 {"de", &fallback, "Das Arbeitszimmer"},
                 {"ko", &fallback, ""}};  // no Korean text: empty
    for (const auto& c : cases) {
        manager.SetLanguage(c.code);
        EXPECT_EQ(text.Owner().GetComponent<Engine::Text>()->font, c.font) << c.code;
        EXPECT_EQ(Shown(text), c.shown) << c.code;
        EXPECT_EQ(manager.UseOriginalFont(), std::string(c.code) == "zh");
    }
}

TEST_F(LocaTest, PicturesFollowTheLanguageAndAMissingOneShowsNone) {
    // The pictures are real files on disk, for English and German only, so French has none to
    // load.
    const std::filesystem::path root = dir + "/content";
    std::filesystem::create_directories(root / "Pics");
    for (const char* name : {"Sign_en.svg", "Sign_de.svg"})
        std::ofstream(root / "Pics" / name) << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    // The root and the table must both be in place before the manager is added, as it reads the
    // table while being created.
    world.GetResources().SetRoot(root);
    world.GetResources().AddData("Loca/Test", TableBytes(kTable));
    LocaManager& manager = AddManager();
    Engine::SceneObject& panel = AddWidgets();
    driver.StepFrames(1);
    auto* image = panel.FindChild("Sign")->GetComponent<Engine::Image>();
    ASSERT_NE(image->sprite, nullptr);
    // The path is the widget's basePath with the language code added, "Pics/Sign_" and "en",
    // without the file ending.
    EXPECT_EQ(image->sprite->path, "Pics/Sign_en");
    manager.SetLanguage("de");
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->path, "Pics/Sign_de");
    Engine::LogCapture quiet;
    // There is no Sign_fr, and the German picture must not stay on screen in its place.
    manager.SetLanguage("fr");
    EXPECT_EQ(image->sprite, nullptr);
}

TEST_F(LocaTest, ABadTableIsAnEmptyOneWithALogLine) {
    // Keeps the first half of a valid file: the start is readable and the data ends too early.
    auto cut = TableBytes(kTable);
    cut.resize(cut.size() / 2);
    Loca::Loca scene;  // right layout, wrong root record
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;  // empty: no asset at all
        const char* logged;
    } cases[] = {
        {"no table",
         {},
         "No localisation table: locaAsset is not set or was not found; every text is empty."},
        {"not an ord file",
         {'i', 'd', ',', 'e', 'n'},
         "The localisation table Loca/Bad is not an ord file of loca; every text is empty."},
        {"another record's ord file", Serializer::WriteFile(Puzzle::Data::Settings{}, ""),
         "The localisation table Loca/Bad is not an ord file of loca; every text is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with bytes use one path, so the logged message can name it; the case without bytes
        // leaves the path out of the template.
        if (!c.bytes.empty()) world.GetResources().AddData("Loca/Bad", c.bytes);
        Engine::LogCapture log;
        LocaManager& manager = AddManager(c.bytes.empty() ? "" : "Loca/Bad");
        LocaText& text = AddText("title");
        driver.StepFrames(1);
        // The whole log is compared, so the text that finds nothing in the empty table must not
        // add a line of its own.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.logged});
        EXPECT_EQ(Shown(text), "");
        EXPECT_TRUE(manager.loca.empty());
        manager.Owner().Destroy();
        text.Owner().Destroy();
        driver.StepFrames(1);
    }

    // Cut short: what was read is used. An entry without an id is skipped by position.
    world.GetResources().AddData("Loca/Cut", cut);
    // The nameless entry comes first, so "plain" is kept only if reading goes on after the skip.
    // The log counts entries from 1.
    world.GetResources().AddData("Loca/NoId",
                                 TableBytes({Entry("", "lost"), Entry("plain", "kept")}));
    Engine::LogCapture log;
    EXPECT_FALSE(AddManager("Loca/Cut").loca.empty());
    EXPECT_TRUE(log.Contains(
        "The localisation table Loca/Cut is cut short; the texts read up to the cut are used."));
    LocaManager& noId = AddManager("Loca/NoId");
    EXPECT_EQ(noId.loca.size(), 1u);
    EXPECT_EQ(noId.GetLoca("plain"), "kept");
    EXPECT_TRUE(log.Contains("The localisation table Loca/NoId: entry 1 has no id; skipped."));
}

// Widgets that find no manager wait for one. The manager's creation must fill them and subscribe
// them to later changes, and a widget destroyed in the meantime must drop out of the waiting list.
TEST_F(LocaTest, WidgetsThatStartBeforeTheManagerShowTheirTextOnceItExists) {
    Engine::LogCapture quiet;  // the panel's picture is not there
    Engine::SceneObject& early = AddWidgets();
    LocaText& gone = AddText("plain");
    driver.StepFrames(1);
    EXPECT_EQ(Shown(early, "Title"), "");
    gone.Owner().Destroy();  // goes while waiting
    driver.StepFrames(1);

    LocaManager& manager = AddManager();
    // No frame is stepped after the manager is added, so the waiting widgets were updated during
    // its creation.
    EXPECT_EQ(Shown(early, "Title"), "The Study");
    // Title, Locked and the picture make three; a fourth would be the text destroyed while it was
    // waiting.
    EXPECT_EQ(manager.OnChangeCount(), 3u) << "two texts and the picture";
    manager.SetLanguage("de");
    EXPECT_EQ(Shown(early, "Box/Locked"), "Die Tür ist abgeschlossen.");
    early.Destroy();
    driver.StepFrames(1);
    // Destroyed widgets unsubscribe themselves, so no callback to them is left behind.
    EXPECT_EQ(manager.OnChangeCount(), 0u);
}

// Changes the list of listeners from inside a notification: removing a later one, adding one,
// replacing one, and an owner removing itself while it runs.
TEST_F(LocaTest, ANotificationCallsWhoWasRegisteredWhenItBeganAndSkipsWhoLeft) {
    LocaManager& manager = AddManager();
    Engine::SceneObject& a = world.Root().AddChild("A");
    Engine::SceneObject& b = world.Root().AddChild("B");
    Engine::SceneObject& c = world.Root().AddChild("C");
    Engine::SceneObject& d = world.Root().AddChild("D");
    // Subscribed before the callbacks below, so it is updated before A destroys it in the first
    // round.
    LocaText& text = AddText("title");
    driver.StepFrames(1);
    std::vector<std::string> calls;
    manager.AddOnChange(d, [&] { calls.push_back("D first"); });
    // Turns false once the object is gone. A runs again in the later rounds and must not call
    // Destroy through a dead pointer.
    Engine::Ref<Engine::SceneObject> textObject(text.Owner());
    bool added = false;
    manager.AddOnChange(a, [&] {
        calls.push_back("A");
        manager.RemoveOnChange(b);  // later in this round: not called
        if (!added) manager.AddOnChange(c, [&] { calls.push_back("C"); });  // from the next
        added = true;
        if (textObject) textObject->Destroy();  // goes at the end of the frame
    });
    manager.AddOnChange(b, [&] { calls.push_back("B"); });
    manager.AddOnChange(d, [&] {  // replaces D's first callback and moves it last
        calls.push_back("D");
        manager.RemoveOnChange(d);  // removes itself while it runs
    });
    manager.SetLanguage("de");
    // B was removed by A before its turn, C was added too late for this round, and D's first
    // callback was replaced, which leaves A and D.
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(Shown(text), "Das Arbeitszimmer") << "registered first, updated first";

    calls.clear();
    driver.StepFrames(1);  // the text is gone and unsubscribed
    manager.SetLanguage("en");
    // C was added in the first round and is called now; D removed itself there. A is the one that
    // stays throughout, so two listeners remain.
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(manager.OnChangeCount(), 2u);

    // An owner that goes without unsubscribing is never called again.
    calls.clear();
    // Only the object is destroyed and RemoveOnChange is not called, so the manager itself has to
    // notice that the owner is gone.
    c.Destroy();
    driver.StepFrames(1);
    manager.SetLanguage("ru");
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
}

}  // namespace

TEST(PseudoText, AccentsLettersKeepsPlaceholdersAndBreaksAndIsFortyPercentLonger) {
    struct Case {
        std::string in, out;
    };
    // The brackets count towards the added length. "The door is locked." has 19 characters; 40
    // percent is 7.6, rounded up to 8: two brackets, a space and five tildes. "Level {{0}}" counts
    // as 8, which gives 4 more: the brackets, a space and one tilde. For "Да" the brackets alone
    // are enough, and the empty text still gets them.
    const Case cases[] = {
        {"The door is locked.", "[Ťĥé ďööř íš łöçķéď. ~~~~~]"},  // 19 characters, 8 more
        {"Level {{0}}", "[Łéṽéł {{0}} ~]"},  // the placeholder counts as two digits
        {"One\\nTwo", "[Øñé\\nŤŵö ]"},
        {"Да", "[Да]"},  // only ASCII letters are accented
        {"", "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loca::PseudoText(c.in), c.out) << c.in;
}

TEST_F(LocaTest, ThePseudoLanguageShowsEnglishAccentedAndIsNeverSaved) {
    Engine::Device::SetLanguage(Engine::DeviceLanguage::German);
    // Switched on before the manager and the widgets exist, so the texts are accented from the
    // start.
    Loca::LocaManager::SetPseudo(true);
    AddManager();
    Engine::SceneObject& panel = AddWidgets();
    driver.StepFrames(1);
    // The switch is static and would carry over into other tests, so it is turned off before the
    // checks. The widgets keep the text they already show, which is why the accented title can
    // still be read below.
    Loca::LocaManager::SetPseudo(false);
    // Built from the English text although the device is German. "The Study" has 9 characters, so
    // 4 are added: two brackets, a space and one tilde.
    EXPECT_EQ(Shown(panel, "Title"), "[Ťĥé Šťüďý ~]");
    EXPECT_EQ(Puzzle::Game::Loca()->GetLanguage(), "de") << "off again";
    EXPECT_EQ(SavedLanguage(), std::nullopt);
}
