// The desktop breaks lines with libunibreak, tailored as line_breaks.h says.
#include "frontend/line_breaks.h"

#include <linebreak.h>

#include <mutex>

namespace Frontend {

// Asks libunibreak for the break after each character, moves each answer on to the character that
// follows, and lets KeptTogether veto breaks but never add one.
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
        // after[i - 1] judges the gap before text[i]: in "a b" the space's entry allows a break,
        // so before[2] becomes true.
        const char rule = after[i - 1];
        before[i] = (rule == LINEBREAK_ALLOWBREAK || rule == LINEBREAK_MUSTBREAK) &&
                    !KeptTogether(text[i - 1], text[i]);
    }
    return before;
}

}  // namespace Frontend
