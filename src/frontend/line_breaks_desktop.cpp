#include "frontend/line_breaks.h"

#include <linebreak.h>

#include <mutex>

namespace Frontend {

namespace {

bool IsKatakana(char32_t c) {
    return (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0xFF66 && c <= 0xFF9F);
}

// Korean is set in words, wrapped at its spaces like the Latin scripts.
bool IsHangul(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F);
}

// Runs the tailoring keeps whole.
bool KeptTogether(char32_t a, char32_t b) {
    return (IsKatakana(a) && IsKatakana(b)) || (IsHangul(a) && IsHangul(b));
}

}  // namespace

std::vector<bool> LineBreakOpportunities(std::u32string_view text) {
    static std::once_flag ready;
    std::call_once(ready, [] { init_linebreak(); });
    std::vector<bool> before(text.size(), false);
    if (text.size() < 2) return before;
    std::vector<char> after(text.size());
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(), nullptr,
                         after.data());
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char rule = after[i - 1];
        before[i] = (rule == LINEBREAK_ALLOWBREAK || rule == LINEBREAK_MUSTBREAK) &&
                    !KeptTogether(text[i - 1], text[i]);
    }
    return before;
}

}  // namespace Frontend
