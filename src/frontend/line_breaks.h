// Where a line of text may wrap, by the Unicode line-breaking rules (UAX #14, through
// libunibreak), so that no Chinese or Japanese line starts with 、。」 or a small kana, a
// French " :" keeps its colon, and words wrap at their spaces. Tailored on top, as the
// languages are typeset: a katakana word (フォント) stays whole, and Korean wraps at its
// spaces, not between syllables.
#pragma once

#include <string_view>
#include <vector>

namespace Frontend {

// breakBefore[i] is true when a line may start at text[i] (never at 0). Line feeds are not
// considered here: the caller splits the text at them first.
std::vector<bool> LineBreakOpportunities(std::u32string_view text);

// The same answer without libunibreak, for the web build (whose libraries come from Debian
// sources, and libunibreak's is not to be had there): the parts of the rules the game's ten
// languages meet. Built everywhere, so that the desktop's tests hold it to the same cases.
std::vector<bool> PlainLineBreakOpportunities(std::u32string_view text);

// The tailoring both keep: no break between a and b inside a katakana word, nor in Korean
// but at its spaces; no line starts with a space, a small kana, an ellipsis or a closing
// guillemet.
bool KeptTogether(char32_t a, char32_t b);

}  // namespace Frontend
