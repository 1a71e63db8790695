// The inventory bar inside the shell, driven headless: items given by a level fly into the
// first free slot, taps select, a drag onto the level drops the item on the dropper under
// it (outlined while dragging) and the icon flies home; redraws after removals.
#include "ui/item_bar.h"
#include "player/player.h"
#include "support/scene_fixture.h"
#include "support/shell_fixture.h"

namespace ShellTest {
namespace {

using ScriptTest::Cmd;
using ScriptTest::Conditions;
using ScriptTest::Group;
using ScriptTest::Is;
using ScriptTest::When;
using Strings = std::vector<std::string>;
using Engine::HeadlessDriver;

// The configAsset must equal the key under which SetUp registers the script. Box can only be
// tapped, while Door also carries a Dropper, so it can be reached by a drag as well.
const char* kRoom = R"({
  "name": "Level_5",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [{"type": "Puzzle.Core.Scene", "configAsset": "Test/Level_5"}],
  "children": [
    {"name": "Box", "rect": {"anchoredPosition": [-300, 300], "sizeDelta": [200, 200]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Clicker", "clickAction": "take"}]},
    {"name": "Door", "rect": {"anchoredPosition": [200, 300], "sizeDelta": [300, 400]},
     "components": [{"type": "Engine.Image"},
                    {"type": "Puzzle.Elements.Clicker", "clickAction": "door"},
                    {"type": "Puzzle.Elements.Dropper"}]}
  ]
})";

class ItemBarTest : public ShellLevel {
protected:
    void SetUp() override {
        ShellLevel::SetUp();
        Puzzle::Data::SceneData script;
        // The door's command runs only while the key is the selected item, so "opened" shows that
        // a drop arrived with the right selection. The coin is given at the start only if a test
        // has set the global "coin" to "yes" before Enter.
        script.conditions = {Conditions("usingKey", {Is("UsingItem", {"key"})}),
                             Conditions("giveCoin", {Is("GetGlobal", {"coin", "yes"})})};
        script.execs = {
            Group("init", std::vector<Puzzle::Data::Executor>{When("giveCoin",
                                                                   {Cmd("AddItem", {"coin"})})}),
            Group("take", {Cmd("AddItem", {"key"})}),
            Group("door", std::vector<Puzzle::Data::Executor>{When(
                              "usingKey", {Cmd("SetData", {"opened", "yes"})})}),
        };
        // Script and prefab must both be in the resources before Enter boots the shell straight
        // into Level_5.
        world.GetResources().AddData("Test/Level_5",
                                     VantorLib::Order::Serializer::WriteFile(script, "Level"));
        world.GetResources().AddText("Prefab/Level/Level_5.json", kRoom);
    }

    // The shell with the room open.
    void Enter() {
        Boot(ShellJson(), "Level_5");
        driver.StepFrames(1);
        bar = Find("BottomBar/Inventory/ItemPanel").GetComponent<Puzzle::UI::ItemBar>();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(Puzzle::Game::ActiveScene(), nullptr);
        // This pointer is good only while the level exists. Tests that leave or destroy the level
        // take the points they need from it beforehand.
        room = ui->CurrentTemplate();
    }
    // The name must be a child of the open room, as the result is dereferenced unchecked.
    Engine::SceneObject& Room(const std::string& name) { return *room->FindChild(name); }
    Engine::SceneObject& Slot(int i) {
        return Find("BottomBar/Inventory/ItemPanel/Slot_" + std::to_string(i));
    }
    Engine::SceneObject& Icon(int i) { return *Slot(i).FindChild("Icon"); }
    static Engine::Vec2 At(Engine::SceneObject& object) { return HeadlessDriver::CenterOf(object); }
    // The position in the world, for comparing where icons are; At gives the point to hand to the
    // driver as a touch.
    static Engine::Vec2 World(Engine::SceneObject& object) {
        return object.Rect().WorldPosition().XY();
    }
    // Reads a level variable through the script's own substitution. An unset "opened" comes back
    // as the untouched token "{{opened}}" and is turned into an empty string, so unset and set to
    // empty look the same to the tests.
    std::string Var(const std::string& key) {
        const std::string token = "{{" + key + "}}";
        const std::string value = Puzzle::Game::ActiveScene()->FilterArg(token);
        return value == token ? std::string() : value;
    }
    // Lists every slot in order, with an empty string for a free one.
    Strings Names() {
        Strings out;
        for (Puzzle::UI::UIItem* slot : bar->Slots())
            out.push_back(slot->ItemName());
        return out;
    }

    Puzzle::UI::ItemBar* bar = nullptr;
    Engine::SceneObject* room = nullptr;
};

TEST_F(ItemBarTest, AGivenItemShowsTheBarAndFliesFromTheClickedObjectIntoSlotZero) {
    Enter();
    EXPECT_FALSE(Find("BottomBar/Inventory/Group").ActiveSelf()) << "hidden while nothing is held";
    EXPECT_FALSE(Find("BottomBar/Inventory/ItemPanel").ActiveSelf());

    driver.Tap(At(Room("Box")));
    EXPECT_TRUE(Find("BottomBar/Inventory/Group").ActiveSelf());
    EXPECT_TRUE(Find("BottomBar/Inventory/ItemPanel").ActiveSelf());
    EXPECT_EQ(Names(), (Strings{"key", "", ""}));
    EXPECT_EQ(World(Icon(0)), World(Room("Box"))) << "starts at the object tapped";
    // Checked in mid-flight, when the icon must be at neither end. After 0.45 s in all it has to
    // be in the slot.
    driver.Advance(0.15f);
    const Engine::Vec2 mid = World(Icon(0));
    EXPECT_NE(mid, World(Room("Box")));
    EXPECT_NE(mid, World(Slot(0)));
    driver.Advance(0.3f);
    EXPECT_EQ(World(Icon(0)), World(Slot(0)));

    // A second give of the same item changes no slot.
    ui->AddItem("key");
    EXPECT_EQ(Names(), (Strings{"key", "", ""}));
}

TEST_F(ItemBarTest, DraggingOntoTheDoorOutlinesItAndDropsTheItemThere) {
    Enter();
    driver.Tap(At(Room("Box")));
    driver.StepFrames(2);  // the flight is under way: the drag lands it first
    // Taken from the slot, not the icon, which is still in flight at this moment.
    const Engine::Vec2 from = At(Slot(0));
    const Engine::Vec2 door = At(Room("Door"));
    driver.Down(from);
    driver.Move(from + Engine::Vec2{0, 20});  // the drag begins
    driver.Move(from + Engine::Vec2{0, 40});
    // The icon's offset is the finger's whole way since the press, 20 + 20 = 40, so the distance
    // covered before the drag began is not lost.
    EXPECT_EQ(World(Icon(0)), (World(Slot(0)) + Engine::Vec2{0, 40})) << "follows the finger";
    EXPECT_TRUE(Puzzle::Player::UsingItem("key")) << "a drag selects the item";
    EXPECT_FALSE(Find("Outline").ActiveSelf()) << "nothing under it yet";
    driver.Move(door);
    ASSERT_TRUE(Find("Outline").ActiveSelf());
    const Engine::Rect outline = Find("Outline").Rect().WorldRect();
    EXPECT_EQ(outline, Room("Door").Rect().WorldRect());
    // Index 2 is the last of the three slots. Slot finds its object by name, so it still returns
    // the same one after the reorder.
    EXPECT_EQ(Slot(0).SiblingIndex(), 2) << "carried over the other slots";
    driver.Up(door);
    EXPECT_EQ(Slot(0).SiblingIndex(), 0);

    EXPECT_FALSE(Find("Outline").ActiveSelf());
    // The door's group ran and found the key selected: the selection made by the drag must still
    // be in force when the drop is handled.
    EXPECT_EQ(Var("opened"), "yes");
    EXPECT_EQ(Puzzle::Game::ActiveScene()->LastClickPosition().XY(), door);
    driver.Advance(0.35f);
    EXPECT_EQ(World(Icon(0)), World(Slot(0))) << "flew home";
    EXPECT_TRUE(bar->Slots()[0]->Selected());
    EXPECT_TRUE(Puzzle::Player::UsingItem("key"));

    // Let go over nothing: home again, nothing dropped, the point still kept.
    Puzzle::Game::ActiveScene()->SetData("opened", "");
    // Clears the result of the first drop, so that a second one would show.
    const Engine::Vec2 empty{540, 1500};
    driver.Drag(from, empty);
    EXPECT_EQ(Var("opened"), "");
    EXPECT_EQ(Puzzle::Game::ActiveScene()->LastClickPosition().XY(), empty);
    driver.Advance(0.35f);
    EXPECT_EQ(World(Icon(0)), World(Slot(0)));
    EXPECT_TRUE(Puzzle::Player::UsingItem("key"));

    // Without a level (it is being replaced) the drop is skipped; the icon still goes home.
    ui->DestroyPuzzle();
    // Both points were computed while the room existed; asking Room for the door here would use a
    // destroyed object.
    driver.Drag(from, door);
    driver.Advance(0.35f);
    EXPECT_EQ(World(Icon(0)), World(Slot(0)));
}

// Back mid-drag: the level goes and the bars with it; the drag ends without a drop, the
// icon is in its slot and no outline stays, and the finger let go later drops nothing.
TEST_F(ItemBarTest, LeavingTheLevelMidDragEndsTheDragWithoutADrop) {
    Enter();
    driver.Tap(At(Room("Box")));
    driver.Advance(0.5f);
    const Engine::Vec2 from = At(Slot(0));
    const Engine::Vec2 door = At(Room("Door"));
    driver.Down(from);
    driver.Move(from + Engine::Vec2{0, 20});
    driver.Move(door);
    ASSERT_TRUE(Find("Outline").ActiveSelf());
    ui->UIEvent("Back", "");
    // The level goes only after switchDelay, so the wait runs just past it while the finger is
    // still down.
    driver.Advance(Puzzle::UI::GameUI::switchDelay + 0.05f);
    EXPECT_TRUE(Active("LevelSelect"));
    EXPECT_FALSE(Find("Outline").ActiveSelf()) << "no outline over the level list";
    // The drag has ended although no release has been sent yet.
    EXPECT_FALSE(bar->Slots()[0]->Dragging());
    EXPECT_EQ(World(Icon(0)), World(Slot(0))) << "the icon is home";
    EXPECT_EQ(Slot(0).SiblingIndex(), 0);
    // The late release finds no drag to finish and must not move the icon again.
    driver.Up(door);
    EXPECT_EQ(World(Icon(0)), World(Slot(0)));
}

TEST_F(ItemBarTest, ALetGoWhosePointCannotBeFoundSkipsOnlyTheDrop) {
    Enter();
    driver.Tap(At(Room("Box")));
    driver.Advance(0.5f);
    const Engine::Vec2 door = At(Room("Door"));
    driver.Down(At(Slot(0)));
    driver.Move(At(Slot(0)) + Engine::Vec2{0, 20});
    driver.Move(door);
    // Collapsed to a line, the icon's rectangle has no plane to find the finger on.
    Icon(0).Rect().SetLocalScale({1, 0, 1});
    driver.Up(door);
    // The scale is put back straight after the release, so only the release itself meets the flat
    // icon.
    Icon(0).Rect().SetLocalScale({1, 1, 1});
    EXPECT_EQ(Var("opened"), "") << "no drop";
    driver.Advance(0.35f);
    EXPECT_EQ(World(Icon(0)), World(Slot(0))) << "home all the same";
}

TEST_F(ItemBarTest, TapsSelectOneSlotAtATimeAndEmptySlotsIgnoreTapsAndDrags) {
    Enter();
    for (const char* item : {"key", "coin"}) {
        // Player::AddItem records that the item is held and ui->AddItem updates the bar. No script
        // command does the two together here, so the test calls both.
        Puzzle::Player::AddItem(item);
        ui->AddItem(item);
    }
    driver.Tap(At(Slot(0)));
    EXPECT_TRUE(bar->Slots()[0]->Selected());
    EXPECT_TRUE(Puzzle::Player::UsingItem("key"));
    // Selecting slot 1 clears slot 0, and the item in use changes along with it.
    driver.Tap(At(Slot(1)));
    EXPECT_FALSE(bar->Slots()[0]->Selected());
    EXPECT_TRUE(bar->Slots()[1]->Selected());
    EXPECT_TRUE(Puzzle::Player::UsingItem("coin"));
    // A second tap on the selected slot takes the selection off and leaves no item in use.
    driver.Tap(At(Slot(1)));
    EXPECT_FALSE(bar->Slots()[1]->Selected());
    EXPECT_FALSE(Puzzle::Player::UsingItem("coin"));

    driver.Tap(At(Slot(2)));
    // Slot 2 is empty, so even a full drag to the door neither selects anything nor reaches the
    // Dropper.
    driver.Drag(At(Slot(2)), At(Room("Door")));
    EXPECT_FALSE(bar->Slots()[2]->Selected());
    EXPECT_EQ(Var("opened"), "");
    EXPECT_FALSE(Icon(2).ActiveSelf());
}

TEST_F(ItemBarTest, RemovingAnItemRedrawsTheSlotsAndClearsTheSelection) {
    Enter();
    driver.Tap(At(Room("Box")));
    driver.StepFrames(2);  // the key is in flight
    for (const char* item : {"coin", "map"}) {
        Puzzle::Player::AddItem(item);
        ui->AddItem(item);
    }
    // Selects "map" by a direct call, without a touch, so that there is a selection for the
    // removal to clear.
    bar->OnClick(*bar->Slots()[2]);
    // The player's record changes first and the bar is redrawn after it. With "coin" gone from the
    // middle, "map" moves from slot 2 to slot 1 and loses its selection, although it is still
    // held.
    Puzzle::Player::RemoveItem("coin");
    ui->RemoveItem("coin");
    EXPECT_EQ(Names(), (Strings{"key", "map", ""}));
    EXPECT_FALSE(Icon(2).ActiveSelf());
    for (Puzzle::UI::UIItem* slot : bar->Slots())
        EXPECT_FALSE(slot->Selected());
    // No time has passed since the removal, so the key's icon was put in place by the redraw and
    // not by finishing its flight.
    EXPECT_EQ(World(Icon(0)), World(Slot(0))) << "flights end at once";

    // More held than slots: the extra ones are not shown.
    for (const char* item : {"rope", "lamp"}) {
        Puzzle::Player::AddItem(item);
        ui->AddItem(item);
    }
    // Four items are held, but "lamp" finds no slot and the first three keep theirs.
    EXPECT_EQ(Names(), (Strings{"key", "map", "rope"}));
}

TEST_F(ItemBarTest, AnItemGivenAtTheStartIsInItsSlotAtOnce) {
    // Must come before Enter, because the init group tests this global as the level starts.
    Puzzle::Player::SetGlobal("coin", "yes");
    Enter();
    EXPECT_EQ(Names(), (Strings{"coin", "", ""}));
    EXPECT_TRUE(Icon(0).ActiveSelf());
    // No time is advanced after Enter, so the icon cannot have flown here: nothing was tapped that
    // it could start from.
    EXPECT_EQ(World(Icon(0)), World(Slot(0)));

    // The bar hidden, a new item lands in slot 0 of what the player holds.
    Puzzle::Player::RemoveItem("coin");
    ui->RemoveItem("coin");
    // The coin was the only item held, so its removal hides the bar again.
    EXPECT_FALSE(Find("BottomBar/Inventory/ItemPanel").ActiveSelf());
    driver.Tap(At(Room("Box")));
    EXPECT_EQ(Names(), (Strings{"key", "", ""}));
}

TEST_F(ItemBarTest, IconsComeFromTheTableFirstMatchFirst) {
    Enter();
    Engine::Sprite key, other;
    // The table holds pointers to the two local sprites. With the name listed twice the first
    // entry wins, and a name that is not listed gives null.
    bar->icons = {{"key", &key}, {"key", &other}};
    EXPECT_EQ(bar->GetIcon("key"), &key);
    EXPECT_EQ(bar->GetIcon("coin"), nullptr);
    driver.Tap(At(Room("Box")));
    // Both layers of the icon must get the same sprite.
    for (const char* layer : {"IconFg", "IconBg"})
        EXPECT_EQ(Icon(0).FindChild(layer)->GetComponent<Engine::Image>()->sprite, &key);
}

}  // namespace
}  // namespace ShellTest
