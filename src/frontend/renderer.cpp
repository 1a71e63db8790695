// The renderer. Sections: colours · sprite pictures and their recoloured copies · the
// letterbox · textures and text entries · the draw list (ops, quads, clipping) · drawing
// images, text, particles and objects · preloading · gathering and playing a frame ·
// screenshots.
#include "frontend/renderer.h"

#include <SDL_image.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"
#include "frontend/text.h"

namespace Frontend {
namespace {

// Draws into a texture for its lifetime, then puts the renderer's target back as it was.
// Back on the window SDL restores its scale, viewport and clip itself; a texture target
// starts afresh, so they are set again. (The clip is set again for every op anyway.)
class IntoTexture {
public:
    IntoTexture(SDL_Renderer* sdl, SDL_Texture* texture)
        : sdl(sdl), target(SDL_GetRenderTarget(sdl)), clipped(SDL_RenderIsClipEnabled(sdl)) {
        SDL_RenderGetScale(sdl, &sx, &sy);
        SDL_RenderGetViewport(sdl, &viewport);
        SDL_RenderGetClipRect(sdl, &clip);
        SDL_SetRenderTarget(sdl, texture);
    }
    IntoTexture(const IntoTexture&) = delete;
    IntoTexture& operator=(const IntoTexture&) = delete;
    ~IntoTexture() {
        SDL_SetRenderTarget(sdl, target);
        if (!target) return;
        SDL_RenderSetScale(sdl, sx, sy);
        SDL_RenderSetViewport(sdl, &viewport);
        SDL_RenderSetClipRect(sdl, clipped ? &clip : nullptr);
    }

private:
    SDL_Renderer* sdl;
    SDL_Texture* target;
    bool clipped;
    float sx = 1, sy = 1;
    SDL_Rect viewport{}, clip{};
};

// World y grows upwards and target y downwards, so a height y in the world is CanvasHeight - y on
// the target. The steps in ops keep world y for quads but target y for clip rectangles.
constexpr float CanvasHeight = Engine::World::ReferenceSize.y;

// Clamping comes before the cast, so a colour beyond 0 to 1 saturates instead of wrapping round.
// The result is rounded: 0.5 gives 127.5 and so 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(Engine::Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// The decoded picture of a sprite, kept in Sprite::rendererData. Textures belong to one
// SDL renderer and live in the Renderer, which can go before the resources do. Once a
// renderer has made the plain texture the pixels are let go; a recoloured variant asked
// for later decodes the file again.
struct SpriteImage {
    SurfacePtr surface;    // ARGB8888; null when let go or when the file did not load
    bool failed = false;   // the file does not load: not tried again, logged once
    bool pending = false;  // being decoded beside the frames: drawn once it is in
};

// Creates the record on first use, so the result is a valid reference even for a sprite never
// decoded. The cast is unchecked, so nothing but a SpriteImage may be put in rendererData. The
// record's address also serves as the sprite's key in Renderer::sprites.
SpriteImage& ImageOf(const Engine::Sprite& sprite) {
    if (!sprite.rendererData) sprite.rendererData = std::make_shared<SpriteImage>();
    return *static_cast<SpriteImage*>(sprite.rendererData.get());
}

// Takes a decoded picture (or its failure, logged once) for a sprite.
void Adopt(const Engine::Sprite& sprite, SurfacePtr picture, Engine::Vec2 natural,
           const std::string& error) {
    SpriteImage& image = ImageOf(sprite);
    image.surface = std::move(picture);
    if (image.surface) {
        // The natural size is the front end's to find out; the handle was made non-const
        // by Resources, which owns it.
        const_cast<Engine::Sprite&>(sprite).size = natural;
    } else {
        // The flag is what tells a file that does not load from pixels that were let go, since
        // surface is null in both cases. PixelsOf and Preload both look at it before decoding.
        image.failed = true;
        Engine::Log::Warning("render", "Cannot load sprite " + sprite.path + " (" +
                                           sprite.file.string() + "): " + error);
    }
}

// The pixels of a sprite, decoded now if they are not at hand; null when the file does not
// load (logged the first time).
const SDL_Surface* PixelsOf(const Engine::Sprite& sprite, const PictureOptions& options) {
    SpriteImage& image = ImageOf(sprite);
    if (image.surface || image.failed || image.pending) return image.surface.get();
    std::string error;
    Engine::Vec2 natural;
    SurfacePtr picture = LoadPicture(sprite.file, options, &natural, &error);
    Adopt(sprite, std::move(picture), natural, error);
    return image.surface.get();
}

// A copy of a picture with its colours changed pixel by pixel.
SurfacePtr Recolour(const SDL_Surface& source, bool white) {
    // The conversion makes a new surface, so the source keeps its colours, and it guarantees the
    // 32-bit layout that the shifts below rely on.
    SDL_Surface* copy =
        SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(&source), SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) return nullptr;
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) {
            const Uint32 p = row[x];
            const Uint32 a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights 77, 150 and 29 add up to 256, so the shift by 8 brings the sum back to
            // 0..255: white stays 255 and pure red becomes 255 * 77 >> 8 = 76. Alpha is carried
            // over unchanged, so the white variant is the picture's silhouette.
            const Uint32 v = white ? 255 : (r * 77 + g * 150 + b * 29) >> 8;
            row[x] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    }
    SDL_UnlockSurface(copy);
    return SurfacePtr(copy);
}

// The one colour of a small picture whose pixels are all the same (a plain panel or a shade
// stretched over the screen): such a quad is drawn as a filled rectangle, which the software
// renderer blends many times faster than it scales and blends a texture.
std::optional<SDL_Color> UniformColour(const SDL_Surface& picture) {
    // Bounds the cost of the scan: a picture of 64 x 64 is examined, one of 65 x 64 (4160 pixels)
    // is not and is drawn as a texture.
    constexpr int kMostPixels = 64 * 64;
    if (picture.format->format != SDL_PIXELFORMAT_ARGB8888 || picture.w <= 0 || picture.h <= 0 ||
        picture.w * picture.h > kMostPixels)
        return std::nullopt;
    const auto* first = static_cast<const Uint8*>(picture.pixels);
    const Uint32 p = *reinterpret_cast<const Uint32*>(first);
    for (int y = 0; y < picture.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(first + y * picture.pitch);
        for (int x = 0; x < picture.w; ++x) {
            // The whole pixel is compared, alpha included, so two fully transparent pixels with
            // different colour bits count as different.
            if (row[x] != p) return std::nullopt;
        }
    }
    return SDL_Color{static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p),
                     static_cast<Uint8>(p >> 24)};
}

double Ms(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) * 1000 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Channel times modulation, as SDL modulates a texture's pixels.
Uint8 Modulate(Uint8 channel, Uint8 by) {
    // The product is computed as an int, so 255 * 255 does not overflow, and the division
    // truncates: 200 by 128 gives 25600 / 255 = 100.
    return static_cast<Uint8>(channel * by / 255);
}

}  // namespace

// The smaller of the two ratios wins, so the whole canvas fits. A window of 1920 x 1080 gives
// min(1.78, 0.5625) = 0.5625, a box of 607.5 x 1080 and bars of 656.25 on the left and right. A
// window without area gives the default box, with no size and scale 1.
Letterbox Letterbox::Fit(float windowWidth, float windowHeight) {
    Letterbox box;
    const Engine::Vec2 canvas = Engine::World::ReferenceSize;
    if (windowWidth <= 0 || windowHeight <= 0) return box;
    box.scale = std::min(windowWidth / canvas.x, windowHeight / canvas.y);
    box.width = canvas.x * box.scale;
    box.height = canvas.y * box.scale;
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

// Undoes Fit and then flips y. With the box for a 1920 x 1080 window, its top-left corner (656.25,
// 0) becomes (0, 1920) on the canvas. A scale of zero or less gives the origin rather than a
// division by zero.
Engine::Vec2 Letterbox::WindowToScreen(Engine::Vec2 window) const {
    if (scale <= 0) return {};
    const float cx = (window.x - x) / scale;
    const float cy = (window.y - y) / scale;
    return {cx, CanvasHeight - cy};
}

struct Renderer::SpriteTextures {
    std::weak_ptr<void> life;  // the sprite's rendererData; expired when the sprite is gone
    SDL_Texture* textures[3] = {nullptr, nullptr, nullptr};
    std::optional<SDL_Color> uniform[3];  // each variant's one colour, when it has one
    long long lastFrame = 0;
    // Objects that drew it, a few of them: once all are gone (their level went), so do the
    // textures. A sprite drawn by more keeps its first few.
    static constexpr std::size_t MostUsers = 4;
    std::vector<std::weak_ptr<char>> users;
    void Use(const std::shared_ptr<char>& user) {
        for (const std::weak_ptr<char>& u : users) {
            if (!u.owner_before(user) && !user.owner_before(u)) return;
        }
        if (users.size() >= MostUsers)
            std::erase_if(users, [](const std::weak_ptr<char>& u) { return u.expired(); });
        if (users.size() < MostUsers) users.emplace_back(user);
    }
    bool Unused() const {
        return !users.empty() &&
               std::all_of(users.begin(), users.end(),
                           [](const std::weak_ptr<char>& u) { return u.expired(); });
    }
    ~SpriteTextures() {
        for (SDL_Texture* t : textures) {
            if (t) SDL_DestroyTexture(t);
        }
    }
};

// Text, font, size, box, alignment and wrap are the inputs the texture was rendered from, and
// DrawText compares them to find out whether it is stale. Colour and transform are left out
// because they are applied to the quad, so a text can fade or move without being rendered again.
struct Renderer::TextEntry {
    std::weak_ptr<char> life;  // the Text component's
    std::string text, font;
    int size = 0;
    float width = 0, height = 0;
    Engine::TextAlign alignment{};
    bool wrap = true;
    SDL_Texture* texture = nullptr;
    float offsetX = 0, offsetY = 0;
    int textureWidth = 0, textureHeight = 0;
    long long lastFrame = 0;
    ~TextEntry() {
        if (texture) SDL_DestroyTexture(texture);
    }
};

struct Renderer::Batch {
    std::vector<const Engine::Sprite*> sprites;
    std::vector<std::weak_ptr<void>> lives;  // each sprite's picture; expired: not taken
    std::vector<PictureJob> jobs;
    std::future<void> done;
};

Renderer::Renderer(SDL_Renderer* sdl, FontLibrary& fonts) : sdl(sdl), fonts(fonts) {
    SDL_RendererInfo info{};
    software = SDL_GetRendererInfo(sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
               (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

Renderer::~Renderer() {
    for (auto& batch : batches)
        batch->done.wait();
    for (auto& [key, entry] : turned)
        SDL_DestroyTexture(entry.texture);
    sprites.clear();
    texts.clear();
    if (dot) SDL_DestroyTexture(dot);
    if (white) SDL_DestroyTexture(white);
    if (layer) SDL_FreeSurface(layer);
}

SDL_Texture* Renderer::SpriteTexture(const Engine::Sprite& sprite, Variant variant,
                                     const std::shared_ptr<char>& user, Engine::Vec2* size,
                                     std::optional<SDL_Color>* uniform) {
    SpriteImage& image = ImageOf(sprite);
    std::unique_ptr<SpriteTextures>& entry = sprites[&image];
    if (entry && entry->life.expired()) entry.reset();  // another sprite at a reused address
    if (!entry) {
        entry = std::make_unique<SpriteTextures>();
        entry->life = sprite.rendererData;
    }
    entry->lastFrame = frame;
    entry->Use(user);
    const int slot = static_cast<int>(variant);
    if (!entry->textures[slot]) {
        // Beside the frames, a frame makes textures of about one room's pixels at most (each
        // is a copy of its picture); the others wait for the next frames, as pictures on
        // their way do.
        if (background && pixelsMade >= MostPixelsAFrame) {
            texturesWaiting = true;
            return nullptr;
        }
        const SDL_Surface* pixels = PixelsOf(sprite, pictures);
        if (!pixels) return nullptr;
        pixelsMade += static_cast<long long>(pixels->w) * pixels->h;
        SurfacePtr recoloured;
        const SDL_Surface* source = pixels;
        if (variant != Variant::Normal) {
            recoloured = Recolour(*pixels, variant == Variant::White);
            source = recoloured.get();
        }
        if (source) {
            entry->textures[slot] =
                Made(SDL_CreateTextureFromSurface(sdl, const_cast<SDL_Surface*>(source)));
            texturesMade = true;
            if (entry->textures[slot]) {
                SDL_SetTextureScaleMode(entry->textures[slot], SDL_ScaleModeLinear);
                entry->uniform[slot] = UniformColour(*source);
            }
        }
        // The texture holds the picture now; variants are rare enough to decode again.
        if (entry->textures[slot]) image.surface.reset();
    }
    if (size) *size = sprite.size;
    if (uniform) *uniform = entry->uniform[slot];
    return entry->textures[slot];
}

SDL_Texture* Renderer::Made(SDL_Texture* texture) {
    texturesMade = true;
    // A texture may sit where a freed one was: what was kept for the old one is not its.
    if (texture) serials[texture] = ++nextSerial;
    return texture;
}

SDL_Texture* Renderer::WhiteTexture() {
    if (white) return white;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
    white = Made(SDL_CreateTextureFromSurface(sdl, surface));
    texturesMade = true;
    SDL_FreeSurface(surface);
    return white;
}

SDL_Texture* Renderer::DotTexture() {
    if (dot) return dot;
    // A soft round dot for particles without a sprite.
    constexpr int side = 32;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < side; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < side; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / side * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / side * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const auto a = static_cast<Uint32>(std::clamp((1 - d) * 2, 0.0f, 1.0f) * 255);
            row[x] = (a << 24) | 0xFFFFFFu;
        }
    }
    SDL_UnlockSurface(surface);
    dot = Made(SDL_CreateTextureFromSurface(sdl, surface));
    texturesMade = true;
    SDL_FreeSurface(surface);
    return dot;
}

bool Renderer::Op::operator==(const Op& o) const {
    if (serial != o.serial || texture != o.texture || blend != o.blend || color.r != o.color.r ||
        color.g != o.color.g || color.b != o.color.b || color.a != o.color.a ||
        clipped != o.clipped)
        return false;
    if (clipped &&
        (clip.x != o.clip.x || clip.y != o.clip.y || clip.w != o.clip.w || clip.h != o.clip.h))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (corners[i].x != o.corners[i].x || corners[i].y != o.corners[i].y) return false;
    }
    return true;
}

void Renderer::Quad(SDL_Texture* texture, const std::array<Engine::Vec2, 4>& corners,
                    Engine::Color color, SDL_BlendMode blend, std::optional<SDL_Color> uniform) {
    if (!texture || color.a <= 0) return;
    if (!clips.empty() && (clips.back().w <= 0 || clips.back().h <= 0)) return;
    Op op;
    op.texture = texture;
    const auto serial = serials.find(texture);
    op.serial = serial != serials.end() ? serial->second : 0;
    op.corners = corners;
    op.color = color;
    op.blend = blend;
    op.uniform = uniform;
    if (!clips.empty()) {
        op.clipped = true;
        op.clip = clips.back();
    }
    ops.push_back(op);
}

Renderer::Planned Renderer::Plan(const Op& op) {
    Planned plan;
    plan.texture = op.texture;
    // Target space: y down.
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {op.corners[i].x, CanvasHeight - op.corners[i].y};
    const SDL_FPoint u{p[2].x - p[1].x, p[2].y - p[1].y};  // along the top edge
    const SDL_FPoint v{p[0].x - p[1].x, p[0].y - p[1].y};  // down the left edge
    const float w = std::hypot(u.x, u.y), h = std::hypot(v.x, v.y);
    if (w < 1e-3f || h < 1e-3f) return plan;
    const float dot = u.x * v.x + u.y * v.y;
    const float cross = u.x * v.y - u.y * v.x;

    // Rectangles (the common case, turned or not) are copies, which SDL does well on every
    // renderer; only skewed quads need triangles, and so do quads whose fourth corner is not
    // where a parallelogram's is (a swung door whose hinge edge is level).
    const float off = std::hypot(p[0].x + u.x - p[3].x, p[0].y + u.y - p[3].y);
    if (std::fabs(dot) > 1e-3f * w * h || off > 1e-3f * std::max(w, h)) {
        plan.kind = Planned::Kind::Geometry;
        return plan;
    }
    if (std::fabs(u.y) <= 1e-4f * w && u.x > 0 && v.y > 0) {
        plan.at = {p[1].x, p[1].y, w, h};
        plan.kind = op.uniform ? Planned::Kind::Fill : Planned::Kind::Copy;
        if (plan.kind == Planned::Kind::Copy) Stretch(op, plan);
        return plan;
    }
    const SDL_FPoint centre{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
    plan.angle = std::atan2(u.y, u.x) * 180.0 / 3.14159265358979;
    plan.flip = cross < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    if (SDL_Texture* kept = TurnedTexture(op.texture, w, h, plan.angle, plan.flip)) {
        // Its turned picture, made while the angle and size held: a plain copy.
        int tw = 0, th = 0;
        SDL_QueryTexture(kept, nullptr, nullptr, &tw, &th);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(sdl, &sx, &sy);
        const float bw = static_cast<float>(tw) / sx, bh = static_cast<float>(th) / sy;
        plan.texture = kept;
        plan.at = {centre.x - bw / 2, centre.y - bh / 2, bw, bh};
        plan.kind = Planned::Kind::Copy;
        Stretch(op, plan);
        return plan;
    }
    plan.at = {centre.x - w / 2, centre.y - h / 2, w, h};
    plan.kind = Planned::Kind::CopyEx;
    return plan;
}

void Renderer::Stretch(const Op& op, Planned& plan) {
    if (!software) return;
    // SDL's software renderer copies to the rectangle times the scale, truncated; one of
    // another size than the picture is stretched into a scratch picture of that size and
    // blitted from there, every time. A stretch kept while the size holds is blitted the
    // same, pixel for pixel, and a clip then only cuts it. Where the op's own clip cuts
    // the copy, SDL picks the source pixels for the part inside anew: that stays SDL's.
    SDL_FRect at = plan.at;
    at.x *= scaleX;
    at.y *= scaleY;
    at.w *= scaleX;
    at.h *= scaleY;
    const SDL_Rect to{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.w),
                      static_cast<int>(at.h)};
    int tw = 0, th = 0;
    SDL_QueryTexture(plan.texture, nullptr, nullptr, &tw, &th);
    if (to.w <= 0 || to.h <= 0 || (to.w == tw && to.h == th)) return;
    if (op.clipped) {
        const SDL_Rect clip{static_cast<int>(std::floor(op.clip.x * static_cast<double>(scaleX))),
                            static_cast<int>(std::floor(op.clip.y * static_cast<double>(scaleY))),
                            static_cast<int>(std::floor(op.clip.w * static_cast<double>(scaleX))),
                            static_cast<int>(std::floor(op.clip.h * static_cast<double>(scaleY)))};
        if (to.x < clip.x || to.y < clip.y || to.x + to.w > clip.x + clip.w ||
            to.y + to.h > clip.y + clip.h)
            return;
    }
    if (SDL_Texture* stretched = StretchedTexture(plan.texture, to.w, to.h))
        plan.texture = stretched;
}

SDL_Texture* Renderer::StretchedTexture(SDL_Texture* texture, int w, int h) {
    if (w > targetW || h > targetH) return nullptr;
    // Nearest-pixel copies pick their pixels another way than SDL's stretch.
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeLinear) return nullptr;
    const auto serial = serials.find(texture);
    if (serial == serials.end()) return nullptr;
    const TurnedKey key{
        serial->second, static_cast<float>(w), static_cast<float>(h), 0, SDL_FLIP_NONE, true};
    auto it = turned.find(key);
    if (it != turned.end()) {
        it->second.lastPlay = plays;
        return it->second.texture;
    }
    SDL_Texture* made =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!made) return nullptr;
    {
        const IntoTexture into(sdl, made);
        // The stretch SDL makes on the way: the picture alone, scaled linearly, into a picture
        // of the copy's size.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_RenderCopy(sdl, texture, nullptr, nullptr);
    }
    turned.emplace(key, TurnedEntry{made, plays});
    return made;
}

bool Renderer::ClipsExactly(const Op& op, const Planned& plan) const {
    switch (plan.kind) {
        case Planned::Kind::None:
        case Planned::Kind::Fill:
            return true;
        case Planned::Kind::CopyEx:
        case Planned::Kind::Geometry:
            return false;
        case Planned::Kind::Copy:
            break;
    }
    (void)op;
    // SDL's software renderer copies at the truncated product of the rectangle and the
    // scale: the same size as the picture is a plain blit, which a clip only cuts.
    int tw = 0, th = 0;
    SDL_QueryTexture(plan.texture, nullptr, nullptr, &tw, &th);
    SDL_FRect at = plan.at;
    at.w *= scaleX;
    at.h *= scaleY;
    return static_cast<int>(at.w) == tw && static_cast<int>(at.h) == th;
}

bool Renderer::FillWhole(const SDL_FRect& at, SDL_Color colour) {
    SDL_Surface* target = TargetSurface();
    if (!target || SDL_RenderIsClipEnabled(sdl) || colour.a == 0 || colour.a == 255) return false;
    const SDL_PixelFormat& f = *target->format;
    const bool alpha = f.Amask == 0xFF000000u;
    if (f.BitsPerPixel != 32 || f.Rmask != 0xFF0000u || f.Gmask != 0xFF00u || f.Bmask != 0xFFu ||
        !(alpha || f.Amask == 0))
        return false;
    // SDL's rectangle: times the scale, truncated, in a viewport that must cover the target
    // from its corner (then it clips nothing).
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdl, &viewport);
    if (viewport.x != 0 || viewport.y != 0 ||
        static_cast<double>(viewport.w) * scaleX < target->w ||
        static_cast<double>(viewport.h) * scaleY < target->h)
        return false;
    const int x = static_cast<int>(at.x * scaleX), y = static_cast<int>(at.y * scaleY);
    const int w = std::max(static_cast<int>(at.w * scaleX), 1);
    const int h = std::max(static_cast<int>(at.h * scaleY), 1);
    if (x > 0 || y > 0 || x + w < target->w || y + h < target->h) return false;
    // SDL_BlendFillRect's sums: the colour times its alpha, plus each channel times the rest.
    const unsigned a = colour.a, rest = 255 - a;
    const auto mul = [](unsigned p, unsigned q) { return p * q / 255; };
    Uint32 red[256], green[256], blue[256], high[256];
    for (unsigned v = 0; v < 256; ++v) {
        red[v] = (mul(rest, v) + mul(colour.r, a)) << 16;
        green[v] = (mul(rest, v) + mul(colour.g, a)) << 8;
        blue[v] = mul(rest, v) + mul(colour.b, a);
        high[v] = alpha ? (mul(rest, v) + a) << 24 : 0;
    }
    SDL_RenderFlush(sdl);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
    for (int row = 0; row < target->h; ++row) {
        auto* p =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + row * target->pitch);
        for (int col = 0; col < target->w; ++col) {
            const Uint32 v = p[col];
            p[col] =
                high[v >> 24] | red[(v >> 16) & 0xFF] | green[(v >> 8) & 0xFF] | blue[v & 0xFF];
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
}

void Renderer::PlayQuad(const Op& op, const Planned& plan) {
    SDL_Texture* texture = plan.texture;
    const SDL_BlendMode blend = op.blend;
    const SDL_Color c = ToSdl(op.color);
    ++quads;
    switch (plan.kind) {
        case Planned::Kind::None:
            return;
        case Planned::Kind::Fill: {
            const SDL_Color& t = *op.uniform;
            const SDL_Color fill{Modulate(t.r, c.r), Modulate(t.g, c.g), Modulate(t.b, c.b),
                                 Modulate(t.a, c.a)};
            if (blend == SDL_BLENDMODE_BLEND && !op.clipped && FillWhole(plan.at, fill)) return;
            SDL_SetRenderDrawBlendMode(sdl, blend);
            SDL_SetRenderDrawColor(sdl, fill.r, fill.g, fill.b, fill.a);
            SDL_RenderFillRectF(sdl, &plan.at);
            return;
        }
        case Planned::Kind::Copy:
        case Planned::Kind::CopyEx:
            SDL_SetTextureBlendMode(texture, blend);
            SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(texture, c.a);
            if (plan.kind == Planned::Kind::Copy) {
                SDL_RenderCopyF(sdl, texture, nullptr, &plan.at);
            } else {
                SDL_RenderCopyExF(sdl, texture, nullptr, &plan.at, plan.angle, nullptr, plan.flip);
            }
            return;
        case Planned::Kind::Geometry:
            break;
    }

    // SDL's software rasteriser overflows on large triangles, so a skewed quad is drawn as a
    // grid of small ones, between its four corners (a swung door's is not a parallelogram).
    // The tint goes on the vertices here.
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {op.corners[i].x, CanvasHeight - op.corners[i].y};
    const SDL_FPoint u{p[2].x - p[1].x, p[2].y - p[1].y};
    const SDL_FPoint v{p[0].x - p[1].x, p[0].y - p[1].y};
    const float w = std::hypot(u.x, u.y), h = std::hypot(v.x, v.y);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const int cells = std::clamp(static_cast<int>(std::max(w, h) / 128) + 1, 1, 16);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(static_cast<std::size_t>(cells + 1) * static_cast<std::size_t>(cells + 1));
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(cells);
            const float t = static_cast<float>(j) / static_cast<float>(cells);
            SDL_Vertex vertex;
            // Top edge p[1] -> p[2], bottom edge p[0] -> p[3].
            const SDL_FPoint top{p[1].x + (p[2].x - p[1].x) * s, p[1].y + (p[2].y - p[1].y) * s};
            const SDL_FPoint bottom{p[0].x + (p[3].x - p[0].x) * s, p[0].y + (p[3].y - p[0].y) * s};
            vertex.position = {top.x + (bottom.x - top.x) * t, top.y + (bottom.y - top.y) * t};
            vertex.color = c;
            vertex.tex_coord = {s, t};
            vertices.push_back(vertex);
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const int a = j * (cells + 1) + i, b = a + 1, d = a + cells + 1, e = d + 1;
            indices.insert(indices.end(), {a, b, e, a, e, d});
        }
    }
    SDL_RenderGeometry(sdl, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

SDL_Texture* Renderer::TurnedTexture(SDL_Texture* texture, float w, float h, double angle,
                                     SDL_RendererFlip flip) {
    // Only SDL's software renderer turns a picture slowly (it rotates the pixels on every
    // copy), and only small pictures are worth keeping turned.
    if (!software) return nullptr;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    const double radians = angle * 3.14159265358979 / 180.0;
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    const int bw = static_cast<int>(std::ceil((w * c + h * s) * sx)) + 2;
    const int bh = static_cast<int>(std::ceil((w * s + h * c) * sy)) + 2;
    if (bw * bh > TurnedMostPixels) return nullptr;
    const auto serial = serials.find(texture);
    if (serial == serials.end()) return nullptr;
    const TurnedKey key{serial->second, w, h, angle, flip};
    auto it = turned.find(key);
    if (it != turned.end()) {
        it->second.lastPlay = plays;
        return it->second.texture;
    }
    SDL_Texture* made =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, bw, bh);
    if (!made) return nullptr;
    // Turned as the copy would turn it, into a clear picture of its bounding box.
    {
        const IntoTexture into(sdl, made);
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderSetViewport(sdl, nullptr);
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        const SDL_FRect at{(static_cast<float>(bw) - w * sx) / 2,
                           (static_cast<float>(bh) - h * sy) / 2, w * sx, h * sy};
        SDL_RenderCopyExF(sdl, texture, nullptr, &at, angle, nullptr, flip);
    }
    turned.emplace(key, TurnedEntry{made, plays});
    return made;
}

void Renderer::PushClip(const Engine::SceneObject& viewport) {
    const auto corners = viewport.Rect().WorldCorners();
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Engine::Vec3& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    SDL_Rect rect{static_cast<int>(std::floor(minX)),
                  static_cast<int>(std::floor(CanvasHeight - maxY)), 0, 0};
    rect.w = static_cast<int>(std::ceil(maxX)) - rect.x;
    rect.h = static_cast<int>(std::ceil(CanvasHeight - minY)) - rect.y;
    if (!clips.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&clips.back(), &rect, &both)) both = {0, 0, 0, 0};
        rect = both;
    }
    clips.push_back(rect);
}

void Renderer::PopClip() {
    clips.pop_back();
}

void Renderer::DrawImage(const Engine::Image& image) {
    if (!image.sprite) {
        // No sprite: the rectangle in the image's colour (a panel, a shade).
        Engine::Color colour = image.color;
        if (image.material == "grayscale") {
            const float v = colour.r * 0.299f + colour.g * 0.587f + colour.b * 0.114f;
            colour.r = colour.g = colour.b = v;
        }
        const SDL_BlendMode blend =
            image.material == "additive" ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        const Engine::RectTransform& rt = image.Owner().Rect();
        const Engine::Rect r = rt.LocalRect();
        const Engine::Affine m = rt.LocalToWorld();
        Quad(WhiteTexture(),
             {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}),
              m.Apply({r.x + r.width, r.y + r.height}), m.Apply({r.x + r.width, r.y})},
             colour, blend, SDL_Color{255, 255, 255, 255});
        return;
    }
    Variant variant = Variant::Normal;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (image.material == "grayscale") variant = Variant::Gray;
    if (image.material == "additive") blend = SDL_BLENDMODE_ADD;
    Engine::Vec2 size;
    std::optional<SDL_Color> uniform;
    SDL_Texture* texture =
        SpriteTexture(*image.sprite, variant, image.LifeToken(), &size, &uniform);
    if (!texture) return;

    const Engine::RectTransform& rt = image.Owner().Rect();
    Engine::Rect r = rt.LocalRect();
    if (image.preserveAspect && size.x > 0 && size.y > 0 && r.width > 0 && r.height > 0) {
        const float fit = std::min(r.width / size.x, r.height / size.y);
        const float w = size.x * fit, h = size.y * fit;
        r = {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
    }
    const Engine::Affine m = rt.LocalToWorld();
    // A swung picture in perspective: an edge grows taller as it comes nearer the viewer,
    // the far edge by SwingGrowth of its height at a quarter turn, whatever the door's size.
    float left = 1, right = 1;
    if (const float swing = rt.Swing(); swing != 0 && r.width > 0) {
        constexpr float SwingGrowth = 0.16f;
        const float s = SwingGrowth * std::sin(std::fabs(swing) * 3.14159265f / 180.0f);
        left = 1 + s * std::fabs(r.x) / r.width;
        right = 1 + s * std::fabs(r.x + r.width) / r.width;
    }
    const std::array<Engine::Vec2, 4> corners = {
        m.Apply({r.x, r.y * left}), m.Apply({r.x, (r.y + r.height) * left}),
        m.Apply({r.x + r.width, (r.y + r.height) * right}), m.Apply({r.x + r.width, r.y * right})};
    Quad(texture, corners, image.color, blend, uniform);
    if (image.material == "flash") {
        Engine::Color glow = image.color;
        glow.a *= 0.6f;
        Quad(SpriteTexture(*image.sprite, Variant::White, image.LifeToken(), nullptr), corners,
             glow, SDL_BLENDMODE_BLEND);
    }
}

void Renderer::DrawText(const Engine::Text& text) {
    if (text.text.empty()) return;
    const Engine::RectTransform& rt = text.Owner().Rect();
    const Engine::Rect r = rt.LocalRect();
    const std::string font = text.font ? text.font->file.string() : std::string();

    std::unique_ptr<TextEntry>& entry = texts[&text];
    if (entry && entry->life.expired()) entry.reset();
    const bool stale = !entry || entry->text != text.text || entry->font != font ||
                       entry->size != text.fontSize || entry->width != r.width ||
                       entry->height != r.height || entry->alignment != text.alignment ||
                       entry->wrap != text.wrap;
    if (stale) {
        entry = std::make_unique<TextEntry>();
        entry->life = text.LifeToken();
        entry->text = text.text;
        entry->font = font;
        entry->size = text.fontSize;
        entry->width = r.width;
        entry->height = r.height;
        entry->alignment = text.alignment;
        entry->wrap = text.wrap;
        TextImage image = fonts.Render(
            {text.text, font, text.fontSize, r.width, r.height, text.alignment, text.wrap});
        texturesMade = true;
        if (image.surface) {
            entry->texture = Made(SDL_CreateTextureFromSurface(sdl, image.surface.get()));
            entry->textureWidth = image.surface->w;
            entry->textureHeight = image.surface->h;
            entry->offsetX = image.offsetX;
            entry->offsetY = image.offsetY;
        }
    }
    entry->lastFrame = frame;
    if (!entry->texture) return;

    // The box's top-left in local space, y up; the texture hangs down from it.
    const float left = r.x + entry->offsetX;
    const float top = r.y + r.height - entry->offsetY;
    const float w = static_cast<float>(entry->textureWidth);
    const float h = static_cast<float>(entry->textureHeight);
    const Engine::Affine m = rt.LocalToWorld();
    Quad(entry->texture,
         {m.Apply({left, top - h}), m.Apply({left, top}), m.Apply({left + w, top}),
          m.Apply({left + w, top - h})},
         text.color, SDL_BLENDMODE_BLEND);
}

void Renderer::DrawParticles(const Engine::ParticleSystem& system) {
    const auto& particles = system.Particles();
    if (particles.empty()) return;
    SDL_Texture* texture =
        system.sprite ? SpriteTexture(*system.sprite, Variant::Normal, system.LifeToken(), nullptr)
                      : DotTexture();
    const float half = system.size / 2;
    for (const auto& p : particles) {
        Engine::Color c = system.color;
        if (system.lifetime > 0) c.a *= std::clamp(1 - p.age / system.lifetime, 0.0f, 1.0f);
        const Engine::Vec2 at = p.position;
        Quad(texture,
             {Engine::Vec2{at.x - half, at.y - half}, Engine::Vec2{at.x - half, at.y + half},
              Engine::Vec2{at.x + half, at.y + half}, Engine::Vec2{at.x + half, at.y - half}},
             c, SDL_BLENDMODE_BLEND);
    }
}

// An inactive object hides its whole subtree, a disabled component only itself. The clip is set
// before the object's own graphics, so a viewport clips those as well as its children, and it is
// lifted before the next sibling.
void Renderer::DrawObject(const Engine::SceneObject& object) {
    if (!object.ActiveSelf()) return;
    const bool clip = viewports.count(&object) > 0;
    if (clip) PushClip(object);
    for (const auto& component : object.Components()) {
        if (!component->IsEnabled()) continue;
        if (auto* image = dynamic_cast<const Engine::Image*>(component.get())) {
            DrawImage(*image);
        } else if (auto* text = dynamic_cast<const Engine::Text*>(component.get())) {
            DrawText(*text);
        } else if (auto* particles = dynamic_cast<const Engine::ParticleSystem*>(component.get())) {
            DrawParticles(*particles);
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        DrawObject(object.Child(i));
    if (clip) PopClip();
}

void Renderer::Preload(const Engine::SceneObject& root) {
    // The sprites this frame will need for the first time, found as DrawObject finds them.
    std::vector<const Engine::Sprite*> wanted;
    auto visit = [&](const Engine::SceneObject& object, auto& self) -> void {
        if (!object.ActiveSelf()) return;
        for (const auto& component : object.Components()) {
            if (!component->IsEnabled()) continue;
            const Engine::Sprite* sprite = nullptr;
            if (auto* image = dynamic_cast<const Engine::Image*>(component.get())) {
                sprite = image->sprite;
            } else if (auto* system =
                           dynamic_cast<const Engine::ParticleSystem*>(component.get())) {
                if (!system->Particles().empty()) sprite = system->sprite;
            }
            if (!sprite || (sprite->rendererData && sprites.count(&ImageOf(*sprite)))) continue;
            const SpriteImage& image = ImageOf(*sprite);
            if (image.surface || image.failed || image.pending) continue;
            if (std::find(wanted.begin(), wanted.end(), sprite) == wanted.end())
                wanted.push_back(sprite);
        }
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
            self(object.Child(i), self);
    };
    visit(root, visit);
    // A level's first frame decodes all of its sprites: side by side, a few at a time,
    // large pictures in bands.
    if (wanted.empty()) return;
    std::vector<PictureJob> jobs(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i)
        jobs[i].file = wanted[i]->file;
    if (background) {
        // Beside the frames: taken by the first gathering after they are done.
        auto batch = std::make_unique<Batch>();
        batch->sprites = std::move(wanted);
        for (const Engine::Sprite* sprite : batch->sprites) {
            ImageOf(*sprite).pending = true;
            batch->lives.push_back(sprite->rendererData);
        }
        batch->jobs = std::move(jobs);
        batch->done = std::async(std::launch::async, [b = batch.get(), options = pictures] {
            YieldToFrames();
            LoadPictures(b->jobs, options);
            SDL_TLSCleanup();
        });
        batches.push_back(std::move(batch));
        return;
    }
    LoadPictures(jobs, pictures);
    decodedNow = true;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        Adopt(*wanted[i], std::move(jobs[i].picture), jobs[i].naturalSize, jobs[i].error);
}

void Renderer::TakeFinishedPictures(bool wait) {
    for (auto it = batches.begin(); it != batches.end();) {
        Batch& batch = **it;
        if (!wait && batch.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        batch.done.get();
        for (std::size_t i = 0; i < batch.sprites.size(); ++i) {
            // A sprite whose picture was dropped meanwhile (its file changed) is asked for
            // again by the next gathering.
            if (batch.lives[i].expired()) continue;
            SpriteImage& image = ImageOf(*batch.sprites[i]);
            image.pending = false;
            // Nothing draws it any more (its level went while it was on its way).
            if (!sprites.count(&image)) continue;
            Adopt(*batch.sprites[i], std::move(batch.jobs[i].picture), batch.jobs[i].naturalSize,
                  batch.jobs[i].error);
        }
        decodedNow = true;
        texturesMade = true;  // what was left out is drawn now
        it = batches.erase(it);
    }
}

std::size_t Renderer::PicturesPending() const {
    std::size_t n = 0;
    for (const auto& batch : batches)
        n += batch->sprites.size();
    return n + (texturesWaiting ? 1 : 0);
}

void Renderer::WaitForPictures() {
    for (auto& batch : batches)
        batch->done.wait();
}

void Renderer::Gather(Engine::World& world) {
    ++frame;
    ops.clear();
    texturesMade = false;
    texturesWaiting = false;
    pixelsMade = 0;

    viewports.clear();
    for (Engine::ScrollView* view : world.Root().GetComponentsInChildren<Engine::ScrollView>()) {
        if (!view->IsEnabled()) continue;
        const Engine::SceneObject* viewport = view->viewport.Get();
        viewports.insert(viewport ? viewport : &view->Owner());
    }
    clips.clear();
    const Uint64 t0 = SDL_GetPerformanceCounter();
    ReleaseSprites();
    TakeFinishedPictures(false);
    Preload(world.Root());
    const Uint64 t1 = SDL_GetPerformanceCounter();
    timing.preload = Ms(t0, t1);
    DrawObject(world.Root());
    clips.clear();
    world.SetPicturesPending(!batches.empty() || texturesWaiting);
    // The pictures were made on the pool's threads, each with a malloc arena of its own, and
    // textures hold them now: the arenas give their free pages back instead of keeping them
    // for the rest of the game.
    const bool decoded = std::exchange(decodedNow, false);
#ifdef __GLIBC__
    if (decoded) malloc_trim(0);
#else
    (void)decoded;  // one arena, on the one thread
#endif

    // Texts not drawn for a while give their textures back.
    for (auto it = texts.begin(); it != texts.end();) {
        if (!it->second || it->second->life.expired() || frame - it->second->lastFrame > 120) {
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::ReleaseSprites() {
    // A sprite whose objects are all gone (the level that drew it was left) gives its
    // textures back before the next level's pictures are decoded, so that two levels are
    // never held at once; one not drawn for a while does too (a hidden part of the level).
    // Drawn again, a sprite decodes again (from the disk cache).
    for (auto it = sprites.begin(); it != sprites.end();) {
        if (!it->second || it->second->life.expired() || it->second->Unused() ||
            frame - it->second->lastFrame > SpriteKeepFrames) {
            if (it->second) {
                if (std::shared_ptr<void> life = it->second->life.lock())
                    static_cast<SpriteImage*>(life.get())->surface.reset();
            }
            it = sprites.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::TakeTargetState() {
    SDL_RenderGetScale(sdl, &scaleX, &scaleY);
    SDL_GetRendererOutputSize(sdl, &targetW, &targetH);
}

void Renderer::SetClip(const Op& op, const SDL_Rect* within) {
    if (!within) {
        SDL_RenderSetClipRect(sdl, op.clipped ? &op.clip : nullptr);
        return;
    }
    // SDL takes a clip's corner and size times the scale, each rounded down: the op's own
    // clip must land on the same pixels as when the frame is drawn whole, so the two are
    // cut in target pixels and given to SDL at a scale of one.
    const auto pixels = [this](const SDL_Rect& r) {
        return SDL_Rect{static_cast<int>(std::floor(r.x * static_cast<double>(scaleX))),
                        static_cast<int>(std::floor(r.y * static_cast<double>(scaleY))),
                        static_cast<int>(std::floor(r.w * static_cast<double>(scaleX))),
                        static_cast<int>(std::floor(r.h * static_cast<double>(scaleY)))};
    };
    SDL_Rect both = pixels(*within);
    if (op.clipped) {
        const SDL_Rect own = pixels(op.clip);
        if (!SDL_IntersectRect(&own, &both, &both)) both = {0, 0, 0, 0};
    }
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_RenderSetClipRect(sdl, &both);
    SDL_RenderSetScale(sdl, scaleX, scaleY);
}

SDL_Rect Renderer::Box(const Op& op) const {
    float minX = op.corners[0].x, maxX = minX, minY = op.corners[0].y, maxY = minY;
    for (const Engine::Vec2& c : op.corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // Three target pixels around it: the copy's rounding, a kept turned picture's border,
    // SDL's own turned copy's.
    const int mx = static_cast<int>(std::ceil(3 / std::max(scaleX, 0.01f))) + 1;
    const int my = static_cast<int>(std::ceil(3 / std::max(scaleY, 0.01f))) + 1;
    SDL_Rect box{static_cast<int>(std::floor(minX)) - mx,
                 static_cast<int>(std::floor(CanvasHeight - maxY)) - my, 0, 0};
    box.w = static_cast<int>(std::ceil(maxX)) + mx - box.x;
    box.h = static_cast<int>(std::ceil(CanvasHeight - minY)) + my - box.y;
    if (op.clipped) {
        SDL_Rect clip{op.clip.x - mx, op.clip.y - my, op.clip.w + 2 * mx, op.clip.h + 2 * my};
        if (!SDL_IntersectRect(&box, &clip, &box)) box = {0, 0, 0, 0};
    }
    return box;
}

bool Renderer::FindDamage() {
    damage.clear();
    constexpr int CanvasWidth = static_cast<int>(Engine::World::ReferenceSize.x);
    const SDL_Rect canvas{0, 0, CanvasWidth, static_cast<int>(CanvasHeight)};
    constexpr std::size_t MostRects = 8;
    auto add = [&](const Op& op) {
        SDL_Rect box = Box(op);
        if (!SDL_IntersectRect(&box, &canvas, &box)) return;
        // Rectangles that touch or nearly do become one.
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < damage.size(); ++i) {
                const SDL_Rect near{damage[i].x - 16, damage[i].y - 16, damage[i].w + 32,
                                    damage[i].h + 32};
                if (SDL_HasIntersection(&near, &box)) {
                    SDL_UnionRect(&damage[i], &box, &box);
                    damage.erase(damage.begin() + static_cast<std::ptrdiff_t>(i));
                    merged = true;
                    break;
                }
            }
        }
        damage.push_back(box);
        if (damage.size() > MostRects) {
            for (std::size_t i = 1; i < damage.size(); ++i)
                SDL_UnionRect(&damage[0], &damage[i], &damage[0]);
            damage.resize(1);
        }
    };
    // The lists are walked side by side; where they part, a few ops ahead on either side are
    // looked at for the place they meet again (an op shown, hidden or changed). What is
    // matched keeps its order in both, so a pixel outside every changed op's box is drawn by
    // the same ops in the same order as before.
    constexpr std::size_t Ahead = 16;
    std::size_t i = 0, j = 0;
    const std::size_t n = lastOps.size(), m = ops.size();
    while (i < n && j < m) {
        if (lastOps[i] == ops[j]) {
            ++i, ++j;
            continue;
        }
        std::size_t skipOld = 0, skipNew = 0;
        for (std::size_t k = 1; k <= Ahead; ++k) {
            if (i + k < n && lastOps[i + k] == ops[j]) {
                skipOld = k;
                break;
            }
            if (j + k < m && lastOps[i] == ops[j + k]) {
                skipNew = k;
                break;
            }
        }
        if (skipOld == 0 && skipNew == 0) {
            add(lastOps[i++]);
            add(ops[j++]);
            continue;
        }
        for (; skipOld > 0; --skipOld)
            add(lastOps[i++]);
        for (; skipNew > 0; --skipNew)
            add(ops[j++]);
    }
    for (; i < n; ++i)
        add(lastOps[i]);
    for (; j < m; ++j)
        add(ops[j]);
    long long area = 0;
    for (const SDL_Rect& r : damage)
        area += static_cast<long long>(r.w) * r.h;
    // Past half the canvas a whole frame costs no more.
    return area * 2 < static_cast<long long>(canvas.w) * canvas.h;
}

bool Renderer::HidesAll(const Op& op) const {
    if (!op.uniform || op.uniform->a != 255 || op.color.a < 1 || op.clipped ||
        op.blend != SDL_BLENDMODE_BLEND)
        return false;
    float minX = op.corners[0].x, maxX = minX, minY = op.corners[0].y, maxY = minY;
    for (const Engine::Vec2& c : op.corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // Unturned, over the whole canvas.
    return op.corners[1].x == op.corners[0].x && op.corners[2].y == op.corners[1].y && minX <= 0 &&
           minY <= 0 && maxX >= Engine::World::ReferenceSize.x && maxY >= CanvasHeight;
}

SDL_Surface* Renderer::TargetSurface() const {
    if (!software || SDL_GetRenderTarget(sdl)) return nullptr;
    if (targetSurface) return targetSurface;
    SDL_Window* window = SDL_RenderGetWindow(sdl);
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

void Renderer::Play(bool mayLayer) {
    quads = 0;
    damagePixels.clear();
    TakeTargetState();
    ++plays;
    // Ops in common with the last frame, from the first on.
    std::size_t prefix = 0;
    if (drawn) {
        while (prefix < ops.size() && prefix < lastOps.size() && ops[prefix] == lastOps[prefix])
            ++prefix;
    }
    // A fade that has come to black hides everything under it: what was kept goes before
    // the next level's pictures come in (the kept picture is no use to the next room).
    if (!ops.empty() && HidesAll(ops.back())) {
        if (layer) SDL_FreeSurface(layer);
        layer = nullptr;
        layerOps.clear();
        mayLayer = false;
    }
    SDL_Surface* target = mayLayer ? TargetSurface() : nullptr;
    const bool layerFits = target && layer && layer->w == target->w && layer->h == target->h &&
                           layer->format->format == target->format->format;
    // SDL's software renderer draws into the target's pixels when its commands are flushed;
    // between flushes they can be copied (its clip is set again for the next commands).
    auto copy = [this](SDL_Surface* from, SDL_Surface* to) {
        SDL_RenderFlush(sdl);
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetSurfaceBlendMode(from, &mode);
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetClipRect(to, nullptr);
        SDL_BlitSurface(from, nullptr, to, nullptr);
        SDL_SetSurfaceBlendMode(from, mode);
    };
    std::size_t start = 0;
    // A kept picture with fewer ops than the two last frames had in common is made again.
    const bool grown = target && prefix == lastPrefix && prefix > layerOps.size();
    if (layerFits && !grown && !layerOps.empty() && layerOps.size() <= ops.size() &&
        std::equal(layerOps.begin(), layerOps.end(), ops.begin())) {
        // What lies under the change is as it was when kept: copied, not drawn.
        copy(layer, target);
        start = layerOps.size();
        layerUsed = plays;
    } else {
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        // The second whole frame in a row that changed above the same ops (a fade, a
        // moving overlay) keeps the picture of those for the next ones.
        if (target && prefix > 0 && prefix == lastPrefix) {
            for (; start < prefix; ++start) {
                const Planned plan = Plan(ops[start]);
                SetClip(ops[start], nullptr);
                PlayQuad(ops[start], plan);
            }
            if (!layerFits) {
                if (layer) SDL_FreeSurface(layer);
                layer = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32,
                                                       target->format->format);
            }
            if (layer) {
                copy(target, layer);
                layerOps.assign(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(prefix));
                layerUsed = plays;
            }
        }
    }
    if (mayLayer) lastPrefix = prefix;
    for (std::size_t i = start; i < ops.size(); ++i) {
        const Planned plan = Plan(ops[i]);
        SetClip(ops[i], nullptr);
        PlayQuad(ops[i], plan);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    // A kept picture not used for a second goes.
    if (layer && plays - layerUsed > 60) {
        SDL_FreeSurface(layer);
        layer = nullptr;
        layerOps.clear();
    }
    lastOps.swap(ops);
    drawn = true;
    // Turned pictures not drawn in the last two frames drawn go: an angle that keeps
    // changing makes a new one every frame.
    for (auto it = turned.begin(); it != turned.end();) {
        if (plays - it->second.lastPlay > 1) {
            SDL_DestroyTexture(it->second.texture);
            it = turned.erase(it);
        } else {
            it->second.inWhole = true;
            ++it;
        }
    }
}

void Renderer::PlayDamage() {
    quads = 0;
    ++plays;
    const int outW = targetW, outH = targetH;
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdl, &viewport);
    damagePixels.clear();
    for (const SDL_Rect& rect : damage) {
        // The black behind, then every op that reaches into the rectangle, in order, each
        // within both its own clip and the rectangle.
        SDL_RenderSetClipRect(sdl, &rect);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        const SDL_FRect behind{static_cast<float>(rect.x - 2), static_cast<float>(rect.y - 2),
                               static_cast<float>(rect.w + 4), static_cast<float>(rect.h + 4)};
        SDL_RenderFillRectF(sdl, &behind);
        for (const Op& op : ops) {
            const SDL_Rect box = Box(op);
            if (!SDL_HasIntersection(&box, &rect)) continue;
            const Planned plan = Plan(op);
            // An op that would not clip exactly lies wholly inside (see DrawIfChanged).
            SetClip(op, ClipsExactly(op, plan) ? &rect : nullptr);
            PlayQuad(op, plan);
        }
        // On the target, generously: the viewport's offset and the scale's rounding.
        const float vx = static_cast<float>(viewport.x) * scaleX;
        const float vy = static_cast<float>(viewport.y) * scaleY;
        SDL_Rect pixels{static_cast<int>(std::floor(vx + static_cast<float>(rect.x) * scaleX)) - 2,
                        static_cast<int>(std::floor(vy + static_cast<float>(rect.y) * scaleY)) - 2,
                        0, 0};
        pixels.w = static_cast<int>(std::ceil(vx + static_cast<float>(rect.x + rect.w) * scaleX)) +
                   2 - pixels.x;
        pixels.h = static_cast<int>(std::ceil(vy + static_cast<float>(rect.y + rect.h) * scaleY)) +
                   2 - pixels.y;
        const SDL_Rect output{0, 0, outW, outH};
        if (SDL_IntersectRect(&pixels, &output, &pixels)) damagePixels.push_back(pixels);
    }
    SDL_RenderSetClipRect(sdl, nullptr);
    lastOps.swap(ops);
    if (layer && plays - layerUsed > 60) {
        SDL_FreeSurface(layer);
        layer = nullptr;
        layerOps.clear();
    }
    // Only what this frame made goes when unused: the ops that did not change still show
    // what the last whole frame drew.
    for (auto it = turned.begin(); it != turned.end();) {
        if (!it->second.inWhole && plays - it->second.lastPlay > 1) {
            SDL_DestroyTexture(it->second.texture);
            it = turned.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Draw(Engine::World& world) {
    const Uint64 t0 = SDL_GetPerformanceCounter();
    Gather(world);
    // A picture drawn on request (a screenshot) is whole.
    while (!batches.empty() || texturesWaiting) {
        WaitForPictures();
        Gather(world);
    }
    const Uint64 t1 = SDL_GetPerformanceCounter();
    Play();
    timing.gather = Ms(t0, t1) - timing.preload;
    timing.play = Ms(t1, SDL_GetPerformanceCounter());
}

bool Renderer::DrawIfChanged(Engine::World& world) {
    const Uint64 t0 = SDL_GetPerformanceCounter();
    Gather(world);
    const Uint64 t1 = SDL_GetPerformanceCounter();
    timing.gather = Ms(t0, t1) - timing.preload;
    timing.play = 0;
    struct PlayTime {
        Timing& timing;
        Uint64 from = SDL_GetPerformanceCounter();
        ~PlayTime() { timing.play = Ms(from, SDL_GetPerformanceCounter()); }
    } playTime{timing};
    // A room is never shown half drawn: the last whole picture stays until its sprites are in.
    if (!batches.empty() || texturesWaiting) return false;
    // Ops name their textures by serial, so a texture made where a freed one was differs.
    if (drawn && ops == lastOps) {
        damagePixels.clear();
        return false;
    }
    TakeTargetState();
    if (!drawn || !software || !FindDamage()) {
        Play(drawn);
        return true;
    }
    // A part is redrawn only where every op reaching into it draws the same pixels clipped
    // to it: ops that clip exactly, and ops wholly inside (which the part does not cut). A
    // part grows to take in the others, a few times at most.
    constexpr int CanvasArea = static_cast<int>(Engine::World::ReferenceSize.x * CanvasHeight);
    for (SDL_Rect& rect : damage) {
        bool grown = true;
        for (int round = 0; grown; ++round) {
            grown = false;
            for (const Op& op : ops) {
                const SDL_Rect box = Box(op);
                if (!SDL_HasIntersection(&box, &rect)) continue;
                SDL_Rect both;
                SDL_IntersectRect(&box, &rect, &both);
                const bool inside =
                    both.x == box.x && both.y == box.y && both.w == box.w && both.h == box.h;
                if (inside || ClipsExactly(op, Plan(op))) continue;
                if (round == 3) {
                    Play(true);
                    return true;
                }
                SDL_UnionRect(&rect, &box, &rect);
                grown = true;
            }
            if (static_cast<long long>(rect.w) * rect.h * 2 > CanvasArea) {
                Play(true);
                return true;
            }
        }
    }
    PlayDamage();
    return true;
}

bool SaveScreenshot(SDL_Renderer* sdl, const std::string& file, std::string* error) {
    int w = 0, h = 0;
    // A render target set on the renderer decides the size; only without one is it the size of the
    // output. Reading happens from whichever is current.
    if (SDL_Texture* target = SDL_GetRenderTarget(sdl)) {
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    } else {
        SDL_GetRendererOutputSize(sdl, &w, &h);
    }
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!shot || SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                      shot->pitch) != 0) {
        if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // Screenshots are opaque, as the screen is.
    SDL_LockSurface(shot.get());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) + y * shot->pitch);
        for (int x = 0; x < w; ++x)
            row[x] |= 0xFF000000u;
    }
    SDL_UnlockSurface(shot.get());
    if (IMG_SavePNG(shot.get(), file.c_str()) != 0) {
        if (error) *error = "cannot write " + file + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace Frontend
