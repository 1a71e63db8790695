#include "engine/suggest.h"

#include <algorithm>
#include <cstddef>

namespace Engine {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edit distance in half steps (two swapped neighbours count as one edit): a substitution
// that only changes letter case costs 1, any other edit 2.
std::size_t HalfDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = 2 * j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = 2 * i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const char x = a[i - 1], y = b[j - 1];
            const std::size_t change = x == y ? 0 : Lower(x) == Lower(y) ? 1 : 2;
            next[j] = std::min({row[j] + 2, next[j - 1] + 2, row[j - 1] + change});
            if (i > 1 && j > 1 && x == b[j - 2] && a[i - 2] == y)
                next[j] = std::min(next[j], before[j - 2] + 2);
        }
        std::swap(before, row);
        std::swap(row, next);
    }
    return row[b.size()];
}

}  // namespace

std::string NearestName(std::string_view name, const std::vector<std::string_view>& candidates) {
    // Names an author types are short; a very long one is not worth comparing.
    if (name.empty() || name.size() > 256) return "";
    const std::size_t limit = 2 * std::max<std::size_t>(1, name.size() / 3);
    std::string_view best;
    std::size_t bestDistance = limit + 1;
    for (std::string_view candidate : candidates) {
        if (candidate == name || candidate.size() > 256) continue;
        const std::size_t d = HalfDistance(name, candidate);
        if (d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return std::string(best);
}

std::string DidYouMean(std::string_view name, const std::vector<std::string_view>& candidates) {
    const std::string nearest = NearestName(name, candidates);
    return nearest.empty() ? "" : " (did you mean \"" + nearest + "\"?)";
}

}  // namespace Engine
