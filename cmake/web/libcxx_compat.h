// Forced into every file of the web build: Emscripten 3.1.6's libc++ (version 13) has
// neither std::bit_cast nor the floating-point std::to_chars and std::from_chars, which
// the game uses for its shortest round-trip numbers. These stand in, with the same results.
#pragma once
#ifdef __cplusplus
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

namespace puzzlebox_compat {

template <class T>
T Parse(const char* text, char** end) {
    if constexpr (is_same_v<T, float>) {
        return strtof(text, end);
    } else {
        return strtod(text, end);
    }
}

// The shortest digits that read back as value, laid out as fixed or scientific notation,
// whichever is shorter (fixed on a tie), as std::to_chars does.
template <class T>
to_chars_result ToChars(char* first, char* last, T value) {
    char out[64];
    int length = 0;
    if (isnan(value)) {
        length = snprintf(out, sizeof out, "%s", signbit(value) ? "-nan" : "nan");
    } else if (isinf(value)) {
        length = snprintf(out, sizeof out, "%s", value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        length = snprintf(out, sizeof out, "%s", signbit(value) ? "-0" : "0");
    } else {
        char sci[48];
        for (int digits = 1; digits <= 17; ++digits) {
            snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            if (Parse<T>(sci, nullptr) == value) break;
        }
        // sci is [-]D[.DDD]e(+|-)XX: its digits and its exponent.
        const char* p = sci;
        const bool negative = *p == '-';
        if (negative) ++p;
        string significand;
        for (; *p && *p != 'e'; ++p) {
            if (*p != '.') significand += *p;
        }
        const int exponent = atoi(p + 1);
        string scientific = negative ? "-" : "";
        scientific += significand[0];
        if (significand.size() > 1) scientific += "." + significand.substr(1);
        char tail[8];
        snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', abs(exponent));
        scientific += tail;
        string fixed = negative ? "-" : "";
        const int count = static_cast<int>(significand.size());
        if (exponent < 0) {
            fixed += "0." + string(static_cast<size_t>(-exponent - 1), '0') + significand;
        } else if (exponent + 1 >= count) {
            // A whole number is written exactly, as long as the shortest digits were.
            char whole[48];
            snprintf(whole, sizeof whole, "%.0f", fabs(static_cast<double>(value)));
            fixed += whole;
        } else {
            fixed += significand.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                     significand.substr(static_cast<size_t>(exponent + 1));
        }
        const string& best = fixed.size() <= scientific.size() ? fixed : scientific;
        length = static_cast<int>(best.size());
        memcpy(out, best.data(), best.size());
    }
    if (length > last - first) return {last, errc::value_too_large};
    memcpy(first, out, static_cast<size_t>(length));
    return {first + length, errc{}};
}

// strtod's reading without what from_chars refuses: leading space, a '+', hexadecimal.
template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p == last || !(isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'i' ||
                       *p == 'I' || *p == 'n' || *p == 'N')) {
        return {first, errc::invalid_argument};
    }
    string text(first, last);
    // "0x..." reads as the 0 alone.
    if (p + 1 < last && *p == '0' && (p[1] == 'x' || p[1] == 'X')) text.resize(p + 1 - first);
    char* end = nullptr;
    errno = 0;
    const T parsed = Parse<T>(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // Subnormal numbers read; overflow and underflow to zero do not.
    if (errno == ERANGE && (isinf(parsed) || parsed == 0)) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}

}  // namespace puzzlebox_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
    return puzzlebox_compat::ToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return puzzlebox_compat::ToChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return puzzlebox_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return puzzlebox_compat::FromChars(first, last, value);
}

}  // namespace std
#endif
#endif
