// Outside text (names, tokens, paths) as it may appear inside a message: control bytes
// escaped, so that one message stays one line and a NUL cannot end it early, and cut to a
// sane length, so that a name of ten megabytes is not printed whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

inline constexpr std::size_t kEchoLimit = 120;

// Control bytes (and DEL) as \n, \r, \t or \xNN; everything else, UTF-8 included, as is.
inline void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
}

inline std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

// At most limit bytes of text (cut before a UTF-8 sequence, never inside one), escaped,
// with the length of the whole when it was cut.
inline std::string Echo(std::string_view text, std::size_t limit = kEchoLimit) {
    if (text.size() <= limit) return Escaped(text);
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    std::string out = Escaped(text.substr(0, cut));
    out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace Engine
