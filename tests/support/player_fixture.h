// A fresh persistent-data directory for each test, and a store that reads it anew.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device.h"
#include "platform/file.h"
#include "player/player.h"
#include "records/serializer.h"

class PlayerStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "puzzlebox-player-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Engine::Device::SetPersistentDataPath(dir);
        Puzzle::Player::Reload();
    }
    void TearDown() override {
        Puzzle::Player::Reload();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // A restart of the game: memory is gone, the files stay.
    static void Restart() { Puzzle::Player::Reload(); }

    std::string SavePath() const { return dir + "/save.bin"; }
    std::string SettingPath() const { return dir + "/setting.bin"; }
    std::vector<std::uint8_t> Bytes(const std::string& path) const {
        auto bytes = Platform::File::ReadAll(path);
        EXPECT_TRUE(bytes.has_value()) << path;
        return bytes.value_or(std::vector<std::uint8_t>{});
    }

    std::string dir;
};
