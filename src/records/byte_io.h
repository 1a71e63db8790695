// The byte writer and byte reader under every record: little-endian, bounds-checked.
//
// The reader never throws and never reads past its data: each read reports end of data by
// returning false, so a record cut short unwinds with what it read so far.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace VantorLib::Order {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t capacity) { bytes.reserve(capacity); }

    void WriteByte(std::uint8_t value) { bytes.push_back(value); }
    void WriteUInt16(std::uint16_t value) {
        const std::uint8_t raw[2] = {static_cast<std::uint8_t>(value),
                                     static_cast<std::uint8_t>(value >> 8)};
        WriteBytes(raw);
    }
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteUInt32(std::uint32_t value) {
        const std::uint8_t raw[4] = {
            static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        WriteBytes(raw);
    }
    void WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }
    void WriteBytes(std::span<const std::uint8_t> data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    void WriteBytes(std::string_view data) {
        const auto* first = reinterpret_cast<const std::uint8_t*>(data.data());
        bytes.insert(bytes.end(), first, first + data.size());
    }

    std::size_t Size() const { return bytes.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes; }
    // Hands the buffer over; the writer is empty afterwards.
    std::vector<std::uint8_t> Take() { return std::move(bytes); }

private:
    std::vector<std::uint8_t> bytes;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data(data) {}

    bool ReadByte(std::uint8_t& out) {
        if (pos >= data.size()) return false;
        out = data[pos++];
        return true;
    }
    bool ReadUInt16(std::uint16_t& out) {
        if (Remaining() < 2) return false;
        out = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool ReadUInt32(std::uint32_t& out) {
        if (Remaining() < 4) return false;
        out = static_cast<std::uint32_t>(data[pos]) |
              (static_cast<std::uint32_t>(data[pos + 1]) << 8) |
              (static_cast<std::uint32_t>(data[pos + 2]) << 16) |
              (static_cast<std::uint32_t>(data[pos + 3]) << 24);
        pos += 4;
        return true;
    }
    bool ReadInt32(std::int32_t& out) {
        std::uint32_t raw;
        if (!ReadUInt32(raw)) return false;
        out = static_cast<std::int32_t>(raw);
        return true;
    }
    bool ReadFloat(float& out) {
        std::uint32_t raw;
        if (!ReadUInt32(raw)) return false;
        out = std::bit_cast<float>(raw);
        return true;
    }
    // Up to count bytes: fewer when the data ends first (never an error).
    std::span<const std::uint8_t> ReadBytes(std::size_t count) {
        const std::size_t n = count < Remaining() ? count : Remaining();
        auto out = data.subspan(pos, n);
        pos += n;
        return out;
    }

    std::size_t Position() const { return pos; }
    std::size_t Remaining() const { return data.size() - pos; }
    // The bytes not read yet, without moving on.
    std::span<const std::uint8_t> Rest() const { return data.subspan(pos); }

    // By default a string or child record cut short is kept as far as it was read (a dump
    // shows what is there). A reader that must not take a cut prefix for a whole value (a
    // puzzle "Leve" for "Level_1") drops them instead.
    void SetDropPartial(bool drop) { dropPartial = drop; }
    bool DropsPartial() const { return dropPartial; }

private:
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    bool dropPartial = false;
};

}  // namespace VantorLib::Order
