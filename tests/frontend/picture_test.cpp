// Sprite pictures: SVGs rasterised at the size they are drawn, through the disk cache.
#include "frontend/picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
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
        fs::path file = dir / name;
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
        Frontend::FlushPictureCache();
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

    // Kept compressed: a picture of two colours takes a small part of its pixels' bytes.
    EXPECT_LT(bytes, std::uintmax_t{100} * 50 * 4 / 10);

    // A picture found in the cache comes from it: paint its last pixel green there.
    auto paintLastPixel = [](SDL_Surface& picture) {
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture.pixels) +
                                  (picture.h - 1) * picture.pitch)[picture.w - 1] = 0xFF00FF00u;
    };
    ASSERT_TRUE(Frontend::EditPictureCacheEntry(cached, paintLastPixel));
    Frontend::SurfacePtr again = Load(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(PixelAt(*again, again->w - 1, again->h - 1), 0xFF00FF00u);
    const std::uintmax_t edited = fs::file_size(cached);

    // Cut short, longer than it should be, or its last byte changed: rasterised again and
    // written anew.
    auto flipLastByte = [&] {
        std::fstream patch(cached, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekg(-1, std::ios::end);
        const char last = static_cast<char>(patch.get() ^ 0x5a);
        patch.seekp(-1, std::ios::end);
        patch.put(last);
    };
    for (const std::uintmax_t size : {edited - 1, edited + 4, std::uintmax_t{10}, edited}) {
        ASSERT_TRUE(Frontend::EditPictureCacheEntry(cached, paintLastPixel));
        if (size == edited) {
            flipLastByte();
        } else {
            fs::resize_file(cached, size);
        }
        EXPECT_FALSE(Frontend::ReadPictureCacheEntry(cached)) << size;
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
        EXPECT_EQ(entry.extension(), ".sprite") << "no temporary file left behind";

    // Without a cache directory nothing is written.
    options.cacheDir.clear();
    fs::remove_all(dir / "cache");
    Load(file);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(PictureTest, OnlyOutdatedCacheFilesAreRemoved) {
    options.scale = 0.5f;
    Load(Svg("two.svg", "width='200' height='100'"));
    ASSERT_EQ(CacheFiles().size(), 1u);
    const fs::path entry = CacheFiles().front();
    const fs::path cache = dir / "cache";
    for (const char* name : {"0123456789abcdef_100x50.argb", "a.sprite.1.tmp", "b.sprite.2.tmp"})
        std::ofstream(cache / name) << "pixels";
    // Half written two hours ago: a game that was stopped. The other may be under way.
    fs::last_write_time(cache / "b.sprite.2.tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    EXPECT_EQ(Frontend::RemoveOutdatedPictureCache(cache), 2);
    std::vector<fs::path> left = CacheFiles(), kept = {entry, cache / "a.sprite.1.tmp"};
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    EXPECT_EQ(Frontend::RemoveOutdatedPictureCache(dir / "none"), 0);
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

// A room-like picture: gradients, curves, strokes, see-through parts, and long slanted
// edges that reach across every band (the rasteriser carries an edge along in fixed point,
// so cutting it anew part way would put it a fraction of a pixel off).
const char* const BandedRoom =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="1800" viewBox="0 0 1200 1800">
  <defs>
    <linearGradient id="wall" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2a1810"/><stop offset="1" stop-color="#c0a070"/>
    </linearGradient>
    <radialGradient id="lamp" cx="50%" cy="40%" r="50%">
      <stop offset="0" stop-color="#ffd890" stop-opacity="0.8"/>
      <stop offset="1" stop-color="#ffd890" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect x="0" y="0" width="1200" height="1300" fill="url(#wall)"/>
  <circle cx="600" cy="700" r="520" fill="url(#lamp)"/>
  <path d="M 30 40 L 210 1790 L 260 1790 L 60 40 Z" fill="#203040"/>
  <line x1="1150" y1="20" x2="700" y2="1780" stroke="#e0e0ff" stroke-width="5"/>
  <path d="M 300 900 C 400 600 800 1200 900 500 S 1100 1600 300 1500" fill="none"
        stroke="#ff8040" stroke-width="14" stroke-opacity="0.7"/>
  <g opacity="0.6"><rect x="420" y="449" width="360" height="451" rx="30" fill="#406080"/></g>
  <ellipse cx="600" cy="1600" rx="500" ry="90" fill="#802020"/>
  <g transform="translate(40 0) rotate(20 600 900)" fill="#30a050" stroke="#103010" stroke-width="9">
    <circle cx="150" cy="400" r="60"/><circle cx="1000" cy="1200" r="45"/>
    <g transform="scale(0.5)"><rect x="1500" y="500" width="300" height="200" rx="40"/></g>
  </g>
  <path d="m 100 300 a 80 60 0 1 0 160 0 l 20 -30 q 40 -40 80 0 t 80 0 z" fill="#c0c040"/>
  <polygon points="900,1000 1150,1100 1000,1400" fill="#4040c0" fill-opacity="0.8"/>
  <line x1="0" y1="1750" x2="1200" y2="1750" stroke="#ffffff" stroke-width="3"/>
</svg>)svg";

// A banded picture is the picture rasterised in one go, but for the odd pixel that the
// float arithmetic of another view puts a few levels apart, as seen (colour times alpha): x
// is moved by the band's left edge, which can tip the rasteriser's rounding of an edge.
// A seam, a column out of place, a shape left out or a band at another scale would show as
// many pixels or large differences. See-through pixels take the colour of their
// neighbours: where those are alike in both pictures, so must that colour be.
void ExpectSamePicture(const SDL_Surface& whole, const SDL_Surface& banded,
                       const std::string& what) {
    ASSERT_EQ(banded.w, whole.w) << what;
    ASSERT_EQ(banded.h, whole.h) << what;
    auto alpha = [](const SDL_Surface& s, int x, int y) {
        if (x < 0 || y < 0 || x >= s.w || y >= s.h) return -1;
        return static_cast<int>(PixelAt(s, x, y) >> 24);
    };
    int differing = 0;
    for (int y = 0; y < whole.h; ++y) {
        for (int x = 0; x < whole.w; ++x) {
            const Uint32 a = PixelAt(whole, x, y), b = PixelAt(banded, x, y);
            if (a == b) continue;
            ++differing;
            const int alphaA = static_cast<int>(a >> 24), alphaB = static_cast<int>(b >> 24);
            ASSERT_LE(std::abs(alphaA - alphaB), 8) << what << " at " << x << "," << y;
            bool sameNeighbours = alphaA == 0 && alphaB == 0;
            for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                sameNeighbours &= alpha(whole, x + dx, y + dy) == alpha(banded, x + dx, y + dy);
            for (int shift = 0; shift < 24; shift += 8) {
                const int ca = static_cast<int>((a >> shift) & 0xFF);
                const int cb = static_cast<int>((b >> shift) & 0xFF);
                ASSERT_LE(std::abs(ca * alphaA / 255 - cb * alphaB / 255), 8)
                    << what << " at " << x << "," << y;
                if (sameNeighbours) {
                    ASSERT_LE(std::abs(ca - cb), 8) << what << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_LT(differing, whole.w * whole.h / 1000) << what;
}

Frontend::SurfacePtr RasteriseWhole(const std::string& svg, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    Frontend::SurfacePtr loaded(IMG_LoadSizedSVG_RW(rw, 0, height));
    SDL_RWclose(rw);
    if (!loaded) return nullptr;
    return Frontend::SurfacePtr(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

TEST_F(PictureTest, BandsJoinWithoutSeams) {
    struct Case {
        int height, bands;
    };
    const Case cases[] = {{900, 2}, {900, 7}, {450, 4}, {333, 5}, {227, 3}, {1800, 8}};
    for (const Case& c : cases) {
        const std::string what =
            std::to_string(c.height) + " high in " + std::to_string(c.bands) + " bands";
        const Frontend::SurfacePtr whole = RasteriseWhole(BandedRoom, c.height);
        const Frontend::SurfacePtr banded =
            Frontend::RasteriseSvgInBands(BandedRoom, c.height, c.bands, 4);
        ASSERT_TRUE(whole && banded) << what;
        ExpectSamePicture(*whole, *banded, what);
    }
}

// Shapes of every kind the bands leave out where they do not reach, small and thickly
// stroked, at every few units across: wherever a band's edge falls, some shape draws into
// the band with its stroke or its anti-aliased rim only, and some through a transform.
std::string ScatteredShapes() {
    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='1800' "
        "viewBox='0 0 1200 1800'><rect width='1200' height='1800' fill='#102030'/>"
        "<g stroke='#f0c040' stroke-width='24' fill='#40a0f0' stroke-linejoin='miter'>";
    for (int i = 0; i < 240; ++i) {
        const std::string x = std::to_string(i * 5), y = std::to_string(40 + (i % 12) * 12);
        auto row = [&](int r) { return std::to_string(220 * r + 40 + (i % 12) * 12); };
        svg += "<circle cx='" + x + "' cy='" + y + "' r='3'/>";
        svg += "<rect x='" + x + "' y='" + row(1) + "' width='4' height='6'/>";
        svg += "<ellipse cx='" + x + "' cy='" + row(2) + "' rx='2' ry='5'/>";
        svg += "<line x1='" + x + "' y1='" + row(3) + "' x2='" + std::to_string(i * 5 + 3) +
               "' y2='" + row(3) + "'/>";
        svg += "<polygon points='" + x + "," + row(4) + " " + std::to_string(i * 5 + 4) + "," +
               row(4) + " " + x + "," + std::to_string(220 * 4 + 50 + (i % 12) * 12) + "'/>";
        svg += "<path d='M" + x + " " + row(5) + " h4 v4 c1 1 -2 3 -3 1 s-1 -2 0 -3 z'/>";
        svg += "<path d='M" + x + " " + row(6) + " q2 -3 4 0 t4 0 a3 2 0 0 1 -6 2 L" + x + " " +
               row(6) + "'/>";
        svg += "<g transform='translate(" + x + " " + row(7) +
               ") rotate(30) scale(0.5 2)'>"
               "<rect x='-3' y='-2' width='6' height='4'/></g>";
    }
    return svg + "</g></svg>";
}

TEST_F(PictureTest, BandsLeaveOutOnlyWhatDrawsBesideThem) {
    const std::string svg = ScatteredShapes();
    for (const int bands : {3, 4, 7}) {
        const Frontend::SurfacePtr whole = RasteriseWhole(svg, 900);
        const Frontend::SurfacePtr banded = Frontend::RasteriseSvgInBands(svg, 900, bands, 4);
        ASSERT_TRUE(whole && banded) << bands;
        ExpectSamePicture(*whole, *banded, std::to_string(bands) + " bands");
    }
}

TEST_F(PictureTest, LargeSvgsAreRasterisedInBandsAlikeOnAnyNumberOfThreads) {
    const fs::path file = dir / "room.svg";
    std::ofstream(file) << BandedRoom;
    options.scale = 0.5f;
    const Frontend::SurfacePtr whole = RasteriseWhole(BandedRoom, 900);
    ASSERT_TRUE(whole);
    options.threads = 1;
    const Frontend::SurfacePtr alone = Load(file);
    options.threads = 4;
    options.cacheDir.clear();
    const Frontend::SurfacePtr side = Load(file);
    ASSERT_TRUE(alone && side);
    ExpectSamePicture(*whole, *side, "LoadPicture");
    ASSERT_EQ(alone->h, side->h);
    for (int y = 0; y < side->h; ++y) {
        ASSERT_EQ(std::memcmp(static_cast<const Uint8*>(alone->pixels) + y * alone->pitch,
                              static_cast<const Uint8*>(side->pixels) + y * side->pitch,
                              static_cast<std::size_t>(side->w) * 4),
                  0)
            << "row " << y;
    }
    // A long strip whose height rounds coarsely is drawn in one go at the size asked for,
    // and found in the cache the next time.
    const fs::path strip = dir / "strip.svg";
    std::ofstream(strip) << "<svg xmlns='http://www.w3.org/2000/svg' width='20000' height='50'>"
                            "<rect width='20000' height='50' fill='#00ff00'/></svg>";
    options.scale = 0.55f;
    options.cacheDir = dir / "cache";
    const Frontend::SurfacePtr first = Load(strip);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->w, 11000);
    EXPECT_EQ(first->h, 28);
    const std::vector<fs::path> files = CacheFiles();
    const auto cached = std::find_if(files.begin(), files.end(), [](const fs::path& f) {
        return f.filename().string().ends_with("_11000x28.sprite");
    });
    ASSERT_NE(cached, files.end());
    ASSERT_TRUE(Frontend::EditPictureCacheEntry(*cached, [](SDL_Surface& picture) {
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture.pixels) +
                                  (picture.h - 1) * picture.pitch)[picture.w - 1] = 0xFFFF0000u;
    }));
    const Frontend::SurfacePtr again = Load(strip);
    ASSERT_TRUE(again);
    EXPECT_EQ(PixelAt(*again, again->w - 1, again->h - 1), 0xFFFF0000u);

    // Documents whose root does not say plainly what it shows are not cut.
    for (const char* root : {"<svg width='600' height='900' viewBox='0 0 1200 1800'>",
                             "<svg width='600' height='900' preserveAspectRatio='xMinYMin'>",
                             "<svg width='100%' height='900'>", "<svg width='600' height=900>"}) {
        const std::string svg = std::string(root) + "<rect width='50' height='50'/></svg>";
        EXPECT_FALSE(Frontend::RasteriseSvgInBands(svg, 900, 3, 2)) << root;
    }
}
