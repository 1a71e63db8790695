/*
 * Packs a player's save and settings into one checksummed run of bytes and takes them apart again.
 * Pack and Unpack walk the same layout in the same order, so a change to one needs the same change
 * in the other. Unpack returns parts after the length, end and checksum tests have all passed.
 */
#include "player/progress_file.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Puzzle::ProgressFile {
namespace {

constexpr std::string_view kMagic = "PBXPROG1";

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    // Built on the first call and kept; entry i is the remainder of the single byte i, low bit
    // first.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool GetU32(std::span<const std::uint8_t> bytes, std::size_t& at, std::uint32_t& v) {
    // Needs at <= bytes.size(), or the unsigned difference would wrap. A failed read leaves at
    // where it was.
    if (bytes.size() - at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    at += 4;
    return true;
}

}  // namespace

std::vector<std::uint8_t> Pack(std::span<const std::uint8_t> save,
                               std::span<const std::uint8_t> setting) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    for (const auto part : {save, setting}) {
        PutU32(out, static_cast<std::uint32_t>(part.size()));
        out.insert(out.end(), part.begin(), part.end());
    }
    // The checksum is computed before PutU32 appends to out, so it covers everything but itself.
    PutU32(out, Crc32(out));
    return out;
}

std::optional<Parts> Unpack(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        return fail("not a progress file");
    }
    std::size_t at = kMagic.size();
    Parts parts;
    for (std::vector<std::uint8_t>* part : {&parts.save, &parts.setting}) {
        std::uint32_t size = 0;
        // The length is compared with what remains, not added to at first, so a huge length cannot
        // wrap the sum.
        if (!GetU32(bytes, at, size) || size > kMaxPartBytes || bytes.size() - at < size) {
            return fail("the progress file is cut short or damaged");
        }
        part->assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    const std::size_t body = at;
    std::uint32_t crc = 0;
    // A 3-byte save with 2-byte settings has a body of 8 + 4 + 3 + 4 + 2 = 21 bytes, so at must
    // end on 25, the whole size.
    if (!GetU32(bytes, at, crc) || at != bytes.size() || crc != Crc32(bytes.first(body))) {
        return fail("the progress file is cut short or damaged");
    }
    return parts;
}

}  // namespace Puzzle::ProgressFile
