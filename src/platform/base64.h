// Base64 text (standard alphabet, padded, no line breaks) for bytes kept in text fields.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);

// None for anything that Encode would not have produced: a length that is not a multiple
// of four, a character outside the alphabet, misplaced padding or stray low bits.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);

}  // namespace Platform::Base64
