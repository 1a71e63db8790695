// Where each value of a JSON text starts, by JSON pointer ("/children/2/components/0"), so
// that a message about a value can name its line and column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

struct TextPosition {
    std::size_t line = 1, column = 1;  // both from 1; columns count bytes
};

// The line and column of a byte offset in text.
TextPosition LineAndColumn(std::string_view text, std::size_t offset);

// Keeps a view of the text: the text must outlive it.
class JsonPositions {
public:
    // Scans text; a text that is not valid JSON maps what was read before the fault.
    explicit JsonPositions(std::string_view text);

    // The start of the value at pointer ("" or "/" is the whole document). For a pointer
    // below a missing value, the nearest value above it that exists.
    TextPosition Find(std::string_view pointer) const;

private:
    std::string_view text;
    std::unordered_map<std::string, std::size_t> starts;  // pointer -> byte offset
};

// "file:line:column: /pointer: message" when the text is at hand, else "file: /pointer:
// message": the one layout of located messages in the game and its tools.
std::string Located(std::string_view file, const JsonPositions* positions, std::string_view pointer,
                    std::string_view message);

// A parse error of JsonText::Parse ("line L, column C: why") in the same layout:
// "file:L:C: /: not valid JSON (why)".
std::string LocatedParseError(std::string_view file, std::string_view why);

}  // namespace Engine
