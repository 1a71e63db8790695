// Placeholders, variables, object lookup, registration of elements and puzzlers, and drops.
#include "elements/clicker.h"
#include "elements/dropper.h"
#include "support/scene_fixture.h"

namespace ScriptTest {
namespace {

using LookupTest = ScriptLevel;

// Each case is filled on its own against the same five variables. Tokens naming a key nobody set,
// such as {{b}} and {{unset}}, have to come back exactly as written.
TEST_F(LookupTest, FilterArgFillsKnownPlaceholdersInTheTextAsGiven) {
    Begin(SceneData{});
    log.Clear();
    scene->SetData("a", "1");
    scene->SetData("key_2", "K");
    scene->SetData("x", "{{y}}");
    scene->SetData("y", "2");
    // A value that holds its own token: it must go in once and then stay, since filling until no
    // token is left would never end here.
    scene->SetData("self", "<{{self}}>");
    struct Case {
        const char* in;
        const char* out;
    };
    // Worked through for {{x}}{{y}}: both tokens are in the input, so x first gives {{y}}{{y}},
    // and y's turn then changes both copies, giving 22. For {{x}} alone, y is not a token of the
    // input, so the inserted {{y}} stays.
    const Case cases[] = {
        {"{{a}}-{{a}}-{{b}}", "1-1-{{b}}"},
        {"plain text", "plain text"},
        {"", ""},
        {"{{key_2}}", "K"},
        {"{{{a}}}", "{1}"},
        {"{{a}", "{{a}"},
        {"{{}}", "{{}}"},
        {"{{a b}}", "{{a b}}"},
        {"{{a-}}{{a}}", "{{a-}}1"},
        {"{{a}}}", "1}"},
        {"}{{a}}", "}1"},
        {"{{a}}{{unset}}{{a}}", "1{{unset}}1"},
        // A later token's replacement acts on text an earlier one inserted...
        {"{{x}}{{y}}", "22"},
        // ...but inserted text is not searched for tokens of its own.
        {"{{x}}", "{{y}}"},
        {"{{self}}", "<{{self}}>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene->FilterArg(c.in), c.out) << c.in;
    // An unknown token is left without a log line, unlike a GetData of an unset key, which logs
    // one.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LookupTest, FilterArgsGivesAFilledCopy) {
    Begin(SceneData{});
    scene->SetData("n", "7");
    const Strings args{"box{{n}}", "{{n}}", "x"};
    EXPECT_EQ(scene->FilterArgs(args), (Strings{"box7", "7", "x"}));
    // The caller's list keeps its tokens, because a repeated command has to be filled afresh with
    // each new index.
    EXPECT_EQ(args[0], "box{{n}}");
    EXPECT_TRUE(scene->FilterArgs({}).empty());
}

TEST_F(LookupTest, VariablesAreExactAndAnEmptyKeyIsIgnored) {
    Begin(SceneData{});
    // A scene without an init group logs "Action [init] not found." as it starts; clearing that
    // leaves just the lines the calls below cause.
    log.Clear();
    scene->SetData("", "x");
    scene->SetData("Door", "open");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(scene->GetData("Door"), "open");
    EXPECT_EQ(scene->GetData("door"), "");
    EXPECT_EQ(scene->GetData(""), "");
    // One line for each failed read, in the order of the reads. The empty key fails as well, which
    // shows that the SetData above stored nothing under it.
    EXPECT_EQ(log.Lines(), (Strings{"Key[door] not found.", "Key[] not found."}));
}

// The tree is A > B > X on one side, and C > X and C > Hidden > Under on the other, so the name X
// is there twice and Under sits below an inactive object.
TEST_F(LookupTest, SceneObjectsAreFoundDepthFirstAndCached) {
    Engine::SceneObject& a = Add("A");
    Engine::SceneObject& b = Add("B", &a);
    Engine::SceneObject& deep = Add("X", &b);
    Engine::SceneObject& c = Add("C");
    Add("X", &c);
    Engine::SceneObject& hidden = Add("Hidden", &c);
    hidden.SetActive(false);
    Engine::SceneObject& under = Add("Under", &hidden);
    Begin(SceneData{});
    log.Clear();

    // The first child's subtree is searched before a shallower match further on.
    EXPECT_EQ(scene->GetSceneObject("X"), &deep);
    // An inactive parent does not hide its children from the lookup.
    EXPECT_EQ(scene->GetSceneObject("Under"), &under);
    // B is itself a child of A, so the first part of a path is not limited to the top of the tree.
    EXPECT_EQ(scene->GetSceneObject("B/X"), &deep);
    EXPECT_EQ(scene->GetSceneObject("this"), level);
    EXPECT_EQ(scene->GetSceneObject("parent"), &world.Root());
    EXPECT_TRUE(log.Lines().empty());

    // Under was already looked up above, so its entry exists. A fresh search after the rename
    // would find no object of that name and return null.
    under.SetName("Renamed");
    EXPECT_EQ(scene->GetSceneObject("Under"), &under) << "cached by the name asked";
    EXPECT_EQ(scene->GetSceneObject("Nowhere"), nullptr);
    EXPECT_EQ(log.Lines(), (Strings{"Node [Nowhere] not found."}));

    log.Clear();
    // The step lets the destruction take effect. The silence then shows that the old entry is
    // still what answers: a new search for Under would log "Node [Under] not found."
    under.Destroy();
    driver.StepFrames(1);
    EXPECT_EQ(scene->GetSceneObject("Under"), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "a destroyed cached object is none, silently";
}

// Registration happens once, as the scene starts, so the components and their names must be in
// place before Begin. Calls then go by name alone.
TEST_F(LookupTest, ElementsAndPuzzlersOnActiveObjectsAreRegisteredByName) {
    auto& first = Add("One").AddComponent<ProbeElement>();
    first.elementName = "probe";
    auto& second = Add("Two").AddComponent<ProbeElement>();
    second.elementName = "probe";  // the later one replaces the earlier
    second.SetEnabled(false);      // disabled components still count
    Engine::SceneObject& hidden = Add("Hidden");
    auto& inactive = hidden.AddComponent<ProbeElement>();
    inactive.elementName = "hidden";
    // What counts is the object's state at Begin. Turning it on later, as below, does not make up
    // for the missed registration, so its element gets no call.
    hidden.SetActive(false);
    auto& puzzler = Add("Puzzle").AddComponent<ProbePuzzler>();
    puzzler.puzzlerName = "probe";
    Begin(SceneData{});

    scene->CallElement("probe", {"a"});
    scene->CallPuzzler("probe", {"b"});
    hidden.SetActive(true);
    scene->CallElement("hidden", {"c"});
    // A name nobody registered is simply passed over; the checks below would show it if another
    // probe got the {"d"}.
    scene->CallElement("nobody", {"d"});
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, (std::vector<Strings>{{"a"}}));
    EXPECT_EQ(puzzler.calls, (std::vector<Strings>{{"b"}}));
    EXPECT_TRUE(inactive.calls.empty()) << "inactive at start: never registered";
    EXPECT_EQ(scene->GetPuzzle("probe"), &puzzler);
    EXPECT_EQ(scene->GetPuzzle("nobody"), nullptr);
}

TEST_F(LookupTest, DropReachesTheFirstActiveDropperUnderThePoint) {
    SceneData data;
    // Both groups append to hit, so its text records which droppers were reached, how often and in
    // what order. Init sets it to empty first, or the unset token would stay in the text as
    // {{hit}}.
    data.execs = {Group("first", {Cmd("SetData", {"hit", "{{hit}}first"})}),
                  Group("second", {Cmd("SetData", {"hit", "{{hit}}second"})}),
                  Group("init", {Cmd("SetData", {"hit", ""})})};
    // Makes a 100 by 100 target around the center. The drop has no action of its own here: it runs
    // the group named by the clicker on the same object. First covers 150 to 250 on both axes,
    // Second 170 to 270.
    auto dropper = [&](const std::string& name, Engine::Vec2 center,
                       const std::string& group) -> Engine::SceneObject& {
        Engine::SceneObject& object = Add(name);
        object.Rect().SetSizeDelta({100, 100});
        object.Rect().SetWorldPosition({center.x, center.y, 0});
        object.AddComponent<Puzzle::Elements::Clicker>().clickAction = group;
        object.AddComponent<Puzzle::Elements::Dropper>();
        return object;
    };
    // It is added before First and lies in the same place, so it would win the first drop, and
    // append "second", if inactive objects counted.
    Engine::SceneObject& hidden = dropper("Hidden", {200, 200}, "second");
    hidden.SetActive(false);
    dropper("First", {200, 200}, "first");
    Engine::SceneObject& second = dropper("Second", {220, 220}, "second");
    Begin(data);

    Puzzle::Elements::DropAt(scene->Owner(),
                             {200, 200, 0});  // both overlap here: only the first in order
    EXPECT_EQ(Var("hit"), "first");
    Puzzle::Elements::DropAt(scene->Owner(), {150, 150, 0});  // left and bottom edges are inside
    EXPECT_EQ(Var("hit"), "firstfirst");
    Puzzle::Elements::DropAt(
        scene->Owner(), {270, 270, 0});  // the second's right and top edges are outside: nothing
    // 260 is past First's edge at 250 but short of Second's at 270.
    Puzzle::Elements::DropAt(scene->Owner(), {260, 260, 0});  // only the second
    EXPECT_EQ(Var("hit"), "firstfirstsecond");
    second.GetComponent<Puzzle::Elements::Dropper>()->SetEnable(false);
    Puzzle::Elements::DropAt(scene->Owner(),
                             {260, 260, 0});  // a disabled dropper on a visible object is still hit
    EXPECT_EQ(Var("hit"), "firstfirstsecondsecond");
}

}  // namespace
}  // namespace ScriptTest
