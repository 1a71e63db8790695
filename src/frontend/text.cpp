// Text. Sections: characters (breaks, spaces, UTF-8) · fonts found through fontconfig · the
// font library (faces, fallback chains, coverage, missing glyphs) · laying out and rendering
// a text into lines.
#include "frontend/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "frontend/font_lookup.h"
#include "frontend/line_breaks.h"

namespace Frontend {
namespace {

// Decides what may be trimmed from a line's end. U+3000 is the full-width space of Chinese and
// Japanese text; a no-break space is not in the list and so keeps its width.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

}  // namespace

// Defined here because the header only declares SDL_Surface and does not include SDL.
void SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

// A sequence that does not decode costs one U+FFFD and one byte, and reading resumes at the very
// next byte. A text cut off after E4 B8 thus gives two marks, and a good character after a bad
// byte is not lost.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t c = b;
        char32_t least = 0;  // the smallest value its length may carry (no overlong forms)
        if (b >= 0x80) {
            // The lead byte's top bits give the length: 110 for two bytes, 1110 for three, 11110
            // for four. A stray continuation byte such as B8 matches none of them.
            if ((b >> 5) == 6) {
                extra = 1, c = b & 0x1F, least = 0x80;
            } else if ((b >> 4) == 14) {
                extra = 2, c = b & 0x0F, least = 0x800;
            } else if ((b >> 3) == 30) {
                extra = 3, c = b & 0x07, least = 0x10000;
            } else {
                out.push_back(0xFFFD);
                ++i;
                continue;
            }
        }
        // Checked before the loop reads ahead, so a sequence cut off by the end of the text is not
        // read past it.
        bool ok = i + extra < text.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            c = (c << 6) | (next & 0x3F);
        }
        // Refuses overlong forms (C0 80 would give 0, below the 0x80 its length requires), values
        // beyond Unicode's last code point, and the surrogates, which UTF-8 may not carry.
        if (!ok || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// The reverse of DecodeUtf8, without its checks: the caller must pass a valid code point, as
// DecodeUtf8 yields. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
    // Faces can only be closed while SDL_ttf is running; once it has been shut down they are left
    // alone. The map also holds null for files that did not open.
    if (TTF_WasInit()) {
        for (auto& [key, face] : faces) {
            if (face) TTF_CloseFont(face);
        }
    }
    // Matches the one Start that Init made, and is skipped if that never succeeded.
    if (usesFontconfig) FontLookup::Stop();
}

bool FontLibrary::Init(std::string* error) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (error) *error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return false;
    }
    // The flag is set only after a successful start, so the destructor stops nothing that was not
    // started.
    if (!usesFontconfig) {
        if (!FontLookup::Start(error)) return false;
        usesFontconfig = true;
    }
    defaultFile = FontLookup::Match("DejaVu Sans", true);
    // Any sans-serif face is better than none: Init fails for want of a font only when this second
    // lookup is empty too.
    if (defaultFile.empty()) {
        defaultFile = FontLookup::Match("sans-serif", false);
        if (!defaultFile.empty()) {
            Engine::Log::Warning("text", "DejaVu Sans not found; text uses " + defaultFile + ".");
        }
    }
    if (defaultFile.empty()) {
        if (error) *error = "no font found (install fonts-dejavu-core)";
        return false;
    }
    // Droid Sans Fallback has Chinese and Japanese but no Hangul, hence a Korean face too.
    for (const char* family : {"Droid Sans Fallback", "NanumGothic"}) {
        // A missing fallback is worth a warning but not a failure, since FindCovering can still
        // turn up another installed face. The order of the list is the order in which Chain tries
        // them.
        const std::string file = FontLookup::Match(family, true);
        if (!file.empty()) {
            fallbacks.push_back(file);
        } else {
            Engine::Log::Warning(
                "text",
                std::string(family) + " not found; text it would draw uses any face that has it.");
        }
    }
    return true;
}

// Opens each file once per size and keeps it until the destructor, so callers must not close what
// they get.
TTF_Font* FontLibrary::Face(const std::string& file, int size) {
    const auto key = std::make_pair(file, size);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    TTF_Font* face = TTF_OpenFont(file.c_str(), size);
    if (!face) Engine::Log::Warning("text", "Cannot open font " + file + ": " + TTF_GetError());
    // A failure is stored as null as well, so that a bad file is tried and logged once per size
    // and not for every character.
    faces[key] = face;
    return face;
}

// The files to try for a character, in order. The default is not repeated when it is itself the
// primary. After a successful Init the chain has at least one entry, which Render and FaceFileFor
// rely on when they take its front.
std::vector<std::string> FontLibrary::Chain(const std::string& primary) const {
    std::vector<std::string> chain;
    if (!primary.empty()) chain.push_back(primary);
    if (primary != defaultFile) chain.push_back(defaultFile);
    for (const std::string& f : fallbacks)
        chain.push_back(f);
    return chain;
}

std::string FontLibrary::FindCovering(char32_t codePoint) {
    if (auto it = covering.find(codePoint); it != covering.end()) return it->second;
    const std::string file = FontLookup::Covering(codePoint);
    // An empty answer is kept too, so a character that no face covers is asked about only once.
    covering[codePoint] = file;
    return file;
}

void FontLibrary::NoteMissing(char32_t c) {
    // The set doubles as the record of what was logged: a code point already in it returns here.
    if (!missing.insert(c).second) return;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (c == 0xFFFD) {
        Engine::Log::Warning("text", "A text holds malformed UTF-8; the replacement mark " +
                                         std::string(code) + " is drawn instead.");
    } else {
        Engine::Log::Warning(
            "text", "No installed font has " + std::string(code) + "; a box is drawn instead.");
    }
}

// Gives a place in the chain, or -1 when no face in it has the character. A file that cannot be
// opened is passed over like one without the glyph.
int FontLibrary::FaceIndexFor(char32_t c, const std::vector<std::string>& chain, int size) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
        TTF_Font* face = Face(chain[i], size);
        if (face && TTF_GlyphIsProvided32(face, c)) return static_cast<int>(i);
    }
    return -1;
}

std::string FontLibrary::FaceFileFor(char32_t codePoint, const std::string& primary) {
    const std::vector<std::string> chain = Chain(primary);
    // Only the file is wanted, so one fixed size serves for every lookup, and its faces stay
    // cached under that size.
    const int index = FaceIndexFor(codePoint, chain, 24);
    if (index >= 0) return chain[static_cast<std::size_t>(index)];
    const std::string other = FindCovering(codePoint);
    // With no face anywhere, names the primary, the one whose missing-glyph box Render draws.
    return other.empty() ? chain.front() : other;
}

// A stretch of neighbouring characters that share a face, measured and drawn in one call.
struct FontLibrary::Run {
    TTF_Font* face;
    std::string utf8;
};

struct FontLibrary::Line {
    std::vector<Run> runs;
    int width = 0;
};

bool FontLibrary::Covers(char32_t codePoint, const std::string& primary) {
    // Asks the chain alone, without FindCovering. The size is TextRequest's default, so a text of
    // that size reuses the faces opened here.
    return FaceIndexFor(codePoint, Chain(primary), 40) >= 0;
}

// Works in passes: a face for every character, the breaking into lines, the measuring of their
// runs, then drawing into one surface as wide as the widest line. The surface stays null when the
// text is empty, has no width, or the primary face does not open.
TextImage FontLibrary::Render(const TextRequest& request) {
    TextImage image;
    const int size = std::clamp(request.size, 1, 512);
    const std::u32string text = DecodeUtf8(request.text);
    if (text.empty()) return image;

    std::vector<std::string> chain = Chain(request.fontFile);
    // The face of every character: the first in the chain that has it, else any installed face
    // that covers it, else the primary (which draws its missing-glyph box).
    std::vector<TTF_Font*> faceOf(text.size(), nullptr);
    // Remembers the choice for this text, so a repeated character does not walk the chain again.
    std::unordered_map<char32_t, TTF_Font*> chosen;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == '\n') continue;
        if (auto it = chosen.find(c); it != chosen.end()) {
            faceOf[i] = it->second;
            continue;
        }
        TTF_Font* face = nullptr;
        const int index = FaceIndexFor(c, chain, size);
        if (index >= 0) {
            face = Face(chain[static_cast<std::size_t>(index)], size);
        } else if (c > 0x7F) {
            // Characters up to U+007F do not get this far: those the chain lacks, control
            // characters among them, go straight to the primary.
            const std::string other = FindCovering(c);
            if (!other.empty()) face = Face(other, size);
        }
        // U+FFFD is noted even when a face has it, since it tells of malformed text. Control
        // characters below U+0020 are not worth a warning.
        if (c == 0xFFFD || (!face && c >= 0x20)) NoteMissing(c);
        if (!face) face = Face(chain.front(), size);
        chosen[c] = face;
        faceOf[i] = face;
    }
    TTF_Font* primary = Face(chain.front(), size);
    // The primary gives the line spacing, so without it nothing can be laid out.
    if (!primary) return image;

    // Adds up the widths of the runs between two places, split by face just as the final lines
    // are, so that the wrapping and the drawing agree on what fits.
    auto measure = [&](std::size_t from, std::size_t to) {
        int width = 0;
        std::size_t i = from;
        while (i < to) {
            std::size_t j = i;
            std::string utf8;
            while (j < to && faceOf[j] == faceOf[i])
                AppendUtf8(utf8, text[j++]);
            int w = 0, h = 0;
            if (faceOf[i] && TTF_SizeUTF8(faceOf[i], utf8.c_str(), &w, &h) == 0) width += w;
            i = j;
        }
        return width;
    };

    // Greedy wrapping at the break opportunities of the Unicode rules: each piece between two
    // of them goes on the line if it fits (spaces at its end take no room), else starts the
    // next one. A piece wider than the box stays whole and overflows.
    struct Span {
        std::size_t from, to;
    };
    std::vector<Span> lines;
    // Zero stands for no limit, so a box without a width leaves each paragraph on one line too.
    const float limit = request.wrap ? request.boxWidth : 0;
    std::size_t paragraph = 0;
    // The bound is inclusive so that a newline at the end opens one more, empty line: "a\n" gives
    // the spans [0, 1) and [2, 2).
    while (paragraph <= text.size()) {
        std::size_t end = text.find(U'\n', paragraph);
        if (end == std::u32string::npos) end = text.size();
        const std::u32string_view body(text.data() + paragraph, end - paragraph);
        const std::vector<bool> breakBefore =
            limit > 0 ? LineBreakOpportunities(body) : std::vector<bool>(body.size(), false);
        std::size_t lineStart = paragraph;
        std::size_t piece = paragraph;
        while (piece < end) {
            std::size_t next = piece + 1;
            // breakBefore counts from the start of the paragraph, while the other places count
            // from the start of the text.
            while (next < end && !breakBefore[next - paragraph])
                ++next;
            std::size_t shown = next;
            while (shown > piece && IsSpace(text[shown - 1]))
                --shown;
            // The whole line is measured afresh up to the piece's last visible character. With a
            // limit of 100, "one two" at 90 stays together; if "one two six" comes to 135, the
            // line ends before "six". A piece that opens its line is not tested, or one too wide
            // would leave an empty line before it.
            if (limit > 0 && piece > lineStart &&
                static_cast<float>(measure(lineStart, shown)) > limit) {
                lines.push_back({lineStart, piece});
                lineStart = piece;
            }
            piece = next;
        }
        // Also reached for an empty paragraph, whose empty span keeps its height in the picture.
        lines.push_back({lineStart, end});
        paragraph = end + 1;
    }

    int ascent = 0, descent = 0;
    // All lines share one ascent and descent, taken over every face in use, so a tall fallback
    // glyph is not cut off. Descents are negative, hence the minimum.
    for (TTF_Font* face : faceOf) {
        if (!face) continue;
        ascent = std::max(ascent, TTF_FontAscent(face));
        descent = std::min(descent, TTF_FontDescent(face));
    }
    ascent = std::max(ascent, TTF_FontAscent(primary));
    descent = std::min(descent, TTF_FontDescent(primary));
    // With an ascent of 38, a descent of -10 and a line skip of 47, lines are 48 apart.
    const int lineHeight = std::max(TTF_FontLineSkip(primary), ascent - descent);

    std::vector<Line> laid;
    int widest = 0;
    for (Span span : lines) {
        // Spaces at the ends of a wrapped line take no room.
        while (span.to > span.from && IsSpace(text[span.to - 1]))
            --span.to;
        Line line;
        std::size_t k = span.from;
        while (k < span.to) {
            std::size_t j = k;
            Run run{faceOf[k], {}};
            while (j < span.to && faceOf[j] == faceOf[k])
                AppendUtf8(run.utf8, text[j++]);
            int w = 0, h = 0;
            if (run.face && TTF_SizeUTF8(run.face, run.utf8.c_str(), &w, &h) == 0) line.width += w;
            line.runs.push_back(std::move(run));
            k = j;
        }
        widest = std::max(widest, line.width);
        laid.push_back(std::move(line));
    }
    // Only spaces and line breaks, or runs that could not be measured: there is nothing to show.
    if (widest == 0) return image;

    const int height = lineHeight * static_cast<int>(laid.size());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, widest, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return image;
    SDL_FillRect(surface, nullptr, 0);
    // The image owns the surface from here on, so later returns need not free it.
    image.surface.reset(surface);

    using A = Engine::TextAlign;
    const A align = request.alignment;
    const bool left = align == A::UpperLeft || align == A::MiddleLeft || align == A::LowerLeft;
    const bool right = align == A::UpperRight || align == A::MiddleRight || align == A::LowerRight;
    const bool upper = align == A::UpperLeft || align == A::UpperCenter || align == A::UpperRight;
    const bool lower = align == A::LowerLeft || align == A::LowerCenter || align == A::LowerRight;

    for (std::size_t n = 0; n < laid.size(); ++n) {
        const Line& line = laid[n];
        // Lines are aligned within the widest one first; the block is placed in the box further
        // down. For a widest line of 200, one of 120 starts at 0, 40 or 80.
        int x = left ? 0 : right ? widest - line.width : (widest - line.width) / 2;
        const int top = lineHeight * static_cast<int>(n);
        for (const Run& run : line.runs) {
            if (!run.face) continue;
            SDL_Surface* glyphs =
                TTF_RenderUTF8_Blended(run.face, run.utf8.c_str(), SDL_Color{255, 255, 255, 255});
            if (!glyphs) continue;
            // Copies the pixels with their alpha. Blended onto the clear surface, the white would
            // darken wherever a glyph's edge is partly transparent.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            // Puts every face on the same baseline: one with an ascent of 30 in a line with 38 is
            // drawn 8 pixels lower.
            SDL_Rect at{x, top + ascent - TTF_FontAscent(run.face), glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, surface, &at);
            x += glyphs->w;
            SDL_FreeSurface(glyphs);
        }
    }

    const float boxW = request.boxWidth, boxH = request.boxHeight;
    // A text larger than its box gets a negative offset and sticks out, on both sides when
    // centred.
    image.offsetX = left    ? 0
                    : right ? boxW - static_cast<float>(widest)
                            : (boxW - static_cast<float>(widest)) / 2;
    image.offsetY = upper   ? 0
                    : lower ? boxH - static_cast<float>(height)
                            : (boxH - static_cast<float>(height)) / 2;
    // Rounded down to whole pixels: 49.5 becomes 49, and -4.5 becomes -5.
    image.offsetX = std::floor(image.offsetX);
    image.offsetY = std::floor(image.offsetY);
    return image;
}

}  // namespace Frontend
