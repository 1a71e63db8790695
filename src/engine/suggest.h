// "Did you mean …?" for names an author typed: the nearest known name by edit distance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The candidate closest to name (letter case counts as half an edit), or "" when none is
// close enough to be what was meant: at most a third of the name's letters differ.
std::string NearestName(std::string_view name, const std::vector<std::string_view>& candidates);

// " (did you mean \"x\"?)" for the nearest candidate, or "".
std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& candidates);

}  // namespace Engine
