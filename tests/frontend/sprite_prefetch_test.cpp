// The sprite cache filled in the background for levels not yet opened.
#include "frontend/sprite_prefetch.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/world.h"
#include "frontend/picture.h"
#include "frontend/renderer.h"
#include "frontend/text.h"
#include "game/register_types.h"

namespace {

namespace fs = std::filesystem;

const fs::path Content = fs::path(PUZZLEBOX_BINARY_DIR) / "content";

// Each test works in an empty directory of its own. The one options member goes to both the
// prefetch and SwitchTo, so a test sets the scale there first and both sides then look for the
// same pictures.
class SpritePrefetchTest : public testing::Test {
protected:
    void SetUp() override {
        Puzzle::RegisterGameTypes();
        // The process id keeps test processes running at the same time apart. Tests in one process
        // share the name, so whatever is left there is removed before the directory is made again.
        dir = fs::temp_directory_path() / ("puzzlebox_prefetch_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        Engine::Device::SetPersistentDataPath((dir / "data").string());
        // Only named here, not created: until something writes to the cache, CacheFiles returns an
        // empty map.
        options.cacheDir = dir / "cache";
    }
    void TearDown() override {
        Puzzle::Game::SetActiveScene(nullptr);
        fs::remove_all(dir);
    }

    // Each cache file by name, with the file it is (a picture written again is a new one).
    std::map<std::string, ino_t> CacheFiles() const {
        std::map<std::string, ino_t> files;
        if (!fs::is_directory(options.cacheDir)) return files;
        for (const auto& entry : fs::directory_iterator(options.cacheDir)) {
            struct stat info {};
            EXPECT_EQ(::stat(entry.path().c_str(), &info), 0);
            files[entry.path().filename().string()] = info.st_ino;
        }
        return files;
    }

    // A switch to the level as the window makes it: loaded, started and drawn at the
    // window's scale through the cache.
    int SwitchTo(const std::string& level) {
        // The canvas is 1080 x 1920, so a scale of 0.25 gives a surface of 270 x 480 pixels. The
        // render scale set below lets drawing keep to canvas coordinates.
        const int width = static_cast<int>(1080 * options.scale);
        const int height = static_cast<int>(1920 * options.scale);
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
        SDL_RenderSetScale(sdl, options.scale, options.scale);
        Frontend::FontLibrary fonts;
        std::string error;
        EXPECT_TRUE(fonts.Init(&error)) << error;
        // Declared outside the block because the world and the renderer must be gone before the
        // SDL renderer and surface they draw to are destroyed.
        int quads = 0;
        {
            Engine::World world(Content);
            Frontend::Renderer renderer(sdl, fonts);
            renderer.SetPictureOptions(options);
            EXPECT_TRUE(world.GetTemplates().Load(level, &error)) << error;
            EXPECT_TRUE(world.Instantiate(level, world.Root()));
            world.Step(1 / 60.0f);
            renderer.Draw(world);
            quads = renderer.QuadsLastFrame();
            // Flushed before the caller lists the cache, so that a picture this draw had to
            // rasterise shows up in the listing.
            Frontend::FlushPictureCache();
        }
        Puzzle::Game::SetActiveScene(nullptr);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        return quads;
    }

    fs::path dir;
    Frontend::PictureOptions options;
};

TEST_F(SpritePrefetchTest, ASwitchAfterThePrefetchReadsEverySpriteFromTheCache) {
    options.scale = 0.25f;
    const std::string level = "Prefab/Level/Level_3";
    Frontend::SpritePrefetch::Counts first;
    {
        Engine::LogCapture log;
        Frontend::SpritePrefetch prefetch(Content, {level}, options);
        prefetch.Finish();
        first = prefetch.Done();
        // Fatal on a mismatch, since the lines are indexed next.
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_TRUE(log.Lines()[0].starts_with("Prefetching ")) << log.Lines()[0];
        EXPECT_TRUE(log.Lines()[1].starts_with("Prefetched sprites in ")) << log.Lines()[1];
    }
    EXPECT_GT(first.written, 5);
    EXPECT_EQ(first.failed, 0);
    const std::map<std::string, ino_t> prefetched = CacheFiles();
    // The cache started empty, so one file for each picture counted also means that no temporary
    // file is left.
    EXPECT_EQ(prefetched.size(), static_cast<std::size_t>(first.written));

    // A draw without quads would leave the cache untouched and let the next check pass for
    // nothing.
    EXPECT_GT(SwitchTo(level), 0);
    // Comparing inodes as well as names catches a picture replaced under its old name, not just an
    // added one.
    EXPECT_EQ(CacheFiles(), prefetched) << "the switch rasterised a sprite again";

    // Another prefetch finds them all, and one at another scale does them again.
    {
        Frontend::SpritePrefetch again(Content, {level}, options);
        again.Finish();
        EXPECT_EQ(again.Done().written, 0);
        EXPECT_EQ(again.Done().cached, first.written);
    }
    options.scale = 0.3f;
    Frontend::SpritePrefetch larger(Content, {level}, options);
    larger.SetScale(0.2f);  // the window changed before the work began
    larger.Finish();
    // As many written as the first time: none of the pictures made at 0.25 serves for another
    // scale.
    EXPECT_EQ(larger.Done().written, first.written);
    options.scale = 0.2f;
    const std::size_t both = CacheFiles().size();
    SwitchTo(level);
    // Had the prefetch kept to 0.3, this switch at 0.2 would have added files of its own.
    EXPECT_EQ(CacheFiles().size(), both);
}

TEST_F(SpritePrefetchTest, StoppingEarlyLeavesOnlyWholePicturesUnderFinalNames) {
    options.scale = 1;
    const std::vector<std::string> levels = {"Prefab/Level/Level_1", "Prefab/Level/Level_3",
                                             "Prefab/Level/Level_7"};
    Engine::LogCapture log;
    auto prefetch = std::make_unique<Frontend::SpritePrefetch>(Content, levels, options);
    // One poll for each level and one more: three levels take four, and none may report the end
    // yet.
    for (std::size_t i = 0; i <= levels.size(); ++i)
        EXPECT_FALSE(prefetch->Poll());  // listing, then the work starts
    // Stopped as the first pictures are written, with one most likely in hand.
    // Not through CacheFiles: a file may be renamed between listing and looking at it.
    std::error_code ec;
    while (!fs::exists(options.cacheDir, ec) || fs::is_empty(options.cacheDir, ec))
        SDL_Delay(1);
    prefetch->Stop();
    EXPECT_TRUE(prefetch->Poll());
    // Read while the prefetch still exists. A picture in hand at the stop may be finished after
    // this count, hence the one extra file allowed below: 3 written permits 4 files.
    const int written = prefetch->Done().written;
    prefetch.reset();
    Frontend::FlushPictureCache();
    const std::map<std::string, ino_t> files = CacheFiles();
    EXPECT_FALSE(files.empty());
    EXPECT_LE(files.size(), static_cast<std::size_t>(written) + 1);
    for (const auto& [name, inode] : files) {
        // A leftover under a temporary name fails here, and a truncated picture under a final name
        // fails to read back.
        ASSERT_TRUE(name.ends_with(".sprite")) << name;
        EXPECT_TRUE(Frontend::ReadPictureCacheEntry(options.cacheDir / name)) << name;
    }
    // The same opening words that the first test expects from a prefetch that ran to its end.
    for (const std::string& line : log.Lines())
        EXPECT_FALSE(line.starts_with("Prefetched sprites")) << "a stopped prefetch is not done";
}

}  // namespace
