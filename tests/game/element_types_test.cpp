// The element kinds as the registry and templates see them.
#include "elements/element_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game.h"
#include "elements/clicker.h"
#include "elements/dragable.h"
#include "elements/dropper.h"
#include "elements/mover.h"
#include "elements/rotator.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "ui/toggle_button.h"

namespace {

using Engine::TypeRegistry;

// Guards the names that templates and calls by name rely on: renaming a type, field or method in
// the registry fails here.
TEST(ElementTypesTest, EveryKindRegistersOnceWithItsFieldsAndMethods) {
    // Registration is asked for three times in different ways, because tests in one process may
    // each call it and must not disturb what is already there.
    Puzzle::Elements::RegisterElementTypes();
    Puzzle::Elements::RegisterElementTypes();  // a second call changes nothing
    Puzzle::RegisterGameTypes();

    struct Row {
        const char* type;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    // Each row lists what must be found, not all there is: an extra field or method does not fail
    // the test, and an empty list checks nothing. The Dragable row names duration, easing and
    // StartMove, which the Mover row has too.
    const Row rows[] = {
        {"Puzzle.Core.Element", {"elementName"}, {"SetEnable"}},
        {"Puzzle.Core.Puzzler", {"puzzlerName"}, {"SetEnable"}},
        {"Puzzle.Elements.Cell", {"elementName", "value"}, {"SetEnable"}},
        {"Puzzle.Elements.Dropper", {"elementName"}, {"SetEnable", "OnDrop"}},
        {"Puzzle.Elements.Clicker", {"elementName", "downAction", "upAction", "clickAction"}, {}},
        {"Puzzle.Elements.Mover",
         {"elementName", "duration", "target", "easing", "endAction"},
         {"StartMove", "StopMove", "MoveBack"}},
        {"Puzzle.Elements.Dragable", {"duration", "easing", "direction"}, {"StartMove"}},
        {"Puzzle.Elements.Rotator", {"elementName", "speed"}, {}},
        {"Util.ToggleButton", {"interactable", "colors", "onClick"}, {}},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since the checks below are shared by all rows.
        SCOPED_TRACE(row.type);
        const Engine::TypeInfo* info = TypeRegistry::Instance().Find(row.type);
        // Stops the test here, because the lookups below go through the pointer.
        ASSERT_NE(info, nullptr);
        for (const char* field : row.fields)
            EXPECT_NE(info->FindField(field), nullptr) << field;
        for (const char* method : row.methods) {
            EXPECT_NE(info->FindMethod(method), nullptr) << method;
        }
    }
    // The base link is compared by identity: both lookups must yield the registry's one entry for
    // Mover.
    EXPECT_EQ(TypeRegistry::Instance().Of<Puzzle::Elements::Dragable>()->Base(),
              TypeRegistry::Instance().Of<Puzzle::Elements::Mover>());
}

// Enums are written by name and the mover's target by the name of a sibling object. The door's
// upAction is left out on purpose, to show the default. The test below repeats these values, so
// change both together.
constexpr const char* kTemplate = R"({
  "name": "Room",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "children": [
    {"name": "goal", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                              "anchoredPosition": [800, 400]}},
    {"name": "drawer",
     "components": [
       {"type": "Puzzle.Elements.Mover", "elementName": "drawer", "duration": 2,
        "target": "goal", "easing": "EaseOutBack", "endAction": "drawerOpen"}]},
    {"name": "piece",
     "components": [
       {"type": "Puzzle.Elements.Dragable", "direction": "Vertical", "easing": "EaseInBounce"},
       {"type": "Puzzle.Elements.Cell", "value": 3}]},
    {"name": "door",
     "components": [
       {"type": "Engine.Image"},
       {"type": "Puzzle.Elements.Clicker", "elementName": "door", "downAction": "press",
        "clickAction": "openDoor"},
       {"type": "Puzzle.Elements.Dropper"}]},
    {"name": "fan", "components": [{"type": "Puzzle.Elements.Rotator", "speed": 0.5}]},
    {"name": "slot", "components": [{"type": "Engine.Image"}, {"type": "Util.ToggleButton"}]}
  ]
})";

TEST(ElementTypesTest, TemplatesSetAuthoredFieldsWithEnumsByName) {
    Puzzle::RegisterGameTypes();
    Engine::LogCapture log;
    Engine::World world;
    Engine::SceneObject* room = world.InstantiateJson(kTemplate, world.Root(), "room");
    // Shows the first log line as the reason for a failed load, and avoids front() when nothing
    // was logged.
    ASSERT_NE(room, nullptr) << (log.Lines().empty() ? "" : log.Lines().front());

    auto* mover = room->FindChild("drawer")->GetComponent<Puzzle::Elements::Mover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->elementName, "drawer");
    EXPECT_EQ(mover->duration, 2.0f);
    // The text "goal" has become a reference to the object itself in this instance of the
    // template.
    EXPECT_EQ(mover->target.Get(), room->FindChild("goal"));
    EXPECT_EQ(mover->easing, Util::Easing::Ease::EaseOutBack);
    EXPECT_EQ(mover->endAction, "drawerOpen");

    auto* dragable = room->FindChild("piece")->GetComponent<Puzzle::Elements::Dragable>();
    ASSERT_NE(dragable, nullptr);
    EXPECT_EQ(dragable->direction, Puzzle::Elements::Dragable::Direction::Vertical);
    EXPECT_EQ(dragable->easing, Util::Easing::Ease::EaseInBounce);
    EXPECT_EQ(room->FindChild("piece")->GetComponent<Puzzle::Elements::Cell>()->Value(), 3);

    auto* clicker = room->FindChild("door")->GetComponent<Puzzle::Elements::Clicker>();
    ASSERT_NE(clicker, nullptr);
    EXPECT_EQ(clicker->downAction, "press");
    // Not in the template, so the field keeps its default.
    EXPECT_EQ(clicker->upAction, "");
    EXPECT_EQ(clicker->clickAction, "openDoor");
    EXPECT_NE(room->FindChild("door")->GetComponent<Puzzle::Elements::Dropper>(), nullptr);
    EXPECT_EQ(room->FindChild("fan")->GetComponent<Puzzle::Elements::Rotator>()->speed, 0.5f);

    // Methods by name reach the live components.
    EXPECT_TRUE(mover->CallMethod("StartMove"));
    EXPECT_TRUE(mover->IsMoving());
    // The argument travels along with the name and must arrive as a bool.
    EXPECT_TRUE(clicker->CallMethod("SetEnable", false));
    EXPECT_FALSE(clicker->IsEnabled());

    // One frame has to pass first: the toggle is off after it, though the template says nothing
    // about that.
    world.Step(1.0f / 60);
    EXPECT_FALSE(room->FindChild("slot")->GetComponent<Util::ToggleButton>()->IsEnabled());
}

// Compare "easeoutback" here with "EaseOutBack" in the template above, which loads.
TEST(ElementTypesTest, EasingNamesAreCaseSensitiveAtLoad) {
    Puzzle::RegisterGameTypes();
    Engine::LogCapture log;
    Engine::World world;
    const char* json = R"({"name": "Room", "children": [{"name": "drawer", "components": [
        {"type": "Puzzle.Elements.Mover", "easing": "easeoutback"}]}]})";
    // One bad field refuses the whole template; no room without its mover is left behind.
    EXPECT_EQ(world.InstantiateJson(json, world.Root(), "room"), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    // The path counts from 0: first child, first component, then the field. It stands in the last
    // line logged.
    EXPECT_NE(log.Lines().back().find("/children/0/components/0/easing"), std::string::npos)
        << log.Lines().back();
}

}  // namespace
