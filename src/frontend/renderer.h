// Draws the live scene tree of a world onto a render target that spans the reference
// canvas (1080 x 1920 pixels, y down on the target, y up in the world).
//
// Objects draw depth-first in sibling order, each object's graphics before its children,
// so later siblings and deeper descendants land on top. Images and texts are textured
// quads through the object's full transform (position, rotation, scale, pivot), tinted by
// their colour and alpha; scroll-view viewports clip what lies below them.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"
#include "frontend/picture.h"

namespace Engine {
class Image;
class ParticleSystem;
class SceneObject;
class Text;
class World;
struct Sprite;
}  // namespace Engine

namespace Frontend {

class FontLibrary;

// Where the canvas lands in a window of another size: scaled to fit, centred, bars around.
struct Letterbox {
    float x = 0, y = 0, width = 0, height = 0;  // window pixels, y down
    float scale = 1;

    static Letterbox Fit(float windowWidth, float windowHeight);
    // A window point to engine screen space (canvas pixels, y up); points in the bars map
    // outside the canvas.
    Engine::Vec2 WindowToScreen(Engine::Vec2 window) const;
};

class Renderer {
public:
    Renderer(SDL_Renderer* sdl, FontLibrary& fonts);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the current target and draws the world's tree on it.
    void Draw(Engine::World& world);
    // The same, but only when the picture would differ from the one drawn last (or the
    // target was lost since, see Invalidate); true when it drew. The tree is still walked,
    // so texts and sprites load and expire as with Draw.
    bool DrawIfChanged(Engine::World& world);
    // What was drawn last is gone (a new target, a lost device): the next DrawIfChanged draws.
    void Invalidate() {
        drawn = false;
        layerOps.clear();
    }
    // The surface SDL's software renderer draws into when it has no window (a headless
    // canvas); a window's is its own. What lies under a changing top, kept (see Play).
    void SetTargetSurface(SDL_Surface* surface) { targetSurface = surface; }
    // Where the last DrawIfChanged drew (target pixels, y down, a little generous): empty when
    // it drew the whole target. With SDL's software renderer a frame in which a few things
    // changed redraws only the rectangles they were and are in, which holds the same pixels
    // as drawing it whole; a GPU renderer always draws whole frames.
    const std::vector<SDL_Rect>& LastDamage() const { return damagePixels; }
    // What the last frame's parts took, in ms: decoding new sprites, the rest of gathering,
    // drawing (zero when nothing changed). For the log of slow frames.
    struct Timing {
        double preload = 0, gather = 0, play = 0;
    };
    const Timing& LastTiming() const { return timing; }

    // How sprites not yet loaded are decoded: the scale of the screen, the disk cache.
    void SetPictureOptions(PictureOptions options) { pictures = std::move(options); }
    const PictureOptions& GetPictureOptions() const { return pictures; }
    // A window's renderer decodes new sprites beside the frames instead of in the frame that
    // first needs them: DrawIfChanged draws nothing while any is on its way (the last whole
    // picture stays on screen), and the world is told (World::PicturesPending) so that the
    // shell keeps its cover up. Draw always waits for them. Off: every frame is whole at once.
    void SetPicturesInBackground(bool on) { background = on; }
    // Sprites being decoded beside the frames (and one more while textures of decoded ones
    // wait for the next frame).
    std::size_t PicturesPending() const;
    // Waits until they are decoded; the next gathering takes them.
    void WaitForPictures();

    // Images, texts and particles drawn in the last frame; for tests and figures.
    int QuadsLastFrame() const { return quads; }
    // Sprites whose textures are held; for tests and figures.
    std::size_t SpritesHeld() const { return sprites.size(); }
    // A sprite not drawn for this many frames (30 s at 60 a second) gives its textures back;
    // one whose every object is gone gives them back at once.
    static constexpr long long SpriteKeepFrames = 1800;

private:
    struct SpriteTextures;
    struct TextEntry;
    enum class Variant { Normal, Gray, White };
    // A textured quad of a frame, with the clip it is drawn in. A frame is gathered as a list
    // of these, compared with the last one, and then played, whole or where it changed.
    struct Op {
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Texture* texture = nullptr;
        // The texture's serial: a texture made where a freed one was is another texture.
        unsigned long long serial = 0;
        std::array<Engine::Vec2, 4> corners{};
        Engine::Color color;
        bool clipped = false;
        SDL_Rect clip{};  // canvas pixels, y down
        // The texture's one colour: the quad is a filled rectangle when it is not turned.
        // Follows from the texture, so comparing textures compares it too.
        std::optional<SDL_Color> uniform;
        bool operator==(const Op& other) const;
    };
    // How an op is drawn: a fill, a plain copy, a turned copy or triangles.
    struct Planned {
        enum class Kind : std::uint8_t { None, Fill, Copy, CopyEx, Geometry } kind = Kind::None;
        SDL_Texture* texture = nullptr;  // what is copied (a turned picture, when kept)
        SDL_FRect at{};
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
    };
    void Gather(Engine::World& world);
    void Preload(const Engine::SceneObject& root);  // decodes new sprites in parallel
    // Draws the frame whole; when it may, over a kept picture of the unchanged ops under
    // what changes (the room under a fading overlay).
    void Play(bool mayLayer = false);
    SDL_Surface* TargetSurface() const;  // what the software renderer draws into, or null
    bool HidesAll(const Op& op) const;   // an opaque fill over the whole canvas
    // Redraws only the rectangles (canvas pixels) in which the frame differs from the last.
    void PlayDamage();
    // The rectangles the frame changed in, or false when it is best drawn whole.
    bool FindDamage();
    SDL_Rect Box(const Op& op) const;  // canvas pixels the op may touch, generously
    Planned Plan(const Op& op);
    void Stretch(const Op& op, Planned& plan);  // a kept stretch of a copy's picture
    // Whether the op draws the same pixels inside any smaller clip as without it: SDL's
    // scaled copies pick their source pixels anew for a clipped part, so they are not.
    bool ClipsExactly(const Op& op, const Planned& plan) const;
    void PlayQuad(const Op& op, const Planned& plan);
    // A translucent fill over the whole target (a fade), blended as SDL blends it, a table
    // look-up a channel; false when it is not such a fill.
    bool FillWhole(const SDL_FRect& at, SDL_Color colour);
    void SetClip(const Op& op, const SDL_Rect* within);
    void TakeTargetState();  // the target's scale and size, before planning ops

    void DrawObject(const Engine::SceneObject& object);
    void DrawImage(const Engine::Image& image);
    void DrawText(const Engine::Text& text);
    void DrawParticles(const Engine::ParticleSystem& particles);
    // The user (an image or particle system's life token) keeps the textures while it lives.
    SDL_Texture* SpriteTexture(const Engine::Sprite& sprite, Variant variant,
                               const std::shared_ptr<char>& user, Engine::Vec2* size,
                               std::optional<SDL_Color>* uniform = nullptr);
    void ReleaseSprites();  // the textures of sprites no longer used, or not drawn for long
    SDL_Texture* DotTexture();
    SDL_Texture* WhiteTexture();  // one white pixel: what a spriteless image is drawn with
    // The texture turned by angle at w x h (canvas units) in a picture of its own, made once
    // while they hold; null when not worth it (a GPU renderer, a large picture).
    SDL_Texture* TurnedTexture(SDL_Texture* texture, float w, float h, double angle,
                               SDL_RendererFlip flip);
    static constexpr int TurnedMostPixels = 256 * 256;
    // The texture stretched to w x h target pixels in a picture of its own, made once while
    // the size holds (see Plan); null when not worth it.
    SDL_Texture* StretchedTexture(SDL_Texture* texture, int w, int h);
    // Marks a texture just made (texturesMade, and a serial of its own).
    SDL_Texture* Made(SDL_Texture* texture);
    struct TurnedKey {
        unsigned long long texture;  // the texture's serial
        float w, h;
        double angle;
        SDL_RendererFlip flip;
        bool stretched = false;  // w x h target pixels, not turned
        bool operator==(const TurnedKey&) const = default;
    };
    struct TurnedHash {
        std::size_t operator()(const TurnedKey& k) const {
            const std::size_t a = std::hash<unsigned long long>{}(k.texture);
            const std::size_t b = std::hash<float>{}(k.w) * 31 + std::hash<float>{}(k.h);
            return a ^ (b * 0x9E3779B97F4A7C15ull) ^ std::hash<double>{}(k.angle) ^ k.flip ^
                   (k.stretched ? 0x51u : 0u);
        }
    };
    struct TurnedEntry {
        SDL_Texture* texture = nullptr;
        long long lastPlay = 0;
        // Drawn in the last whole frame: a frame redrawn in part does not let it go, as the
        // unchanged ops around the change still show it.
        bool inWhole = false;
    };
    std::unordered_map<TurnedKey, TurnedEntry, TurnedHash> turned;
    std::unordered_map<const SDL_Texture*, unsigned long long> serials;
    unsigned long long nextSerial = 0;
    long long plays = 0;    // frames drawn
    bool software = false;  // SDL's software renderer, which turns pictures slowly
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void Quad(SDL_Texture* texture, const std::array<Engine::Vec2, 4>& corners, Engine::Color color,
              SDL_BlendMode blend, std::optional<SDL_Color> uniform = std::nullopt);
    void PushClip(const Engine::SceneObject& viewport);
    void PopClip();

    SDL_Renderer* sdl;
    FontLibrary& fonts;
    PictureOptions pictures;
    std::unordered_map<const void*, std::unique_ptr<SpriteTextures>> sprites;
    std::unordered_map<const void*, std::unique_ptr<TextEntry>> texts;
    std::unordered_set<const Engine::SceneObject*> viewports;
    std::vector<SDL_Rect> clips;
    SDL_Texture* dot = nullptr;
    SDL_Texture* white = nullptr;
    long long frame = 0;
    int quads = 0;
    std::vector<Op> ops, lastOps;
    std::vector<SDL_Rect> damage;        // canvas pixels, y down
    std::vector<SDL_Rect> damagePixels;  // the same on the target
    Timing timing;
    SDL_Surface* targetSurface = nullptr;
    SDL_Surface* layer = nullptr;  // the target after the first layerOps.size() ops
    std::vector<Op> layerOps;
    long long layerUsed = 0;
    std::size_t lastPrefix = 0;    // the last whole frame's ops in common with the one before
    float scaleX = 1, scaleY = 1;  // the target's scale while playing
    int targetW = 0, targetH = 0;
    bool texturesMade = false;  // in this gathering: a new texture may sit at an old address
    bool drawn = false;         // lastOps is on the target
    bool decodedNow = false;    // this gathering decoded pictures
    // Pictures decoded beside the frames, a frame's new sprites at a time.
    struct Batch;
    bool background = false;
    std::vector<std::unique_ptr<Batch>> batches;
    static constexpr long long MostPixelsAFrame = 1080 * 1920;
    long long pixelsMade = 0;      // of the textures made in this gathering
    bool texturesWaiting = false;  // textures left for the next gathering
    void TakeFinishedPictures(bool wait);
};

// Writes what the renderer's current target holds as a PNG. False with error set.
bool SaveScreenshot(SDL_Renderer* sdl, const std::string& file, std::string* error);

}  // namespace Frontend
