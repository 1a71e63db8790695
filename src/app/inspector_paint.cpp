// Painting the inspector: outlines and names over the canvas, then the panel of lines.
#include "app/inspector_paint.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "frontend/renderer.h"
#include "frontend/text.h"

namespace App {

namespace {

// Draws an inspector view in two layers: box outlines with their names, then a text panel that
// covers whatever lies beneath it. Paint turns world corners into canvas points and gets its text
// from LabelFor, which renders each string once and keeps the texture for later frames. The cached
// textures belong to the renderer they were made with, so a change of renderer empties the cache.
constexpr float kCanvasHeight = Engine::World::ReferenceSize.y;
constexpr int kNameSize = 22;
constexpr int kPanelSize = 26;
constexpr std::size_t kMaxLabels = 1024;

// World y runs up and canvas y down: at a height of 1920, world y 1900 becomes 20.
SDL_FPoint ToCanvas(Engine::Vec2 world) {
    return {world.x, kCanvasHeight - world.y};
}

}  // namespace

// Must run while the renderer still exists, because destroying an SDL renderer frees its textures
// too.
InspectorPaint::~InspectorPaint() {
    Clear();
}

void InspectorPaint::Clear() {
    for (auto& [text, label] : labels)
        if (label.texture) SDL_DestroyTexture(label.texture);
    labels.clear();
}

// The reference lasts until a later call empties the cache, so use it before asking for another
// label.
const InspectorPaint::Label& InspectorPaint::LabelFor(SDL_Renderer* sdl, const std::string& text,
                                                      int size) {
    // Textures belong to one renderer; a log scrolls, so old lines are let go in bulk.
    if (madeFor != sdl || labels.size() > kMaxLabels) Clear();
    madeFor = sdl;
    // Size is part of the key, as the same text may be a name and a panel line: "22:Play" and
    // "26:Play".
    const std::string key = std::to_string(size) + ":" + text;
    if (auto it = labels.find(key); it != labels.end()) return it->second;
    Label label;
    Frontend::TextRequest request;
    request.text = text;
    request.size = size;
    request.boxWidth = 2000;
    request.boxHeight = static_cast<float>(size) * 2;
    request.alignment = Engine::TextAlign::UpperLeft;
    request.wrap = false;
    Frontend::TextImage image = fonts.Render(request);
    if (image.surface) {
        label.texture = SDL_CreateTextureFromSurface(sdl, image.surface.get());
        label.w = image.surface->w;
        label.h = image.surface->h;
    }
    // A text that gave no image is stored too, with a null texture, so it is not rendered again
    // each frame.
    return labels.emplace(key, label).first->second;
}

void InspectorPaint::Paint(SDL_Renderer* sdl, const Puzzle::UI::InspectorView& view) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    auto text = [&](const std::string& line, int size, float x, float y, SDL_Color color) {
        const Label& label = LabelFor(sdl, line, size);
        if (!label.texture) return 0;
        // Colour is applied at drawing time, so one texture serves every colour. Alpha is not
        // passed on: the faint grey's 110 affects the outline alone.
        SDL_SetTextureColorMod(label.texture, color.r, color.g, color.b);
        const SDL_FRect to{x, y, static_cast<float>(label.w), static_cast<float>(label.h)};
        SDL_RenderCopyF(sdl, label.texture, nullptr, &to);
        return label.h;
    };
    // Drop targets last, so that a child of the same rectangle does not hide them.
    for (const bool drops : {false, true}) {
        for (const Puzzle::UI::InspectorBox& box : view.boxes) {
            if (box.acceptsDrops != drops) continue;
            // Drops cyan, taps yellow, the rest a faint grey.
            const SDL_Color color = box.acceptsDrops  ? SDL_Color{40, 230, 255, 255}
                                    : box.catchesTaps ? SDL_Color{255, 220, 40, 255}
                                                      : SDL_Color{200, 200, 200, 110};
            SDL_FPoint outline[5];
            for (int i = 0; i < 4; ++i)
                outline[i] = ToCanvas(box.corners[i]);
            // SDL joins consecutive points and does not close the shape, so the first corner is
            // repeated.
            outline[4] = outline[0];
            SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
            SDL_RenderDrawLinesF(sdl, outline, 5);
            const SDL_FPoint topLeft = ToCanvas(box.corners[1]);
            // A drop target's name sits 24 pixels lower, clear of the name of another box sharing
            // its corner.
            text(box.name, kNameSize, topLeft.x + 3, topLeft.y + (drops ? 26 : 2), color);
        }
    }
    // The panel on a dark backing at the left, below the top bar.
    const float lineHeight = kPanelSize * 1.25f;
    const float height = lineHeight * static_cast<float>(view.lines.size()) + 16;
    // Ten lines need 10 * 32.5 + 16 = 341 pixels. The cap is 1920 - 420 = 1500.
    const SDL_FRect backing{0, 180, 760, std::min(height, kCanvasHeight - 420)};
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 170);
    SDL_RenderFillRectF(sdl, &backing);
    float y = backing.y + 8;
    for (const std::string& line : view.lines) {
        // Stops at the first line that would cross the backing's lower edge: at the full 1500
        // pixels, 45 lines fit and later ones are left out.
        if (y + lineHeight > backing.y + backing.h) break;
        text(line, kPanelSize, 12, y, SDL_Color{255, 255, 255, 255});
        y += lineHeight;
    }
}

}  // namespace App
