/*
 * Records in one pass over a JSON text the byte offset at which each value starts, and turns such
 * offsets into lines and columns for messages. Constructing a JsonPositions runs a Scanner that
 * fills its map, keyed by JSON pointer. Find looks a pointer up there, climbing to a recorded
 * ancestor if need be, and Located puts the result into a message. LocatedParseError needs no map,
 * as it takes the position from the parser's own message. A fault in the text raises no error: the
 * scan stops and keeps what it has.
 */
#include "engine/json_positions.h"

#include <cstdio>
#include <vector>

namespace Engine {

namespace {

// A scanner for the structure only: it trusts the text to be JSON and stops at the first
// byte that cannot be.
class Scanner {
public:
    Scanner(std::string_view text, std::unordered_map<std::string, std::size_t>& starts)
        : text(text), starts(starts) {}

    // The root's pointer is the empty string. The result is ignored, since a scan that stopped
    // early is still useful.
    void Run() {
        std::string pointer;
        Value(pointer, 0);
    }

private:
    // Bounds the recursion of Value through Object and Array. It lies above the default limit of
    // JsonText::Parse, 256, so a document accepted there is scanned in full.
    static constexpr int kMaxDepth = 512;

    void Space() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    // Reads a string and returns its bytes with the escapes that matter for keys undone
    // (\" \\ \/; other escapes are kept as written, good enough for pointers).
    bool String(std::string* out) {
        // On success at ends up just past the closing quote. A null out skips the string without
        // storing it.
        if (at >= text.size() || text[at] != '"') return false;
        ++at;
        while (at < text.size() && text[at] != '"') {
            if (text[at] == '\\' && at + 1 < text.size()) {
                const char next = text[at + 1];
                if (out) {
                    if (next == '"' || next == '\\' || next == '/')
                        *out += next;
                    else
                        out->append(text.substr(at, 2));
                }
                at += 2;
            } else {
                if (out) *out += text[at];
                ++at;
            }
        }
        if (at >= text.size()) return false;
        ++at;
        return true;
    }

    // Escapes a key as JSON pointers require: a/b~c becomes /a~1b~0c. An unescaped slash would
    // look like another level, and Find cuts at slashes.
    static void AppendToken(std::string& pointer, std::string_view key) {
        pointer += '/';
        for (char c : key) {
            if (c == '~')
                pointer += "~0";
            else if (c == '/')
                pointer += "~1";
            else
                pointer += c;
        }
    }

    bool Value(std::string& pointer, int depth) {
        Space();
        if (at >= text.size() || depth > kMaxDepth) return false;
        // Recorded before the value is read, so a fault inside it still leaves its start known.
        // emplace does not overwrite, so for a duplicate key the first occurrence counts.
        starts.emplace(pointer, at);
        const char c = text[at];
        if (c == '{') return Object(pointer, depth);
        if (c == '[') return Array(pointer, depth);
        if (c == '"') return String(nullptr);
        // Numbers and literals are skipped up to a delimiter without checking their spelling.
        while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
               text[at] != ' ' && text[at] != '\n' && text[at] != '\r' && text[at] != '\t')
            ++at;
        return true;
    }

    bool Object(std::string& pointer, int depth) {
        ++at;
        Space();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return true;
        }
        while (true) {
            Space();
            std::string key;
            if (!String(&key)) return false;
            Space();
            if (at >= text.size() || text[at] != ':') return false;
            ++at;
            // One buffer serves the whole scan: it grows from /a to /a/b for the member and is cut
            // back to /a afterwards, also on failure.
            const std::size_t mark = pointer.size();
            AppendToken(pointer, key);
            const bool ok = Value(pointer, depth + 1);
            pointer.resize(mark);
            if (!ok) return false;
            Space();
            if (at >= text.size()) return false;
            if (text[at] == '}') {
                ++at;
                return true;
            }
            if (text[at] != ',') return false;
            ++at;
        }
    }

    bool Array(std::string& pointer, int depth) {
        ++at;
        Space();
        // An empty array is handled first because the loop expects a value at once.
        if (at < text.size() && text[at] == ']') {
            ++at;
            return true;
        }
        for (std::size_t index = 0;; ++index) {
            const std::size_t mark = pointer.size();
            pointer += '/';
            pointer += std::to_string(index);
            const bool ok = Value(pointer, depth + 1);
            pointer.resize(mark);
            if (!ok) return false;
            Space();
            if (at >= text.size()) return false;
            if (text[at] == ']') {
                ++at;
                return true;
            }
            if (text[at] != ',') return false;
            ++at;
        }
    }

    std::string_view text;
    std::unordered_map<std::string, std::size_t>& starts;
    std::size_t at = 0;
};

}  // namespace

JsonPositions::JsonPositions(std::string_view text) : text(text) {
    Scanner(text, starts).Run();
}

TextPosition LineAndColumn(std::string_view text, std::size_t offset) {
    TextPosition pos;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            pos.column = 1;
        } else {
            ++pos.column;
        }
    }
    return pos;
}

TextPosition JsonPositions::Find(std::string_view pointer) const {
    // The root is stored under the empty string, so "/" is mapped to that.
    std::string key(pointer == "/" ? std::string_view() : pointer);
    while (true) {
        if (auto it = starts.find(key); it != starts.end()) return LineAndColumn(text, it->second);
        const std::size_t slash = key.rfind('/');
        if (slash == std::string::npos) return {};
        // Drops the last token and tries again: /children/2/name falls back to /children/2.
        key.resize(slash);
    }
}

std::string Located(std::string_view file, const JsonPositions* positions, std::string_view pointer,
                    std::string_view message) {
    std::string out(file);
    if (positions) {
        const TextPosition pos = positions->Find(pointer);
        out += ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
    }
    out += ": ";
    out += pointer.empty() ? std::string_view("/") : pointer;
    out += ": ";
    out += message;
    return out;
}

std::string LocatedParseError(std::string_view file, std::string_view why) {
    std::size_t line = 0, column = 0;
    int consumed = 0;
    const std::string text(why);
    std::string out(file);
    if (std::sscanf(text.c_str(), "line %zu, column %zu: %n", &line, &column, &consumed) == 2 &&
        consumed > 0) {
        out += ":" + std::to_string(line) + ":" + std::to_string(column);
        return out + ": /: not valid JSON (" + text.substr(static_cast<std::size_t>(consumed)) +
               ")";
    }
    // A message in another form is kept whole, without a position.
    return out + ": /: not valid JSON (" + text + ")";
}

}  // namespace Engine
