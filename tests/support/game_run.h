// The puzzlebox executable run headless by tests, as CI and bug reports run it: the game
// with arguments, its output, and the pictures it writes.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/player_data.h"
#include "records/serializer.h"

namespace GameRun {

namespace fs = std::filesystem;

inline const fs::path Binary = PUZZLEBOX_PATH;
inline const fs::path Content = fs::path(PUZZLEBOX_BINARY_DIR) / "content";

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr
};

inline std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The game with args; with game false, args are the whole command (a wrapper and the game).
inline Result RunGame(const std::vector<std::string>& args, bool game = true) {
    std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";
    if (game) command += " " + Quote(Binary.string());
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    command += " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game started in the background with args, stdout and stderr going to output; env
// are VARIABLE=value settings put before the offscreen drivers' (which they override).
inline pid_t StartGame(const std::vector<std::string>& args, const fs::path& output,
                       const std::vector<std::string>& env = {}) {
    std::vector<std::string> command = {"env", "SDL_VIDEODRIVER=offscreen",
                                        "SDL_AUDIODRIVER=dummy"};
    command.insert(command.end(), env.begin(), env.end());
    command.push_back(Binary.string());
    command.insert(command.end(), args.begin(), args.end());
    const pid_t child = ::fork();
    if (child != 0) return child;
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// The exit status of a game StartGame started; -1 when a signal ended it, -2 when it was
// still running after timeout seconds (it is killed then).
// peakKb, when given, gets the largest resident size the game reached, in KiB.
inline int FinishGame(pid_t pid, double timeout, long* peakKb = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            return -2;
        }
        ::usleep(10000);
    }
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to timeout seconds for the file to hold text.
inline bool WaitForText(const fs::path& file, const std::string& text, double timeout) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadText(file).find(text) != std::string::npos) return true;
        ::usleep(20000);
    }
    return false;
}

// A stored file's bytes as the record it holds; no bytes read as an empty one.
template <typename T>
T Record(const std::string& bytes) {
    return VantorLib::Order::Serializer::DeserializeBinary<T>(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A save file's bytes as the player's record.
inline Puzzle::Data::PlayerData SaveOf(const std::string& bytes) {
    return Record<Puzzle::Data::PlayerData>(bytes);
}

// The puzzles a save file holds as completed.
inline std::vector<std::string> Completed(const fs::path& save) {
    return SaveOf(ReadText(save)).puzzles;
}

// Whether a log holds a line (or any text).
inline bool Has(const std::string& log, const std::string& line) {
    return log.find(line) != std::string::npos;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// How many lines of a log hold a text.
inline int Count(const std::string& log, const std::string& text) {
    int n = 0;
    for (const std::string& line : Lines(log))
        n += line.find(text) != std::string::npos;
    return n;
}

// A replay's commands without comments and blank lines.
inline std::vector<std::string> Commands(const std::string& replay) {
    std::vector<std::string> out;
    for (std::string line : Lines(replay)) {
        line = line.substr(0, line.find('#'));
        const auto end = line.find_last_not_of(" \t\r");
        if (end != std::string::npos) out.push_back(line.substr(0, end + 1));
    }
    return out;
}

// A level's walkthrough up to (not including) its first command starting with `until`.
inline std::string WalkthroughUntil(int level, const std::string& until) {
    const std::string name = "Level_" + std::to_string(level);
    std::string out;
    for (const std::string& command :
         Commands(ReadText(Content / "Replays" / (name + ".replay")))) {
        if (command.starts_with(until)) return out;
        out += command + "\n";
    }
    ADD_FAILURE() << "no command " << until << " in " << name;
    return out;
}

class LevelRun : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("puzzlebox_level_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(fs::exists(Binary)) << Binary;
        ASSERT_TRUE(fs::exists(Content / "Scripts" / "Level_1.ord")) << "content not built";
    }
    void TearDown() override { fs::remove_all(dir); }

    Result Play(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless",
                                         "--content",
                                         Content.string(),
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--log",
                                         (dir / "log.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunGame(args);
    }
    // Plays `replay` in the level as a run of its own, its replay and log named after it
    // and its data in dir/name unless given; returns the log.
    std::string PlayLevel(const std::string& level, const std::string& name,
                          const std::string& replay, fs::path data = {}) {
        if (data.empty()) data = dir / name;
        const fs::path replayFile = dir / (name + ".replay");
        const fs::path log = dir / (name + ".txt");
        std::ofstream(replayFile) << replay;
        const Result run =
            RunGame({"--headless", "--content", Content.string(), "--data-dir", data.string(),
                     "--log", log.string(), "--level", level, "--replay", replayFile.string()});
        EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
        return ReadText(log);
    }
    fs::path dir;
};

struct Rgb {
    int r, g, b;
};

class Picture {
public:
    explicit Picture(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (loaded) surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    ~Picture() { SDL_FreeSurface(surface); }
    bool Loaded() const { return surface != nullptr; }
    int Width() const { return surface->w; }
    int Height() const { return surface->h; }
    Rgb At(int x, int y) const {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        const Uint32 p = row[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>(p & 0xFF)};
    }

private:
    SDL_Surface* surface = nullptr;
};

inline void ExpectNear(Rgb got, Rgb want, const char* what) {
    constexpr int tolerance = 14;
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

}  // namespace GameRun
