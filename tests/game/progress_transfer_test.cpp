// Progress taken along: the export file holds the save and the settings whole, an import
// replaces both from it, and a file that does not read whole (another kind of file, cut
// short, one byte changed, a damaged save inside) is refused with nothing changed.
#include <gtest/gtest.h>

#include <vector>

#include "player/progress_file.h"
#include "support/player_fixture.h"

namespace {

using Puzzle::Player;
namespace ProgressFile = Puzzle::ProgressFile;

class ProgressTransferTest : public PlayerStoreTest {};

TEST_F(ProgressTransferTest, ExportedProgressImportsIntoAnotherStore) {
    Player::CompletePuzzle("Level_1");
    Player::AddItem("key");
    Player::SetSetting("sound", 0);
    const std::vector<std::uint8_t> file =
        ProgressFile::Pack(Player::SaveBytes(), Player::SettingBytes());

    // Another browser: nothing played yet.
    std::filesystem::remove(SavePath());
    std::filesystem::remove(SettingPath());
    Restart();
    ASSERT_FALSE(Player::PuzzleCompleted("Level_1"));

    std::string error;
    const auto parts = ProgressFile::Unpack(file, &error);
    ASSERT_TRUE(parts) << error;
    ASSERT_TRUE(Player::Import(parts->save, parts->setting, &error)) << error;
    EXPECT_TRUE(Player::PuzzleCompleted("Level_1"));
    // Written whole, so a restart reads the same.
    Restart();
    EXPECT_TRUE(Player::PuzzleCompleted("Level_1"));
    EXPECT_TRUE(Player::HasItem("key"));
    EXPECT_EQ(Player::GetSetting("sound"), 0);
}

TEST_F(ProgressTransferTest, FileThatDoesNotReadWholeIsRefusedAndProgressStays) {
    Player::CompletePuzzle("Level_1");
    const std::vector<std::uint8_t> good =
        ProgressFile::Pack(Player::SaveBytes(), Player::SettingBytes());
    std::vector<std::uint8_t> cutSave = Player::SaveBytes();
    cutSave.resize(cutSave.size() - 3);

    std::vector<std::uint8_t> flipped = good;
    flipped[12] ^= 0x40;
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"another kind of file", text},
        {"empty", {}},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 5)},
        {"a byte changed", flipped},
        {"bytes after its end", trailing},
        {"a damaged save inside", ProgressFile::Pack(cutSave, Player::SettingBytes())},
    };
    const std::vector<std::uint8_t> saveBefore = Bytes(SavePath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto parts = ProgressFile::Unpack(c.bytes, &error);
        const bool imported = parts && Player::Import(parts->save, parts->setting, &error);
        EXPECT_FALSE(imported);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(Player::PuzzleCompleted("Level_1"));
        EXPECT_EQ(Bytes(SavePath()), saveBefore);
    }
}

}  // namespace
