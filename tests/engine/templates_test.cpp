// Templates: every field kind, nested instances with overrides, references relative to the
// template root, and load errors that name the file and the JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/world.h"
#include "probe.h"

namespace EngineTest {
namespace {

namespace fs = std::filesystem;
using Engine::Color;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Vec2;
using Engine::Vec3;
using Engine::World;

// Instantiates JSON templates into a world and compares the resulting objects, component fields,
// references and log lines with what the JSON says. Fields is a component with a member for each
// kind of value, registered under the names the JSON uses. The fixture gives each test a fresh
// world over a temporary content root, and further templates are added to its resources in memory.
// Good input is checked on the built objects; bad input must give null, one log line and no new
// child under the world root.
struct IntRow {
    std::vector<int> data;
};

enum class Mode { Up, Down };

// The initial values differ from what the templates set, so a field the loader skips shows up as a
// failed comparison. A new field here also needs a line in RegisterFieldTypes, or the loader
// reports its key as unknown.
class Fields : public Engine::Component {
public:
    std::string text;
    bool flag = false;
    int count = 0;
    float speed = 0;
    Vec2 offset;
    Vec3 target3;
    Color tint;
    Mode mode = Mode::Up;
    const Engine::Sprite* picture = nullptr;
    // Written in JSON as an object path from the template root, where an empty path means the root
    // itself.
    Ref<SceneObject> target;
    // Written as an object path too, but it resolves to the component of this type on that object,
    // and loading fails if the object has none.
    Ref<Probe> probe;
    std::vector<int> numbers;
    std::vector<std::string> names;
    std::vector<IntRow> rows;
    std::vector<Ref<SceneObject>> targets;
    Engine::MethodArg arg;
    // What Awake saw: fields and references are set before it runs.
    std::string seenInAwake;

    // Records a snapshot, so a test can tell values set before Awake from values set later. With
    // text "hello" and a target named Lid it stores "hello -> Lid"; an empty target is checked
    // first because its name can't be read.
    void Awake() override {
        seenInAwake = text + (target ? " -> " + target->Name() : std::string(" -> none"));
    }
};

void RegisterFieldTypes() {
    // The registry is shared by the whole process while the fixture calls this for each test, so
    // the static initialiser makes the registration happen once.
    static const bool done = [] {
        RegisterTestTypes();
        auto& registry = Engine::TypeRegistry::Instance();
        // Registered as a record: it can be the element of a field such as rows, but naming it as
        // a component type is an error, which the bad template cases check.
        registry.RegisterRecord<IntRow>("Test.IntArray").Field("data", &IntRow::data);
        registry.Register<Fields>("Test.Fields")
            .Field("text", &Fields::text)
            .Field("flag", &Fields::flag)
            .Field("count", &Fields::count)
            .Field("speed", &Fields::speed)
            .Field("offset", &Fields::offset)
            .Field("target3", &Fields::target3)
            .Field("tint", &Fields::tint)
            .EnumField("mode", &Fields::mode, {{"Up", Mode::Up}, {"Down", Mode::Down}})
            .Field("picture", &Fields::picture)
            .Field("target", &Fields::target)
            .Field("probe", &Fields::probe)
            .Field("numbers", &Fields::numbers)
            .Field("names", &Fields::names)
            .Field("rows", &Fields::rows)
            .Field("targets", &Fields::targets)
            .Field("arg", &Fields::arg);
        return true;
    }();
    (void)done;
}

class TemplatesTest : public ::testing::Test {
protected:
    TemplatesTest()
        : root(fs::temp_directory_path() / ("pb_templates_" + std::to_string(::getpid()))) {
        RegisterFieldTypes();
        fs::remove_all(root);
        fs::create_directories(root / "Pic");
        // The content is never decoded here; the file just has to exist for "Pic/star" to resolve.
        std::ofstream(root / "Pic" / "star.png") << "not really a png";
        world = std::make_unique<World>(root);
    }
    ~TemplatesTest() override {
        // The world goes before its content root, so it is never left running over a deleted
        // directory.
        world.reset();
        fs::remove_all(root);
    }

    void AddTemplate(const std::string& path, const std::string& json) {
        // Templates are looked up by path plus ".json", so the suffix is added here and callers
        // pass the path just as a "template" key would.
        world->GetResources().AddText(path + ".json", json);
    }

    fs::path root;
    // Held by pointer so the constructor can create it after the directories exist and the
    // destructor can end it before they are removed.
    std::unique_ptr<World> world;
};

TEST_F(TemplatesTest, LoadsEveryFieldKind) {
    // Vectors appear in both accepted forms, an array for offset and an object with x, y and z for
    // target3. The references point at children that come later in the text, so they can't be
    // resolved while the component is first read.
    const char* json = R"({
        "name": "Panel",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{
            "type": "Test.Fields",
            "text": "hello", "flag": true, "count": 7, "speed": 2.5,
            "offset": [1, 2], "target3": {"x": 1, "y": 2, "z": 3}, "tint": "#ff000080",
            "mode": "Down", "picture": "Pic/star",
            "target": "Box/Lid", "probe": "Box", "numbers": [1, 2, 3], "names": ["a", "b"],
            "rows": [{"data": [1, 2]}, {"data": []}],
            "targets": ["", "Box", "Box/Lid"], "arg": 4
        }],
        "children": [
            {"name": "Box", "components": [{"type": "Test.Probe", "label": "box"}],
             "children": [{"name": "Lid", "active": false,
                           "rect": {"pivot": [0, 0], "anchoredPosition": [5, 6], "rotation": 90, "scale": 2}}]}
        ]
    })";
    SceneObject* panel = world->InstantiateJson(json, world->Root(), "panel.json");
    ASSERT_NE(panel, nullptr);
    auto* f = panel->GetComponent<Fields>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->text, "hello");
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->count, 7);
    EXPECT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->offset, (Vec2{1, 2}));
    EXPECT_EQ(f->target3, (Vec3{1, 2, 3}));
    EXPECT_EQ(f->tint.r, 1.0f);
    // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502. The comparison
    // is approximate because of the division.
    EXPECT_NEAR(f->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(f->mode, Mode::Down);
    ASSERT_NE(f->picture, nullptr);
    EXPECT_EQ(f->picture->path, "Pic/star");
    SceneObject* lid = panel->FindChild("Box/Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(f->target.Get(), lid);
    EXPECT_EQ(f->probe->label, "box");
    EXPECT_EQ(f->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(f->rows.size(), 2u);
    EXPECT_EQ(f->rows[0].data, (std::vector<int>{1, 2}));
    ASSERT_EQ(f->targets.size(), 3u);
    EXPECT_EQ(f->targets[0].Get(), panel);
    EXPECT_EQ(f->targets[2].Get(), lid);
    // The argument field takes its type from the JSON value, so a whole number is stored as an
    // int.
    EXPECT_EQ(std::get<int>(f->arg), 4);
    // Shows that the reference to the grandchild was already in place when Awake ran on the root
    // component.
    EXPECT_EQ(f->seenInAwake, "hello -> Lid");

    EXPECT_FALSE(lid->ActiveSelf());
    EXPECT_EQ(lid->Rect().AnchoredPosition(), (Vec2{5, 6}));
    EXPECT_EQ(lid->Rect().LocalRotation(), 90);
    // A single number scales x and y and leaves z at 1.
    EXPECT_EQ(lid->Rect().LocalScale(), (Vec3{2, 2, 1}));
    // Anchors from 0 to 1 with a zero sizeDelta stretch the panel over its parent, the world root,
    // so it takes on the reference size.
    EXPECT_EQ(panel->Rect().Size(), World::ReferenceSize);
}

TEST_F(TemplatesTest, NestedTemplatesWithOverridesAndIndependentInstances) {
    AddTemplate("Prefab/UI/LevelButton", R"({
        "name": "LevelButton",
        "components": [{"type": "Test.Fields", "text": "level", "target": "Label"}],
        "children": [{"name": "Label", "components": [{"type": "Test.Probe", "label": "default"}]},
                     {"name": "Lock"}]
    })");
    // Button1 is a plain instance and Button2 changes a field, an active flag and a reference. An
    // override without an "object" key applies to the root of the nested instance, as the last one
    // does.
    const char* json = R"({
        "name": "List",
        "children": [
            {"template": "Prefab/UI/LevelButton", "name": "Button1"},
            {"template": "Prefab/UI/LevelButton", "name": "Button2",
             "rect": {"anchoredPosition": [0, -200]},
             "overrides": [
                {"object": "Label", "component": "Test.Probe", "fields": {"label": "two"}},
                {"object": "Lock", "active": false},
                {"component": "Test.Fields", "fields": {"target": "Button1/Lock"}}
             ],
             "children": [{"name": "Badge"}]}
        ]
    })";
    SceneObject* list = world->InstantiateJson(json, world->Root(), "list.json");
    ASSERT_NE(list, nullptr);
    SceneObject* b1 = list->FindChild("Button1");
    SceneObject* b2 = list->FindChild("Button2");
    ASSERT_TRUE(b1 && b2);
    // Button1 keeps the template's value, which shows that Button2's overrides went into its own
    // instance and not into the shared template.
    EXPECT_EQ(b1->FindChild("Label")->GetComponent<Probe>()->label, "default");
    EXPECT_EQ(b2->FindChild("Label")->GetComponent<Probe>()->label, "two");
    EXPECT_TRUE(b1->FindChild("Lock")->ActiveSelf());
    EXPECT_FALSE(b2->FindChild("Lock")->ActiveSelf());
    // Children listed beside "template" are added to those the template brings, so Label and Lock
    // are still there as well.
    EXPECT_NE(b2->FindChild("Badge"), nullptr);
    EXPECT_EQ(b2->Rect().AnchoredPosition(), (Vec2{0, -200}));
    // The nested template's own reference is to its own instance; the override's is
    // relative to the outer root.
    EXPECT_EQ(b1->GetComponent<Fields>()->target.Get(), b1->FindChild("Label"));
    EXPECT_EQ(b2->GetComponent<Fields>()->target.Get(), b1->FindChild("Lock"));

    // Loaded once, instantiated again: a fresh, independent copy.
    const Engine::Template* t = world->GetTemplates().Load("Prefab/UI/LevelButton", nullptr);
    ASSERT_NE(t, nullptr);
    // Instantiated on its own after serving as a nested template, so its "Label" reference has to
    // resolve inside this new copy and not in either button.
    Engine::TemplateResult again = world->GetTemplates().Instantiate(*t, world->Root());
    ASSERT_NE(again.object, nullptr);
    EXPECT_EQ(again.object->GetComponent<Fields>()->target.Get(), again.object->FindChild("Label"));
}

TEST_F(TemplatesTest, MissingSpriteIsNullWithALogLineNotAnError) {
    Engine::LogCapture log;
    // The object is still built, unlike with the errors in the next test. Two lines are expected:
    // one from the resource lookup and one that places the failure in the template, at the column
    // where the value starts.
    SceneObject* object = world->InstantiateJson(
        R"({"components": [{"type": "Test.Fields", "picture": "Pic/missing"}]})", world->Root(),
        "pic.json");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<Fields>()->picture, nullptr);
    EXPECT_TRUE(log.Contains("Sprite \"Pic/missing\" not found."));
    EXPECT_TRUE(log.Contains(
        "pic.json:1:52: /components/0/picture: sprite \"Pic/missing\" was not found; the "
        "field is left empty."));
}

// The error is the whole log line, compared exactly, so a change of wording or position in the
// loader has to be made here too.
struct BadTemplate {
    std::string json;
    const char* error;
};

TEST_F(TemplatesTest, ErrorsNameTheFileAndTheJsonPath) {
    // Includes itself, so loading has to notice that the template is already being loaded instead
    // of recursing.
    AddTemplate("Prefab/Loop", R"({"children": [{"template": "Prefab/Loop"}]})");
    AddTemplate("Prefab/Small", R"({"children": [{"name": "Inner"}]})");
    // Positions count from 1 and mark where the value starts, not its key: in the "txet" case the
    // key is at column 41 and the reported column is 49. Suggestions appear for near misses, even
    // across case as with "Speeed", while "colour" gets none. In the bracket case 256 levels are
    // allowed, so the 257th opening bracket is the one reported.
    const BadTemplate cases[] = {
        {R"({"components": [{"type": "Test.Nope"}]})",
         "bad.json:1:26: /components/0/type: unknown type \"Test.Nope\" (did you mean "
         "\"Test.Probe\"?)"},
        {R"({"components": [{"type": "Elsewhere.Widget"}]})",
         "bad.json:1:26: /components/0/type: unknown type \"Elsewhere.Widget\""},
        {R"({"components": [{"type": "Test.Fields", "txet": "x"}]})",
         "bad.json:1:49: /components/0/txet: unknown field \"txet\" of Test.Fields (did you mean "
         "\"text\"?)"},
        {R"({"components": [{"type": "Test.Fields", "Speeed": 1}]})",
         "bad.json:1:51: /components/0/Speeed: unknown field \"Speeed\" of Test.Fields (did you "
         "mean "
         "\"speed\"?)"},
        {R"({"components": [{"type": "Test.Fields", "colour": "#fff"}]})",
         "bad.json:1:51: /components/0/colour: unknown field \"colour\" of Test.Fields"},
        {R"({"children": [{}, {"components": [{"type": "Test.Fields", "count": "three"}]}]})",
         "bad.json:1:68: /children/1/components/0/count: expected an integer"},
        {R"({"components": [{"type": "Test.Fields", "count": 1.5}]})",
         "bad.json:1:50: /components/0/count: expected an integer"},
        {R"({"components": [{"type": "Test.Fields", "flag": "true"}]})",
         "bad.json:1:49: /components/0/flag: expected true or false"},
        {R"({"components": [{"type": "Test.Fields", "target": "Box/Lid"}]})",
         "bad.json:1:51: /components/0/target: no object at \"Box/Lid\" in the template"},
        {R"({"components": [{"type": "Test.Fields", "probe": "Box"}], "children": [{"name": "Box"}]})",
         "bad.json:1:50: /components/0/probe: object \"Box\" has no Test.Probe"},
        {R"({"components": [{"type": "Test.Fields", "mode": "Sideways"}]})",
         "bad.json:1:49: /components/0/mode: unknown value \"Sideways\"; expected one of Up, Down"},
        {R"({"components": [{"type": "Test.Fields", "numbers": [1, "x"]}]})",
         "bad.json:1:56: /components/0/numbers/1: expected an integer"},
        {R"({"components": [{"type": "Test.Fields", "rows": [{"data": [1]}, {"dat": [2]}]}]})",
         "bad.json:1:73: /components/0/rows/1/dat: unknown field \"dat\" of Test.IntArray (did you "
         "mean \"data\"?)"},
        {R"({"components": [{"type": "Test.Fields", "tint": "red"}]})",
         "bad.json:1:49: /components/0/tint: expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, "
         "g, b, "
         "a]"},
        {R"({"components": [{"type": "Test.IntArray"}]})",
         "bad.json:1:26: /components/0/type: \"Test.IntArray\" is a record, not a component type"},
        {R"({"components": [{"type": "Test.Fields", "fields": ["text"]}]})",
         "bad.json:1:51: /components/0/fields: expected an object of fields"},
        {R"({"components": [{"type": "Test.Fields", "fields": {"txet": "x"}}]})",
         "bad.json:1:60: /components/0/fields/txet: unknown field \"txet\" of Test.Fields (did you "
         "mean "
         "\"text\"?)"},
        {R"({"components": [{"label": "x"}]})",
         "bad.json:1:17: /components/0: a component needs a \"type\""},
        {R"({"nmae": "x"})",
         "bad.json:1:10: /nmae: unknown key \"nmae\" in an object (did you mean \"name\"?)"},
        {R"({"rect": {"pivot": [1]}})", "bad.json:1:20: /rect/pivot: expected [x, y]"},
        {R"({"children": {"name": "x"}})", "bad.json:1:14: /children: expected an array"},
        {R"({"children": [{"template": "Prefab/Nope"}]})",
         "bad.json:1:28: /children/0/template: template \"Prefab/Nope\" does not load "
         "(Prefab/Nope.json: no "
         "such template)"},
        {R"({"template": "Prefab/Loop"})",
         "bad.json:1:14: /template: template \"Prefab/Loop\" does not load (Prefab/Loop.json:1:28: "
         "/children/0/"
         "template: template \"Prefab/Loop\" does not load (Prefab/Loop.json: the template "
         "includes "
         "itself))"},
        {R"({"template": "Prefab/Small", "overrides": [{"object": "Outer", "active": false}]})",
         "bad.json:1:55: /overrides/0/object: no object at \"Outer\" in template \"Prefab/Small\""},
        {R"({"template": "Prefab/Small", "overrides": [{"object": "Inner", "component": "Test.Probe"}]})",
         "bad.json:1:77: /overrides/0/component: object \"Inner\" has no Test.Probe"},
        {R"({"overrides": []})",
         "bad.json:1:15: /overrides: overrides apply to a nested \"template\" only"},
        {R"({"name": "x",})",
         "bad.json:1:14: /: not valid JSON (syntax error while parsing object key - unexpected "
         "'}'; expected string literal)"},
        {"{\"rect\": {\"z\":\n 1e400}}",
         "bad.json:2:2: /: not valid JSON (number overflow parsing '1e400')"},
        {std::string(300, '[') + std::string(300, ']'),
         "bad.json:1:257: /: not valid JSON (nested deeper than 256 levels)"},
        {R"([1, 2])", "bad.json:1:1: /: expected an object"},
    };
    for (const BadTemplate& c : cases) {
        SCOPED_TRACE(c.json);
        Engine::LogCapture log;
        EXPECT_EQ(world->InstantiateJson(c.json, world->Root(), "bad.json"), nullptr);
        // A bad template must report one error and stop; the size is asserted first because the
        // next line indexes the list.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], c.error);
    }
    // Nothing half-built is left behind.
    EXPECT_EQ(world->Root().ChildCount(), 0u);
}

// Nesting deep enough to overflow the stack is refused with a message, whether it is one
// file's children or a chain of templates each including the next.
TEST_F(TemplatesTest, DeepNestingIsRefusedNotACrash) {
    std::string children;
    // Each round opens an object and an array, so the text is 40000 levels deep and passes the
    // limit of 256 early on.
    for (int i = 0; i < 20000; ++i)
        children += R"({"children": [)";
    for (int i = 0; i < 20000; ++i)
        children += "]}";
    const int chain = 200;
    // Chain0 includes Chain1 and so on up to Chain199, which is empty. Each file is shallow by
    // itself, so the limit on nested templates is what stops it. The raw string ends right after
    // "Chain" so the number can be joined on.
    for (int i = 0; i < chain; ++i) {
        AddTemplate("Prefab/Chain" + std::to_string(i),
                    i + 1 == chain
                        ? std::string("{}")
                        : R"({"template": "Prefab/Chain)" + std::to_string(i + 1) + "\"}");
    }
    // Five objects deep in each file: sixty files go past the object depth limit before
    // the limit on files.
    AddTemplate("Prefab/Tall60", "{}");
    for (int i = 59; i >= 0; --i) {
        std::string tall = R"({"template": "Prefab/Tall)" + std::to_string(i + 1) + "\"}";
        // Wraps the object that holds the "template" key in four more, which makes the five. Sixty
        // such files give 5 * 60 = 300 objects against a limit of 256, while Tall0 to Tall60 are
        // 61 files, still under the limit of 64.
        for (int level = 0; level < 4; ++level)
            tall = R"({"children": [)" + tall + "]}";
        AddTemplate("Prefab/Tall" + std::to_string(i), tall);
    }
    struct Case {
        std::string json, error;
    };
    // Each input trips a different limit: JSON depth while parsing, the number of templates inside
    // one another, and the depth of objects summed over files.
    const Case cases[] = {
        {children, "nested deeper than 256 levels"},
        {R"({"template": "Prefab/Chain0"})", "templates nested deeper than 64 levels"},
        {R"({"template": "Prefab/Tall0"})", "objects nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Engine::LogCapture log;
        EXPECT_EQ(world->InstantiateJson(c.json, world->Root(), "deep.json"), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        // Matches just the reason, since an error inside nested templates is quoted again by each
        // including one and the line can grow long. The failure output is cut to 300 characters
        // for the same reason.
        EXPECT_NE(log.Lines()[0].find(c.error), std::string::npos) << log.Lines()[0].substr(0, 300);
    }
    EXPECT_EQ(world->Root().ChildCount(), 0u);
}

TEST_F(TemplatesTest, FieldsMayBeGivenInsideAFieldsObject) {
    // The way to author a field named like a key of the component object itself.
    SceneObject* made = world->InstantiateJson(
        R"({"components": [{"type": "Test.Fields", "count": 2, "fields": {"text": "in", "flag": true}}]})",
        world->Root(), "fields.json");
    ASSERT_NE(made, nullptr);
    const Fields* fields = made->GetComponent<Fields>();
    EXPECT_EQ(fields->count, 2);
    EXPECT_EQ(fields->text, "in");
    EXPECT_TRUE(fields->flag);
}

TEST_F(TemplatesTest, InstantiateByPathLogsOneLineForAMissingTemplate) {
    Engine::LogCapture log;
    EXPECT_EQ(world->Instantiate("Prefab/Level/Level_99", world->Root()), nullptr);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Prefab/Level/Level_99.json: no such template"}));

    fs::create_directories(root / "Prefab" / "Level");
    // The file is created after the world, so it must be found on disk at the time of the call.
    // The temporary stream closes at the end of this statement, which puts the text in the file
    // before Instantiate reads it.
    std::ofstream(root / "Prefab" / "Level" / "Level_1.json")
        << R"({"name": "Level_1", "components": [{"type": "Test.Probe"}]})";
    SceneObject* level = world->Instantiate("Prefab/Level/Level_1", world->Root());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Name(), "Level_1");
}

TEST_F(TemplatesTest, InstantiatedDuringAWalkIsAwakeAtOnceAndJoinsAfter) {
    Journal journal;
    SceneObject& host = world->Root().AddChild("host");
    Probe& probe = host.AddComponent<Probe>();
    SceneObject* made = nullptr;
    // Runs in the middle of the world's update walk. The new object is returned complete, with
    // Awake already run, but the host's child list must not change until the walk is over, so the
    // count is still 0 here. A failed ASSERT leaves just this lambda, not the test.
    probe.onUpdate = [&](Probe& self) {
        made = self.GetWorld().InstantiateJson(
            R"({"name": "made", "components": [{"type": "Test.Fields", "text": "x"}]})",
            self.Owner());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetComponent<Fields>()->seenInAwake, "x -> none");
        EXPECT_EQ(self.Owner().ChildCount(), 0u);
    };
    world->Step(0.1f);
    world->Step(0.1f);
    // The object has joined its parent by now. A count of 1 also depends on the handler having run
    // once over the two steps, since each run makes another object.
    ASSERT_EQ(host.ChildCount(), 1u);
    EXPECT_EQ(&host.Child(0), made);
}

}  // namespace
}  // namespace EngineTest
