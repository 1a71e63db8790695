// The placeholder syntax of script text: "{{key}}", key one or more ASCII letters, digits
// or underscores. A hand-written scanner: this runs for every command of every group.
#pragma once

#include <cstddef>
#include <string_view>

namespace Puzzle {
namespace Core {

struct PlaceholderKeyChars {
    bool table[256] = {};
    constexpr PlaceholderKeyChars() {
        for (int c = 'a'; c <= 'z'; ++c)
            table[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            table[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            table[c] = true;
        table[static_cast<unsigned char>('_')] = true;
    }
};
inline constexpr PlaceholderKeyChars kPlaceholderKeyChars;

inline bool IsPlaceholderKeyChar(char c) {
    return kPlaceholderKeyChars.table[static_cast<unsigned char>(c)];
}

// The next placeholder of text at or after pos, leftmost first, as a search for the pattern
// would find it; pos moves past it.
inline bool NextPlaceholder(std::string_view text, std::size_t& pos, std::string_view& token) {
    // A plain loop: these texts are short, shorter than a library search's setup.
    const std::size_t size = text.size();
    while (pos + 1 < size) {
        std::size_t open = pos;
        while (open + 1 < size && !(text[open] == '{' && text[open + 1] == '{'))
            ++open;
        if (open + 1 >= size) return false;
        std::size_t end = open + 2;
        while (end < text.size() && IsPlaceholderKeyChar(text[end]))
            ++end;
        if (end > open + 2 && end + 1 < text.size() && text[end] == '}' && text[end + 1] == '}') {
            token = text.substr(open, end + 2 - open);
            pos = end + 2;
            return true;
        }
        // "{{{a}}" holds a placeholder one brace further on.
        pos = open + 1;
    }
    return false;
}

inline bool HasBrace(std::string_view text) {
    for (const char c : text) {
        if (c == '{' || c == '}') return true;
    }
    return false;
}

inline bool HasPlaceholder(std::string_view text) {
    std::size_t pos = 0;
    std::string_view token;
    return NextPlaceholder(text, pos, token);
}

// The key of a token found by NextPlaceholder.
inline std::string_view PlaceholderKey(std::string_view token) {
    return token.substr(2, token.size() - 4);
}

}  // namespace Core
}  // namespace Puzzle
