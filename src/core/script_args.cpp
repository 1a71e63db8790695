/*
 * Turns script text into numbers and reports arguments that are missing or malformed. Both parsers
 * trim first and accept a result only when from_chars consumed the whole text, so "3s" gives
 * nullopt rather than 3. The two reporters build one warning from the place prefix, the entry name
 * and a numbered argument label, and end it with the caller's consequence. They only log: skipping
 * the command or condition is left to the caller.
 */
#include "core/script_args.h"

#include <charconv>
#include <cmath>

#include "core/script_place.h"
#include "engine/log.h"

namespace Puzzle {
namespace Core {

namespace {

// The result is a view into the caller's text. "+-5" keeps its plus, so from_chars refuses it
// instead of reading -5.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars takes a minus sign but no plus sign.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "inf" and "nan" without an error, so finiteness needs its own test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseInt(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "2.5" stops at the point and is refused; a number too large for int sets ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

namespace {

// Positions in messages count from 1, as level authors count.
std::string ArgumentLabel(const ArgList& list, std::size_t index) {
    std::string label = "argument " + std::to_string(index + 1);
    if (index < list.count) {
        label += " (";
        label += list.specs[index].name;
        label += ")";
    }
    return label;
}

}  // namespace

bool CheckArgCount(std::string_view entry, const ArgList& list, const Args& args,
                   std::string_view consequence) {
    // Arguments are positional, so the count given is also the index of the first missing one:
    // with one given, the label says "argument 2".
    if (args.size() >= list.Required()) return true;
    std::string line = ScriptPlacePrefix();
    line += entry;
    line += ": ";
    line += ArgumentLabel(list, args.size());
    line += " is missing; ";
    line += consequence;
    line += ".";
    Engine::Log::Warning("script", line);
    return false;
}

void LogBadArgument(std::string_view entry, const ArgList& list, std::size_t index,
                    std::string_view text, std::string_view expected,
                    std::string_view consequence) {
    std::string line = ScriptPlacePrefix();
    line += entry;
    line += ": ";
    line += ArgumentLabel(list, index);
    line += " is not ";
    line += expected;
    line += ": \"";
    line += text;
    line += "\"; ";
    line += consequence;
    line += ".";
    Engine::Log::Warning("script", line);
}

}  // namespace Core
}  // namespace Puzzle
