// The engine debug log: one line a message, to stderr and optionally a file.
//
// Messages go out on channels ("script", "shell", "audio", …) so that a level author can
// follow the script without the noise of the rest: SetChannels (the game's --log-channels)
// keeps the information lines of the channels named, and every warning and error. The
// game's fixed messages ("Node [x] not found.") are written verbatim on their channel; the
// channel name is not part of the line's text.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/echo.h"

namespace Engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    // Receives every message that passes the filters; tests install one to read lines.
    using Sink = std::function<void(LogLevel, std::string_view channel, std::string_view text)>;

    static void Info(std::string_view channel, std::string_view text);
    static void Warning(std::string_view channel, std::string_view text);
    static void Error(std::string_view channel, std::string_view text);
    static void Write(LogLevel level, std::string_view channel, std::string_view text);

    // Mirrors every line to a file as well (appending); an empty path stops it.
    // Returns false and keeps the previous file when the path cannot be opened.
    static bool SetFile(const std::string& path);
    static void SetStderr(bool on);  // on by default
    // Information lines pass only on these channels; all pass when the list is empty (the
    // default). Warnings and errors always pass.
    static void SetChannels(std::vector<std::string> channels);
    // Replaces the extra sink (there is one); an empty function removes it.
    static void SetSink(Sink sink);
};

// Collects lines while alive and keeps them off stderr; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;  // a whole line equal to text
    void Clear() { lines.clear(); }

private:
    std::vector<std::string> lines;
    Log::Sink previous;
    bool previousStderr = true;
};

}  // namespace Engine
