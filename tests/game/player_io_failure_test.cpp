// Files that cannot be read or written: one clear line, play from memory, retry later,
// and the file that is there is never lost.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
#include "records/hex_bytes.h"
#include "records/record_samples.h"
#include "support/player_fixture.h"

using Puzzle::Player;
namespace fs = std::filesystem;

TEST_F(PlayerStoreTest, MissingDirectoryPlaysFromMemoryAndSavesOnceItIsThere) {
    const std::string missing = dir + "/later";
    Engine::Device::SetPersistentDataPath(missing);
    Restart();
    Engine::LogCapture log;
    EXPECT_EQ(Player::GetSetting("sound"), 1);
    Player::AddItem("a");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Could not write " + missing +
                                  "/setting.bin (cannot create temporary file: No such file or "
                                  "directory); keeping it in memory and trying again at the next "
                                  "save.");
    EXPECT_TRUE(Player::HasItem("a"));

    fs::create_directory(missing);
    Player::AddItem("b");
    EXPECT_EQ(log.Lines().size(), 2u);
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(PlayerStoreTest, FailedWriteLeavesTheOldFileWhole) {
    Player::AddItem("a");
    const auto before = Bytes(SavePath());
    fs::create_directory(SavePath() + ".tmp");  // the temporary file cannot be created
    Engine::LogCapture log;
    Player::AddItem("b");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Could not write " + SavePath()), std::string::npos);
    EXPECT_EQ(Bytes(SavePath()), before);
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b"}));

    fs::remove(SavePath() + ".tmp");
    Player::AddItem("c");
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PlayerStoreTest, UnreadableFilesAreKeptAsideBeforeTheyAreReplaced) {
    Player::GetSetting("sound");
    Restart();
    // Something that is not a readable file sits where the save and settings go.
    fs::create_directory(SavePath());
    fs::remove(SettingPath());
    fs::create_directory(SettingPath());
    fs::create_directory(SavePath() + "/kept");
    Engine::LogCapture log;
    EXPECT_FALSE(Player::HasItem("a"));
    EXPECT_EQ(Player::GetSetting("sound"), 1);
    EXPECT_TRUE(log.Contains("Could not read " + SavePath() +
                             " (cannot read: Is a directory); playing on from memory."));
    EXPECT_TRUE(fs::is_directory(SettingPath()));  // not written at start

    Player::AddItem("a");
    EXPECT_TRUE(fs::exists(SavePath() + ".unread/kept"));
    Restart();
    EXPECT_TRUE(Player::HasItem("a"));
}

// In a window the files are written behind the frames: in the order asked for, a failed
// write logged on the game's thread, and everything on disk once write-behind stops.
TEST_F(PlayerStoreTest, WritesBehindTheFramesKeepTheirOrderAndTheirFailures) {
    Player::AddItem("a");
    Player::SetWriteBehind(true);
    Engine::LogCapture log;
    for (const char* item : {"b", "c", "d"})
        Player::AddItem(item);
    Player::Reset();  // the delete waits for the writes before it
    Player::AddItem("e");
    Player::SetSetting("language", 3);
    Player::SetWriteBehind(false);
    EXPECT_TRUE(log.Lines().empty());
    Restart();
    EXPECT_EQ(Player::AllItems(), std::vector<std::string>{"e"});
    EXPECT_EQ(Player::GetSetting("language"), 3);

    // A write that fails behind the frames is logged by the game's thread's next delivery,
    // and the next save writes the file whole.
    Player::SetWriteBehind(true);
    fs::create_directory(SavePath() + ".tmp");
    Player::AddItem("f");
    Player::Reload();  // waits for the writer; reads the files as it left them
    Player::DeliverWriteLog();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Could not write " + SavePath()), std::string::npos);
    EXPECT_EQ(Player::AllItems(), std::vector<std::string>{"e"});
    fs::remove(SavePath() + ".tmp");
    Player::AddItem("g");
    Player::SetWriteBehind(false);
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"e", "g"}));
}
