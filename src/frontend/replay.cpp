// Replays. Sections: tokens, numbers and names · canvas and screen points · finding a named
// object · the reader (LoadReplay) · the player (frames, then the commands in order) · the
// recorder.
#include "frontend/replay.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/device.h"
#include "engine/echo.h"
#include "engine/headless.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Frontend {
namespace {

// Splits on spaces and tabs only, and no token is ever empty, since runs of blanks are skipped and
// trailing blanks add nothing. The parser relies on that when it looks at a token's first
// character. The views point into the caller's text, so they must not outlive it. For example,
// "tap  10 20 " gives "tap", "10" and "20".
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token must be one finite number. from_chars takes no leading plus, so one is dropped
// first; it also stops at the first character that doesn't fit, so "1.5x" is refused because ptr
// falls short of end. It reads "inf" and "nan" too, hence the isfinite test, which keeps such
// values out of later frame counts and points.
bool Number(std::string_view text, float& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

// A replay comes from outside (a bug report), so the files it writes stay below the working
// directory and are pictures only.
bool SafeScreenshotName(std::string_view name) {
    // At least one character must stand before the extension, and the comparison is
    // case-sensitive, so "a.PNG" is refused.
    if (name.size() < 5 || name.substr(name.size() - 4) != ".png") return false;
    if (name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Compares each part between slashes as a whole, so "a/../b.png" is refused while "a..b.png"
    // passes. After the last part start becomes size + 1, which ends the loop.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        if (name.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

// The first part of a relative path that is a symbolic link as the disk stands; empty when
// none is. A replay's file must not lead out of the working directory through one.
std::string LinkOnTheWay(std::string_view name) {
    // Tests ever longer prefixes: for "shots/a/b.png" these are "shots", "shots/a" and the full
    // name. The search starts at index 1, which suits a name with no leading slash, as the parser
    // demands.
    std::size_t slash = 0;
    while (slash != std::string_view::npos) {
        slash = name.find('/', slash + 1);
        const std::string part(name.substr(0, slash));
        struct stat info;
        // lstat looks at the entry itself where stat would follow the link and hide it. A part
        // that doesn't exist yet makes lstat fail and counts as no link.
        if (::lstat(part.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return part;
    }
    return {};
}

// Rounds to thousandths and then writes the shortest text that reads back as the same float, so
// 0.48333 becomes "0.483" and 2.0 becomes "2". to_chars ignores the locale, so the decimal
// separator is a point, as Number needs.
std::string Format(float value) {
    char buffer[32];
    const float rounded = std::round(value * 1000) / 1000;
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

}  // namespace

// The flip is its own inverse, so ScreenToCanvas uses the same formula: canvas y 0, the top edge,
// becomes the reference height on screen, and back again.
Engine::Vec2 CanvasToScreen(Engine::Vec2 pixel) {
    return {pixel.x, Engine::World::ReferenceSize.y - pixel.y};
}

Engine::Vec2 ScreenToCanvas(Engine::Vec2 screen) {
    return {screen.x, Engine::World::ReferenceSize.y - screen.y};
}

// A parent is tested before its children, and children in index order, so the first match wins
// when names repeat. An object that is itself inactive cuts off its whole subtree.
Engine::SceneObject* FindActiveByName(Engine::SceneObject& root, std::string_view name) {
    if (!root.ActiveSelf()) return nullptr;
    if (root.Name() == name && root.ActiveInHierarchy()) return &root;
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        if (Engine::SceneObject* found = FindActiveByName(root.Child(i), name)) return found;
    }
    return nullptr;
}

// Goes through the text line by line and stops at the first error, so the caller gets either every
// command or none. Blank and comment-only lines produce no command but still count, which keeps
// the numbers in messages in step with the file.
std::optional<Replay> ParseReplay(std::string_view text, std::string_view label,
                                  std::string* error) {
    Replay replay;
    replay.label = std::string(label);
    int lineNumber = 0;
    std::size_t at = 0;
    // The bound includes text.size(), so a last line without a newline is read like the others;
    // after a final newline this gives one empty line more, which is skipped.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        // A comment starts at any '#', even inside a word, so an @NAME cannot contain one; nor can
        // it contain a blank, because of how tokens are split.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        // Lines may end in CR LF, and the file is read in binary, so the CR has to go here or it
        // would stick to the last token and spoil a number or name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty()) continue;

        auto fail = [&](const std::string& what) {
            if (error) *error = replay.label + ":" + std::to_string(lineNumber) + ": " + what;
            return std::nullopt;
        };
        ReplayCommand command;
        command.line = lineNumber;
        const std::string_view verb = tokens[0];
        // Index of the first token not yet used. The point reader moves it on by one for @NAME and
        // by two for a pair of numbers, so the verbs can tell afterwards whether anything is left
        // over.
        std::size_t next = 1;
        // Reads a point at tokens[next]: "@NAME" or two numbers.
        auto point = [&](ReplayPoint& out) {
            if (next >= tokens.size()) return false;
            if (tokens[next].front() == '@') {
                out.name = std::string(tokens[next].substr(1));
                ++next;
                return !out.name.empty();
            }
            if (next + 1 >= tokens.size()) return false;
            if (!Number(tokens[next], out.pixel.x) || !Number(tokens[next + 1], out.pixel.y)) {
                return false;
            }
            next += 2;
            return true;
        };
        auto points = [&](int count) {
            for (int i = 0; i < count; ++i) {
                ReplayPoint p;
                if (!point(p)) return false;
                command.points.push_back(std::move(p));
            }
            return true;
        };
        const std::string usage = "'" + Engine::Echo(verb) + "' expects ";

        // Times are counted in frames as ints, and a longer replay is a mistake anyway.
        auto tooLong = [&](std::string_view token) {
            return fail("'" + Engine::Echo(verb) + "' time " + Engine::Echo(token) +
                        " is out of range (0 to " + std::to_string(kMaxReplaySeconds) +
                        " seconds)");
        };
        if (verb == "wait") {
            command.kind = ReplayCommand::Kind::Wait;
            if (tokens.size() != 2 || !Number(tokens[1], command.seconds) || command.seconds < 0) {
                return fail(usage + "a number of seconds");
            }
            if (command.seconds > kMaxReplaySeconds) return tooLong(tokens[1]);
        } else if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
            command.kind = verb == "tap"    ? ReplayCommand::Kind::Tap
                           : verb == "down" ? ReplayCommand::Kind::Down
                           : verb == "move" ? ReplayCommand::Kind::Move
                                            : ReplayCommand::Kind::Up;
            // Leftover tokens are an error, so "tap 10 20 30" is refused instead of losing its
            // last number.
            if (!points(1) || next != tokens.size()) return fail(usage + "a point: X Y or @NAME");
        } else if (verb == "drag") {
            command.kind = ReplayCommand::Kind::Drag;
            // Stands when no duration is written; at a step of 1/60 second it comes to 18 moves.
            command.seconds = 0.3f;
            if (!points(2)) return fail(usage + "two points and optional seconds");
            if (next < tokens.size()) {
                if (next + 1 != tokens.size() || !Number(tokens[next], command.seconds) ||
                    command.seconds < 0) {
                    return fail(usage + "two points and optional seconds");
                }
                if (command.seconds > kMaxReplaySeconds) return tooLong(tokens[next]);
            }
        } else if (verb == "accel") {
            command.kind = ReplayCommand::Kind::Accel;
            Engine::Vec3& a = command.acceleration;
            if (tokens.size() != 4 || !Number(tokens[1], a.x) || !Number(tokens[2], a.y) ||
                !Number(tokens[3], a.z)) {
                return fail(usage + "X Y Z");
            }
        } else if (verb == "back") {
            command.kind = ReplayCommand::Kind::Back;
            if (tokens.size() != 1) return fail(usage + "nothing after it");
        } else if (verb == "key") {
            command.kind = ReplayCommand::Kind::Key;
            if (tokens.size() != 2 ||
                (tokens[1] != "F1" && tokens[1] != "F2" && tokens[1] != "F3")) {
                return fail(usage + "F1, F2 or F3");
            }
            command.file = std::string(tokens[1]);
        } else if (verb == "screenshot") {
            command.kind = ReplayCommand::Kind::Screenshot;
            if (tokens.size() != 2) return fail(usage + "one file name");
            command.file = std::string(tokens[1]);
            // Checks only the spelling of the name. Symbolic links are looked for when the command
            // runs, since the disk may change in between.
            if (!SafeScreenshotName(command.file)) {
                return fail("screenshot file must be a relative path ending in .png, without '..'");
            }
        } else {
            return fail("unknown command '" + Engine::Echo(verb) + "'");
        }
        replay.commands.push_back(std::move(command));
    }
    return replay;
}

std::optional<Replay> LoadReplay(const std::string& file, std::string* error) {
    std::error_code ec;
    // Tested first because on some systems a directory opens as a stream without error and only
    // fails on reading. The error_code overload keeps a failed query from throwing; the open below
    // then decides.
    if (std::filesystem::is_directory(file, ec)) {
        if (error) *error = "cannot read replay " + file + ": it is a directory";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read replay " + file;
        return std::nullopt;
    }
    // Read in pieces up to the bound, so that a device or a huge file costs nothing.
    std::string text;
    char chunk[65536];
    // The last piece is usually short: read then reports failure although gcount is above zero, so
    // both are tested. The next round gets nothing and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Checked after each piece, so at most one chunk beyond the bound is ever held. A file of
        // exactly kMaxReplayBytes is accepted.
        if (text.size() > kMaxReplayBytes) {
            if (error) {
                *error = "cannot read replay " + file + ": more than the " +
                         std::to_string(kMaxReplayBytes) + " bytes a replay may hold";
            }
            return std::nullopt;
        }
    }
    // The loop ends the same way at the end of the file and on a read error; bad() tells them
    // apart, so that half a file is not played as a whole one.
    if (in.bad()) {
        if (error) *error = "cannot read replay " + file;
        return std::nullopt;
    }
    return ParseReplay(text, file, error);
}

ReplayPlayer::ReplayPlayer(Engine::World& world, Hooks hooks, float step)
    : world(world), hooks(std::move(hooks)), step(step) {}

// Runs up to count frames and returns false once the run has stopped. The stopped flag is never
// cleared, so after that no more frames run and a later Play does no more commands.
bool ReplayPlayer::Frames(int count) {
    for (int i = 0; i < count && !stopped; ++i) {
        if (!hooks.stepFrame()) stopped = true;
    }
    return !stopped;
}

// Names are looked up when the command runs, not when the replay is parsed, so a command can aim
// at an object that earlier commands brought up.
std::optional<Engine::Vec2> ReplayPlayer::Resolve(const Replay& replay,
                                                  const ReplayCommand& command,
                                                  const ReplayPoint& point, std::string* error) {
    if (point.name.empty()) return CanvasToScreen(point.pixel);
    Engine::SceneObject* object = FindActiveByName(world.Root(), point.name);
    if (!object) {
        if (error) {
            *error = replay.label + ":" + std::to_string(command.line) +
                     ": no active object named '" + Engine::Echo(point.name) + "'";
        }
        return std::nullopt;
    }
    return Engine::HeadlessDriver::CenterOf(*object);
}

bool ReplayPlayer::Play(const Replay& replay, std::string* error) {
    using Kind = ReplayCommand::Kind;
    Engine::EventSystem& events = world.Events();
    // All points of a command are resolved before any of its input is sent. An unknown name
    // therefore fails without leaving the pointer down, and a drag keeps the end point it had at
    // the start even if the object moves meanwhile.
    for (const ReplayCommand& command : replay.commands) {
        if (stopped) return true;
        std::vector<Engine::Vec2> at;
        for (const ReplayPoint& p : command.points) {
            std::optional<Engine::Vec2> screen = Resolve(replay, command, p, error);
            if (!screen) return false;
            at.push_back(*screen);
        }
        switch (command.kind) {
            case Kind::Wait: {
                // Whole frames until at least the time has passed (the tolerance takes up
                // rounding in S / step, but a wait of any length runs a frame).
                const int frames =
                    command.seconds > 0
                        ? std::max(1, static_cast<int>(std::ceil(command.seconds / step - 1e-3f)))
                        : 0;
                // At a step of 1/60 second, 0.5 seconds gives 30 frames and 0.51 gives 31, while
                // "wait 0" runs none.
                Frames(frames);
                break;
            }
            case Kind::Tap:
                // Press and release fall in different frames, so the game sees the pointer held
                // for one frame. If the run stops after the first, the release is not sent.
                events.PointerDown(at[0]);
                if (!Frames(1)) break;
                events.PointerUp(at[0]);
                Frames(1);
                break;
            case Kind::Drag: {
                events.PointerDown(at[0]);
                if (!Frames(1)) break;
                // Even a duration of 0 makes one move, straight to the end point. With the frames
                // for press and release, a drag of 0.3 seconds at 1/60 takes 1 + 18 + 1 = 20
                // frames.
                const int frames =
                    std::max(1, static_cast<int>(std::lround(command.seconds / step)));
                for (int i = 1; i <= frames; ++i) {
                    const float t = static_cast<float>(i) / static_cast<float>(frames);
                    events.PointerMove(at[0] + (at[1] - at[0]) * t);
                    // Leaves only the inner loop; the test of stopped after it is what skips the
                    // release.
                    if (!Frames(1)) break;
                }
                if (stopped) break;
                events.PointerUp(at[1]);
                Frames(1);
                break;
            }
            case Kind::Down:
                events.PointerDown(at[0]);
                Frames(1);
                break;
            case Kind::Move:
                events.PointerMove(at[0]);
                Frames(1);
                break;
            case Kind::Up:
                events.PointerUp(at[0]);
                Frames(1);
                break;
            case Kind::Accel:
                // Runs no frame, so the new value is first seen by the frame of a later command,
                // such as a wait.
                Engine::Device::SetAcceleration(command.acceleration);
                break;
            case Kind::Back:
                // Without a back hook the command still takes its frame, which keeps the timing of
                // what follows.
                if (hooks.back && !hooks.back()) {
                    stopped = true;  // the game closed
                    break;
                }
                Frames(1);
                break;
            case Kind::Key:
                if (hooks.key) hooks.key(command.file);
                break;
            case Kind::Screenshot: {
                std::string why;
                // Looked up right before the write, because earlier commands or other programs may
                // have changed the disk since parsing.
                if (const std::string link = LinkOnTheWay(command.file); !link.empty()) {
                    if (error) {
                        *error = replay.label + ":" + std::to_string(command.line) +
                                 ": screenshot " + command.file + ": " + link +
                                 " is a symbolic link, which a replay does not write through";
                    }
                    return false;
                }
                if (!hooks.screenshot(command.file, &why)) {
                    if (error)
                        *error = replay.label + ":" + std::to_string(command.line) + ": " + why;
                    return false;
                }
                break;
            }
        }
    }
    return true;
}

ReplayRecorder::~ReplayRecorder() {
    Close();
}

// Ends any recording still open, then empties the file if it exists. The header lines start with
// '#', so the parser skips them. The level is printed with an explicit length because a
// string_view need not end in a null.
bool ReplayRecorder::Open(const std::string& file, std::string_view level) {
    Close();
    out = std::fopen(file.c_str(), "w");
    if (!out) return false;
    std::fprintf(out, "# Recorded input; play it with --headless --replay.\n");
    if (!level.empty()) {
        std::fprintf(out, "# Level: %.*s\n", static_cast<int>(level.size()), level.data());
    }
    clock = 0;
    lastMove.clear();
    return true;
}

// Keeps clock at the time the replay will have reached after the lines written so far. After a
// "down" at 1.0 clock is about 1.017; a "move" at 1.5 then writes "wait 0.483" first. A gap of up
// to half a frame is taken as rounding and writes no wait.
void ReplayRecorder::Command(const std::string& text, float time) {
    if (!out) return;
    // Each pointer command of a replay takes one frame.
    constexpr float frame = 1.0f / 60.0f;
    if (time > clock + frame / 2) {
        std::fprintf(out, "wait %s\n", Format(time - clock).c_str());
        clock = time;
    }
    std::fprintf(out, "%s\n", text.c_str());
    // Flushed after every command, so what was recorded so far survives if the game crashes.
    std::fflush(out);
    clock += frame;
}

namespace {
std::string PointText(Engine::Vec2 screen) {
    const Engine::Vec2 p = ScreenToCanvas(screen);
    return std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y));
}
}  // namespace

void ReplayRecorder::Down(Engine::Vec2 screen, float time) {
    // Forgetting the last move lets a move to the same pixel be written again after a press; Up
    // and Back do the same.
    lastMove.clear();
    Command("down " + PointText(screen), time);
}

void ReplayRecorder::Move(Engine::Vec2 screen, float time) {
    std::string text = "move " + PointText(screen);
    // Compared after rounding to whole pixels, so a pointer that holds still or drifts within a
    // pixel adds no lines. The skipped time is not lost: clock stays behind, and the next
    // command's wait covers it.
    if (text == lastMove) return;
    lastMove = text;
    Command(text, time);
}

void ReplayRecorder::Up(Engine::Vec2 screen, float time) {
    lastMove.clear();
    Command("up " + PointText(screen), time);
}

// Writes its own line instead of going through Command, because clock must not advance by a frame
// here; otherwise later waits would come out too short.
void ReplayRecorder::Accel(Engine::Vec3 a, float time) {
    if (!out) return;
    // Acceleration takes no frame of its own.
    if (time > clock + 1.0f / 120.0f) {
        std::fprintf(out, "wait %s\n", Format(time - clock).c_str());
        clock = time;
    }
    std::fprintf(out, "accel %s %s %s\n", Format(a.x).c_str(), Format(a.y).c_str(),
                 Format(a.z).c_str());
    std::fflush(out);
}

void ReplayRecorder::Back(float time) {
    lastMove.clear();
    Command("back", time);
}

// May be called repeatedly, as Open and the destructor do: the null pointer marks the recorder
// closed, and writes after that are ignored.
void ReplayRecorder::Close() {
    if (out) std::fclose(out);
    out = nullptr;
}

}  // namespace Frontend
