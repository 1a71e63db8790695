// A window's switch with the bundled shell: the new level's pictures are decoded beside the
// frames (here rasterised at full size into an empty cache, which takes many frames), no
// frame is drawn while any is on its way, and the shell's cover stays up and opaque until
// the room is whole; then it fades as before. Headless, the frames are whole at once and the
// cover keeps its authored time.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "frontend/picture.h"
#include "frontend/renderer.h"
#include "frontend/text.h"
#include "player/player.h"
#include "ui/game_ui.h"

namespace {

namespace fs = std::filesystem;

class CoverHold : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("puzzlebox_cover_" + std::to_string(::getpid()));
        fs::create_directories(dir / "data");
        Engine::Device::SetPersistentDataPath((dir / "data").string());
        Puzzle::Player::Reset();
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(sdl) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(fonts.Init(&error)) << error;
        world = std::make_unique<Engine::World>(fs::path(PUZZLEBOX_BINARY_DIR) / "content");
        renderer = std::make_unique<Frontend::Renderer>(sdl, fonts);
        Frontend::PictureOptions pictures;
        pictures.cacheDir = dir / "sprites";  // empty: every picture is rasterised
        renderer->SetPictureOptions(pictures);
        Engine::SceneObject* shell = world->Instantiate("Prefab/UI/Shell", world->Root());
        ASSERT_NE(shell, nullptr);
        ui = shell->GetComponent<Puzzle::UI::GameUI>();
        world->Step(1 / 60.0f);
        renderer->Draw(*world);  // the menu, whole
        cover = shell->FindChild("Transaction");
        ASSERT_NE(cover, nullptr);
    }
    void TearDown() override {
        renderer.reset();
        world.reset();
        Puzzle::Game::SetActiveScene(nullptr);
        Frontend::FlushPictureCache();
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        fs::remove_all(dir);
    }
    float CoverAlpha() const { return cover->GetComponent<Engine::Image>()->color.a; }

    fs::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    Frontend::FontLibrary fonts;
    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Frontend::Renderer> renderer;
    Puzzle::UI::GameUI* ui = nullptr;
    Engine::SceneObject* cover = nullptr;
};

TEST_F(CoverHold, TheCoverStaysUntilTheRoomsPicturesAreInAndNoHalfRoomIsDrawn) {
    renderer->SetPicturesInBackground(true);
    ui->UIEvent("Load", "Level_7");
    float time = 0;
    int pendingFrames = 0, heldFrames = 0;
    bool swapped = false;
    // Frames with hardly a pause: the pictures take many of them, far past the cover's own
    // time.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        world->Step(1 / 60.0f);
        time += 1 / 60.0f;
        const bool drew = renderer->DrawIfChanged(*world);
        swapped = swapped || ui->CurrentTemplate()->Name() == "Prefab/Level/Level_7";
        const bool pending = renderer->PicturesPending() > 0;
        EXPECT_EQ(world->PicturesPending(), pending);
        if (pending) {
            ++pendingFrames;
            EXPECT_FALSE(drew) << "no frame with a picture missing, at " << time;
            if (swapped) {
                ASSERT_TRUE(cover->ActiveInHierarchy()) << "at " << time;
                EXPECT_GE(CoverAlpha(), 0.999f) << "at " << time;
                heldFrames += time > 1.0f;  // the cover alone is gone by 1 s
            }
        } else if (swapped && !cover->ActiveInHierarchy()) {
            break;
        }
    }
    EXPECT_TRUE(swapped);
    EXPECT_GT(heldFrames, 0) << "the pictures came in before the cover would have gone: "
                             << pendingFrames << " frames pending";
    EXPECT_FALSE(cover->ActiveInHierarchy()) << "the cover goes once the room is whole";
    // The room as drawn is the room as a headless run draws it.
    const SDL_Surface* shown = surface;
    std::vector<Uint32> windowed(static_cast<const Uint32*>(shown->pixels),
                                 static_cast<const Uint32*>(shown->pixels) + 1080 * 1920);
    renderer->SetPicturesInBackground(false);
    renderer->Draw(*world);
    EXPECT_TRUE(
        std::equal(windowed.begin(), windowed.end(), static_cast<const Uint32*>(surface->pixels)));
}

TEST_F(CoverHold, HeadlessTheCoverKeepsItsTime) {
    ui->UIEvent("Load", "Level_7");
    float time = 0;
    while (cover->ActiveInHierarchy() && time < 5) {
        world->Step(1 / 60.0f);
        time += 1 / 60.0f;
        renderer->DrawIfChanged(*world);
        EXPECT_EQ(renderer->PicturesPending(), 0u);
    }
    EXPECT_NEAR(time, 1.0f, 0.05f);
}

}  // namespace
