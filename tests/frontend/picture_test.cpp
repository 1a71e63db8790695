// Sprite pictures: SVGs rasterised at the size they are drawn, through the disk cache.
#include "frontend/picture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

Uint32 PixelAt(const SDL_Surface& s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch)[x];
}

class PictureTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("puzzlebox_picture_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        options.cacheDir = dir / "cache";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Red on the left half, blue on the right.
    fs::path Svg(const std::string& name, const std::string& size) {
        const fs::path file = dir / name;
        std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' " << size
                            << " viewBox='0 0 200 100'><rect width='100' height='100' "
                               "fill='#ff0000'/><rect x='100' width='100' height='100' "
                               "fill='#0000ff'/></svg>";
        return file;
    }
    std::vector<fs::path> CacheFiles() const {
        std::vector<fs::path> files;
        if (!fs::is_directory(dir / "cache")) return files;
        for (const auto& entry : fs::directory_iterator(dir / "cache"))
            files.push_back(entry.path());
        return files;
    }
    Frontend::SurfacePtr Load(const fs::path& file, Engine::Vec2* natural = nullptr) {
        std::string error;
        Frontend::SurfacePtr out = Frontend::LoadPicture(file, options, natural, &error);
        EXPECT_TRUE(out) << error;
        return out;
    }

    fs::path dir;
    Frontend::PictureOptions options;
};

TEST_F(PictureTest, SvgsAreRasterisedAtTheScaleTheyAreDrawnAt) {
    struct Case {
        const char* size;  // the root element's size attributes
        float scale;
        int width, height;  // pixels decoded
    };
    const Case cases[] = {
        {"width='200' height='100'", 1, 200, 100},
        {"width='200' height='100'", 0.5f, 100, 50},
        {"width=\"200px\"  height = \"100px\" stroke-width='3'", 0.25f, 50, 25},
        {"width='200' height='100'", 4, 200, 100},  // never above the authored size
        // Sizes it cannot read: decoded at the authored size, whatever the scale.
        {"width='20mm' height='10mm'", 0.5f, -1, -1},
    };
    for (const Case& c : cases) {
        options.scale = c.scale;
        Engine::Vec2 natural;
        const Frontend::SurfacePtr picture = Load(Svg("two.svg", c.size), &natural);
        ASSERT_TRUE(picture) << c.size;
        EXPECT_EQ(picture->format->format, SDL_PIXELFORMAT_ARGB8888);
        if (c.width > 0) {
            EXPECT_EQ(picture->w, c.width) << c.size << " at " << c.scale;
            EXPECT_EQ(picture->h, c.height) << c.size << " at " << c.scale;
            EXPECT_EQ(natural.x, 200) << c.size;
            EXPECT_EQ(natural.y, 100) << c.size;
        } else {
            EXPECT_EQ(natural.x, static_cast<float>(picture->w)) << c.size;
            EXPECT_EQ(natural.y, static_cast<float>(picture->h)) << c.size;
        }
        EXPECT_EQ(PixelAt(*picture, picture->w / 4, picture->h / 2), 0xFFFF0000u) << c.size;
        EXPECT_EQ(PixelAt(*picture, picture->w * 3 / 4, picture->h / 2), 0xFF0000FFu) << c.size;
    }
}

TEST_F(PictureTest, TheCacheIsReadBackAndNeverTrustedBlindly) {
    options.scale = 0.5f;
    const fs::path file = Svg("two.svg", "width='200' height='100'");
    const Frontend::SurfacePtr first = Load(file);
    ASSERT_EQ(CacheFiles().size(), 1u);
    const fs::path cached = CacheFiles().front();
    const auto bytes = fs::file_size(cached);

    // A picture found in the cache comes from it: paint its last pixel green there.
    {
        std::fstream patch(cached, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(static_cast<std::streamoff>(bytes - 4));
        const Uint32 green = 0xFF00FF00u;
        patch.write(reinterpret_cast<const char*>(&green), 4);
    }
    Frontend::SurfacePtr again = Load(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(PixelAt(*again, again->w - 1, again->h - 1), 0xFF00FF00u);

    // Cut short, or longer than it should be: rasterised again and written anew.
    for (const std::uintmax_t size : {bytes - 1, bytes + 4, std::uintmax_t{10}}) {
        fs::resize_file(cached, size);
        again = Load(file);
        ASSERT_TRUE(again);
        EXPECT_EQ(PixelAt(*again, again->w - 1, again->h - 1), 0xFF0000FFu) << size;
        EXPECT_EQ(fs::file_size(cached), bytes) << size;
    }

    // Another size and another file are other entries; an edited file is not taken for
    // the old one.
    options.scale = 1;
    Load(file);
    EXPECT_EQ(CacheFiles().size(), 2u);
    std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
                           "<rect width='200' height='100' fill='#00ff00'/></svg>";
    again = Load(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(PixelAt(*again, 10, 10), 0xFF00FF00u);
    EXPECT_EQ(CacheFiles().size(), 3u);
    for (const fs::path& entry : CacheFiles())
        EXPECT_EQ(entry.extension(), ".argb") << "no temporary file left behind";

    // Without a cache directory nothing is written.
    options.cacheDir.clear();
    fs::remove_all(dir / "cache");
    Load(file);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(PictureTest, FilesThatDoNotLoadSaySo) {
    std::ofstream(dir / "bad.svg") << "not a picture";
    std::ofstream(dir / "bad.png") << "not a picture";
    for (const char* name : {"bad.svg", "bad.png", "missing.svg"}) {
        std::string error;
        EXPECT_FALSE(Frontend::LoadPicture(dir / name, options, nullptr, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    EXPECT_TRUE(CacheFiles().empty());
}

}  // namespace
