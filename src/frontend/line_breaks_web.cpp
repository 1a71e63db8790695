// The web build's line breaks, until libunibreak's Debian source can be built for it (see
// scripts/web.sh): the parts of the Unicode rules the game's ten languages meet. Lines may
// start after spaces and between CJK characters, never with closing punctuation or a
// small kana, never right after opening punctuation, with the same tailoring as the
// desktop's (katakana words and Korean words kept whole).
#include "frontend/line_breaks.h"

#include <algorithm>
#include <iterator>

namespace Frontend {
namespace {

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool IsKatakana(char32_t c) {
    return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}

bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F);
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x30FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// What a line may not start with: closing punctuation, marks that end a sentence, small kana.
bool NoLineStart(char32_t c) {
    static constexpr char32_t closing[] = {
        0x3001, 0x3002, 0x300D, 0x300F, 0x3011, 0xFF09, 0xFF01, 0xFF1F, 0xFF0C, 0xFF0E, 0xFF1A,
        0xFF1B, 0x30FC, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
        0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, ')',    ']',
        '}',    '!',    '?',    ',',    '.',    ':',    ';',    0x00BB, 0x2019, 0x201D, 0x2026};
    return std::find(std::begin(closing), std::end(closing), c) != std::end(closing);
}

// What a line may not end with: opening punctuation.
bool NoLineEnd(char32_t c) {
    static constexpr char32_t opening[] = {0x300C, 0x300E, 0x3010, 0xFF08, '(',
                                           '[',    '{',    0x00AB, 0x2018, 0x201C};
    return std::find(std::begin(opening), std::end(opening), c) != std::end(opening);
}

bool KeptTogether(char32_t a, char32_t b) {
    return (IsKatakana(a) && IsKatakana(b)) || (IsHangul(a) && IsHangul(b));
}

}  // namespace

std::vector<bool> LineBreakOpportunities(std::u32string_view text) {
    std::vector<bool> before(text.size(), false);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char32_t a = text[i - 1], b = text[i];
        if (IsSpace(b) || NoLineStart(b) || NoLineEnd(a) || KeptTogether(a, b)) continue;
        // A French " :" keeps its colon: neither the space nor the colon may start a line.
        before[i] = IsSpace(a) || IsCjk(a) || IsCjk(b) || a == '-' || a == 0x2014;
    }
    return before;
}

}  // namespace Frontend
