// Puzzle::Player: the process-wide store of progress, held items, globals and settings.
//
// Progress is one PlayerData saved to "/save.bin" and settings one Settings saved to
// "/setting.bin", both bare records in the persistent-data directory, rewritten whole at
// every change. Globals and the item in use live in memory only. The store reads its files
// on first use. A file that cannot be read or written is logged on the "player" channel;
// the game plays on from memory and the next save tries again. A file that is damaged (cut
// short, bytes after its end), not a regular file, or larger than 16 MB gives only the
// values read whole, and is kept aside as NAME.damaged (the latest three) before the next
// write; a save that could not be read is kept as save.bin.unread, and a later start that
// can read it takes back what it held. The record has no checksum, so damage that still
// parses (most single flipped bytes) loads as it is. Keys and values longer than a save can
// hold (65535 bytes) are refused with a log line. Temporary files a dead writer left are
// removed at first use. The files are always plain files: a link named save.bin is read,
// then replaced by a file at the next save (the data directory itself may be a link).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/pieces.h"
#include "records/player_data.h"
#include "records/serializer.h"

namespace Puzzle {

class Player {
public:
    static constexpr std::string_view SettingSound = "sound";
    static constexpr std::string_view savePath = "/save.bin";
    static constexpr std::string_view settingPath = "/setting.bin";

    // Value of the first setting with that key; 0 when there is none.
    static std::int32_t GetSetting(std::string_view key);
    // Whether the settings hold that key at all (a setting whose absence means on).
    static bool HasSetting(std::string_view key);
    // Sets or appends the setting, then writes "/setting.bin" (also when nothing changed).
    static void SetSetting(std::string_view key, std::int32_t value);

    static void Save();  // writes "/save.bin"
    // Deletes "/save.bin" and empties progress and globals; settings and the current item stay.
    static void Reset();

    static void SetGlobal(std::string_view key, std::string_view value);
    static std::string GetGlobal(std::string_view key, std::string_view init);

    static void ActiveItem(std::string_view name);  // only if the item is held
    static void DeactiveItem();
    static bool UsingItem(std::string_view name);
    static bool HasItem(std::string_view name);
    static void AddItem(std::string_view name);     // saves when it adds
    static void RemoveItem(std::string_view name);  // saves when it removes
    static const std::vector<std::string>& AllItems();

    static void CompletePuzzle(std::string_view name);  // saves when it adds
    static bool PuzzleCompleted(std::string_view name);

    static void SaveStatus(std::string_view key, std::string_view value);
    static std::string LoadStatus(std::string_view key);

    // The jigsaw's pieces, kept as a status: the record's bare bytes in Base64. A status
    // that does not decode as a whole Pieces record gives none.
    static void SaveObject(std::string_view key, const Puzzles::Pieces& value);
    static std::optional<Puzzles::Pieces> LoadObject(std::string_view key);

    // The progress and the settings as their files hold them (written from memory, so
    // also when a file is missing): what "Export progress" takes along.
    static std::vector<std::uint8_t> SaveBytes();
    static std::vector<std::uint8_t> SettingBytes();
    // Replaces progress and settings with another copy's files, each written whole as a
    // save is; globals and the item in use are forgotten. Both are checked first as a
    // damaged save is (read whole to the end marker, nothing after it): if either does not
    // read, nothing changes and the result is false with the reason in error.
    static bool Import(std::span<const std::uint8_t> save, std::span<const std::uint8_t> setting,
                       std::string* error);

    // Forgets everything in memory; the next call reads the files again from the
    // persistent-data directory as it is then. A restart of the store, for tests and for
    // the app when it changes the directory.
    static void Reload();

    // What the player should be told, oldest first; taking them empties the list. A save
    // that could not be written is told once a run for each kind of failure (the store
    // keeps trying at every change); a save that could not be read is told at start.
    enum class Notice { DiskFull, ReadOnly, NoPermission, WriteFailed, SaveUnread };
    static std::vector<Notice> TakeNotices();
    // The localisation id of the notice's text ("player.save_disk_full", ...).
    static std::string_view NoticeLocaId(Notice notice);

    // Writes and deletes go to a thread of their own, in order, so that the disk's flushes
    // never hold up a frame (on: a window); off waits for what is queued and writes at once
    // from then on (the default: headless runs and tests read the files right away).
    static void SetWriteBehind(bool on);
    // Logs, on the game's thread, what the writer had to say (a failed write), and
    // queues the notices of its failures for the player; once a frame.
    static void DeliverWriteLog();
    // Whether the writer has writes not yet done or not yet reported.
    static bool WritesInFlight();

    // The live records, for the debugger and tests; change them only through the store.
    static const Data::PlayerData& Progress();
    static const Data::Settings& CurrentSettings();
};

}  // namespace Puzzle
