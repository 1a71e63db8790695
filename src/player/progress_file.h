// The file "Export progress" writes and "Import progress" reads: the save and the settings
// files of one player in one small file, so that progress can leave the browser (or
// device) it was made in. Layout, little-endian: the 8 bytes "PBXPROG1", the save's
// length (u32) and bytes, the settings' length (u32) and bytes, then the CRC-32 of
// everything before it (u32). Nothing may follow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Puzzle::ProgressFile {

inline constexpr std::size_t kMaxPartBytes = 16 * 1024 * 1024;  // as a save file

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> save,
                               std::span<const std::uint8_t> setting);

struct Parts {
    std::vector<std::uint8_t> save;
    std::vector<std::uint8_t> setting;
};
// The two files, when the bytes are a whole progress file; none with the reason in error
// otherwise (another kind of file, cut short, changed, too large).
std::optional<Parts> Unpack(std::span<const std::uint8_t> bytes, std::string* error);

}  // namespace Puzzle::ProgressFile
