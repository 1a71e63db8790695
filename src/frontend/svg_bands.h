// An SVG document cut into vertical bands, each rasterised on its own and put side by side
// into one picture that matches the one rasterised in one go.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "frontend/svg_scan.h"
#include "frontend/text.h"

namespace Frontend {

// An SVG document cut into vertical bands of its picture at a height of so many pixels.
// Each band is a copy of the document whose root element asks for just that band's columns
// of the view, and that leaves out the shapes and groups drawn wholly beside the band, so
// the rasteriser only fills the pixels of its band and only looks at the shapes there.
// Bands side by side rather than one above the other: the rasteriser steps an edge down
// the rows in fixed point from where it starts, so a band that started an edge anew part
// way down would place it a fraction of a pixel off where the whole picture has it. A
// band keeps the document's height and vertical view as they are written, so every
// y the rasteriser works with is the whole picture's to the bit; only x is moved.
class SvgBands {
public:
    // Empty (false) when the document's root does not say plainly what it shows: a size
    // in plain numbers, and a view of that same size if any.
    SvgBands(std::string_view svg, int pixelsHigh);
    explicit operator bool() const { return root.has_value(); }

    // The columns [left, right) of the picture in RGBA32, with a margin of the columns
    // beside them where there are some: the rasteriser gives see-through pixels the colour
    // of their neighbours, though never of the first column's (hence two on the left).
    // Null when it does not load.
    SurfacePtr Band(int left, int right, int* first) const;
    // Puts the columns [left, right) of a band from Band into an ARGB8888 picture.
    static bool Place(const SDL_Surface& band, int first, int left, int right, SDL_Surface& into);

    // The columns [left, right) of band i of count, side by side across the picture.
    int BandLeft(int i, int count) const { return width * i / count; }
    // Rasterises band i of count into its place in an ARGB8888 picture of the whole; false
    // when it does not load.
    bool DrawBand(int i, int count, SDL_Surface& into) const;

    std::string_view text;
    int width = 0, height = 0;  // of the whole picture

private:
    int pixelsHigh() const { return asked; }

    std::optional<Svg::Tag> root;
    std::string_view heightText, viewTop, viewHeight;  // as written
    double viewLeft = 0;
    float scale = 1;
    int asked = 0;
    std::vector<Svg::Piece> pieces;
};

// How many bands a picture is cut into: about 128K pixels each, up to eight, none narrower
// than 16 pixels. It depends on the size alone, so a picture is the same whatever the
// number of threads.
int BandsFor(int width, int height);

}  // namespace Frontend
