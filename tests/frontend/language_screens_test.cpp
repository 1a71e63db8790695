// The game's texts as players of five scripts see them: headless screenshots of a screen
// under --lang en, ru, zh, ja and ko differ in every text area, and the text layer reports
// no glyph that no font has.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Binary = PUZZLEBOX_PATH;
const fs::path Content = fs::path(PUZZLEBOX_BINARY_DIR) / "content";

std::string Quote(const std::string& arg) {
    std::string out = "'";
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the game headless; its exit status, stdout and stderr together in output.
int RunGame(const std::vector<std::string>& args, std::string& output) {
    std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + Quote(Binary.string());
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Area {
    const char* what;
    SDL_Rect rect;  // screenshot pixels, y down
};

class Shot {
public:
    explicit Shot(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (loaded) surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    ~Shot() { SDL_FreeSurface(surface); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool Loaded() const { return surface != nullptr; }
    Uint32 At(int x, int y) const {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                               y * surface->pitch)[x];
    }

private:
    SDL_Surface* surface = nullptr;
};

// Pixels of area where the two shots differ clearly in some channel.
int Differing(const Shot& a, const Shot& b, const SDL_Rect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Uint32 p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) -
                             static_cast<int>((q >> shift) & 0xFF)) > 48) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

TEST(LanguageScreens, EveryLanguageDrawsItsOwnTextsWithEveryGlyph) {
    ASSERT_TRUE(fs::exists(Binary)) << Binary;
    const fs::path dir =
        fs::temp_directory_path() / ("puzzlebox_languages_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    // The main menu as the game opens: its name, the line below it and three buttons.
    const std::vector<std::string> screen = {};
    const Area areas[] = {{"title", {50, 260, 980, 200}},
                          {"tagline", {70, 445, 940, 110}},
                          {"Continue", {270, 1285, 540, 150}},
                          {"Levels", {270, 1455, 540, 150}},
                          {"Settings", {270, 1625, 540, 150}}};

    const char* languages[] = {"en", "ru", "zh", "ja", "ko"};
    std::map<std::string, std::unique_ptr<Shot>> shots;
    for (const char* lang : languages) {
        SCOPED_TRACE(lang);
        const fs::path png = dir / (std::string(lang) + ".png");
        std::vector<std::string> args = {"--headless", "--content",           Content.string(),
                                         "--data-dir", (dir / lang).string(), "--lang",
                                         lang,         "--screenshot",        png.string()};
        args.insert(args.end(), screen.begin(), screen.end());
        std::string output;
        ASSERT_EQ(RunGame(args, output), 0) << output;
        EXPECT_EQ(output.find("No installed font has"), std::string::npos) << output;
        EXPECT_EQ(output.find("malformed UTF-8"), std::string::npos) << output;
        shots[lang] = std::make_unique<Shot>(png);
        ASSERT_TRUE(shots[lang]->Loaded()) << png;
    }
    // Every two languages differ in the text areas taken together (a brand name may stay).
    for (std::size_t i = 0; i < std::size(languages); ++i) {
        for (std::size_t j = i + 1; j < std::size(languages); ++j) {
            int differing = 0;
            for (const Area& area : areas)
                differing += Differing(*shots[languages[i]], *shots[languages[j]], area.rect);
            EXPECT_GT(differing, 2000)
                << languages[i] << " and " << languages[j] << " show the same texts";
        }
    }
    fs::remove_all(dir);
}

}  // namespace
