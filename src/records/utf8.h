// UTF-8 decoding for strings read from record bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace VantorLib::Order::Utf8 {

// Appends bytes to out as UTF-8. Every maximal ill-formed subsequence (a stray byte, a cut
// or overlong sequence, a surrogate, a code point past U+10FFFF) becomes one U+FFFD, so the
// result is always well-formed.
void AppendDecoded(std::string& out, std::span<const std::uint8_t> bytes);

// True when bytes are well-formed UTF-8.
bool IsValid(std::span<const std::uint8_t> bytes);

}  // namespace VantorLib::Order::Utf8
