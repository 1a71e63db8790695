#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/echo.h"

namespace Engine {
namespace {

constexpr std::size_t kMaxMessage = 16384;  // a message of templates nested 64 deep fits

struct LogState {
    bool toStderr = true;
    std::vector<std::string> channels;  // empty: every channel
    std::ofstream file;
    Log::Sink sink;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Info(std::string_view channel, std::string_view text) {
    Write(LogLevel::Info, channel, text);
}
void Log::Warning(std::string_view channel, std::string_view text) {
    Write(LogLevel::Warning, channel, text);
}
void Log::Error(std::string_view channel, std::string_view text) {
    Write(LogLevel::Error, channel, text);
}

void Log::Write(LogLevel level, std::string_view channel, std::string_view text) {
    LogState& state = State();
    if (level == LogLevel::Info && !state.channels.empty() &&
        std::find(state.channels.begin(), state.channels.end(), channel) == state.channels.end())
        return;
    // One message is one line: a newline or other control byte in it (a name read from a
    // file, say) is escaped, so it cannot forge a line of its own; and however long a name
    // it quotes, the line stays readable.
    std::string escaped;
    const bool plain =
        text.size() <= kMaxMessage && std::none_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        });
    if (!plain) text = escaped = Echo(text, kMaxMessage);
    if (state.sink) state.sink(level, channel, text);
    if (!state.toStderr && !state.file.is_open()) return;
    std::string line;
    line.reserve(channel.size() + text.size() + 4);
    line += '[';
    AppendEscaped(line, channel);
    line += "] ";
    line += text;
    line += '\n';
    if (state.toStderr) std::fwrite(line.data(), 1, line.size(), stderr);
    if (state.file.is_open())
        state.file.write(line.data(), static_cast<std::streamsize>(line.size())).flush();
}

bool Log::SetFile(const std::string& path) {
    LogState& state = State();
    if (path.empty()) {
        state.file.close();
        return true;
    }
    std::ofstream next(path, std::ios::app);
    if (!next) return false;
    state.file = std::move(next);
    return true;
}

void Log::SetStderr(bool on) {
    State().toStderr = on;
}

void Log::SetChannels(std::vector<std::string> channels) {
    State().channels = std::move(channels);
}

void Log::SetSink(Sink sink) {
    State().sink = std::move(sink);
}

LogCapture::LogCapture() {
    previous = std::move(State().sink);
    State().sink = [this](LogLevel, std::string_view, std::string_view text) {
        lines.emplace_back(text);
    };
    previousStderr = State().toStderr;
    Log::SetStderr(false);
}

LogCapture::~LogCapture() {
    State().sink = std::move(previous);
    Log::SetStderr(previousStderr);  // a capture inside another keeps the outer one quiet
}

bool LogCapture::Contains(std::string_view text) const {
    for (const std::string& line : lines) {
        if (line == text) return true;
    }
    return false;
}

}  // namespace Engine
