// Text: font faces found through fontconfig (shipped with the page on the web), and text laid out
// and rasterised with a per-glyph fallback, so that a string mixing Latin, Cyrillic, Chinese,
// Japanese and Korean draws every character from the first face that has it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/widgets.h"

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace Frontend {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TextRequest {
    std::string_view text;
    std::string fontFile;  // empty: the default face
    int size = 40;         // pixels
    float boxWidth = 0;    // the text's rectangle, pixels
    float boxHeight = 0;
    Engine::TextAlign alignment = Engine::TextAlign::MiddleCenter;
    bool wrap = true;
};

struct TextImage {
    SurfacePtr surface;  // white text with alpha; null when there is nothing to draw
    // Where the surface's top-left corner sits relative to the box's top-left, y down.
    float offsetX = 0;
    float offsetY = 0;
};

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Finds the default face (DejaVu Sans) and the fallbacks (Droid Sans Fallback for Chinese
    // and Japanese, NanumGothic for Korean) through fontconfig. False with error set when no usable
    // face exists at all.
    bool Init(std::string* error);
    const std::vector<std::string>& FallbackFiles() const { return fallbacks; }

    TextImage Render(const TextRequest& request);

    // Whether the primary face ("" for the default) or one of the fallbacks has the code
    // point: the fonts the game ships, not any face that happens to be installed.
    bool Covers(char32_t codePoint, const std::string& primary);
    // Which face file draws a code point for a primary face ("" for the default).
    std::string FaceFileFor(char32_t codePoint, const std::string& primary);

    // Code points rendered since Init that no installed face has, so that the primary
    // face's missing-glyph box was drawn, and U+FFFD for malformed UTF-8 (drawn as the
    // replacement mark). Each is logged once on channel "text" when first met.
    const std::set<char32_t>& MissingGlyphs() const { return missing; }

private:
    struct Run;
    struct Line;
    TTF_Font* Face(const std::string& file, int size);
    int FaceIndexFor(char32_t codePoint, const std::vector<std::string>& chain, int size);
    std::vector<std::string> Chain(const std::string& primary) const;
    std::string FindCovering(char32_t codePoint);
    void NoteMissing(char32_t codePoint);

    bool usesFontconfig = false;
    std::string defaultFile;
    std::vector<std::string> fallbacks;  // after the default face, in order
    std::map<std::pair<std::string, int>, TTF_Font*> faces;
    std::unordered_map<char32_t, std::string> covering;  // fontconfig answers, "" for none
    std::set<char32_t> missing;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace Frontend
