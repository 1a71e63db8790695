// A process killed in the middle of saving leaves a save file that reads whole: the old
// one or the new one, never a torn mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "records/player_data.h"
#include "support/player_fixture.h"

using Puzzle::Player;
using VantorLib::Order::ByteReader;

namespace {

// Generation k's status: "k:" and k % 700 letters, so the file size changes every save.
std::string Generation(long k) {
    return std::to_string(k) + ":" + std::string(k % 700, 'x');
}

// The generation the save file holds, or -1 when it does not read whole and consistent.
long ReadGeneration(const std::string& path) {
    const auto bytes = Platform::File::ReadAll(path);
    if (!bytes) return -1;
    Puzzle::Data::PlayerData data;
    ByteReader reader(*bytes);
    if (!data.Unmarshal(reader) || reader.Remaining() != 0) return -1;
    if (data.statuss.size() != 1 || data.statuss[0].key != "gen") return -1;
    const std::string& value = data.statuss[0].value;
    const long k = std::stol(value.substr(0, value.find(':')));
    if (value != Generation(k)) return -1;
    return k;
}

[[noreturn]] void SaveForever(const std::string& dir, int ready) {
    Engine::Device::SetPersistentDataPath(dir);
    Player::Reload();
    const std::string last = Player::LoadStatus("gen");
    long k = std::stol(last.substr(0, last.find(':')));
    // Tell the parent that saving starts now, so that its kill lands among the saves
    // however slowly this process started.
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(3);
    for (;;) {
        Player::SaveStatus("gen", Generation(++k));
    }
}

}  // namespace

TEST_F(PlayerStoreTest, KillDuringSavesAlwaysLeavesAWholeFile) {
    Player::SaveStatus("gen", Generation(0));
    std::mt19937 rng(12345);
    long seen = 0;
    int progressed = 0;
    constexpr int kKills = 120;
    for (int i = 0; i < kKills; ++i) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(dir, ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        ::usleep(static_cast<useconds_t>(rng() % 15000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const long k = ReadGeneration(SavePath());
        ASSERT_GE(k, seen) << "after kill " << i << " the save file is torn or went back";
        if (k > seen) ++progressed;
        seen = k;
    }
    // Most kills found newer saves than the last one: they landed while saving went on.
    EXPECT_GT(progressed, kKills / 4) << "saves were too slow to be interrupted often";
    Restart();
    EXPECT_EQ(Player::LoadStatus("gen"), Generation(seen));
}
