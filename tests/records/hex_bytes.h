// Byte strings written as hex in tests: "6F 72 64 FF".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Characters that are not hex digits are skipped, even inside a pair, so "6 F" gives the same byte
// as "6F". A last digit without a partner is dropped.
inline std::vector<std::uint8_t> Hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    // -1 means no digit is waiting; 0 cannot, as it is a valid first digit.
    int high = -1;
    for (char ch : text) {
        int v;
        if (ch >= '0' && ch <= '9')
            v = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            v = ch - 'A' + 10;
        else if (ch >= 'a' && ch <= 'f')
            v = ch - 'a' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        // The high half comes first, so 0x6F gives "6F".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
