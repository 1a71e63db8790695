// Widgets driven headless through templates: toggle groups, buttons and their looks, the
// slider's drag and the scroll view's position.
#include <gtest/gtest.h>

#include <string>

#include "engine/headless.h"
#include "engine/widgets.h"
#include "widget_fixture.h"

namespace {

using Engine::Vec2;
using WidgetTest::Probe;

// Drives toggles, buttons, a slider and a scroll view with simulated touches, then reads back
// their state, colours and world rectangles. A test loads a JSON template into the fixture's
// world, or into one of its own, and finds the parts by path. Tests that tap or measure step one
// frame after loading before they do so. Template bindings call methods on a Probe, which keeps
// each call as text such as "Say Back". World y grows upwards, and a rectangle's y is its lower
// edge.
class Widgets : public WidgetTest::WidgetWorld {};

// Three language toggles in a group on their parent, each with a checkmark shown while on.
std::string LanguageToggles(bool allowSwitchOff, bool secondOn) {
    std::string toggles;
    const char* codes[] = {"en", "de", "ja"};
    for (int i = 0; i < 3; ++i) {
        if (i) toggles += ",";
        // Paths start at the template's root, not at the toggle: the group "." is Languages
        // itself, and the graphic is "Toggle_en/Check" rather than "Check". The toggles sit at y
        // 200, 0 and -200 and are 100 high, so a tap on one centre cannot land on another.
        toggles += R"({"name": "Toggle_)" + std::string(codes[i]) +
                   R"(", "rect": {"anchoredPosition": [0, )" + std::to_string(200 - 200 * i) +
                   R"(], "sizeDelta": [300, 100]},
            "components": [{"type": "Engine.Image"},
                           {"type": "Engine.Toggle", "group": ".", "isOn": )" +
                   (secondOn && i == 1 ? "true" : "false") + R"(,
                            "graphic": "Toggle_)" +
                   codes[i] + R"(/Check"}],
            "children": [{"name": "Check", "components": [{"type": "Engine.Image",
                                                           "raycastTarget": false}]}]})";
    }
    return R"({"name": "Languages", "rect": {"sizeDelta": [600, 700]},
        "components": [{"type": "Engine.ToggleGroup", "allowSwitchOff": )" +
           std::string(allowSwitchOff ? "true" : "false") + R"(}],
        "children": [)" +
           toggles + "]}";
}

// Puts a space after each name, so one toggle on gives "Toggle_de " and none gives an empty
// string. Two on at once would show as two names and fail the comparison.
std::string OnNames(const Engine::ToggleGroup& group) {
    std::string names;
    for (Engine::Toggle* t : group.ActiveToggles())
        names += t->Owner().Name() + " ";
    return names;
}

// Each row is checked after the start, after a tap on the third toggle and after a second tap on
// it. No row starts with the third toggle on, so the first tap always has to change the group.
TEST_F(Widgets, ToggleGroupKeepsOneToggleOn) {
    struct Case {
        bool allowSwitchOff;
        bool secondOn;
        const char* afterStart;
        const char* afterTapOnThird;
        const char* afterTapOnThirdAgain;
    };
    const Case cases[] = {
        // Without switching off, the group turns its first toggle on when none is.
        {false, false, "Toggle_en ", "Toggle_ja ", "Toggle_ja "},
        {false, true, "Toggle_de ", "Toggle_ja ", "Toggle_ja "},
        // With it, none on is a state of its own, and tapping the one on turns it off.
        {true, false, "", "Toggle_ja ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("allowSwitchOff ") + (c.allowSwitchOff ? "on" : "off"));
        // With a world per row, no panel from an earlier row lies under the same points and takes
        // the taps.
        Engine::World fresh;
        Engine::HeadlessDriver drive(fresh);
        Engine::SceneObject* panel =
            fresh.InstantiateJson(LanguageToggles(c.allowSwitchOff, c.secondOn), fresh.Root());
        ASSERT_NE(panel, nullptr);
        auto* group = panel->GetComponent<Engine::ToggleGroup>();
        ASSERT_NE(group, nullptr);
        // The group settles its starting state by the end of this frame: in the first row no
        // toggle is authored on, yet Toggle_en is on afterwards.
        drive.StepFrames(1);
        EXPECT_EQ(OnNames(*group), c.afterStart);

        Engine::SceneObject* third = panel->FindChild("Toggle_ja");
        drive.Tap(Engine::HeadlessDriver::CenterOf(*third));
        drive.StepFrames(1);
        EXPECT_EQ(OnNames(*group), c.afterTapOnThird);
        // The checkmarks follow: shown only on the toggle that is on.
        for (const char* name : {"Toggle_en", "Toggle_de", "Toggle_ja"}) {
            Engine::SceneObject* toggle = panel->FindChild(name);
            const bool on = toggle->GetComponent<Engine::Toggle>()->isOn;
            EXPECT_EQ(toggle->FindChild("Check")->GetComponent<Engine::Image>()->IsEnabled(), on)
                << name;
        }

        drive.Tap(Engine::HeadlessDriver::CenterOf(*third));
        drive.StepFrames(1);
        EXPECT_EQ(OnNames(*group), c.afterTapOnThirdAgain);
    }
}

// Changes toggles from code and checks which changes a listener hears. A refused change must stay
// silent, so the three calls on the toggle and its group leave two entries in heard.
TEST_F(Widgets, ToggleSetByCodeTurnsTheOthersOffAndReportsChanges) {
    Engine::SceneObject& panel = Load(LanguageToggles(false, false));
    driver.StepFrames(1);
    auto* group = panel.GetComponent<Engine::ToggleGroup>();
    auto* german = panel.FindChild("Toggle_de")->GetComponent<Engine::Toggle>();
    std::vector<bool> heard;
    german->listeners.push_back([&heard](bool on) { heard.push_back(on); });

    german->SetIsOn(true);
    EXPECT_EQ(OnNames(*group), "Toggle_de ");
    // The only toggle on cannot be switched off by code either.
    german->SetIsOn(false);
    EXPECT_EQ(OnNames(*group), "Toggle_de ");
    // This goes past the rule that SetIsOn has just kept: the group ends with none on although
    // allowSwitchOff is false.
    group->SetAllTogglesOff();
    EXPECT_EQ(OnNames(*group), "");
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// A button on the left with a probe receiver on the right; onClick calls two methods.
constexpr const char* kButtonPanel = R"({
    "name": "Panel", "rect": {"sizeDelta": [1080, 1920]},
    "children": [
        {"name": "Receiver", "rect": {"anchoredPosition": [300, 0]},
         "components": [{"type": "WidgetTest.Probe"}]},
        {"name": "Button", "rect": {"anchoredPosition": [-200, 0], "sizeDelta": [300, 120]},
         "components": [
            {"type": "Engine.Image", "color": [1, 0.5, 0.5, 1]},
            {"type": "Engine.Button",
             "colors": {"normal": [1, 1, 1, 1], "pressed": [0.5, 0.5, 0.5, 1],
                        "disabled": [1, 1, 1, 0.25], "fadeDuration": 0.1},
             "onClick": [{"target": "Receiver", "method": "Say", "arg": "Back"},
                         {"target": "Receiver", "method": "Amount", "arg": 2},
                         {"target": "Receiver", "method": "Missing"}]}]}
    ]})";

// A tap must run the template's bindings in their authored order and also the listener added in
// code. The binding to Missing finds no method and must not disturb the other two.
TEST_F(Widgets, ButtonClickCallsItsBindingsByName) {
    Engine::SceneObject& panel = Load(kButtonPanel);
    driver.StepFrames(1);
    Engine::SceneObject* button = panel.FindChild("Button");
    auto* probe = panel.FindChild("Receiver")->GetComponent<Probe>();
    int heard = 0;
    button->GetComponent<Engine::Button>()->listeners.push_back([&heard] { ++heard; });

    driver.Tap(Engine::HeadlessDriver::CenterOf(*button));
    // The int 2 reaches a method that takes a float; an unknown method is a log line.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say Back", "Amount 2"}));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(log.Contains("No component on [Receiver] has a method [Missing]."));

    // A press dragged away is no click.
    probe->calls.clear();
    const Vec2 centre = Engine::HeadlessDriver::CenterOf(*button);
    // The button is 120 high, so its edge is 60 above the centre and a release 300 above lies well
    // outside it.
    driver.Drag(centre, centre + Vec2{0, 300});
    EXPECT_TRUE(probe->calls.empty());
}

// The colour shown is the graphic's own colour multiplied by the look's tint, channel by channel.
// The own colour has to survive each change of look, or it could not come back exactly.
TEST_F(Widgets, ButtonLooksTintItsGraphicAndADisabledButtonIgnoresTaps) {
    Engine::SceneObject& panel = Load(kButtonPanel);
    driver.StepFrames(1);
    Engine::SceneObject* button = panel.FindChild("Button");
    auto* image = button->GetComponent<Engine::Image>();
    auto* widget = button->GetComponent<Engine::Button>();
    auto* probe = panel.FindChild("Receiver")->GetComponent<Probe>();
    const Engine::Color own{1, 0.5f, 0.5f, 1};
    EXPECT_EQ(image->color, own);

    // Held down: the pressed look fades in over the fade time, then goes back on release.
    driver.Down(Engine::HeadlessDriver::CenterOf(*button));
    EXPECT_EQ(widget->Look(), Engine::SelectionState::Pressed);
    EXPECT_GT(image->color.r, 0.5f);  // still fading
    // 0.2 seconds outlast the fade of 0.1. The pressed tint then gives red 1 * 0.5 = 0.5 and green
    // 0.5 * 0.5 = 0.25.
    driver.Advance(0.2f);
    EXPECT_FLOAT_EQ(image->color.r, 0.5f);
    EXPECT_FLOAT_EQ(image->color.g, 0.25f);
    driver.Up(Engine::HeadlessDriver::CenterOf(*button));
    driver.Advance(0.2f);
    EXPECT_EQ(image->color, own);

    // A plain field is set here, so time is advanced before the look is read. The disabled tint
    // leaves green at 0.5 * 1 = 0.5 and takes alpha to 1 * 0.25 = 0.25.
    widget->interactable = false;
    driver.Advance(0.2f);
    EXPECT_EQ(widget->Look(), Engine::SelectionState::Disabled);
    EXPECT_FLOAT_EQ(image->color.a, 0.25f);
    EXPECT_FLOAT_EQ(image->color.g, 0.5f);
    // The press and release above hit the same spot and so made a click; its calls must go before
    // the check for silence.
    probe->calls.clear();
    driver.Tap(Engine::HeadlessDriver::CenterOf(*button));
    widget->Click();
    EXPECT_TRUE(probe->calls.empty());

    // Hidden while held down, it misses the release; shown again it is not stuck pressed.
    widget->interactable = true;
    const Engine::Vec2 centre = Engine::HeadlessDriver::CenterOf(*button);
    driver.Down(centre);
    // Hiding has to end the press by itself, since the Up that would end it comes while the button
    // is inactive.
    button->SetActive(false);
    driver.Up(centre);
    button->SetActive(true);
    driver.Advance(0.2f);
    EXPECT_EQ(widget->Look(), Engine::SelectionState::Normal);
    EXPECT_EQ(image->color, own);
}

// A slider 400 wide with its fill and handle in areas that span it.
std::string SliderPanel(const std::string& fields) {
    // The text in fields becomes the last members of the Slider object, after a comma, so it needs
    // at least one member and no comma at its end. The fill is authored with no width and the
    // handle at the left edge, so their later places come from the slider. onValueChanged gives no
    // arg, and Amount receives the new value.
    return R"({"name": "Volume", "rect": {"sizeDelta": [400, 60]},
        "components": [{"type": "Engine.Image"},
                       {"type": "Engine.Slider", "fillRect": "Fill Area/Fill",
                        "handleRect": "Handle Area/Handle",
                        "onValueChanged": [{"target": ".", "method": "Amount"}], )" +
           fields + R"(},
                       {"type": "WidgetTest.Probe"}],
        "children": [
            {"name": "Fill Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1],
                                                    "sizeDelta": [0, 0]},
                           "components": [{"type": "Engine.Image", "raycastTarget": false}]}]},
            {"name": "Handle Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "children": [{"name": "Handle", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1],
                                                      "sizeDelta": [40, 0]},
                           "components": [{"type": "Engine.Image"}]}]}
        ]})";
}

TEST_F(Widgets, SliderFollowsTheDragAcrossItsWidth) {
    Engine::SceneObject& slider = Load(SliderPanel(R"("minValue": 0, "maxValue": 10, "value": 2)"));
    driver.StepFrames(1);
    auto* widget = slider.GetComponent<Engine::Slider>();
    const Engine::Rect area = slider.Rect().WorldRect();
    const float y = area.y + area.height / 2;
    const auto at = [&](float fraction) { return Vec2{area.x + area.width * fraction, y}; };
    EXPECT_FLOAT_EQ(widget->Value(), 2);
    // The handle sits at the value, the fill reaches it.
    EXPECT_NEAR(Engine::HeadlessDriver::CenterOf(*slider.FindChild("Handle Area/Handle")).x,
                at(0.2f).x, 0.01f);
    // A value of 2 in the range 0 to 10 is a fraction of 0.2, and 0.2 * 400 = 80.
    EXPECT_NEAR(slider.FindChild("Fill Area/Fill")->Rect().WorldRect().width, 80, 0.01f);

    // Pressing beside the handle jumps there; the drag then follows the finger.
    driver.Drag(at(0.5f), at(0.75f));
    EXPECT_NEAR(widget->Value(), 7.5f, 0.001f);
    EXPECT_NEAR(widget->NormalizedValue(), 0.75f, 0.001f);
    EXPECT_NEAR(slider.FindChild("Fill Area/Fill")->Rect().WorldRect().width, 300, 0.01f);
    // Past the end it stops at the end.
    driver.Drag(at(0.5f), at(1.5f));
    EXPECT_FLOAT_EQ(widget->Value(), 10);
    auto* probe = slider.GetComponent<Probe>();
    ASSERT_FALSE(probe->calls.empty());
    EXPECT_EQ(probe->calls.back(), "Amount 10");

    // Taking the handle off-centre does not make it jump.
    probe->calls.clear();
    // SetValue has to move the handle at once, as no frame is stepped before the press. At 5 the
    // handle's centre is 200 from the left and it spans 180 to 220.
    widget->SetValue(5);
    // A press 15 off the centre is still on the handle, and the slider keeps that distance. The
    // value stays 5, where a jump would give 215 / 400 * 10 = 5.375; moving to 255 then counts as
    // 240, which is 6.
    driver.Down(at(0.5f) + Vec2{15, 0});
    EXPECT_FLOAT_EQ(widget->Value(), 5);
    driver.Move(at(0.6f) + Vec2{15, 0});
    driver.Up(at(0.6f) + Vec2{15, 0});
    EXPECT_NEAR(widget->Value(), 6, 0.001f);
}

// Checks the authored value against the upper end, then sets one from code. Whole numbers round to
// the nearest, 7.4 to 7 and 7.6 to 8, and the last row's authored 5 must already be cut to 1
// before 0.25 is set.
TEST_F(Widgets, SliderValueIsClampedAndRounded) {
    struct Case {
        const char* fields;
        float set;
        float expected;
    };
    const Case cases[] = {
        {R"("minValue": 0, "maxValue": 10, "wholeNumbers": true)", 7.4f, 7},
        {R"("minValue": 0, "maxValue": 10, "wholeNumbers": true)", 7.6f, 8},
        {R"("minValue": 0, "maxValue": 1)", -3, 0},
        {R"("minValue": 0, "maxValue": 1)", 3, 1},
        {R"("minValue": -1, "maxValue": 1, "value": 5)", 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Engine::SceneObject& slider = Load(SliderPanel(c.fields));
        auto* widget = slider.GetComponent<Engine::Slider>();
        EXPECT_LE(widget->Value(), widget->maxValue);  // an authored value out of range is clamped
        widget->SetValue(c.set);
        EXPECT_FLOAT_EQ(widget->Value(), c.expected);
        // The rows share the fixture's world, so each slider goes before the next one is loaded in
        // the same place.
        slider.Destroy();
        driver.StepFrames(1);
    }
}

TEST_F(Widgets, SliderSetDisabledIgnoresDrags) {
    Engine::SceneObject& slider = Load(SliderPanel(R"("value": 0.5)"));
    driver.StepFrames(1);
    auto* widget = slider.GetComponent<Engine::Slider>();
    widget->SetEnabled(false);
    const Engine::Rect area = slider.Rect().WorldRect();
    // Both points are near the left end, 10 and 30 of 400, so a slider that still listened would
    // leave 0.5.
    driver.Drag({area.x + 10, area.y + 30}, {area.x + 30, area.y + 30});
    EXPECT_FLOAT_EQ(widget->Value(), 0.5f);
}

// A viewport 400 high over content 1200 high, with a button inside the content.
constexpr const char* kScrollList = R"({
    "name": "ScrollView", "rect": {"sizeDelta": [400, 400]},
    "components": [{"type": "Engine.Image"},
                   {"type": "Engine.ScrollView", "content": "Viewport/Content",
                    "viewport": "Viewport"},
                   {"type": "WidgetTest.Probe"}],
    "children": [
        {"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
         "children": [
            {"name": "Content", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                         "pivot": [0.5, 1], "sizeDelta": [0, 1200]},
             "children": [
                {"name": "Item", "rect": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                          "pivot": [0.5, 1], "sizeDelta": [200, 100]},
                 "components": [{"type": "Engine.Image"},
                                {"type": "Engine.Button",
                                 "onClick": [{"target": ".", "method": "Hit"}]}]}
             ]}
         ]}
    ]
})";

// Position 1 shows the content's top and 0 its bottom. Content 1200 high in a viewport of 400
// leaves 800 to travel, so the content's lower edge is 800 below the viewport's at 1, 400 below at
// 0.5 and level with it at 0.
TEST_F(Widgets, ScrollViewVerticalPositionRunsFromBottomToTop) {
    Engine::SceneObject& view = Load(kScrollList);
    driver.StepFrames(1);
    auto* scroll = view.GetComponent<Engine::ScrollView>();
    Engine::SceneObject* content = view.FindChild("Viewport/Content");
    const Engine::Rect viewport = view.FindChild("Viewport")->Rect().WorldRect();
    // As authored the content's top meets the viewport's top.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);

    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->Rect().WorldRect().y, viewport.y, 0.01f);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->Rect().WorldRect().y, viewport.y - 400, 0.01f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.5f, 1e-5f);
    scroll->SetVerticalNormalizedPosition(7);  // clamped
    // Adding the height turns the lower edge into the upper one, which meets the viewport's upper
    // edge again as it did at the start.
    EXPECT_NEAR(content->Rect().WorldRect().y + 1200, viewport.y + viewport.height, 0.01f);
}

TEST_F(Widgets, ScrollViewDragMovesTheContentWithinItsBoundsAndCancelsClicks) {
    Engine::SceneObject& view = Load(kScrollList);
    driver.StepFrames(1);
    auto* scroll = view.GetComponent<Engine::ScrollView>();
    Engine::SceneObject* content = view.FindChild("Viewport/Content");
    Engine::SceneObject* item = view.FindChild("Viewport/Content/Item");
    // The content's lower edge while the view is scrolled to the top, 800 below the viewport's.
    const float top = content->Rect().WorldRect().y;
    // The Item's binding names ".", the template's root, so Hit arrives at the Probe on the view
    // and not at the Item.
    auto* probe = view.GetComponent<Probe>();
    // A plain tap has to work first; otherwise the lack of calls after the drag would prove
    // nothing.
    driver.Tap(Engine::HeadlessDriver::CenterOf(*item));
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Hit"});
    probe->calls.clear();

    // Dragged up by 200 from the button: the content follows, the button gets no click.
    const Vec2 from = Engine::HeadlessDriver::CenterOf(*item);
    driver.Drag(from, from + Vec2{0, 200});
    // Of the 800 to travel 200 are used, so the position becomes 1 - 200 / 800 = 0.75.
    EXPECT_NEAR(content->Rect().WorldRect().y, top + 200, 0.5f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.75f, 1e-3f);
    EXPECT_TRUE(probe->calls.empty());
    // Horizontal movement is ignored, and dragging far past the end stops at the bottom.
    const Vec2 middle = Engine::HeadlessDriver::CenterOf(view);
    // After the first drag 600 remain to the bottom, so 2000 overshoots and the position must be
    // exactly 0.
    driver.Drag(middle, middle + Vec2{150, 2000});
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
    // Viewport and content both span the view's width, so an equal x means the 150 sideways were
    // dropped.
    EXPECT_NEAR(content->Rect().WorldRect().x, view.Rect().WorldRect().x, 0.01f);
    // Items scrolled out of the viewport take no taps.
    EXPECT_EQ(world.Events().HitTest(Engine::HeadlessDriver::CenterOf(*item)), nullptr);
}

}  // namespace
