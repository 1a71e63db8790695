// Replays: scripts of player input, one command a line (format in docs/replay.md), parsed
// into commands and played against a world a frame at a time; and the recorder that writes
// a player's input in the same format.
//
// Points in a replay are pixels of the reference canvas, origin top-left, y down, as on a
// screenshot; the engine's screen space has y up, so every point is flipped on the way in.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace Engine {
class SceneObject;
class World;
}  // namespace Engine

namespace Frontend {

// A point as written: pixels, or "@NAME" for the centre of an object found when it runs.
struct ReplayPoint {
    Engine::Vec2 pixel;  // top-left origin, y down
    std::string name;    // non-empty for @NAME
};

// The longest wait or drag a replay may hold, in seconds.
inline constexpr int kMaxReplaySeconds = 3600;
// The largest replay file read.
inline constexpr std::size_t kMaxReplayBytes = 4u << 20;

struct ReplayCommand {
    enum class Kind { Wait, Tap, Drag, Down, Move, Up, Accel, Screenshot, Back, Key };
    Kind kind = Kind::Wait;
    int line = 0;
    std::vector<ReplayPoint> points;
    float seconds = 0;  // wait; drag duration
    Engine::Vec3 acceleration;
    std::string file;  // screenshot; the key's name for Key
};

struct Replay {
    std::string label;  // the file name, for messages
    std::vector<ReplayCommand> commands;
};

// On error returns none and sets error to "LABEL:LINE: what was wrong".
std::optional<Replay> ParseReplay(std::string_view text, std::string_view label,
                                  std::string* error);
std::optional<Replay> LoadReplay(const std::string& file, std::string* error);

// Screen point (engine space, y up) of a replay point; null object for an unknown name.
Engine::Vec2 CanvasToScreen(Engine::Vec2 pixel);
Engine::Vec2 ScreenToCanvas(Engine::Vec2 screen);
// The first object of that name active in the hierarchy, depth-first from the root.
Engine::SceneObject* FindActiveByName(Engine::SceneObject& root, std::string_view name);

class ReplayPlayer {
public:
    struct Hooks {
        // Runs one frame; false when the run must stop (its time is up).
        std::function<bool()> stepFrame;
        // Writes the current frame; false with error set when it cannot.
        std::function<bool(const std::string& file, std::string* error)> screenshot;
        // The phone's Back key; false when it closes the game, which ends the replay.
        std::function<bool()> back;
        // An author's key ("F1", "F2", "F3"); ignored when not set.
        std::function<void(const std::string& key)> key;
    };

    ReplayPlayer(Engine::World& world, Hooks hooks, float step);

    // Plays every command in order. False with error set ("LABEL:LINE: …") when a command
    // cannot run; true when the replay ended or a frame asked to stop.
    bool Play(const Replay& replay, std::string* error);

private:
    bool Frames(int count);
    std::optional<Engine::Vec2> Resolve(const Replay& replay, const ReplayCommand& command,
                                        const ReplayPoint& point, std::string* error);

    Engine::World& world;
    Hooks hooks;
    float step;
    bool stopped = false;
};

// Writes a player's input as a replay: waits between events in game time, points in
// canvas pixels (top-left origin).
class ReplayRecorder {
public:
    ReplayRecorder() = default;
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    bool Open(const std::string& file, std::string_view level);
    bool IsOpen() const { return out != nullptr; }
    // time is the game time of the frame the input goes into; screen points have y up.
    void Down(Engine::Vec2 screen, float time);
    void Move(Engine::Vec2 screen, float time);
    void Up(Engine::Vec2 screen, float time);
    void Accel(Engine::Vec3 acceleration, float time);
    void Back(float time);
    void Close();

private:
    void Command(const std::string& text, float time);
    std::FILE* out = nullptr;
    float clock = 0;  // game time at which the next written command would run
    std::string lastMove;
};

}  // namespace Frontend
