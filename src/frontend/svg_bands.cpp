// SVG bands. Sections: cutting the document (the root's size and view, the pieces beside
// each band) · one band's document and its pixels · putting bands into the picture · how
// many bands · rasterising in bands on the task pool.
#include "frontend/svg_bands.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "frontend/picture.h"
#include "frontend/task_pool.h"

namespace Frontend {

using namespace Svg;

// Rasterises an SVG in vertical strips that tasks can draw at the same time. The constructor reads
// the root tag, settles the scale and the size in pixels, and has Collect note how far across
// shapes and groups reach. Band writes a narrower document from the parts worth keeping and has
// SDL_image load it, and Place copies its columns into the shared picture. After construction the
// object is not changed, and the bands write separate columns, so drawing them needs no lock. It
// holds views into the SVG text, which has to outlive it.
SvgBands::SvgBands(std::string_view svg, int pixelsHigh) : text(svg) {
    const std::size_t at = text.find("<svg");
    if (at == std::string_view::npos || pixelsHigh <= 0) return;
    std::optional<Tag> parsed = ParseTag(text, at);
    if (!parsed || parsed->name != "svg") return;
    const Tag::Attribute* w = parsed->Find("width");
    const Tag::Attribute* h = parsed->Find("height");
    if (!w || !h || parsed->Find("preserveAspectRatio")) return;
    const std::optional<double> authoredWidth = Number(w->value);
    const std::optional<double> authoredHeight = Number(h->value);
    if (!authoredWidth || !authoredHeight || !(*authoredWidth > 0) || !(*authoredHeight > 0))
        return;
    heightText = h->value;
    viewTop = "0";
    viewHeight = h->value;
    if (const Tag::Attribute* box = parsed->Find("viewBox")) {
        const std::vector<std::string_view> n = Tokens(box->value);
        if (n.size() != 4) return;
        const std::optional<double> x = Number(n[0]), vw = Number(n[2]), vh = Number(n[3]);
        if (!x || !Number(n[1]) || !vw || !vh) return;
        if (static_cast<float>(*vw) != static_cast<float>(*authoredWidth) ||
            static_cast<float>(*vh) != static_cast<float>(*authoredHeight))
            return;
        viewLeft = *x;
        viewTop = n[1];
        viewHeight = n[3];
    }
    // The scale and size SDL_image's loader picks for that height.
    asked = pixelsHigh;
    scale = static_cast<float>(pixelsHigh) / static_cast<float>(*authoredHeight);
    width = static_cast<int>(std::ceil(static_cast<float>(*authoredWidth) * scale));
    height = static_cast<int>(std::ceil(static_cast<float>(*authoredHeight) * scale));
    if (width <= 0 || height <= 0) return;
    // Set after the last check, so a return above leaves the object false. A return below still
    // leaves it usable, just with no pieces to leave out.
    root = std::move(parsed);
    // The shapes that may be left out of a band. A document that does not read as a
    // whole is given to every band as it is.
    const std::optional<double> reach = StrokeReach(text);
    std::optional<Element> whole = ParseElement(text, at);
    if (!reach || !whole || root->empty) return;
    for (const Element& child : whole->children)
        Collect(child, Affine{}, *reach, pieces);
    const double antialiasing = 3 / static_cast<double>(scale);
    for (Piece& piece : pieces) {
        piece.from -= antialiasing;
        piece.to += antialiasing;
    }
}

SurfacePtr SvgBands::Band(int left, int right, int* first) const {
    const int from = std::max(0, left - 2), to = std::min(width, right + 1);
    *first = from;
    // As wide, in the document's units, as SDL_image makes to - from pixels of.
    float across = static_cast<float>(to - from) / scale;
    // Rounding in float can put the ceiling one pixel off, and a band of another width is rejected
    // below. These loops move the width by the smallest float steps until the ceiling is exactly
    // to - from.
    while (std::ceil(across * scale) > static_cast<float>(to - from))
        across = std::nextafter(across, 0.0f);
    while (std::ceil(across * scale) < static_cast<float>(to - from))
        across = std::nextafter(across, std::numeric_limits<float>::infinity());
    const double bandLeft = viewLeft + from / static_cast<double>(scale);
    const double bandRight = bandLeft + across;
    std::string doc;
    doc.reserve(text.size() + 200);
    doc.append(text.substr(0, root->nameEnd));
    for (const Tag::Attribute& a : root->attributes) {
        if (a.name != "width" && a.name != "height" && a.name != "viewBox") {
            doc.append(text.substr(a.begin, a.end - a.begin));
        }
    }
    char size[128];
    // Nine significant digits are enough for a float to be read back as the same value, which
    // keeps the width found above.
    std::snprintf(size, sizeof size, " width=\"%.9g\" viewBox=\"%.10g ", across, bandLeft);
    doc.append(size);
    doc.append(viewTop);
    std::snprintf(size, sizeof size, " %.9g ", across);
    doc.append(size);
    doc.append(viewHeight);
    doc.append("\" height=\"");
    doc.append(heightText);
    doc.append("\" preserveAspectRatio=\"none\"");
    // Pieces come in document order, an element before those within it.
    std::size_t copied = root->close;
    for (const Piece& piece : pieces) {
        // A piece that begins before copied lies inside one already left out: dropping a group at
        // 100 to 400 skips its child at 150. One that meets the band is not copied here; its text
        // goes along with the next stretch, and its children are still looked at one by one.
        if (piece.begin < copied || (piece.to >= bandLeft && piece.from <= bandRight)) {
            continue;
        }
        doc.append(text.substr(copied, piece.begin - copied));
        copied = piece.end;
    }
    doc.append(text.substr(copied));
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
    // A width of 0 lets the loader scale by the height alone. The stream reads doc in place, so
    // doc has to live until the load is done.
    SurfacePtr band(IMG_LoadSizedSVG_RW(rw, 0, pixelsHigh()));
    SDL_RWclose(rw);
    if (band && (band->w != to - from || band->h != height)) band.reset();
    return band;
}

bool SvgBands::Place(const SDL_Surface& band, int first, int left, int right, SDL_Surface& into) {
    // Both formats take 4 bytes a pixel. With left 100 and first 98, the copy starts 8 bytes into
    // each band row, past the margin.
    return SDL_ConvertPixels(right - left, band.h, band.format->format,
                             static_cast<const Uint8*>(band.pixels) + (left - first) * 4,
                             band.pitch, into.format->format,
                             static_cast<Uint8*>(into.pixels) + left * 4, into.pitch) == 0;
}

bool SvgBands::DrawBand(int i, int count, SDL_Surface& into) const {
    const int left = BandLeft(i, count), right = BandLeft(i + 1, count);
    int first = 0;
    const SurfacePtr band = Band(left, right, &first);
    return band && Place(*band, first, left, right, into);
}

int BandsFor(int width, int height) {
    constexpr double PixelsPerBand = 1 << 17;
    const double pixels = static_cast<double>(width) * height;
    // A 512 by 512 picture gives 2 bands. The inner max keeps the upper limit at 1 or more, as
    // clamp needs its limits in order.
    return std::clamp(static_cast<int>(std::lround(pixels / PixelsPerBand)), 1,
                      std::min(8, std::max(1, width / 16)));
}

SurfacePtr RasteriseSvgInBands(std::string_view svg, int height, int bands, unsigned threads) {
    const SvgBands cut(svg, height);
    // With no more bands than columns, each band gets at least one: 10 columns in 3 bands start at
    // 0, 3 and 6.
    if (!cut || bands < 1 || bands > cut.width) return nullptr;
    SurfacePtr picture(
        SDL_CreateRGBSurfaceWithFormat(0, cut.width, cut.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!picture) return nullptr;
    std::atomic<bool> failed{false};
    TaskPool pool;
    for (int i = 0; i < bands; ++i) {
        // i is copied because the loop variable is gone by the time Run is called.
        pool.Add(cut.BandLeft(i + 1, bands) - cut.BandLeft(i, bands), [&, i] {
            if (!cut.DrawBand(i, bands, *picture)) failed = true;
        });
    }
    pool.Run(std::max(1u, threads));
    if (failed) return nullptr;
    return picture;
}

}  // namespace Frontend
