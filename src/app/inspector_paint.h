// Draws the inspector's view over the canvas with SDL: outlines in canvas pixels, names
// beside them, and the panel of lines on a dark backing.
#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>

#include "ui/inspector.h"

namespace Frontend {
class FontLibrary;
}

namespace App {

class InspectorPaint {
public:
    explicit InspectorPaint(Frontend::FontLibrary& fonts) : fonts(fonts) {}
    ~InspectorPaint();
    InspectorPaint(const InspectorPaint&) = delete;
    InspectorPaint& operator=(const InspectorPaint&) = delete;

    // On the current target, whose coordinates are the canvas's (1080 x 1920, y down).
    void Paint(SDL_Renderer* sdl, const Puzzle::UI::InspectorView& view);

private:
    struct Label {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    const Label& LabelFor(SDL_Renderer* sdl, const std::string& text, int size);
    void Clear();

    Frontend::FontLibrary& fonts;
    SDL_Renderer* madeFor = nullptr;
    std::unordered_map<std::string, Label> labels;  // by size and text
};

}  // namespace App
