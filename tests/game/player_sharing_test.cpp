// Saving when something else is in the data directory: another writer, what a dead one
// left behind, a stray file or link where a temporary file would go, a link as the save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "records/player_data.h"
#include "support/player_fixture.h"

using Puzzle::Player;
using VantorLib::Order::ByteReader;
namespace fs = std::filesystem;

namespace {

// A save the store wrote whole: the record reads to its end and its one status is
// "gen" = "K:" followed by K % 700 letters.
bool ReadsWhole(const std::vector<std::uint8_t>& bytes) {
    // The letter count is tied to the number before the colon, so a value mixed from two saves
    // gives itself away by its length. For "705:" five letters must follow, since 705 % 700 is 5,
    // and the size must be 3 + 1 + 5 = 9.
    Puzzle::Data::PlayerData data;
    ByteReader reader(bytes);
    // Bytes left after the record count as damage too: a short save written over a longer one
    // would leave such a tail.
    if (!data.Unmarshal(reader) || reader.Remaining() != 0) return false;
    if (data.statuss.size() != 1 || data.statuss[0].key != "gen") return false;
    const std::string& value = data.statuss[0].value;
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const long k = std::stol(value.substr(0, colon));
    return value.size() == colon + 1 + static_cast<std::size_t>(k % 700);
}

// Lengths run from 0 to 699 letters and start over at each multiple of 700, so successive saves
// differ in size. ReadsWhole checks this same rule, so the two must change together.
std::string Generation(long k) {
    return std::to_string(k) + ":" + std::string(k % 700, 'x');
}

// A writer of its own, as a second game would be: saves until killed.
pid_t StartWriter(const std::string& dir, int first) {
    // The parent returns here with the child's id. The child goes on into a loop without an exit
    // and never gets back to the test framework.
    const pid_t child = ::fork();
    if (child != 0) return child;
    // The child starts with a copy of the parent's memory, so it names the directory and reloads
    // before its first save.
    Engine::Device::SetPersistentDataPath(dir);
    Player::Reload();
    // Steps of two keep writers started at 1 and 2 on odd and even numbers, so they never save the
    // same generation.
    for (long k = first;; k += 2)
        Player::SaveStatus("gen", Generation(k));
}

// SIGKILL cannot be caught, so the writer may die in the middle of a save. Waiting for it means
// that it has stopped writing and leaves no zombie once this returns.
void Stop(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(PlayerStoreTest, TwoWritersNeverTearTheSave) {
    // A whole save is there before either writer starts, so the reads below have no excuse for
    // finding none.
    Player::SaveStatus("gen", Generation(0));
    const pid_t a = StartWriter(dir, 1);
    const pid_t b = StartWriter(dir, 2);
    long reads = 0, torn = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
        const auto bytes = Platform::File::ReadAll(SavePath());
        ++reads;
        // A failed read counts as torn as well: the save must be present at every moment, even
        // while it is being replaced.
        if (!bytes || !ReadsWhole(*bytes)) ++torn;
    }
    Stop(a);
    Stop(b);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Without enough reads, a count of zero torn ones would prove nothing.
    EXPECT_GT(reads, 100);

    // Killed together, many times: what is left reads whole.
    for (int round = 0; round < 40; ++round) {
        // The pause before the kill grows from 2 ms in round 0 to 13.7 ms in round 39, so the
        // writers die at different points of their work.
        const pid_t c = StartWriter(dir, 1);
        const pid_t d = StartWriter(dir, 2);
        ::usleep(static_cast<useconds_t>(2000 + round * 300));
        ::kill(c, SIGKILL);
        ::kill(d, SIGKILL);
        // Both were signalled before either is waited for, so they die close together. The second
        // signal from Stop does no harm, because a child keeps its process id until it is waited
        // for.
        Stop(c);
        Stop(d);
        const auto bytes = Platform::File::ReadAll(SavePath());
        ASSERT_TRUE(bytes && ReadsWhole(*bytes)) << "torn after round " << round;
    }
    // The next start clears what the killed writers left behind.
    Restart();
    // The clearing happens at the first access after Restart, so this call is needed before the
    // directory is listed.
    Player::LoadStatus("gen");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(PlayerStoreTest, WhatLiesWhereATemporaryFileWentNeitherStopsNorRedirectsSaving) {
    const std::string outside = dir + "/outside";
    struct Case {
        const char* what;
        void (*make)(const std::string& at, const std::string& outside);
    };
    const Case cases[] = {
        {"a directory",
         [](const std::string& at, const std::string&) { fs::create_directory(at); }},
        {"a file nobody may write",
         [](const std::string& at, const std::string&) {
             // Mode 0 and root as owner keep an ordinary user from opening the file. Where the
             // test lacks the right to change the owner, mode 0 has to do.
             std::ofstream(at) << "stale";
             ::chmod(at.c_str(), 0);
             ::chown(at.c_str(), 0, 0);
         }},
        {"a link to a file elsewhere",
         [](const std::string& at, const std::string& target) { fs::create_symlink(target, at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(outside) << "untouched";
        Restart();
        c.make(SavePath() + ".tmp", outside);
        Engine::LogCapture log;
        // Root is not held back by file modes, so the saves must run as an ordinary user for the
        // unwritable file to matter.
        AsOrdinaryUser(dir, [&] {
            Restart();
            Player::SaveStatus("gen", Generation(7));
            Player::SaveStatus("gen", Generation(8));
        });
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("Could not write"), std::string::npos) << line;
        // Had a save written through the link, this file would now hold save bytes.
        EXPECT_EQ(Text(outside), "untouched");
        const auto bytes = Platform::File::ReadAll(SavePath());
        ASSERT_TRUE(bytes && ReadsWhole(*bytes));
        Restart();
        EXPECT_EQ(Player::LoadStatus("gen"), Generation(8));
        // The obstacle may be a directory, or may be gone already; remove_all copes with both and
        // clears the way for the next case.
        fs::remove_all(SavePath() + ".tmp");
    }
}

TEST_F(PlayerStoreTest, OnlyPlainTemporaryFilesOfTheStoreAreClearedAtStart) {
    Player::AddItem("a");
    // Restart comes before the stray files are laid out, so that the HasItem call below is the
    // first access and does the clearing.
    Restart();
    const std::string stale = SavePath() + ".tmp.Ab3xYz";
    std::ofstream(stale) << "half";
    std::ofstream(SavePath() + ".tmp") << "old name";
    std::ofstream(SettingPath() + ".tmp.000000") << "half";
    fs::create_directory(SavePath() + ".tmp.dirdir");
    // Eight characters follow ".tmp." here, where the names that get cleared have six or no suffix
    // at all. The directory and the link do have six, and stay because they are not plain files.
    std::ofstream(dir + "/save.bin.tmp.toolong1") << "not ours";
    fs::create_symlink(dir + "/elsewhere", SavePath() + ".tmp.link01");
    EXPECT_TRUE(Player::HasItem("a"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(SavePath() + ".tmp"));
    EXPECT_FALSE(fs::exists(SettingPath() + ".tmp.000000"));
    EXPECT_TRUE(fs::is_directory(SavePath() + ".tmp.dirdir"));
    EXPECT_TRUE(fs::exists(dir + "/save.bin.tmp.toolong1"));
    // The link's target does not exist, so fs::exists would report false even with the link in
    // place.
    EXPECT_TRUE(fs::is_symlink(SavePath() + ".tmp.link01"));
}

TEST_F(PlayerStoreTest, TheDataDirectoryLockIsHeldByOneAtATime) {
    std::string error;
    // Starting from true shows that a successful call sets the flag to false itself.
    bool busy = true;
    Platform::File::Lock first = Platform::File::LockDirectory(dir, &error, &busy);
    ASSERT_TRUE(first.Held()) << error;
    EXPECT_FALSE(busy);
    // The lock is refused even within one process, which is why the message names this process's
    // own id.
    Platform::File::Lock second = Platform::File::LockDirectory(dir, &error, &busy);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(busy);
    EXPECT_EQ(error,
              "in use by another run of the game (process " + std::to_string(::getpid()) + ")");
    // Assigning an empty Lock gives up the held one, so the next attempt succeeds.
    first = Platform::File::Lock();
    second = Platform::File::LockDirectory(dir, &error, &busy);
    EXPECT_TRUE(second.Held());
    // The lock is a file of its own: a link there is not followed.
    second = Platform::File::Lock();
    fs::remove(dir + "/puzzlebox.lock");
    fs::create_symlink(dir + "/elsewhere", dir + "/puzzlebox.lock");
    EXPECT_FALSE(Platform::File::LockDirectory(dir, &error, &busy).Held());
    // The refusal is not reported as busy, as nobody holds the lock: callers can tell this failure
    // from a second run.
    EXPECT_FALSE(busy);
    EXPECT_FALSE(fs::exists(dir + "/elsewhere"));
}

// A link named save.bin is read, then replaced by a file of the store's own: the link's
// target keeps what it held, and nothing is written outside the data directory.
TEST_F(PlayerStoreTest, ALinkedSaveIsReadThenReplacedByAFile) {
    Player::AddItem("a");
    const std::string target = dir + "/elsewhere.bin";
    // The save moves away and a link takes its name, so the store reaches the old bytes only
    // through the link.
    fs::rename(SavePath(), target);
    fs::create_symlink(target, SavePath());
    const auto before = Bytes(target);
    Restart();
    Engine::LogCapture log;
    EXPECT_TRUE(Player::HasItem("a"));
    EXPECT_TRUE(log.Contains("File " + SavePath() +
                             " is a link: it is read, and the next save replaces the link with a "
                             "file of its own (a data directory that is a link is followed)."));
    Player::AddItem("b");
    EXPECT_FALSE(fs::is_symlink(SavePath()));
    EXPECT_EQ(Bytes(target), before);
    Restart();
    EXPECT_EQ(Player::AllItems(), (std::vector<std::string>{"a", "b"}));
}
