// Whole-file access to the persistent-data directory. Writes are atomic: a reader (or the
// next start after a crash or power loss) sees either the old file or the new one, whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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

    // Writes path + ".tmp" in the same directory, flushes it to disk, renames it over path
    // and flushes the directory. On failure the file at path is untouched and the reason
    // names the step that failed.
    static bool WriteAtomic(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::string* error = nullptr);

    // Removes the file; a file that is not there counts as removed.
    static bool Delete(const std::string& path, std::string* error = nullptr);

    // Renames from over to; used to keep a file aside instead of losing it.
    static bool Move(const std::string& from, const std::string& to, std::string* error = nullptr);
};

}  // namespace Platform
