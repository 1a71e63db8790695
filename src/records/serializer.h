// VantorLib::Order::Serializer: records to bytes and back, in the bare form (a record body
// alone) and as an ord file (a short header naming the root record, then its body).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/byte_io.h"
#include "records/marshaller.h"
#include "records/utf8.h"

namespace VantorLib::Order {

// What an ord file's header carries besides its fixed bytes.
struct OrdHeader {
    std::string define;
    std::string elementName;
};

template <class T>
concept Record = std::is_base_of_v<IBinaryMarshaller, T> && std::is_default_constructible_v<T>;

class Serializer {
public:
    // Longest string or list the layout can carry; longer ones are cut to this.
    static constexpr std::size_t kMaxCount = 0xFFFF;

    static std::vector<std::uint8_t> SerializeBinary(const IBinaryMarshaller& obj);

    // Always returns a record, filled as far as the data went; complete (when given) says
    // whether the body was read to its end marker.
    template <Record T>
    static T DeserializeBinary(std::span<const std::uint8_t> bytes, bool* complete = nullptr) {
        T obj;
        ByteReader reader(bytes);
        const bool whole = obj.Unmarshal(reader);
        if (complete) *complete = whole;
        return obj;
    }

    static std::vector<std::uint8_t> WriteFile(const IBinaryMarshaller& obj,
                                               std::string_view define);

    // None when the header is rejected or cut short. The element name in the header is not
    // compared with T: the caller says what it expects.
    template <Record T>
    static std::optional<T> ReadFile(std::span<const std::uint8_t> bytes,
                                     bool* complete = nullptr) {
        ByteReader reader(bytes);
        if (!ReadHeader(reader)) {
            if (complete) *complete = false;
            return std::nullopt;
        }
        std::optional<T> obj(std::in_place);
        const bool whole = obj->Unmarshal(reader);
        if (complete) *complete = whole;
        return obj;
    }

    // Reads and checks the header; the reader is left at the root record's body.
    static std::optional<OrdHeader> ReadHeader(ByteReader& reader);
    // True when bytes start with the four magic bytes of an ord file.
    static bool HasOrdMagic(std::span<const std::uint8_t> bytes);

    static std::string_view GetElementName(const IBinaryMarshaller& obj);
    // UTF-8 byte count as written: at most kMaxCount, cut at a character boundary, without
    // the 2-byte prefix.
    static std::int32_t GetByteCount(std::string_view str);
    static void WriteString(ByteWriter& writer, std::string_view str);
    // Replaces out with the next string; false at end of data before its count. A string
    // cut short gives the bytes that remain, or false when the reader drops partial values.
    static bool ReadString(ByteReader& reader, std::string& out);
    // The same for a string appended to a list, made in place.
    template <class List>
    static bool ReadString(ByteReader& reader, List& list);

private:
    // The raw bytes of the next string, with ReadString's rules for a cut.
    static bool ReadStringBytes(ByteReader& reader, std::span<const std::uint8_t>& bytes) {
        std::uint16_t n;
        if (!reader.ReadUInt16(n) || (reader.DropsPartial() && reader.Remaining() < n))
            return false;
        bytes = reader.ReadBytes(n);
        return true;
    }
};

// Inline: these run for every string of every record read. Level scripts are nearly all
// ASCII, which is taken as it is, without decoding.
inline bool Serializer::ReadString(ByteReader& reader, std::string& out) {
    std::span<const std::uint8_t> bytes;
    if (!ReadStringBytes(reader, bytes)) {
        out.clear();
        return false;
    }
    if (Utf8::IsAscii(bytes)) {
        out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        out.clear();
        Utf8::AppendDecoded(out, bytes);
    }
    return true;
}

template <class List>
bool Serializer::ReadString(ByteReader& reader, List& list) {
    std::span<const std::uint8_t> bytes;
    if (!ReadStringBytes(reader, bytes)) return false;
    if (Utf8::IsAscii(bytes)) {
        list.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        Utf8::AppendDecoded(list.emplace_back(), bytes);
    }
    return true;
}

}  // namespace VantorLib::Order
