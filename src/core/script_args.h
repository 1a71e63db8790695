// What the actions and conditions read from their string arguments, and how script text
// becomes flags and numbers. Shared by the registries, the lint and the vocabulary docs.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Puzzle {
namespace Core {

// What an action or a condition is given; commands hand over their filled arguments, and
// conditions the record's own.
using Args = std::span<const std::string>;

// How an argument is used; the lint checks nodes and groups against the level.
enum class ArgType { Text, Node, Group, Flag, Seconds, Integer };

struct ArgSpec {
    std::string_view name;
    ArgType type = ArgType::Text;
    bool optional = false;
};

// The arguments an entry reads, by position from 0; at most three.
struct ArgList {
    std::array<ArgSpec, 3> specs{};
    std::size_t count = 0;
    bool passesRest = false;  // hands the arguments after the last one on (CallPuzzler)

    constexpr ArgList() = default;
    constexpr ArgList(std::initializer_list<ArgSpec> list, bool rest = false) : passesRest(rest) {
        for (const ArgSpec& spec : list)
            specs[count++] = spec;
    }
    // The arguments a command must supply.
    constexpr std::size_t Required() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!specs[i].optional) n = i + 1;
        }
        return n;
    }
};

// Script flags are true only for this exact text; "True" and "1" are false.
inline bool IsTrue(std::string_view text) {
    return text == "true";
}

// Decimal text, optionally signed and surrounded by spaces; the whole text must be the
// number. Infinities and NaN are refused: no script means them.
std::optional<float> ParseFloat(std::string_view text);
std::optional<int> ParseInt(std::string_view text);

// What a save, a setting or a script may give as a place or a time. Beyond these bounds a
// number is damage, not intent: world coordinates are canvas pixels (the canvas is 1080 x
// 1920), and a day is longer than any glide or wait a level means.
constexpr float kMaxCoordinate = 1e6f;
constexpr float kMaxSeconds = 86400.0f;
inline bool SaneCoordinate(float v) {
    return v >= -kMaxCoordinate && v <= kMaxCoordinate;  // false for NaN too
}
// Zero and below are fine: they mean at once.
inline bool SaneSeconds(float v) {
    return v == v && v <= kMaxSeconds && v >= -kMaxSeconds;
}

// True when args holds every argument list requires; otherwise logs one line naming the
// entry and the first missing argument, ending in what happens instead ("the command is
// skipped").
bool CheckArgCount(std::string_view entry, const ArgList& list, const Args& args,
                   std::string_view consequence);
// Logs that an argument is not what it must be: "MoveObject: argument 3 (seconds) is not
// a number: "soon"; the command is skipped."
void LogBadArgument(std::string_view entry, const ArgList& list, std::size_t index,
                    std::string_view text, std::string_view expected, std::string_view consequence);

}  // namespace Core
}  // namespace Puzzle
