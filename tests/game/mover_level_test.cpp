// The painting of the first bundled level: a clicker that switches itself off and hands
// its object to a mover through the level's own script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/game.h"
#include "core/scene.h"
#include "elements/clicker.h"
#include "elements/mover.h"
#include "engine/device.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "player/player.h"

namespace {

namespace fs = std::filesystem;

class StudyLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = fs::path(PUZZLEBOX_BINARY_DIR) / "content";
        // Skipping leaves SetUp before data is set, and TearDown still runs afterwards, which is
        // why it checks for an empty path.
        if (!fs::exists(content / "Scripts" / "Level_1.ord")) {
            GTEST_SKIP() << "content not built (build the content target)";
        }
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "puzzlebox-study-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        data = pattern;
        Engine::Device::SetPersistentDataPath(data.string());
        // Reload follows the path change so that the player data comes from the new directory
        // rather than from what was loaded before.
        Puzzle::Player::Reload();
        Puzzle::RegisterGameTypes();
    }
    void TearDown() override {
        // The world is local to the test body and already destroyed here, so the global scene
        // pointer must not keep referring to it.
        Puzzle::Game::SetActiveScene(nullptr);
        if (data.empty()) return;
        Puzzle::Player::Reload();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(data, ignored);
    }

    // Counts captured lines equal to the whole text, not lines that merely contain it.
    int Count(const Engine::LogCapture& log, const std::string& line) const {
        return static_cast<int>(std::count(log.Lines().begin(), log.Lines().end(), line));
    }

    fs::path content;
    fs::path data;
};

TEST_F(StudyLevelTest, TappedPaintingSlidesAsideOvershootingOnceAndThenOnlyAnswers) {
    // Declared before the world, so it captures messages from loading onwards and is destroyed
    // after it.
    Engine::LogCapture log;
    Engine::World world(content);
    Engine::HeadlessDriver driver(world);
    Engine::SceneObject* level = world.Instantiate("Prefab/Level/Level_1", world.Root());
    ASSERT_NE(level, nullptr);
    driver.StepFrames(1);

    Puzzle::Core::Scene* scene = Puzzle::Game::ActiveScene();
    ASSERT_NE(scene, nullptr);
    Engine::SceneObject* painting = scene->GetSceneObject("Painting");
    Engine::SceneObject* aside = scene->GetSceneObject("PaintingAside");
    ASSERT_NE(painting, nullptr);
    ASSERT_NE(aside, nullptr);
    auto* mover = painting->GetComponent<Puzzle::Elements::Mover>();
    ASSERT_NE(mover, nullptr);
    // Both positions are read before the tap, because the painting's own position changes once it
    // moves.
    const Engine::Vec3 start = painting->Rect().WorldPosition();
    const Engine::Vec3 goal = aside->Rect().WorldPosition();
    ASSERT_LT(goal.y, start.y);  // it slides down

    driver.Tap(Engine::HeadlessDriver::CenterOf(*painting));
    EXPECT_EQ(Count(log, "Run action [painting]"), 1);
    EXPECT_TRUE(mover->IsMoving());

    // Keeps the minimum y over the whole slide, since the overshoot is gone again by the time the
    // mover stops.
    float lowest = start.y;
    // The limit of 120 frames, two seconds at 60 frames a second, ends the loop even if the mover
    // never finishes.
    for (int frame = 0; frame < 120 && mover->IsMoving(); ++frame) {
        driver.StepFrames(1);
        lowest = std::min(lowest, painting->Rect().WorldPosition().y);
    }
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_LT(lowest, goal.y);  // EaseOutBack overshoots before it settles
    EXPECT_EQ(painting->Rect().WorldPosition(), goal);
    EXPECT_EQ(Count(log, "Run action [paintingLanded]"), 1);

    // Moved aside, it still answers a tap (its group only clicks) and stays where it is.
    driver.Tap(Engine::HeadlessDriver::CenterOf(*painting));
    // Gives a wrongly restarted slide time to show itself in the position.
    driver.StepFrames(60);
    EXPECT_EQ(Count(log, "Run action [painting]"), 2);
    EXPECT_EQ(Count(log, "Run action [paintingLanded]"), 1);
    EXPECT_EQ(painting->Rect().WorldPosition(), goal);
}

}  // namespace
