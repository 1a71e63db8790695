#include "records/utf8.h"

#include <cstddef>

namespace VantorLib::Order::Utf8 {
namespace {

// Length of the well-formed sequence at bytes[i], or, when it is ill-formed, the negated
// length of its maximal ill-formed prefix (at least one byte).
std::ptrdiff_t SequenceAt(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
        return -1;
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= bytes.size()) return -static_cast<std::ptrdiff_t>(k);
        const std::uint8_t b = bytes[i + k];
        const std::uint8_t min = k == 1 ? lo : 0x80;
        const std::uint8_t max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) return -static_cast<std::ptrdiff_t>(k);
    }
    return static_cast<std::ptrdiff_t>(k);
}

}  // namespace

void AppendDecoded(std::string& out, std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Runs of ASCII, the common case, are copied in one go.
        std::size_t run = i;
        while (run < n && bytes[run] < 0x80)
            ++run;
        std::size_t start = i;
        i = run;
        while (i < n) {
            const std::ptrdiff_t len = SequenceAt(bytes, i);
            if (len < 0) break;
            i += static_cast<std::size_t>(len);
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + start), i - start);
        if (i < n) {
            out.append("\xEF\xBF\xBD");
            i += static_cast<std::size_t>(-SequenceAt(bytes, i));
        }
    }
}

bool IsValid(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::ptrdiff_t len = SequenceAt(bytes, i);
        if (len < 0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

}  // namespace VantorLib::Order::Utf8
