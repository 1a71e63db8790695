// The mixer on SDL's dummy sound driver: a long clip's samples are kept while it plays and
// let go once it has stopped and another clip is decoded; short ones stay.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resources.h"
#include "frontend/mixer_audio.h"

namespace {

namespace fs = std::filesystem;

// A WAV of silence: 22,050 Hz, 16-bit mono, as the bundled sounds are.
void WriteWav(const fs::path& file, double seconds) {
    const auto frames = static_cast<std::uint32_t>(22050 * seconds);
    const std::uint32_t data = frames * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + data);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(22050), u32(22050 * 2), u16(2), u16(16);
    out << "data";
    u32(data);
    const std::string silence(data, '\0');
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

TEST(MixerAudio, ALongClipsSamplesGoOnceItStoppedAndAnotherIsDecoded) {
    const fs::path dir =
        fs::temp_directory_path() / ("puzzlebox_mixer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteWav(dir / "music.wav", 24);  // 1 MB of samples, as a level's loop
    WriteWav(dir / "click.wav", 0.1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    {
        Frontend::MixerAudioOutput mixer;
        std::string error;
        ASSERT_TRUE(mixer.Open(&error)) << error;
        Engine::AudioClip music{"Music/Level_1", dir / "music.wav", 24, nullptr};
        Engine::AudioClip other{"Music/Level_2", dir / "music.wav", 24, nullptr};
        Engine::AudioClip click{"Sounds/click", dir / "click.wav", 0.1f, nullptr};
        const auto voice = mixer.Play(music, true, 1);
        ASSERT_NE(voice, 0);
        mixer.Play(click, false, 1);
        EXPECT_TRUE(music.playerData) << "kept while it plays";
        mixer.Stop(voice);
        mixer.Play(other, true, 1);
        EXPECT_FALSE(music.playerData) << "let go once stopped";
        ASSERT_TRUE(other.playerData);
        EXPECT_EQ(static_cast<const Mix_Chunk*>(other.playerData.get())->alen, 24u * 22050 * 2)
            << "kept at the sounds' own rate";
        EXPECT_TRUE(click.playerData) << "a short clip stays";
        // Played again, it is decoded again.
        EXPECT_NE(mixer.Play(music, false, 1), 0);
        EXPECT_TRUE(music.playerData);
        EXPECT_TRUE(other.playerData) << "still playing";
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    fs::remove_all(dir);
}

}  // namespace
