// The player store on any save and settings bytes: it loads without failing, and what it
// holds after a save and a reload is what it held before.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "engine/device.h"
#include "engine/log.h"
#include "fuzz_support.h"
#include "platform/file.h"
#include "player/player.h"

namespace {

const std::string& Directory() {
    static const FuzzDataDirectory dir;
    Engine::Log::SetStderr(false);
    return dir.path;
}

}  // namespace

// The first byte splits the rest into the save and the settings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string& dir = Directory();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::size_t split = std::min<std::size_t>(data[0], rest.size());
    Platform::File::WriteAtomic(dir + "/save.bin", rest.first(split));
    Platform::File::WriteAtomic(dir + "/setting.bin", rest.subspan(split));

    Puzzle::Player::Reload();
    const Puzzle::Data::PlayerData progress = Puzzle::Player::Progress();
    const Puzzle::Data::Settings settings = Puzzle::Player::CurrentSettings();
    Puzzle::Player::Save();
    if (!settings.data.empty()) {
        Puzzle::Player::SetSetting(settings.data[0].key, settings.data[0].value);
    }
    Puzzle::Player::Reload();
    FUZZ_CHECK(Puzzle::Player::Progress() == progress);
    if (!settings.data.empty()) FUZZ_CHECK(Puzzle::Player::CurrentSettings() == settings);
    Puzzle::Player::Reload();
    return 0;
}
