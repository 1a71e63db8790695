#include "player/player.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/device.h"
#include "engine/log.h"
#include "platform/base64.h"
#include "platform/file.h"

namespace Puzzle {
namespace {

using VantorLib::Order::ByteReader;
using VantorLib::Order::Serializer;

constexpr std::string_view kChannel = "player";

// Larger save or settings files are not real ones: they are refused and kept aside.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
// Copies of damaged files kept: NAME.damaged (the latest), NAME.damaged.1, NAME.damaged.2.
constexpr int kKeptCopies = 3;

// One file of the store and what is known about the copy on disk.
struct StoredFile {
    std::string path;
    // The file there could not be read (".unread") or was damaged or refused (".damaged"):
    // before the first write replaces it, it is kept aside under path + aside, where it
    // can be looked at (and an unread one is read back at a later start). The record has
    // no checksum: only damage the reader sees (cut short, bytes after the end, counts past
    // the end) is found, and most single flipped bytes load as changed values unnoticed.
    std::string aside;
    bool nothingRead = false;  // the record holds nothing from the file
};

struct State {
    std::map<std::string, std::string, std::less<>> global;
    std::vector<Player::Notice> notices;  // for the player's screen, oldest first
    std::vector<Player::Notice> told;     // each kind is told once a run
    Data::PlayerData playerData;
    Data::Settings settings;
    std::string currentItem;
    StoredFile save;
    StoredFile setting;
};

std::optional<State>& Slot() {
    static std::optional<State> state;
    return state;
}

// Reads a record from its file; false when the file is absent. Damage and read errors are
// logged, and whatever could be read whole is used.
template <class T>
bool Load(StoredFile& file, T& record) {
    if (!Platform::File::Exists(file.path)) return false;
    struct stat link;
    if (::lstat(file.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        Engine::Log::Warning(kChannel, "File " + file.path +
                                           " is a link: it is read, and the next save replaces "
                                           "the link with a file of its own (a data directory "
                                           "that is a link is followed).");
    }
    const Platform::File::DataRead read = Platform::File::ReadDataFile(file.path, kMaxFileBytes);
    if (!read.bytes) {
        file.nothingRead = true;
        file.aside = read.refused ? ".damaged" : ".unread";
        Engine::Log::Error(kChannel, "Could not read " + file.path + " (" + read.error +
                                         "); playing on from memory.");
        return true;
    }
    ByteReader reader(*read.bytes);
    reader.SetDropPartial(true);
    // Bytes after the end marker are damage too: the writer never leaves any.
    const bool whole = record.Unmarshal(reader) && reader.Remaining() == 0;
    if (!whole) {
        file.aside = ".damaged";
        Engine::Log::Warning(kChannel, "File " + file.path +
                                           " is cut short or damaged; using what could be read, "
                                           "and the next save writes it whole.");
    }
    return true;
}

// Moves the file at path aside as path + suffix, the copies kept before it one further
// down; the oldest is dropped.
bool KeepAside(const std::string& path, const std::string& suffix, std::string* error) {
    const std::string aside = path + suffix;
    auto copy = [&](int i) { return i == 0 ? aside : aside + "." + std::to_string(i); };
    Platform::File::Delete(copy(kKeptCopies - 1));
    for (int i = kKeptCopies - 2; i >= 0; --i) {
        if (Platform::File::Exists(copy(i))) Platform::File::Move(copy(i), copy(i + 1));
    }
    return Platform::File::Move(path, aside, error);
}

// Each kind of failure is told once a run; the store keeps trying at every change.
void Tell(State& s, Player::Notice notice) {
    if (std::find(s.told.begin(), s.told.end(), notice) != s.told.end()) return;
    s.told.push_back(notice);
    s.notices.push_back(notice);
}

Player::Notice KindOf(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Player::Notice::DiskFull;
        case EROFS:
            return Player::Notice::ReadOnly;
        case EACCES:
        case EPERM:
            return Player::Notice::NoPermission;
        default:
            return Player::Notice::WriteFailed;
    }
}

// One write (or the delete) of a file of the store, as the game asked for it.
struct Job {
    std::string path;
    std::string aside;  // keep the file there aside under path + aside first
    std::vector<std::uint8_t> bytes;
    bool remove = false;
};

// What a job said, for the log of the game's thread. asideKept: the aside it was given is
// done with (kept, or nothing was there); otherwise the next write tries it again. A write
// that failed says what to tell the player, who is told on the game's thread too.
struct Outcome {
    std::string path, aside;
    bool asideKept = true;
    bool error = false;
    std::string text;
    std::optional<Player::Notice> notice;
};

// Runs a job on whatever thread; what it has to say goes to the outcomes.
void RunJob(const Job& job, std::vector<Outcome>& outcomes) {
    std::string error;
    if (job.remove) {
        if (!Platform::File::Delete(job.path, &error))
            outcomes.push_back({job.path,
                                "",
                                true,
                                true,
                                "Could not delete " + job.path + " (" + error + ").",
                                {}});
        return;
    }
    if (!job.aside.empty()) {
        const bool kept = KeepAside(job.path, job.aside, &error);
        const int err = errno;  // this thread's, before anything else sets it
        if (!kept && Platform::File::Exists(job.path)) {
            outcomes.push_back({job.path, job.aside, false, true,
                                "Could not write " + job.path +
                                    ": the file there could not be kept aside (" + error +
                                    "); trying again at the next save.",
                                KindOf(err)});
            return;
        }
        outcomes.push_back({job.path,
                            job.aside,
                            true,
                            false,
                            "Kept the old " + job.path + " aside as " + job.path + job.aside + ".",
                            {}});
    }
    if (!Platform::File::WriteAtomic(job.path, job.bytes, &error)) {
        const int err = errno;
        outcomes.push_back({job.path, "", true, true,
                            "Could not write " + job.path + " (" + error +
                                "); keeping it in memory and trying again at the next save.",
                            KindOf(err)});
    }
}

// Writes the store's files on a thread of its own, in the order they were asked for, so
// that a save's flushes to disk (two fsyncs, tens of milliseconds each on slow flash) never
// hold up a frame. A write still waiting when the same file is written again gives way to
// the newer bytes; each file is replaced whole (written aside, then renamed), as before.
class WriteBehind {
public:
    ~WriteBehind() { Stop(); }
    void Start() {
        std::lock_guard<std::mutex> lock(mutex);
        if (thread.joinable()) return;
        stopping = false;
        thread = std::thread([this] { Run(); });
    }
    bool Running() {
        std::lock_guard<std::mutex> lock(mutex);
        return thread.joinable() && !stopping;
    }
    void Add(Job job) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!jobs.empty() && jobs.back().path == job.path && !job.remove && !jobs.back().remove) {
            if (job.aside.empty()) job.aside = std::move(jobs.back().aside);
            jobs.back() = std::move(job);
        } else {
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }
    // Waits until every job asked for so far is on disk.
    void Flush() {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return jobs.empty() && !busy; });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!thread.joinable()) return;
            stopping = true;
            wake.notify_all();
        }
        thread.join();  // after the last job
        thread = std::thread();
    }
    bool InFlight() {
        std::lock_guard<std::mutex> lock(mutex);
        return busy || !jobs.empty() || !outcomes.empty();
    }
    std::vector<Outcome> TakeOutcomes() {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(outcomes, {});
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) break;  // stopping, and nothing is left
            Job job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            std::vector<Outcome> said;
            RunJob(job, said);
            lock.lock();
            busy = false;
            for (Outcome& o : said)
                outcomes.push_back(std::move(o));
            done.notify_all();
        }
        done.notify_all();
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::deque<Job> jobs;
    std::vector<Outcome> outcomes;
    bool busy = false, stopping = false;
    std::thread thread;
};

WriteBehind& Writer() {
    static WriteBehind writer;
    return writer;
}

void Report(State& s, std::vector<Outcome> outcomes);

// A job now on the game's thread, or queued for the writer when it runs.
void Submit(State& s, Job job) {
    if (Writer().Running()) {
        Writer().Add(std::move(job));
        Report(s, Writer().TakeOutcomes());
        return;
    }
    std::vector<Outcome> said;
    RunJob(job, said);
    Report(s, std::move(said));
}

void Write(State& s, StoredFile& file, const VantorLib::Order::IBinaryMarshaller& record) {
    Job job;
    job.path = file.path;
    job.aside = std::exchange(file.aside, {});
    job.bytes = Serializer::SerializeBinary(record);
    Submit(s, std::move(job));
}

// The store keeps only what a save can hold whole: a longer key or value is refused with a
// log line, and the old value stays.
bool Fits(std::string_view what, std::string_view text) {
    if (text.size() <= Serializer::kMaxCount) return true;
    Engine::Log::Error(kChannel, std::string(what) + " " + Engine::Echo(text, 40) +
                                     " is longer than the 65535 bytes a save can hold; not "
                                     "stored.");
    return false;
}

void WriteSettings(State& s) {
    Write(s, s.setting, s.settings);
}

bool Contains(const std::vector<std::string>& list, std::string_view name);

// A save kept aside as unreadable at an earlier start that reads whole now: what it held
// and the save lacks comes back (completed puzzles, items, statuses), and it is removed
// once the merged save is written.
void TakeBackUnread(State& s) {
    const std::string path = s.save.path + ".unread";
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    const Platform::File::DataRead read = Platform::File::ReadDataFile(path, kMaxFileBytes);
    if (!read.bytes) return;  // still unreadable: kept for a later start
    Data::PlayerData old;
    ByteReader reader(*read.bytes);
    if (!old.Unmarshal(reader) || reader.Remaining() != 0) return;
    Data::PlayerData& now = s.playerData;
    for (const std::string& puzzle : old.puzzles) {
        if (!Contains(now.puzzles, puzzle)) now.puzzles.push_back(puzzle);
    }
    for (const std::string& item : old.items) {
        if (!Contains(now.items, item)) now.items.push_back(item);
    }
    for (const Data::Pair& pair : old.statuss) {
        const auto it = std::find_if(now.statuss.begin(), now.statuss.end(),
                                     [&](const Data::Pair& p) { return p.key == pair.key; });
        if (it == now.statuss.end()) now.statuss.push_back(pair);
    }
    std::string error;
    const std::vector<std::uint8_t> bytes = Serializer::SerializeBinary(now);
    if (!s.save.aside.empty() || !Platform::File::WriteAtomic(s.save.path, bytes, &error)) {
        return;  // taken back in memory; the file stays until a save holds it
    }
    Platform::File::Delete(path);
    Engine::Log::Info(kChannel, "Read back " + path + ", kept aside at an earlier start.");
}

State& S() {
    std::optional<State>& slot = Slot();
    if (slot) return *slot;
    State& s = slot.emplace();
    const std::string& dir = Engine::Device::PersistentDataPath();
    s.save.path = dir + std::string(Player::savePath);
    s.setting.path = dir + std::string(Player::settingPath);
    for (const std::string* path : {&s.save.path, &s.setting.path}) {
        if (const int removed = Platform::File::RemoveStaleTemporaries(*path)) {
            Engine::Log::Info(kChannel, "Removed " + std::to_string(removed) +
                                            " temporary file(s) of " + *path +
                                            " an earlier run left behind.");
        }
    }
    Load(s.save, s.playerData);
    if (s.save.nothingRead) {
        s.notices.push_back(Player::Notice::SaveUnread);
    } else {
        TakeBackUnread(s);
    }
    if (!Load(s.setting, s.settings)) {
        Data::Setting sound;
        sound.key = Player::SettingSound;
        sound.value = 1;
        s.settings.data.push_back(std::move(sound));
        WriteSettings(s);
    } else if (s.setting.nothingRead) {
        // The settings could not be read: sound on, as at a first start, without touching
        // the file until a setting changes.
        Data::Setting sound;
        sound.key = Player::SettingSound;
        sound.value = 1;
        s.settings.data.push_back(std::move(sound));
    }
    return s;
}

template <class List, class Pred>
auto FindIf(List& list, Pred pred) {
    return std::find_if(list.begin(), list.end(), pred);
}

bool Contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

std::int32_t Player::GetSetting(std::string_view key) {
    const auto& data = S().settings.data;
    const auto it = FindIf(data, [&](const Data::Setting& e) { return e.key == key; });
    return it == data.end() ? 0 : it->value;
}

bool Player::HasSetting(std::string_view key) {
    const auto& data = S().settings.data;
    return FindIf(data, [&](const Data::Setting& e) { return e.key == key; }) != data.end();
}

void Player::SetSetting(std::string_view key, std::int32_t value) {
    if (!Fits("Setting key", key)) return;
    State& s = S();
    auto& data = s.settings.data;
    const auto it = FindIf(data, [&](const Data::Setting& e) { return e.key == key; });
    if (it != data.end()) {
        it->value = value;
    } else {
        Data::Setting& added = data.emplace_back();
        added.key = key;
        added.value = value;
    }
    WriteSettings(s);
}

void Player::Save() {
    State& s = S();
    Write(s, s.save, s.playerData);
}

namespace {

void Report(State& s, std::vector<Outcome> outcomes) {
    for (Outcome& o : outcomes) {
        if (!o.asideKept) {
            // Tried again at the next write, unless a newer fault asked for its own.
            StoredFile& file = o.path == s.save.path ? s.save : s.setting;
            if (file.aside.empty()) file.aside = o.aside;
        }
        if (o.notice) Tell(s, *o.notice);
        if (o.error) {
            Engine::Log::Error(kChannel, o.text);
        } else {
            Engine::Log::Warning(kChannel, o.text);
        }
    }
}

}  // namespace

void Player::SetWriteBehind(bool on) {
    if (on) {
        Writer().Start();
        return;
    }
    Writer().Stop();
    if (Slot()) Report(*Slot(), Writer().TakeOutcomes());
}

void Player::DeliverWriteLog() {
    if (Slot()) Report(*Slot(), Writer().TakeOutcomes());
}

bool Player::WritesInFlight() {
    return Writer().InFlight();
}

std::vector<std::uint8_t> Player::SaveBytes() {
    return Serializer::SerializeBinary(S().playerData);
}

std::vector<std::uint8_t> Player::SettingBytes() {
    return Serializer::SerializeBinary(S().settings);
}

namespace {
template <class T>
bool ReadsWhole(std::span<const std::uint8_t> bytes, T& record) {
    if (bytes.size() > kMaxFileBytes) return false;
    ByteReader reader(bytes);
    reader.SetDropPartial(true);
    return record.Unmarshal(reader) && reader.Remaining() == 0;
}
}  // namespace

bool Player::Import(std::span<const std::uint8_t> save, std::span<const std::uint8_t> setting,
                    std::string* error) {
    Data::PlayerData playerData;
    Data::Settings settings;
    const bool saveWhole = ReadsWhole(save, playerData);
    const bool settingWhole = ReadsWhole(setting, settings);
    if (!saveWhole || !settingWhole) {
        if (error) {
            *error = std::string(!saveWhole ? "the progress" : "the settings") +
                     " in it is cut short or damaged";
        }
        return false;
    }
    State& s = S();
    s.playerData = std::move(playerData);
    s.settings = std::move(settings);
    s.global.clear();
    s.currentItem.clear();
    Write(s, s.save, s.playerData);
    Write(s, s.setting, s.settings);
    Engine::Log::Info(kChannel, "Imported progress and settings.");
    return true;
}

void Player::Reset() {
    State& s = S();
    Job job;
    job.path = s.save.path;
    job.remove = true;
    Submit(s, std::move(job));
    s.save.aside.clear();
    s.playerData = Data::PlayerData{};
    s.global.clear();
}

void Player::SetGlobal(std::string_view key, std::string_view value) {
    auto& global = S().global;
    const auto it = global.find(key);
    if (it != global.end()) {
        it->second = value;
    } else {
        global.emplace(std::string(key), std::string(value));
    }
}

std::string Player::GetGlobal(std::string_view key, std::string_view init) {
    const auto& global = S().global;
    const auto it = global.find(key);
    return it == global.end() ? std::string(init) : it->second;
}

void Player::ActiveItem(std::string_view name) {
    if (HasItem(name)) S().currentItem = name;
}

void Player::DeactiveItem() {
    S().currentItem.clear();
}

bool Player::UsingItem(std::string_view name) {
    return S().currentItem == name && HasItem(name);
}

bool Player::HasItem(std::string_view name) {
    return Contains(S().playerData.items, name);
}

void Player::AddItem(std::string_view name) {
    if (!Fits("Item", name)) return;
    auto& items = S().playerData.items;
    if (Contains(items, name)) return;
    items.emplace_back(name);
    Save();
}

void Player::RemoveItem(std::string_view name) {
    auto& items = S().playerData.items;
    const auto it = std::find(items.begin(), items.end(), name);
    if (it == items.end()) return;
    items.erase(it);
    Save();
}

const std::vector<std::string>& Player::AllItems() {
    return S().playerData.items;
}

void Player::CompletePuzzle(std::string_view name) {
    if (!Fits("Puzzle", name)) return;
    auto& puzzles = S().playerData.puzzles;
    if (Contains(puzzles, name)) return;
    puzzles.emplace_back(name);
    Save();
}

bool Player::PuzzleCompleted(std::string_view name) {
    return Contains(S().playerData.puzzles, name);
}

void Player::SaveStatus(std::string_view key, std::string_view value) {
    if (!Fits("Status key", key) || !Fits("Status value", value)) return;
    auto& statuss = S().playerData.statuss;
    bool matched = false;
    for (Data::Pair& pair : statuss) {
        if (pair.key != key) continue;
        pair.value = value;
        matched = true;
    }
    if (!matched) {
        Data::Pair& added = statuss.emplace_back();
        added.key = key;
        added.value = value;
    }
    // One write covers every pair changed above; the file holds the same bytes either way.
    Save();
}

std::string Player::LoadStatus(std::string_view key) {
    const auto& statuss = S().playerData.statuss;
    const auto it = FindIf(statuss, [&](const Data::Pair& p) { return p.key == key; });
    return it == statuss.end() ? std::string() : it->value;
}

void Player::SaveObject(std::string_view key, const Puzzles::Pieces& value) {
    SaveStatus(key, Platform::Base64::Encode(Serializer::SerializeBinary(value)));
}

std::optional<Puzzles::Pieces> Player::LoadObject(std::string_view key) {
    const std::string text = LoadStatus(key);
    if (text.empty()) return std::nullopt;
    const auto bytes = Platform::Base64::Decode(text);
    if (bytes) {
        Puzzles::Pieces pieces;
        ByteReader reader(*bytes);
        if (pieces.Unmarshal(reader) && reader.Remaining() == 0) return pieces;
    }
    Engine::Log::Warning(kChannel, "Status " + std::string(key) +
                                       " does not hold a saved piece list; starting without it.");
    return std::nullopt;
}

void Player::Reload() {
    Writer().Flush();  // the files are read again as the writes left them
    if (Slot()) Report(*Slot(), Writer().TakeOutcomes());
    Slot().reset();
}

std::vector<Player::Notice> Player::TakeNotices() {
    State& s = S();
    Report(s, Writer().TakeOutcomes());  // failures the writer met since the last frame
    return std::exchange(s.notices, {});
}

std::string_view Player::NoticeLocaId(Notice notice) {
    switch (notice) {
        case Notice::DiskFull:
            return "player.save_disk_full";
        case Notice::ReadOnly:
            return "player.save_read_only";
        case Notice::NoPermission:
            return "player.save_no_permission";
        case Notice::WriteFailed:
            return "player.save_failed";
        case Notice::SaveUnread:
            return "player.save_unread";
    }
    return "player.save_failed";
}

const Data::PlayerData& Player::Progress() {
    return S().playerData;
}
const Data::Settings& Player::CurrentSettings() {
    return S().settings;
}

}  // namespace Puzzle
