// The player store against real files in a fresh directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log.h"
#include "platform/base64.h"
#include "records/hex_bytes.h"
#include "records/record_samples.h"
#include "support/player_fixture.h"

using Puzzle::Player;
using VantorLib::Order::Serializer;
namespace fs = std::filesystem;

TEST_F(PlayerStoreTest, FirstStartWritesOnlyTheDefaultSoundSetting) {
    EXPECT_EQ(Player::GetSetting("sound"), 1);
    // A setting that was never stored reads as 0 and is not added to the file, as the byte
    // comparison below shows.
    EXPECT_EQ(Player::GetSetting("language"), 0);
    EXPECT_EQ(ToHex(Bytes(SettingPath())), Samples::kSoundOn);
    // Reading settings alone creates no save, and no temporary file is left from writing the
    // default.
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_FALSE(fs::exists(SavePath() + ".tmp"));
    EXPECT_FALSE(fs::exists(SettingPath() + ".tmp"));
}

TEST_F(PlayerStoreTest, ProgressIsSavedAtEachChangeAndReadAfterARestart) {
    Player::CompletePuzzle("Level_1");
    Player::SaveStatus("ab", "cd");
    // Each change is on disk when its call returns, so the file can be compared without a restart.
    EXPECT_EQ(ToHex(Bytes(SavePath())), Samples::kLevel1Done);

    Player::AddItem("key");
    Player::SetSetting("language", 10);
    Restart();
    EXPECT_TRUE(Player::PuzzleCompleted("Level_1"));
    // Puzzle names match by exact case.
    EXPECT_FALSE(Player::PuzzleCompleted("level_1"));
    EXPECT_TRUE(Player::HasItem("key"));
    EXPECT_EQ(Player::LoadStatus("ab"), "cd");
    EXPECT_EQ(Player::LoadStatus("missing"), "");
    EXPECT_EQ(Player::GetSetting("language"), 10);
    EXPECT_EQ(Player::GetSetting("sound"), 1);
}

TEST_F(PlayerStoreTest, UnchangedListsWriteNothing) {
    Player::AddItem("a");
    Player::CompletePuzzle("p");
    // With the file gone, any write would bring it back, so its absence afterwards shows that the
    // repeated calls wrote nothing.
    fs::remove(SavePath());
    Player::AddItem("a");
    Player::CompletePuzzle("p");
    Player::RemoveItem("not held");
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_EQ(Player::AllItems(), std::vector<std::string>{"a"});

    // A setting is written again even when its value stays.
    fs::remove(SettingPath());
    Player::SetSetting("sound", 1);
    EXPECT_EQ(ToHex(Bytes(SettingPath())), Samples::kSoundOn);
}

TEST_F(PlayerStoreTest, CurrentItemCountsOnlyWhileHeld) {
    Player::ActiveItem("a");  // not held: nothing changes
    Player::AddItem("a");
    // The earlier ActiveItem call was dropped rather than remembered, so adding the item later
    // does not make it current.
    EXPECT_FALSE(Player::UsingItem("a"));
    Player::ActiveItem("a");
    EXPECT_TRUE(Player::UsingItem("a"));
    // Removing the item leaves its name set as current. UsingItem needs both the name and the held
    // item, so it turns false here and true again once the item is back.
    Player::RemoveItem("a");
    EXPECT_FALSE(Player::UsingItem("a"));
    Player::AddItem("a");
    EXPECT_TRUE(Player::UsingItem("a"));  // still named as current

    Player::Reset();
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_FALSE(Player::UsingItem("a"));
    Player::AddItem("a");
    EXPECT_TRUE(Player::UsingItem("a"));  // Reset leaves the current item named
    Player::DeactiveItem();
    EXPECT_FALSE(Player::UsingItem("a"));
}

TEST_F(PlayerStoreTest, GlobalsLiveInMemoryUntilRestartOrReset) {
    Player::SetGlobal("g", "1");
    Player::SetGlobal("g", "2");
    EXPECT_EQ(Player::GetGlobal("g", "init"), "2");
    Player::Reset();
    // The second argument is what comes back when the global is not set.
    EXPECT_EQ(Player::GetGlobal("g", "init"), "init");
    Player::SetGlobal("g", "3");
    Restart();
    EXPECT_EQ(Player::GetGlobal("g", "init"), "init");
}

TEST_F(PlayerStoreTest, ResetKeepsSettingsAndWritesNoSave) {
    Player::SetSetting("sound", 0);
    Player::AddItem("a");
    Player::Reset();
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_TRUE(Player::AllItems().empty());
    // The restart shows that the reset reached the disk and not just the memory.
    Restart();
    EXPECT_EQ(Player::GetSetting("sound"), 0);
    EXPECT_TRUE(Player::AllItems().empty());
}

TEST_F(PlayerStoreTest, StatusesChangeInPlace) {
    Player::SaveStatus("a", "1");
    Player::SaveStatus("b", "2");
    Player::SaveStatus("a", "3");
    // An empty value keeps its pair, so the list still has two entries after the restart, in the
    // order in which the keys were first saved.
    Player::SaveStatus("b", "");
    Restart();
    const auto& statuss = Player::Progress().statuss;
    ASSERT_EQ(statuss.size(), 2u);
    EXPECT_EQ(statuss[0].key, "a");
    EXPECT_EQ(statuss[0].value, "3");
    EXPECT_EQ(statuss[1].key, "b");
    EXPECT_EQ(Player::LoadStatus("b"), "");

    // A save written elsewhere may hold a key twice: every pair with the key changes.
    Puzzle::Data::PlayerData twice;
    // The three pairs are a, b, a, each with an empty value.
    for (const char* key : {"a", "b", "a"})
        twice.statuss.emplace_back().key = key;
    // This goes round the store, which still has the old progress in memory; the Restart that
    // follows makes it read the new file.
    ASSERT_TRUE(Platform::File::WriteAtomic(SavePath(), Serializer::SerializeBinary(twice)));
    Restart();
    // Both pairs named "a" become "x" while "b" stays empty, and the duplicate is not merged away:
    // the list reads x, empty, x.
    Player::SaveStatus("a", "x");
    Restart();
    ASSERT_EQ(Player::Progress().statuss.size(), 3u);
    EXPECT_EQ(Player::Progress().statuss[0].value, "x");
    EXPECT_EQ(Player::Progress().statuss[1].value, "");
    EXPECT_EQ(Player::Progress().statuss[2].value, "x");
}

TEST_F(PlayerStoreTest, PieceListsSurviveAsStatusesAndAnythingElseGivesNone) {
    Puzzle::Puzzles::Pieces pieces;
    // The reference p is filled in completely before the next emplace_back, which may move the
    // elements and leave it dangling.
    Puzzle::Puzzles::Piece& p = pieces.pieces.emplace_back();
    p.id = 4;
    p.ok = true;
    // Both coordinates are exact in binary, so comparing the loaded list for equality is fair.
    p.x = 120.5f;
    p.y = -3.25f;
    pieces.pieces.emplace_back().id = 7;
    Player::SaveObject("Jigsaw", pieces);
    Restart();
    EXPECT_EQ(Player::LoadObject("Jigsaw"), pieces);
    EXPECT_EQ(Player::LoadObject("nothing"), std::nullopt);

    // The damaged inputs start from a valid record: one loses its last byte and one gains a byte,
    // so both a short read and leftover bytes must be refused.
    const auto good = Serializer::SerializeBinary(pieces);
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    Engine::LogCapture log;
    // The first two texts fail as Base64, one by its characters and one by its length of three.
    // The others decode, and must be refused by the record reader instead.
    for (const std::string& text :
         {std::string("not base64!"), std::string("AAA"), Platform::Base64::Encode(cut),
          Platform::Base64::Encode(trailing), Platform::Base64::Encode(Hex("01 01 00 01 07 FF"))}) {
        Player::SaveStatus("Jigsaw", text);
        EXPECT_EQ(Player::LoadObject("Jigsaw"), std::nullopt) << text;
    }
    EXPECT_TRUE(
        log.Contains("Status Jigsaw does not hold a saved piece list; starting without it."));
}

TEST_F(PlayerStoreTest, DamagedSaveGivesWhatWasReadAndIsWrittenWholeAgain) {
    auto bytes = Hex(Samples::kLevel1Done);
    bytes.resize(12);  // only the completed puzzle
    // The store has not been used yet in this test, so the first call below reads this file
    // without a Restart.
    ASSERT_TRUE(Platform::File::WriteAtomic(SavePath(), bytes));
    Engine::LogCapture log;
    EXPECT_TRUE(Player::PuzzleCompleted("Level_1"));
    EXPECT_TRUE(log.Contains("File " + SavePath() +
                             " is cut short or damaged; using what could be read, and the next "
                             "save writes it whole."));
    Player::SaveStatus("ab", "cd");
    // The puzzle recovered from the cut file and the status saved again add up to the full sample,
    // byte for byte.
    EXPECT_EQ(ToHex(Bytes(SavePath())), Samples::kLevel1Done);
}

TEST_F(PlayerStoreTest, SettingsWithoutSoundMeanSoundOff) {
    // The default of 1 for sound belongs to a first start without a settings file. Once a file
    // exists, a missing key reads as 0, so sound is off.
    Puzzle::Data::Settings settings;
    settings.data.emplace_back().key = "language";
    settings.data.back().value = 6;
    ASSERT_TRUE(Platform::File::WriteAtomic(SettingPath(), Serializer::SerializeBinary(settings)));
    EXPECT_EQ(Player::GetSetting("sound"), 0);
    EXPECT_EQ(Player::GetSetting("language"), 6);
}
