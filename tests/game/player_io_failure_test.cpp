// Files that cannot be read or written: one clear line, play from memory, retry later,
// and the file that is there is never lost.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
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
    // Reading a setting at a first start writes the default sound setting, which causes the first
    // logged failure. The item added next causes the second, for the save file.
    EXPECT_EQ(Player::GetSetting("sound"), 1);
    Player::AddItem("a");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Could not write " + missing +
                                  "/setting.bin (cannot create temporary file: No such file or "
                                  "directory); keeping it in memory and trying again at the next "
                                  "save.");
    EXPECT_TRUE(Player::HasItem("a"));

    fs::create_directory(missing);
    // A save writes the whole list, so "a", whose own write failed, reaches the disk together with
    // "b". A write that succeeds logs nothing.
    Player::AddItem("b");
    EXPECT_EQ(log.Lines().size(), 2u);
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b"}));
}

// Writes past size bytes fail as on a full disk (EFBIG) while this lives.
struct FullDisk {
    explicit FullDisk(rlim_t size) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = size;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

TEST_F(PlayerStoreTest, FailedWriteLeavesTheOldFileWholeAndTellsThePlayerOncePerKind) {
    Player::AddItem("a");
    EXPECT_TRUE(Player::TakeNotices().empty());
    const auto before = Bytes(SavePath());
    Engine::LogCapture log;
    {
        FullDisk full(4);
        Player::AddItem("b");
        Player::AddItem("c");
    }
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(
        log.Lines()[0].find("Could not write " + SavePath() + " (cannot write: File too large)"),
        std::string::npos);
    EXPECT_EQ(Bytes(SavePath()), before);
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Player::TakeNotices(), (std::vector<Player::Notice>{Player::Notice::DiskFull}));
    EXPECT_EQ(Player::NoticeLocaId(Player::Notice::DiskFull), "player.save_disk_full");

    // Another kind of failure is told too, once; a kind told before is not told again.
    const std::string moved = dir + "-moved";
    fs::rename(dir, moved);
    Player::AddItem("d");
    Player::AddItem("e");
    fs::rename(moved, dir);
    {
        FullDisk full(4);
        Player::AddItem("f");
    }
    EXPECT_EQ(Player::TakeNotices(), (std::vector<Player::Notice>{Player::Notice::WriteFailed}));

    // The next change saves everything.
    Player::AddItem("g");
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}

TEST_F(PlayerStoreTest, UnreadableFilesAreKeptAsideBeforeTheyAreReplaced) {
    // Makes a real settings file first, so that what follows is not a first start.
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
    // A missing settings file gets the default written at once, but one that is there and cannot
    // be read is left alone until a setting is changed.
    EXPECT_TRUE(fs::is_directory(SettingPath()));  // not written at start

    Player::AddItem("a");
    // The directory was moved aside with its contents, which freed the name for a regular save
    // file.
    EXPECT_TRUE(fs::exists(SavePath() + ".unread/kept"));
    Restart();
    EXPECT_TRUE(Player::HasItem("a"));
}

TEST_F(PlayerStoreTest, ASaveThatMayNotBeWrittenIsToldAsSuch) {
    Player::AddItem("a");
    ::chmod(dir.c_str(), 0555);
    AsOrdinaryUser(dir, [&] {
        Restart();
        Player::AddItem("b");
        EXPECT_EQ(Player::TakeNotices(),
                  (std::vector<Player::Notice>{Player::Notice::NoPermission}));
    });
    ::chmod(dir.c_str(), 0755);
}

// A save that cannot be read is told at start and kept aside; once it reads again, a later
// start takes back what it held.
TEST_F(PlayerStoreTest, AnUnreadableSaveIsToldAndReadBackOnceItReads) {
    Player::AddItem("a");
    Player::SaveStatus("door", "open");
    ASSERT_EQ(::chmod(SavePath().c_str(), 0), 0);
    AsOrdinaryUser(dir, [&] {
        Restart();
        EXPECT_FALSE(Player::HasItem("a"));
        EXPECT_EQ(Player::TakeNotices(), (std::vector<Player::Notice>{Player::Notice::SaveUnread}));
        Player::AddItem("b");
        Player::SaveStatus("door", "shut");
        Restart();
        EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"b"}));  // still unreadable
        EXPECT_TRUE(Player::TakeNotices().empty());
    });
    ASSERT_TRUE(fs::exists(SavePath() + ".unread"));
    ASSERT_EQ(::chmod((SavePath() + ".unread").c_str(), 0644), 0);
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Player::LoadStatus("door"), "shut");  // the newer value stays
    EXPECT_FALSE(fs::exists(SavePath() + ".unread"));
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"b", "a"}));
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
    // the player is told there too, and the next save writes the file whole.
    Player::SetWriteBehind(true);
    EXPECT_TRUE(Player::TakeNotices().empty());
    {
        FullDisk full(4);
        Player::AddItem("f");
        for (int i = 0; i < 1000 && log.Lines().empty(); ++i) {
            ::usleep(5000);
            Player::DeliverWriteLog();
        }
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(
        log.Lines()[0].find("Could not write " + SavePath() + " (cannot write: File too large)"),
        std::string::npos);
    EXPECT_EQ(Player::TakeNotices(), (std::vector<Player::Notice>{Player::Notice::DiskFull}));
    EXPECT_FALSE(Player::WritesInFlight());
    Player::Reload();  // waits for the writer; reads the files as it left them
    EXPECT_EQ(Player::AllItems(), std::vector<std::string>{"e"});
    Player::AddItem("g");
    Player::SetWriteBehind(false);
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"e", "g"}));
}
