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

}  // namespace Frontend
