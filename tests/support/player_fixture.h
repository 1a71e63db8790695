// A fresh persistent-data directory for each test, and a store that reads it anew.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device.h"
#include "platform/file.h"
#include "player/player.h"
#include "records/serializer.h"

// Runs body with the effective user nobody when the test runs as root, so that file modes
// count; the directory becomes nobody's for good.
template <class Body>
void AsOrdinaryUser(const std::string& dir, Body body) {
    if (::geteuid() != 0) return body();
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
    body();
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
}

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
