// JSON text to a document, for every reader of outside JSON (templates, animation
// controllers, level scripts, ordtool). Unlike nlohmann's own parse it never throws, locates
// every error by line and column (a number too large for a double as well as a syntax
// error), and refuses documents nested deeper than a limit, so that nothing that walks a
// parsed document recursively (copies, dump, the readers) can run out of stack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/echo.h"

namespace Engine::JsonText {

inline constexpr std::size_t kMaxDepth = 256;

// "line L, column C" of the byte at offset (both from 1).
inline std::string Where(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t line =
        static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column =
        lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Calls f(offset, c) for each character of the text outside its strings; stops early when
// f returns true, and gives that offset (npos when it never did).
template <class F>
std::size_t ScanOutsideStrings(std::string_view text, F f) {
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (f(i, c)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Offset of the bracket that opens nesting level limit + 1, or npos.
inline std::size_t TooDeepAt(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    return ScanOutsideStrings(text, [&](std::size_t, char c) {
        if (c == '[' || c == '{') return ++depth > limit;
        if ((c == ']' || c == '}') && depth > 0) --depth;
        return false;
    });
}

// How many objects ({...}) the text opens, strings left out.
inline std::size_t CountObjects(std::string_view text) {
    std::size_t objects = 0;
    ScanOutsideStrings(text, [&](std::size_t, char c) {
        objects += c == '{';
        return false;
    });
    return objects;
}

namespace Detail {

// Builds the document as nlohmann's DOM parser does, with a depth limit and errors kept.
template <class J>
class Builder {
public:
    explicit Builder(std::size_t maxDepth) : maxDepth(maxDepth) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool v) { return Add(v); }
    bool number_integer(typename J::number_integer_t v) { return Add(v); }
    bool number_unsigned(typename J::number_unsigned_t v) { return Add(v); }
    bool number_float(typename J::number_float_t v, const typename J::string_t&) { return Add(v); }
    bool string(typename J::string_t& v) { return Add(std::move(v)); }
    bool binary(typename J::binary_t& v) { return Add(J::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(J::value_t::object); }
    bool start_array(std::size_t) { return Open(J::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(typename J::string_t& k) {
        slot = &(*stack.back())[k];
        return true;
    }
    // position counts the characters read: a syntax error is placed at the last one, a
    // number out of range at its start.
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        const std::size_t back = e.id == kNumberOverflow ? token.size() : 1;
        errorAt = position > back ? position - back : 0;
        message = e.what();
        return false;
    }

    static constexpr int kNumberOverflow = 406;

    J root;
    std::size_t maxDepth;
    bool tooDeep = false;
    std::optional<std::size_t> errorAt;
    std::string message;

private:
    template <class V>
    J* Place(V&& v) {
        if (stack.empty()) {
            root = J(std::forward<V>(v));
            return &root;
        }
        J& top = *stack.back();
        if (top.is_array()) {
            top.push_back(J(std::forward<V>(v)));
            return &top.back();
        }
        *slot = J(std::forward<V>(v));
        return slot;
    }
    template <class V>
    bool Add(V&& v) {
        Place(std::forward<V>(v));
        return true;
    }
    bool Open(typename J::value_t kind) {
        if (stack.size() >= maxDepth) {
            tooDeep = true;
            return false;
        }
        stack.push_back(Place(J(kind)));
        return true;
    }
    bool Close() {
        stack.pop_back();
        return true;
    }

    std::vector<J*> stack;
    J* slot = nullptr;
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." ->
// "syntax error ..."; the location is given separately.
inline std::string Reason(std::string what) {
    if (const auto close = what.find("] ");
        what.starts_with("[json.exception") && close != std::string::npos) {
        what.erase(0, close + 2);
    }
    if (what.starts_with("parse error")) {
        if (const auto colon = what.find(": "); colon != std::string::npos)
            what.erase(0, colon + 2);
    }
    return Echo(what, 300);  // a syntax error quotes the token read so far, however long
}

}  // namespace Detail

// The document, or nullopt with error set to "line L, column C: why".
template <class J = nlohmann::json>
std::optional<J> Parse(std::string_view text, std::string* error,
                       std::size_t maxDepth = kMaxDepth) {
    // The parser ends its input at a NUL byte, which would drop whatever follows it; JSON
    // holds none (in a string it is written \u0000).
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) *error = Where(text, nul) + ": a NUL byte, which JSON text never holds";
        return std::nullopt;
    }
    Detail::Builder<J> builder(maxDepth);
    bool ok = false;
    try {
        ok = J::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {  // allocation failure and the like
        builder.message = e.what();
    }
    if (ok && !builder.tooDeep && !builder.errorAt) return std::move(builder.root);
    if (error) {
        if (builder.tooDeep) {
            *error = Where(text, TooDeepAt(text, maxDepth)) + ": nested deeper than " +
                     std::to_string(maxDepth) + " levels";
        } else if (builder.errorAt) {
            *error = Where(text, *builder.errorAt) + ": " + Detail::Reason(builder.message);
        } else {
            *error = Where(text, text.size()) + ": " +
                     (builder.message.empty() ? "not valid JSON" : builder.message);
        }
    }
    return std::nullopt;
}

}  // namespace Engine::JsonText
