// The renderer drawn onto an offscreen surface with SDL's software renderer, read back pixel
// by pixel in screenshot coordinates (top-left origin, y down).
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "frontend/renderer.h"
#include "frontend/text.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

// Fixture giving a test its own sprite folder, world, offscreen surface and renderer. Tests build
// a scene with Box, call Draw, then probe single pixels with At or AtWorld. Some tests put another
// world into the world member for a while, which works because Box and Draw go through that
// member.
class RenderTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of one another's files.
        // Tests in the same process reuse the same path, so TearDown has to remove the folder or
        // sprites written by one test would be there for the next.
        root = fs::temp_directory_path() / ("puzzlebox_render_" + std::to_string(::getpid()));
        fs::create_directories(root / "Sprites");
        Write("Sprites/white.svg", "#ffffff");
        Write("Sprites/red.svg", "#ff0000");
        world = std::make_unique<Engine::World>(root);
        // The surface has the canvas's size, so one world unit is one pixel and probes need no
        // scaling. At unpacks exactly this ARGB8888 layout; another format would need other shifts
        // there.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        // A failed assertion here leaves SetUp at once and the test body is skipped, but TearDown
        // still runs. That is why the members start out null and TearDown checks sdl before
        // destroying it.
        ASSERT_TRUE(sdl) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(fonts.Init(&error)) << error;
        renderer = std::make_unique<Frontend::Renderer>(sdl, fonts);
    }
    void TearDown() override {
        // Teardown runs against the order of creation: the frontend renderer goes while the SDL
        // renderer it was built on still exists, and the surface goes last because the software
        // renderer draws into its pixels.
        renderer.reset();
        world.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        fs::remove_all(root);
    }
    // Writes a square SVG of one flat colour, side pixels wide and high. The path is taken
    // relative to root and its folder must already exist, since an ofstream creates no
    // directories.
    void Write(const std::string& path, const std::string& fill, int side = 8) {
        const std::string n = std::to_string(side);
        std::ofstream(root / path)
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << n << "' height='" << n
            << "'><rect width='" << n << "' height='" << n << "' fill='" << fill << "'/></svg>";
    }
    // An image object below parent, its rectangle centred at a world point.
    Engine::Image& Box(Engine::SceneObject& parent, const std::string& name, Engine::Vec2 centre,
                       Engine::Vec2 size, Engine::Color color,
                       const char* sprite = "Sprites/white") {
        // With both anchors at (0, 0) the size delta is the full size and the position counts from
        // the parent's lower-left corner. Below the root that is a world point; below another box
        // it is an offset, so {100, 100} inside a 200 by 200 box is its middle.
        Engine::SceneObject& object = parent.AddChild(name);
        object.Rect().SetAnchorMin({0, 0});
        object.Rect().SetAnchorMax({0, 0});
        object.Rect().SetSizeDelta(size);
        object.Rect().SetAnchoredPosition(centre);
        auto& image = object.AddComponent<Engine::Image>();
        // Sprites are asked for without their extension: "Sprites/white" finds the white.svg that
        // SetUp wrote.
        image.sprite = world->GetResources().LoadSprite(sprite);
        image.color = color;
        return image;
    }
    // Screenshot coordinates: y down from the top.
    Pixel At(int x, int y) {
        // The pitch counts bytes, so the row offset is added before the cast to 32-bit pixels.
        // Nothing checks the bounds: x and y must lie on the surface. AtWorld passes 1920 - y, so
        // world y 300 reads row 1620, while world y 0 would read row 1920, one past the last.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        const Uint32 p = row[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }
    // A point given in world space (y up).
    Pixel AtWorld(float x, float y) { return At(static_cast<int>(x), static_cast<int>(1920 - y)); }
    void Draw() { renderer->Draw(*world); }

    fs::path root;
    std::unique_ptr<Engine::World> world;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    Frontend::FontLibrary fonts;
    std::unique_ptr<Frontend::Renderer> renderer;
};

// The tolerance of 3 per channel absorbs rounding in blending: white at alpha 0.5 over black comes
// to 127.5, and tests expect 128. The text in what names the probe that failed.
void ExpectColor(Pixel p, int r, int g, int b, const char* what) {
    EXPECT_NEAR(p.r, r, 3) << what;
    EXPECT_NEAR(p.g, g, 3) << what;
    EXPECT_NEAR(p.b, b, 3) << what;
}

TEST_F(RenderTest, SiblingOrderTintAndActivity) {
    Engine::SceneObject& canvas = world->Root();
    Box(canvas, "Back", {300, 300}, {200, 200}, {1, 0, 0, 1});
    Engine::Image& front = Box(canvas, "Front", {400, 300}, {200, 200}, {0, 0, 1, 1});
    Box(front.Owner(), "Child", {0, 0}, {40, 40}, {0, 1, 0, 1});  // at its parent's lower-left
    Box(canvas, "Half", {800, 800}, {100, 100}, {1, 1, 1, 0.5f});
    Engine::Image& off = Box(canvas, "Off", {800, 1200}, {100, 100}, {1, 1, 1, 1});
    off.Owner().SetActive(false);
    Engine::Image& disabled = Box(canvas, "Disabled", {600, 1200}, {100, 100}, {1, 1, 1, 1});
    disabled.SetEnabled(false);
    Draw();
    // Back spans x 200 to 400 and Front 300 to 500, so x 250 lies in Back alone and x 350 in both.
    // Only the second probe can tell the drawing order.
    ExpectColor(AtWorld(250, 300), 255, 0, 0, "only the back box");
    ExpectColor(AtWorld(350, 300), 0, 0, 255, "the later sibling covers the earlier");
    // Front's lower-left corner is (300, 200), so the 40 by 40 child centred there covers 280 to
    // 320 by 180 to 220. The probe at (310, 210) lies inside both the child and Front.
    ExpectColor(AtWorld(310, 210), 0, 255, 0, "a child draws over its parent");
    ExpectColor(AtWorld(800, 800), 128, 128, 128, "alpha blends over the black canvas");
    ExpectColor(AtWorld(800, 1200), 0, 0, 0, "an inactive object draws nothing");
    ExpectColor(AtWorld(600, 1200), 0, 0, 0, "a disabled image draws nothing");
    ExpectColor(AtWorld(100, 100), 0, 0, 0, "the background is black");
}

TEST_F(RenderTest, RotationScaleAndPivot) {
    Engine::Image& bar = Box(world->Root(), "Bar", {540, 960}, {400, 40}, {1, 1, 1, 1});
    // The turn is about the centre: the 400 by 40 bar now covers x 520 to 560 and y 760 to 1160.
    // Of the two probes below, (540, 1140) is covered only after the turn and (700, 960) only
    // before it.
    bar.Owner().Rect().SetLocalRotation(90);
    Engine::Image& scaled = Box(world->Root(), "Scaled", {200, 1600}, {100, 100}, {1, 0, 0, 1});
    // The anchored position places the pivot, so moving the pivot to the corner puts that corner
    // at (200, 1600). Doubling the width then reaches from x 200 to 400. With a centred pivot it
    // would have covered 100 to 300, and the probe at 390 would miss.
    scaled.Owner().Rect().SetPivot({0, 0});
    scaled.Owner().Rect().SetLocalScale({2, 1, 1});
    Draw();
    ExpectColor(AtWorld(540, 1140), 255, 255, 255, "the turned bar stands upright");
    ExpectColor(AtWorld(700, 960), 0, 0, 0, "and no longer lies across");
    ExpectColor(AtWorld(390, 1650), 255, 0, 0, "scaled from its lower-left pivot");
    ExpectColor(AtWorld(190, 1650), 0, 0, 0, "nothing left of the pivot");
}

TEST_F(RenderTest, ATurnedSpriteKeepsItsTurnedPictureWhileItsAngleHolds) {
    // The software renderer keeps a small turned picture and copies it, clear around the
    // shape, tinted and blended as the turned copy itself would be.
    Box(world->Root(), "Back", {540, 960}, {400, 400}, {0, 0, 1, 1});
    Engine::Image& diamond = Box(world->Root(), "Diamond", {540, 960}, {100, 100}, {1, 0, 0, 0.5f});
    diamond.Owner().Rect().SetLocalRotation(45);
    for (const char* material : {"", "additive"}) {
        diamond.material = material;
        // Normal blending at alpha 0.5 halves the blue below to 128 and adds half of the red;
        // additive blending adds the same half red but leaves the blue at 255.
        const int blue = *material ? 255 : 128;
        // Repeated frames with an unchanged angle let a kept picture be copied instead of turned
        // anew, and the pixels must be the same either way.
        for (int frame = 0; frame < 3; ++frame) {
            Draw();
            ExpectColor(AtWorld(540, 960), 128, 0, blue, "the centre");
            ExpectColor(AtWorld(600, 960), 128, 0, blue, "inside a corner of the diamond");
            // From its centre the diamond reaches 70.7 along an axis, half the diagonal of a side
            // of 100. The probe at offset 60 is inside; the one at (45, 45) is not, since 45 + 45
            // exceeds 70.7, yet it lies within the bounding box. A turned copy without clear
            // corners would show there.
            ExpectColor(AtWorld(585, 1005), 0, 0, 255, "beside the diamond, inside its box");
        }
    }
    diamond.material = "";
    diamond.Owner().Rect().SetLocalRotation(0);  // a square again: its corner is drawn
    Draw();
    // Unturned, the square covers 490 to 590 by 910 to 1010, so the point that was beside the
    // diamond is now inside. A stale turned picture would leave it blue.
    ExpectColor(AtWorld(585, 1005), 128, 0, 128, "turned back square");
    diamond.Owner().Rect().SetLocalRotation(30);
    diamond.color = {0, 1, 0, 1};
    Draw();
    ExpectColor(AtWorld(540, 960), 0, 255, 0, "another angle and tint");
}

TEST_F(RenderTest, ScrollViewClipsItsContent) {
    Engine::Image& view = Box(world->Root(), "View", {540, 960}, {200, 200}, {0, 0, 1, 1});
    auto& scroll = view.Owner().AddComponent<Engine::ScrollView>();
    // The view's lower-left corner is (440, 860), so the content is centred at (540, 960) and runs
    // from y 660 to 1260, while the viewport ends at 1060. The probe at y 1200 is therefore on the
    // content but outside the viewport.
    Engine::Image& content = Box(view.Owner(), "Content", {100, 100}, {100, 600}, {1, 0, 0, 1});
    scroll.content = &content.Owner();
    Draw();
    ExpectColor(AtWorld(540, 960), 255, 0, 0, "content inside the viewport draws");
    ExpectColor(AtWorld(540, 1200), 0, 0, 0, "content outside it is clipped");
}

TEST_F(RenderTest, Materials) {
    Box(world->Root(), "Gray", {200, 200}, {100, 100}, {1, 1, 1, 1}, "Sprites/red").material =
        "grayscale";
    Box(world->Root(), "Under", {600, 200}, {100, 100}, {0, 0, 1, 1});
    Box(world->Root(), "Add", {600, 200}, {100, 100}, {1, 1, 1, 1}, "Sprites/red").material =
        "additive";
    Box(world->Root(), "Flash", {900, 200}, {100, 100}, {1, 1, 1, 1}, "Sprites/red").material =
        "flash";
    Draw();
    const Pixel gray = AtWorld(200, 200);
    // The exact gray is left open: the channels must agree with one another, and the lower bound
    // rules out a red sprite that merely turned black.
    EXPECT_NEAR(gray.r, gray.g, 2);
    EXPECT_NEAR(gray.g, gray.b, 2);
    EXPECT_GT(gray.r, 40);
    ExpectColor(AtWorld(600, 200), 255, 0, 255, "additive adds red to blue");
    const Pixel flash = AtWorld(900, 200);
    EXPECT_EQ(flash.r, 255);
    EXPECT_GT(flash.g, 100) << "a flashing image is brighter than its sprite";
}

// A small one-colour picture is drawn as a filled rectangle; a large one (the same colour, too
// big to be looked at) as a scaled texture. Both give the same pixels, edges included, for
// every blend, over a background that is not flat.
TEST_F(RenderTest, AOneColourPictureDrawsAsTheSameTexturedQuadWould) {
    // The two files differ in side only, 100 against the default 8, so the same quad is drawn once
    // from a large picture and once from a small one.
    Write("Sprites/shade_big.svg", "#c08040", 100);
    Write("Sprites/shade.svg", "#c08040");
    for (const char* material : {"", "additive"}) {
        std::vector<std::vector<Pixel>> pictures;
        for (const char* sprite : {"Sprites/shade", "Sprites/shade_big"}) {
            auto picture = std::make_unique<Engine::World>(root);
            // Box and Draw use the fixture's world member, so a fresh world is swapped in for this
            // picture. The second swap puts the fixture's world back, and the temporary one is
            // destroyed at the end of the loop body.
            std::swap(world, picture);
            Box(world->Root(), "Red", {300, 300}, {300, 300}, {1, 0, 0, 1});
            Box(world->Root(), "Blue", {500, 400}, {300, 300}, {0, 0, 1, 1});
            // Fractional numbers put the edges inside pixels: x runs from 181.75 to 619.05 and y
            // from 199.9 to 501.5. The quad crosses black, red, blue and the overlap of red and
            // blue, so both edges and blending are compared over changing backgrounds.
            Box(world->Root(), "Shade", {400.4f, 350.7f}, {437.3f, 301.6f},
                {0.3f, 0.9f, 0.6f, 0.62f}, sprite)
                .material = material;
            // The pictures share one surface, so what the previous one left is cleared before the
            // next is drawn.
            SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
            SDL_RenderClear(sdl);
            Draw();
            std::vector<Pixel>& pixels = pictures.emplace_back();
            // The rows are world y 140 to 560 turned upside down. The window leaves a margin
            // around the whole quad, so a pixel drawn beyond its edge is compared too.
            for (int y = 1920 - 560; y < 1920 - 140; ++y) {
                for (int x = 120; x < 680; ++x)
                    pixels.push_back(At(x, y));
            }
            std::swap(world, picture);
        }
        // Keeps the largest difference of any channel over all sampled pixels. Both pictures were
        // read by the same loops, so equal indexes mean equal positions. A difference of 1 is
        // allowed for rounding.
        int worst = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i) {
            const Pixel a = pictures[0][i], b = pictures[1][i];
            worst =
                std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
        EXPECT_LE(worst, 1) << "material '" << material << "'";
    }
}

TEST_F(RenderTest, ParticlesDraw) {
    Engine::SceneObject& object = world->Root().AddChild("Sparks");
    auto& particles = object.AddComponent<Engine::ParticleSystem>();
    particles.rate = 200;
    // With no speed the particles stay where they appear, and a lifetime of 5 outlasts the single
    // step of 0.1, so one is still there to be probed. The size of 40 leaves ample room around the
    // probed centre.
    particles.speed = 0;
    particles.size = 40;
    particles.lifetime = 5;
    particles.loop = true;
    particles.Play();
    world->Step(0.1f);
    // The assertion has to stop the test here, because calling front on an empty vector further
    // down is undefined.
    ASSERT_FALSE(particles.Particles().empty());
    Draw();
    const Engine::Vec2 at = particles.Particles().front().position;
    EXPECT_GT(AtWorld(at.x, at.y).r, 100);
}

TEST_F(RenderTest, TextInEveryLanguageDraws) {
    const char* samples[] = {"Open the door",  "Öffne die Tür", "Ouvre la porte", "Abra a porta",
                             "Abre la puerta", "Apri la porta", "Открой дверь",   "打开门",
                             "ドアを開けて",   "문을 여세요"};
    for (const char* sample : samples) {
        Frontend::TextImage image =
            fonts.Render({sample, "", 48, 1000, 100, Engine::TextAlign::MiddleCenter, true});
        ASSERT_TRUE(image.surface) << sample;
        // Count glyph pixels; a face without the glyphs would draw empty boxes or nothing.
        int lit = 0;
        // SDL asks for surfaces to be locked before their pixels are read directly. The loop then
        // takes the top byte of a 32-bit pixel as alpha and counts those above 128, so faint
        // antialiased edges do not count.
        SDL_LockSurface(image.surface.get());
        for (int y = 0; y < image.surface->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(image.surface->pixels) + y * image.surface->pitch);
            for (int x = 0; x < image.surface->w; ++x)
                lit += (row[x] >> 24) > 128;
        }
        SDL_UnlockSurface(image.surface.get());
        EXPECT_GT(lit, 200) << sample;
    }
    // CJK comes from the fallback face, Latin and Cyrillic from the default one.
    const std::string latin = fonts.FaceFileFor(U'A', "");
    // Only a part of the file name is compared, since the folder depends on where the system
    // installs its fonts. These checks need the DejaVu, Droid fallback and Nanum fonts to be
    // installed on the machine.
    EXPECT_NE(latin.find("DejaVuSans"), std::string::npos) << latin;
    EXPECT_EQ(fonts.FaceFileFor(U'Д', ""), latin);
    for (char32_t c : {U'门', U'ド'}) {
        const std::string cjk = fonts.FaceFileFor(c, "");
        EXPECT_NE(cjk.find("DroidSansFallback"), std::string::npos) << cjk;
    }
    const std::string hangul = fonts.FaceFileFor(U'문', "");
    EXPECT_NE(hangul.find("Nanum"), std::string::npos) << hangul;
    // This comes after all ten samples were rendered, so a single character without a glyph in any
    // of them would show up here.
    EXPECT_TRUE(fonts.MissingGlyphs().empty());
}

TEST_F(RenderTest, ALevelsSpritesDecodeTogetherAndABadOneIsReportedOnce) {
    // The first frame decodes every new sprite side by side; each lands on its own image.
    std::ofstream(root / "Sprites/bad.svg") << "not a picture";
    std::ofstream(root / "Sprites/worse.svg") << "nor this";
    const char* names[] = {"Sprites/red", "Sprites/bad", "Sprites/white", "Sprites/worse"};
    // The names repeat every four boxes and the centres are 120 apart: box 1 at x 220 has the bad
    // sprite, box 2 at 340 the white one, and box 4 at 580 is red again. Two boxes share a failing
    // sprite, so reporting per image instead of per sprite would give two lines.
    for (int i = 0; i < 8; ++i) {
        Box(world->Root(), "Box" + std::to_string(i), {100.0f + 120 * i, 300}, {100, 100},
            {1, 1, 1, 1}, names[i % 4]);
    }
    // Capture starts after the sprites were requested, so the lines counted below come from the
    // drawing. The second Draw shows that a failed sprite is not reported again on a later frame.
    Engine::LogCapture log;
    Draw();
    Draw();
    ExpectColor(AtWorld(100, 300), 255, 0, 0, "red");
    ExpectColor(AtWorld(220, 300), 0, 0, 0, "a sprite that does not load draws nothing");
    ExpectColor(AtWorld(340, 300), 255, 255, 255, "white");
    ExpectColor(AtWorld(580, 300), 255, 0, 0, "red again, from the same sprite");
    int bad = 0, worse = 0;
    for (const std::string& line : log.Lines()) {
        // The space after the name ends the match, so a longer name with the same beginning would
        // not count. Adding the bool adds 1 for a matching line.
        bad += line.starts_with("Cannot load sprite Sprites/bad ");
        worse += line.starts_with("Cannot load sprite Sprites/worse ");
    }
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(worse, 1);
    EXPECT_EQ(world->GetResources().LoadSprite("Sprites/red")->size.x, 8);
}

TEST_F(RenderTest, ASpriteNotDrawnForAWhileGivesItsTextureBackAndDrawsAgainLater) {
    Box(world->Root(), "Shell", {100, 300}, {100, 100}, {1, 1, 1, 1}, "Sprites/red");
    Engine::Image& level =
        Box(world->Root(), "Level", {300, 300}, {100, 100}, {1, 1, 1, 1}, "Sprites/white");
    Draw();
    EXPECT_EQ(renderer->SpritesHeld(), 2u);
    level.Owner().SetActive(false);
    // Exactly SpriteKeepFrames calls pass with the sprite hidden and it is still held; the next
    // call drops it. Only the first of these calls has a change to draw, yet the count goes on
    // through unchanged frames, and a sprite still on show must not age during them.
    for (long long i = 0; i < Frontend::Renderer::SpriteKeepFrames; ++i)
        renderer->DrawIfChanged(*world);
    EXPECT_EQ(renderer->SpritesHeld(), 2u) << "kept for a while";
    renderer->DrawIfChanged(*world);
    EXPECT_EQ(renderer->SpritesHeld(), 1u) << "the one drawn all along stays";
    level.Owner().SetActive(true);
    EXPECT_TRUE(renderer->DrawIfChanged(*world));
    EXPECT_EQ(renderer->SpritesHeld(), 2u);
    ExpectColor(AtWorld(300, 300), 255, 255, 255, "decoded again");
    ExpectColor(AtWorld(100, 300), 255, 0, 0, "the sprite kept");
}

TEST_F(RenderTest, ALevelsTexturesGoWithItsObjectsAndASwappedSpriteStaysWhileItsImageLives) {
    Write("Sprites/green.svg", "#00ff00");
    Box(world->Root(), "Shell", {100, 300}, {100, 100}, {1, 1, 1, 1}, "Sprites/red");
    Engine::SceneObject& level = world->Root().AddChild("Level");
    Engine::Image& lamp = Box(level, "Lamp", {300, 300}, {100, 100}, {1, 1, 1, 1}, "Sprites/white");
    Box(level, "Shared", {500, 300}, {100, 100}, {1, 1, 1, 1}, "Sprites/red");
    Draw();
    // Three images use two sprites: Shell and Shared have the same red one, which is held once.
    EXPECT_EQ(renderer->SpritesHeld(), 2u);
    // A script swaps the lamp's picture back and forth: both stay while the lamp lives.
    lamp.sprite = world->GetResources().LoadSprite("Sprites/green");
    Draw();
    lamp.sprite = world->GetResources().LoadSprite("Sprites/white");
    Draw();
    EXPECT_EQ(renderer->SpritesHeld(), 3u);
    // The level goes: its own pictures go in the next frame, the shell's shared one stays.
    level.Destroy();
    // The world is stepped between Destroy and the next Draw. A single frame then suffices to
    // release white and green, unlike a hidden object's sprite, which waits out SpriteKeepFrames.
    // Red stays because Shell still uses it.
    world->Step(1 / 60.0f);
    Draw();
    EXPECT_EQ(renderer->SpritesHeld(), 1u);
    ExpectColor(AtWorld(100, 300), 255, 0, 0, "the shell's sprite");
    ExpectColor(AtWorld(300, 300), 0, 0, 0, "the level is gone");
    // A new level with the same picture decodes it again.
    Box(world->Root(), "Next", {300, 300}, {100, 100}, {1, 1, 1, 1}, "Sprites/white");
    Draw();
    EXPECT_EQ(renderer->SpritesHeld(), 2u);
    ExpectColor(AtWorld(300, 300), 255, 255, 255, "decoded again");
}

TEST_F(RenderTest, AGlyphNoFontHasIsReportedOnce) {
    Engine::LogCapture log;
    // U+0378 is unassigned, so no face has it; a stray byte is malformed UTF-8.
    for (int i = 0; i < 2; ++i) {
        fonts.Render({"a\u0378b\u0378", "", 48, 1000, 100, Engine::TextAlign::MiddleCenter, true});
        // The byte E9 opens a three-byte sequence in UTF-8, but the text ends there, so the
        // decoder has nothing valid to read and U+FFFD stands in its place.
        fonts.Render({"caf\xE9", "", 48, 1000, 100, Engine::TextAlign::MiddleCenter, true});
    }
    EXPECT_EQ(fonts.MissingGlyphs(), (std::set<char32_t>{0x378, 0xFFFD}));
    // The whole log is compared, so order counts and an extra line fails. U+0378 is met four
    // times, twice in a text rendered twice, and still gives one line.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "No installed font has U+0378; a box is drawn instead.",
                  "A text holds malformed UTF-8; the replacement mark U+FFFD is drawn instead."}));
}

TEST_F(RenderTest, TextAlignsAndWraps) {
    // The box is 1000 wide around x 540, so it spans 40 to 1040, the limits used by the probes
    // below. The letters are upright strokes, so one row through their middle crosses them all.
    auto text = [&](Engine::TextAlign align, float y) -> Engine::Text& {
        Engine::SceneObject& object = world->Root().AddChild("Text");
        object.Rect().SetAnchorMin({0, 0});
        object.Rect().SetAnchorMax({0, 0});
        object.Rect().SetSizeDelta({1000, 100});
        object.Rect().SetAnchoredPosition({540, y});
        auto& t = object.AddComponent<Engine::Text>();
        t.text = "IIII";
        t.fontSize = 60;
        t.alignment = align;
        return t;
    };
    text(Engine::TextAlign::MiddleLeft, 1500);
    text(Engine::TextAlign::MiddleRight, 1200);
    Engine::Text& wrapped = text(Engine::TextAlign::UpperLeft, 600);
    wrapped.text = "word word word word word word word word";
    // This narrows the box to 300 by 600 around (540, 600): x 390 to 690 and y 300 to 900, which
    // are the ranges scanned below.
    wrapped.Owner().Rect().SetSizeDelta({300, 600});
    Draw();
    // Counts the columns from from up to, but not including, to that are bright on the single
    // pixel row at world height y.
    auto litColumns = [&](float y, int from, int to) {
        int lit = 0;
        for (int x = from; x < to; ++x)
            lit += AtWorld(static_cast<float>(x), y).r > 128;
        return lit;
    };
    EXPECT_GT(litColumns(1500, 40, 200), 0) << "left aligned starts at the left edge";
    EXPECT_EQ(litColumns(1500, 600, 1040), 0);
    EXPECT_GT(litColumns(1200, 880, 1040), 0) << "right aligned ends at the right edge";
    EXPECT_EQ(litColumns(1200, 40, 500), 0);
    // Wrapped into a 300 px column: several lines, none past the column's right edge.
    int lines = 0;
    // A line of text is counted where a row with ink follows one without, so the blank rows
    // between lines separate them. The scan over the right side starts at 700, leaving 10 pixels
    // beyond the column's edge.
    bool inLine = false;
    for (int y = 300; y < 900; ++y) {
        const bool lit = litColumns(static_cast<float>(y), 390, 690) > 0;
        if (lit && !inLine) ++lines;
        inLine = lit;
        EXPECT_EQ(litColumns(static_cast<float>(y), 700, 1000), 0);
    }
    EXPECT_GE(lines, 3);
}

TEST_F(RenderTest, DrawsAgainOnlyWhenThePictureChanges) {
    Engine::Image& box = Box(world->Root(), "Box", {300, 300}, {200, 200}, {1, 0, 0, 1});
    Engine::Image& viewImage = Box(world->Root(), "View", {700, 960}, {200, 200}, {0, 0, 1, 1});
    auto& scroll = viewImage.Owner().AddComponent<Engine::ScrollView>();
    Engine::Image& inside = Box(viewImage.Owner(), "In", {100, 100}, {100, 600}, {0, 1, 0, 1});
    scroll.content = &inside.Owner();
    Engine::SceneObject& label = world->Root().AddChild("Label");
    label.Rect().SetSizeDelta({600, 100});
    label.Rect().SetAnchoredPosition({0, 400});
    auto& text = label.AddComponent<Engine::Text>();
    text.text = "One";
    text.fontSize = 60;

    EXPECT_TRUE(renderer->DrawIfChanged(*world)) << "the first frame";
    EXPECT_FALSE(renderer->DrawIfChanged(*world)) << "nothing changed";
    // Whatever a player would see change draws again, once.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moved",
         [&] {
             box.Owner().Rect().SetAnchoredPosition({320, 300});
         }},
        {"tinted",
         [&] {
             box.color = {1, 1, 0, 1};
         }},
        {"another sprite", [&] { box.sprite = world->GetResources().LoadSprite("Sprites/red"); }},
        {"hidden", [&] { box.Owner().SetActive(false); }},
        {"shown", [&] { box.Owner().SetActive(true); }},
        {"material", [&] { box.material = "additive"; }},
        {"text", [&] { text.text = "Two"; }},
        {"same length text", [&] { text.text = "Six"; }},
        {"clipped content scrolled",
         [&] {
             inside.Owner().Rect().SetAnchoredPosition({100, 150});
         }},
        {"viewport moved",
         [&] {
             viewImage.Owner().Rect().SetAnchoredPosition({720, 960});
         }},
    };
    // The changes build on one another in the listed order; "shown" works only because "hidden"
    // came before. A change must cause one drawing frame and then none, so a renderer that draws
    // every time fails as surely as one that misses a change.
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_TRUE(renderer->DrawIfChanged(*world)) << what;
        EXPECT_FALSE(renderer->DrawIfChanged(*world)) << what << ", then nothing";
    }
    // By now the box has moved to x 320 and is a red sprite tinted yellow: red times (1, 1, 0) is
    // red, and adding it to black leaves it so.
    ExpectColor(AtWorld(320, 300), 255, 0, 0, "the last picture drawn is the current one");

    // A frame drawn in full, or a lost target, is followed by a drawing frame.
    renderer->Invalidate();
    EXPECT_TRUE(renderer->DrawIfChanged(*world));
    // The clear goes straight to SDL, so the renderer is not told that its picture is lost. Draw
    // must paint it again without looking for changes, and must also record it, or the
    // DrawIfChanged after it would draw once more.
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    Draw();
    EXPECT_FALSE(renderer->DrawIfChanged(*world));
    ExpectColor(AtWorld(320, 300), 255, 0, 0, "Draw leaves the picture in place");
}

TEST_F(RenderTest, AFrameRedrawnWhereItChangedHoldsTheWholeFramesPixels) {
    // Pictures with detail (so that stretching them shows), drawn larger than they are.
    std::ofstream(root / "Sprites/room.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='90' height='160'>"
           "<rect width='90' height='160' fill='#203040'/><circle cx='45' cy='60' r='30' "
           "fill='#c08020'/><rect x='10' y='110' width='70' height='8' fill='#e0e0e0'/></svg>";
    std::ofstream(root / "Sprites/card.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='40'>"
           "<rect width='30' height='40' rx='6' fill='#f0f0f0' fill-opacity='0.8'/>"
           "<path d='M5 35 L15 5 L25 35 Z' fill='#a02020'/></svg>";
    Engine::Image& room =
        Box(world->Root(), "Room", {540, 960}, {1080, 1920}, {1, 1, 1, 1}, "Sprites/room");
    Engine::Image& card =
        Box(world->Root(), "Card", {300, 700}, {120, 160}, {1, 1, 1, 1}, "Sprites/card");
    // Other covers 300 to 420 by 680 to 840 and overlaps Card's 240 to 360 by 620 to 780. It is
    // translucent, so a change to Card means blending Other again over a repainted background;
    // blending onto the old pixels would darken or lighten them.
    Engine::Image& other =
        Box(world->Root(), "Other", {360, 760}, {120, 160}, {1, 1, 1, 0.7f}, "Sprites/card");
    Engine::Image& panel = Box(world->Root(), "Panel", {800, 1400}, {300, 200}, {0, 0.5f, 0, 0.6f});
    panel.sprite = nullptr;  // a plain rectangle of its colour
    Engine::Image& turned =
        Box(world->Root(), "Turned", {700, 600}, {100, 130}, {1, 1, 1, 1}, "Sprites/card");
    turned.Owner().Rect().SetLocalRotation(20);
    Engine::Image& view = Box(world->Root(), "View", {540, 300}, {600, 300}, {0, 0, 0.3f, 1});
    auto& scroll = view.Owner().AddComponent<Engine::ScrollView>();
    // The content is 700 wide in a view of 600, so it sticks out 50 on either side and is clipped.
    // InView hangs below the view and not below the content, so scrolling the content leaves it in
    // place.
    Engine::Image& content =
        Box(view.Owner(), "Content", {300, 150}, {700, 200}, {1, 1, 1, 1}, "Sprites/room");
    scroll.content = &content.Owner();
    Engine::Image& inView =
        Box(view.Owner(), "InView", {300, 150}, {90, 120}, {1, 1, 1, 1}, "Sprites/card");
    Engine::SceneObject& label = world->Root().AddChild("Label");
    label.Rect().SetAnchorMin({0, 0});
    label.Rect().SetAnchorMax({0, 0});
    label.Rect().SetSizeDelta({600, 100});
    label.Rect().SetAnchoredPosition({540, 1700});
    auto& text = label.AddComponent<Engine::Text>();
    text.text = "Twelve";
    text.fontSize = 60;
    Engine::Image& shade =
        Box(world->Root(), "Shade", {540, 960}, {1080, 1920}, {0.1f, 0.2f, 0.9f, 0.2f});
    shade.sprite = nullptr;
    shade.Owner().SetActive(false);

    struct Change {
        const char* what;
        std::function<void()> change;
    };
    // These run in order on one scene, each from the state the last one left. A new entry that
    // leaves a value altered also needs a line in the restoring block at the end of the window
    // loop, or the next window size starts from another scene.
    const std::vector<Change> changes = {
        {"moved a little",
         [&] {
             card.Owner().Rect().SetAnchoredPosition({303.4f, 701.7f});
         }},
        {"moved under the other",
         [&] {
             card.Owner().Rect().SetAnchoredPosition({340, 740});
         }},
        {"tinted",
         [&] {
             other.color = {1, 0.5f, 0.5f, 0.9f};
         }},
        {"hidden", [&] { other.Owner().SetActive(false); }},
        {"shown", [&] { other.Owner().SetActive(true); }},
        {"turned further", [&] { turned.Owner().Rect().SetLocalRotation(27.5f); }},
        {"turned moved",
         [&] {
             turned.Owner().Rect().SetAnchoredPosition({720.3f, 610});
         }},
        {"additive", [&] { card.material = "additive"; }},
        {"grown",
         [&] {
             card.Owner().Rect().SetSizeDelta({131.3f, 170.6f});
         }},
        {"panel faded", [&] { panel.color.a = 0.3f; }},
        {"text changed", [&] { text.text = "Thirteen"; }},
        {"inside the view moved",
         [&] {
             inView.Owner().Rect().SetAnchoredPosition({320, 160});
         }},
        {"inside the view to its edge",
         [&] {
             // The 90 by 120 card now reaches x 625 in a view 600 wide, so the clip cuts its right
             // side, and its lower edge lies exactly on the view's.
             inView.Owner().Rect().SetAnchoredPosition({580, 60});
         }},
        {"content scrolled",
         [&] {
             content.Owner().Rect().SetAnchoredPosition({250, 140});
         }},
        {"view moved",
         [&] {
             view.Owner().Rect().SetAnchoredPosition({560, 320});
         }},
        {"half off the canvas",
         [&] {
             // After growing to 131.3 by 170.6 the card reaches past both the left and the top
             // edge here, so the area to redraw has to be cut to the canvas.
             card.Owner().Rect().SetAnchoredPosition({20, 1900});
         }},
        {"room tinted",
         [&] {
             room.color = {0.8f, 0.9f, 1, 1};
         }},
        {"two things at once",
         [&] {
             card.Owner().Rect().SetAnchoredPosition({500, 200});
             panel.Owner().Rect().SetAnchoredPosition({810, 1390});
         }},
        // A shade fading over everything: the picture under it is kept from the second
        // frame on, and given up when something under it changes.
        {"shade shown", [&] { shade.Owner().SetActive(true); }},
        {"shade darker", [&] { shade.color.a = 0.4f; }},
        {"shade darker still", [&] { shade.color.a = 0.5f; }},
        {"shade darkest", [&] { shade.color.a = 0.6f; }},
        {"under the shade moved",
         [&] {
             card.Owner().Rect().SetAnchoredPosition({520, 220});
         }},
        {"shade lighter", [&] { shade.color.a = 0.3f; }},
        {"shade lighter still", [&] { shade.color.a = 0.1f; }},
        {"shade opaque", [&] { shade.color.a = 1; }},
        {"under the opaque shade moved",
         [&] {
             card.Owner().Rect().SetAnchoredPosition({530, 230});
         }},
        {"shade clearing", [&] { shade.color.a = 0.5f; }},
        {"shade clearing more", [&] { shade.color.a = 0.4f; }},
        {"shade clearing still more", [&] { shade.color.a = 0.2f; }},
        {"under the shade tinted",
         [&] {
             room.color = {1, 1, 1, 1};
         }},
        {"shade gone", [&] { shade.Owner().SetActive(false); }},
    };
    // The same world drawn by two renderers on two canvases of a window's size: one redraws
    // where the frame changed, the other draws every frame whole.
    // Windows of the canvas's shape at three scales, and one letterboxed as a window is.
    const std::vector<std::pair<int, int>> windows = {
        {1080, 1920}, {540, 960}, {399, 710}, {700, 1000}};
    for (const auto& [w, h] : windows) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Frontend::Letterbox box =
            Frontend::Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
        const float scale = box.scale;
        // SDL multiplies a viewport by the render scale, so the offset is divided by it first. For
        // 700 by 1000 the scale is 0.5208 and the picture 562.5 wide, leaving bars of 68.75;
        // divided by the scale that gives x 132.
        const SDL_Rect viewport{static_cast<int>(std::lround(box.x / scale)),
                                static_cast<int>(std::lround(box.y / scale)), 1080, 1920};
        struct Target {
            SDL_Surface* surface = nullptr;
            SDL_Renderer* sdl = nullptr;
            std::unique_ptr<Frontend::Renderer> renderer;
        };
        Target part, whole;
        for (Target* t : {&part, &whole}) {
            t->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            t->sdl = SDL_CreateSoftwareRenderer(t->surface);
            ASSERT_TRUE(t->sdl);
            // The scale is set before the viewport, because SDL converts the viewport with the
            // scale in force when it is set.
            SDL_RenderSetScale(t->sdl, scale, scale);
            SDL_RenderSetViewport(t->sdl, &viewport);
            t->renderer = std::make_unique<Frontend::Renderer>(t->sdl, fonts);
            // Told its surface, one keeps pictures under a fade and fades by itself; the
            // other draws through SDL alone.
            if (t == &part) t->renderer->SetTargetSurface(t->surface);
            Frontend::PictureOptions pictures;
            pictures.scale = scale;
            t->renderer->SetPictureOptions(pictures);
        }
        // Returns the number of pixels that differ, so 0 means identical. All four bytes are
        // compared, alpha included, and the letterbox bars as well. Each surface is walked by its
        // own pitch.
        auto same = [&]() {
            int differ = 0;
            for (int y = 0; y < h; ++y) {
                const auto* a =
                    static_cast<const Uint8*>(part.surface->pixels) + y * part.surface->pitch;
                const auto* b =
                    static_cast<const Uint8*>(whole.surface->pixels) + y * whole.surface->pitch;
                for (int x = 0; x < w; ++x)
                    differ += std::memcmp(a + 4 * x, b + 4 * x, 4) != 0;
            }
            return differ;
        };
        EXPECT_TRUE(part.renderer->DrawIfChanged(*world));
        whole.renderer->Draw(*world);
        EXPECT_EQ(same(), 0) << "the first frame";
        int inPart = 0;
        for (const Change& c : changes) {
            // Both targets draw the one world, so the change is applied once. The partial renderer
            // builds on its earlier pixels, and a mistake left in one frame can therefore show up
            // in later comparisons too.
            c.change();
            EXPECT_TRUE(part.renderer->DrawIfChanged(*world)) << c.what;
            inPart += !part.renderer->LastDamage().empty();
            whole.renderer->Draw(*world);
            EXPECT_EQ(same(), 0) << c.what << ": pixels that differ";
        }
        // Without this floor the pixel comparison would also pass for a renderer that simply
        // redrew every frame whole and reported no damage.
        EXPECT_GE(inPart, 8) << "frames drawn in part";
        for (Target* t : {&part, &whole}) {
            t->renderer.reset();
            SDL_DestroyRenderer(t->sdl);
            SDL_FreeSurface(t->surface);
        }
        // The next scale starts from the same scene.
        card.Owner().Rect().SetAnchoredPosition({300, 700});
        // Puts back what the changes left altered. The visibility switches need no line here,
        // since the list shows Other again and ends by hiding the shade.
        card.Owner().Rect().SetSizeDelta({120, 160});
        card.material = "";
        other.color = {1, 1, 1, 0.7f};
        turned.Owner().Rect().SetLocalRotation(20);
        turned.Owner().Rect().SetAnchoredPosition({700, 600});
        panel.color.a = 0.6f;
        panel.Owner().Rect().SetAnchoredPosition({800, 1400});
        text.text = "Twelve";
        inView.Owner().Rect().SetAnchoredPosition({300, 150});
        content.Owner().Rect().SetAnchoredPosition({300, 150});
        view.Owner().Rect().SetAnchoredPosition({540, 300});
        room.color = {1, 1, 1, 1};
        shade.color.a = 0.2f;
    }
}

TEST(Letterbox, FitsTheCanvasAndMapsPointsBack) {
    struct Case {
        // w and h are the window's size; the remaining numbers are the expected picture inside it.
        // The smaller ratio decides: 1000 by 960 gives 0.926 and 0.5, so the picture is 540 by 960
        // and (1000 - 540) / 2 = 230 is left on either side.
        float w, h;
        float x, y, width, height;
    };
    const Case cases[] = {
        {1080, 1920, 0, 0, 1080, 1920},
        {540, 960, 0, 0, 540, 960},
        {1000, 960, 230, 0, 540, 960},  // bars left and right
        {540, 1200, 0, 120, 540, 960},  // bars above and below
    };
    for (const Case& c : cases) {
        const Frontend::Letterbox box = Frontend::Letterbox::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(box.x, c.x);
        EXPECT_FLOAT_EQ(box.y, c.y);
        EXPECT_FLOAT_EQ(box.width, c.width);
        EXPECT_FLOAT_EQ(box.height, c.height);
        // The canvas's top-left corner is screen (0, 1920); its bottom-right is (1080, 0).
        EXPECT_EQ(box.WindowToScreen({c.x, c.y}), (Engine::Vec2{0, 1920}));
        // The far corner goes through a division by the scale, so it is compared with a small
        // tolerance, while the near corner has no offset from the box and must map exactly.
        const Engine::Vec2 corner = box.WindowToScreen({c.x + c.width, c.y + c.height});
        EXPECT_NEAR(corner.x, 1080, 1e-3);
        EXPECT_NEAR(corner.y, 0, 1e-3);
    }
}

}  // namespace
