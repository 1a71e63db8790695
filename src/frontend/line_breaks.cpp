// The tailoring the desktop's and the web's line breaks share, and the web's own rules:
// lines may start after spaces and between CJK characters, never with closing punctuation
// or a small kana, never right after opening punctuation.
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

// Korean is set in words, wrapped at its spaces like the Latin scripts.
bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F);
}

// The small kana (ぁ ゃ っ ァ ッ …), which no line starts with.
bool IsSmallKana(char32_t c) {
    static constexpr char32_t small[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
                                         0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096,
                                         0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3,
                                         0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6};
    return std::find(std::begin(small), std::end(small), c) != std::end(small) ||
           (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF6F);
}

// Quotation marks that may open or close: no break on either side but after a space.
bool IsQuote(char32_t c) {
    return c == '"' || c == '\'' || c == 0x2018 || c == 0x2019 || c == 0x201C || c == 0x201D;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x30FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// What a line may not start with: closing punctuation, marks that end a sentence.
bool NoLineStart(char32_t c) {
    static constexpr char32_t closing[] = {
        0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0xFF09,
        0xFF3D, 0xFF5D, 0xFF01, 0xFF1F, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0x30FC, ')',
        ']',    '}',    '!',    '?',    ',',    '.',    ':',    ';',    '/',    0x00BB};
    return std::find(std::begin(closing), std::end(closing), c) != std::end(closing);
}

// What a line may not end with: opening punctuation.
bool NoLineEnd(char32_t c) {
    static constexpr char32_t opening[] = {0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016,
                                           0xFF08, 0xFF3B, 0xFF5B, '(',    '[',    '{',    0x00AB};
    return std::find(std::begin(opening), std::end(opening), c) != std::end(opening);
}

}  // namespace

bool KeptTogether(char32_t a, char32_t b) {
    if (IsSpace(b) || IsSmallKana(b) || b == 0x2026 || b == 0x00BB) return true;
    if (IsKatakana(a) && IsKatakana(b)) return true;
    return (IsHangul(a) || IsHangul(b)) && !IsSpace(a);
}

std::vector<bool> PlainLineBreakOpportunities(std::u32string_view text) {
    std::vector<bool> before(text.size(), false);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char32_t a = text[i - 1], b = text[i];
        if (KeptTogether(a, b) || NoLineStart(b) || NoLineEnd(a)) continue;
        if (IsQuote(a) || IsQuote(b)) {
            before[i] = IsSpace(a);
            continue;
        }
        // A French " :" keeps its colon: neither the space nor the colon may start a line.
        // A path or a name with a slash may wrap after it, but a fraction (1/2) may not.
        before[i] = IsSpace(a) || IsCjk(a) || IsCjk(b) || a == '-' ||
                    (a == 0x2014 && b != 0x2014) || (a == '/' && !(b >= '0' && b <= '9'));
    }
    return before;
}

}  // namespace Frontend
