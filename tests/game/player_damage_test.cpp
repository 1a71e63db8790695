// A damaged, strange or oversized save is never lost: it is read as far as it is whole,
// and kept aside before the next save replaces it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "records/hex_bytes.h"
#include "records/record_samples.h"
#include "support/player_fixture.h"

using Puzzle::Player;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Level1Done() {
    return Hex(Samples::kLevel1Done);  // puzzle "Level_1", status ab = cd
}

TEST_F(PlayerStoreTest, DamagedSavesKeepOnlyWholeValuesAndAreKeptAside) {
    auto cutInName = Level1Done();
    cutInName.resize(9);  // "Leve" of "Level_1"
    auto cutInStatus = Level1Done();
    cutInStatus.resize(24);  // inside the status value
    auto flipped = Level1Done();
    flipped[3] = 0x04;  // the name's length: "Leve", then garbage
    auto leadingEnd = Level1Done();
    leadingEnd.insert(leadingEnd.begin(), 0xFF);  // reads as an empty record
    auto trailing = Level1Done();
    trailing.push_back(0x00);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> puzzles;
        std::string status;
    } cases[] = {
        {"cut in a name", cutInName, {}, ""},
        {"cut in a status", cutInStatus, {"Level_1"}, ""},
        {"a flipped byte", flipped, {"Leve"}, ""},
        {"an end marker first", leadingEnd, {}, ""},
        {"bytes after the end", trailing, {"Level_1"}, "cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Platform::File::WriteAtomic(SavePath(), c.bytes));
        Restart();
        Engine::LogCapture log;
        EXPECT_EQ(Player::Progress().puzzles, c.puzzles);
        EXPECT_EQ(Player::LoadStatus("ab"), c.status);
        EXPECT_TRUE(log.Contains("File " + SavePath() +
                                 " is cut short or damaged; using what could be read, and the "
                                 "next save writes it whole."));
        Player::AddItem("Key");
        EXPECT_EQ(Bytes(SavePath() + ".damaged"), c.bytes);
        EXPECT_TRUE(
            log.Contains("Kept the old " + SavePath() + " aside as " + SavePath() + ".damaged."));
        Restart();
        EXPECT_TRUE(Player::HasItem("Key"));
        EXPECT_EQ(Player::Progress().puzzles, c.puzzles);
    }
    // The latest three damaged copies are kept.
    EXPECT_EQ(Bytes(SavePath() + ".damaged.1"), leadingEnd);
    EXPECT_EQ(Bytes(SavePath() + ".damaged.2"), flipped);
    EXPECT_FALSE(fs::exists(SavePath() + ".damaged.3"));
}

// Neither a FIFO (which would block the start) nor a huge file is read; both are set aside
// and play starts with empty progress.
TEST_F(PlayerStoreTest, FifosAndHugeFilesAreRefusedWithoutBlocking) {
    Player::GetSetting("sound");
    ASSERT_EQ(::mkfifo(SavePath().c_str(), 0644), 0);
    fs::remove(SettingPath());
    std::ofstream(SettingPath(), std::ios::binary)
        .seekp(17 * 1024 * 1024)
        .put('\xFF');  // sparse, 17 MB
    Restart();
    Engine::LogCapture log;
    EXPECT_TRUE(Player::AllItems().empty());
    EXPECT_EQ(Player::GetSetting("sound"), 1);  // as at a first start
    EXPECT_TRUE(log.Contains("Could not read " + SavePath() +
                             " (not a regular file); playing on from memory."));
    EXPECT_TRUE(log.Contains("Could not read " + SettingPath() +
                             " (17825793 bytes, more than the 16777216 a data file may hold); "
                             "playing on from memory."));
    Player::AddItem("Key");
    Player::SetSetting("sound", 0);
    EXPECT_EQ(fs::status(SavePath() + ".damaged").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::file_size(SettingPath() + ".damaged"), 17u * 1024 * 1024 + 1);
    Restart();
    EXPECT_TRUE(Player::HasItem("Key"));
    EXPECT_EQ(Player::GetSetting("sound"), 0);
}

// What a save cannot hold whole is refused, so a key still matches after a reload.
TEST_F(PlayerStoreTest, KeysAndValuesPastWhatASaveHoldsAreRefused) {
    const std::string tooLong(65536, 'k');
    Player::SaveStatus("door", "open");
    Player::GetSetting("sound");
    Engine::LogCapture log;
    Player::SaveStatus("door", tooLong);
    Player::SaveStatus(tooLong, "x");
    Player::AddItem(tooLong);
    Player::CompletePuzzle(tooLong);
    Player::SetSetting(tooLong, 3);
    EXPECT_EQ(log.Lines().size(), 5u);
    EXPECT_TRUE(log.Contains("Status value " + std::string(40, 'k') +
                             "... (65536 bytes) is longer than the 65535 bytes a save can hold; "
                             "not stored."));
    Restart();
    EXPECT_EQ(Player::LoadStatus("door"), "open");
    EXPECT_EQ(Player::Progress().statuss.size(), 1u);
    EXPECT_TRUE(Player::AllItems().empty());
    EXPECT_TRUE(Player::Progress().puzzles.empty());
    EXPECT_EQ(Player::CurrentSettings().data.size(), 1u);

    const std::string longest(65535, 'v');
    Player::SaveStatus("door", longest);
    Restart();
    EXPECT_EQ(Player::LoadStatus("door"), longest);
}

}  // namespace
