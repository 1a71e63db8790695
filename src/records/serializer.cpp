/*
 * Writes records out as bytes and takes the header of an ord file apart again. WriteFile and
 * ReadHeader are two halves of one layout: four magic bytes, four single bytes, the define string,
 * the element name, then the record body. A change to the order in one needs the same change in
 * the other. ReadHeader consumes as it checks, so on success the reader stands at the body.
 */
#include "records/serializer.h"

#include "records/utf8.h"

namespace VantorLib::Order {
namespace {

constexpr std::uint8_t kMagic[4] = {0x6F, 0x72, 0x64, 0xFF};  // "ord" and 0xFF
constexpr std::uint8_t kVersion = 0x01;

// A header string that the data cuts short rejects the file, unlike one in a body.
bool ReadWholeString(ByteReader& reader, std::string& out) {
    // The count is read through a copy, so the real reader still stands before it when ReadString
    // reads it again.
    ByteReader probe = reader;
    std::uint16_t n;
    if (!probe.ReadUInt16(n) || probe.Remaining() < n) return false;
    return Serializer::ReadString(reader, out);
}

}  // namespace

std::vector<std::uint8_t> Serializer::SerializeBinary(const IBinaryMarshaller& obj) {
    ByteWriter writer(static_cast<std::size_t>(obj.Length()));
    obj.Marshal(writer);
    return writer.Take();
}

std::vector<std::uint8_t> Serializer::WriteFile(const IBinaryMarshaller& obj,
                                                std::string_view define) {
    const std::string_view name = GetElementName(obj);
    // The 12 is 4 magic bytes, 4 single bytes and a 2-byte count for each of the two strings.
    const std::size_t capacity = static_cast<std::size_t>(obj.Length()) +
                                 static_cast<std::size_t>(GetByteCount(name)) +
                                 static_cast<std::size_t>(GetByteCount(define)) + 12;
    ByteWriter writer(capacity);
    writer.WriteBytes(kMagic);
    writer.WriteByte(0x01);
    writer.WriteByte(kVersion);
    writer.WriteByte(0x00);
    writer.WriteByte(0x00);
    WriteString(writer, define);
    WriteString(writer, name);
    obj.Marshal(writer);
    return writer.Take();
}

std::optional<OrdHeader> Serializer::ReadHeader(ByteReader& reader) {
    std::uint8_t b;
    for (std::uint8_t expected : kMagic) {
        if (!reader.ReadByte(b) || b != expected) return std::nullopt;
    }
    if (!reader.ReadByte(b)) return std::nullopt;  // byte 4: not checked
    if (!reader.ReadByte(b) || b != kVersion) return std::nullopt;
    if (!reader.ReadByte(b) || !reader.ReadByte(b)) return std::nullopt;
    OrdHeader header;
    if (!ReadWholeString(reader, header.define)) return std::nullopt;
    if (!ReadWholeString(reader, header.elementName)) return std::nullopt;
    return header;
}

bool Serializer::HasOrdMagic(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof kMagic) return false;
    for (std::size_t i = 0; i < sizeof kMagic; ++i) {
        if (bytes[i] != kMagic[i]) return false;
    }
    return true;
}

std::string_view Serializer::GetElementName(const IBinaryMarshaller& obj) {
    const std::string_view q = obj.QualifiedName();
    // "Puzzle.Data.scene_data" gives "scene_data". The result is a view into the qualified name,
    // not a copy.
    const std::size_t dot = q.rfind('.');
    return dot == std::string_view::npos ? q : q.substr(dot + 1);
}

std::int32_t Serializer::GetByteCount(std::string_view str) {
    if (str.size() <= kMaxCount) return static_cast<std::int32_t>(str.size());
    // Cut before a UTF-8 continuation byte, never inside a character.
    std::size_t n = kMaxCount;
    // str is longer than kMaxCount here, so str[n] exists. A three-byte character starting at
    // 65534 has a continuation byte at 65535, so n steps back to 65534 and the whole character is
    // dropped.
    while (n > 0 && (static_cast<unsigned char>(str[n]) & 0xC0) == 0x80)
        --n;
    return static_cast<std::int32_t>(n);
}

void Serializer::WriteString(ByteWriter& writer, std::string_view str) {
    // GetByteCount stops at 0xFFFF, so the cast loses nothing.
    const auto n = static_cast<std::uint16_t>(GetByteCount(str));
    writer.WriteUInt16(n);
    writer.WriteBytes(str.substr(0, n));
}

}  // namespace VantorLib::Order
