// Whole-file access to the persistent-data directory. Writes are atomic: a reader (or the
// next start after a crash or power loss) sees either the old file or the new one, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class File {
public:
    // True when something exists at path (a file, or anything else that is in the way).
    static bool Exists(const std::string& path);

    // The whole file; none on failure, with the reason in error ("Permission denied").
    static std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& path,
                                                            std::string* error = nullptr);

    // A data file of the game (the save, the settings), which is outside input: anything
    // that is not a regular file (a FIFO, a device) or holds more than maxBytes is refused
    // without blocking and without reading it.
    struct DataRead {
        std::optional<std::vector<std::uint8_t>> bytes;
        std::string error;     // why there are no bytes
        bool refused = false;  // there, but not read: not a regular file, or too large
    };
    static DataRead ReadDataFile(const std::string& path, std::size_t maxBytes);

    // Writes a temporary file of its own (path + ".tmp.XXXXXX", created exclusively and
    // never through a link) in the same directory, flushes it to disk, renames it over path
    // and flushes the directory. On failure the file at path is untouched and the reason
    // names the step that failed, and errno holds the cause. A link at path is replaced by
    // the file, not written through.
    static bool WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::string* error = nullptr);
    // Removes the temporary files of path that a writer which died left behind (plain files
    // only); call it while holding the directory's lock. Returns how many went.
    static int RemoveStaleTemporaries(const std::string& path);

    // An advisory lock on a directory (flock on its lock file), held until destroyed.
    static constexpr std::string_view kLockName = "puzzlebox.lock";
    class Lock {
    public:
        Lock() = default;
        Lock(Lock&& other) noexcept;
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();
        bool Held() const { return fd >= 0; }

    private:
        friend class File;
        int fd = -1;
    };
    // Takes the lock without waiting. When another process holds it, the lock is not held,
    // busy is set and error says who holds it; other failures set error only.
    static Lock LockDirectory(const std::string& dir, std::string* error = nullptr,
                              bool* busy = nullptr);

    // Removes the file; a file that is not there counts as removed.
    static bool Delete(const std::string& path, std::string* error = nullptr);

    // Renames from over to; used to keep a file aside instead of losing it.
    static bool Move(const std::string& from, const std::string& to, std::string* error = nullptr);
};

}  // namespace Platform
