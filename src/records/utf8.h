// UTF-8 decoding for strings read from record bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace VantorLib::Order::Utf8 {

// Appends bytes to out as UTF-8. Every maximal ill-formed subsequence (a stray byte, a cut
// or overlong sequence, a surrogate, a code point past U+10FFFF) becomes one U+FFFD, so the
// result is always well-formed.
void AppendDecoded(std::string& out, std::span<const std::uint8_t> bytes);

// True when bytes are well-formed UTF-8.
bool IsValid(std::span<const std::uint8_t> bytes);

// True when every byte is ASCII, which is well-formed UTF-8 as it stands. This runs for
// every string of every record read, most of them a few bytes long: words are read over
// lapping ranges instead of byte by byte, so that no loop depends on the length.
inline bool IsAscii(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    auto load8 = [p](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, p + at, 8);
        return word;
    };
    auto load4 = [p](std::size_t at) {
        std::uint32_t word;
        std::memcpy(&word, p + at, 4);
        return word;
    };
    std::uint64_t any = 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            any |= load8(i);
        any |= load8(n - 8);
    } else if (n >= 4) {
        any = load4(0) | load4(n - 4);
    } else if (n > 0) {
        any = p[0] | p[n / 2] | p[n - 1];
    }
    return (any & 0x8080808080808080ull) == 0;
}

}  // namespace VantorLib::Order::Utf8
