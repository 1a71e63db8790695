// The per-field pattern of the tagged layout, written once.
//
// A record lists its fields in tag order in a static Fields() table (tag = position + 1);
// Marshal, Unmarshal and Length are derived from the table, and tools read the same table
// to give the fields their names. A field is written only when it holds a non-default
// value: no text, an empty list, 0 (a float that compares equal to 0.0) or false.
//
//   struct Setting : Fields::RecordBase<Setting> {
//       std::string key;
//       std::int32_t value = 0;
//       static constexpr std::string_view kQualifiedName = "Puzzle.Data.setting";
//       static constexpr auto Fields() {
//           return std::tuple{Fields::Str("key", &Setting::key),
//                             Fields::Int("value", &Setting::value)};
//       }
//   };
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "records/byte_io.h"
#include "records/inline_strings.h"
#include "records/marshaller.h"
#include "records/serializer.h"
#include "records/utf8.h"

namespace VantorLib::Order::Fields {

inline constexpr std::uint8_t kEndMarker = 0xFF;

template <class R, class M>
struct Field {
    using Record = R;
    using Member = M;
    std::string_view name;
    M R::*member;
};

template <class R>
using StringField = Field<R, std::string>;
// A list of strings: a std::vector, or an InlineStrings for lists that are nearly always short.
template <class L>
inline constexpr bool kIsInlineStrings = false;
template <std::size_t N>
inline constexpr bool kIsInlineStrings<InlineStrings<N>> = true;
template <class L>
concept StringList = std::same_as<L, std::vector<std::string>> || kIsInlineStrings<L>;

template <class R, StringList L = std::vector<std::string>>
using StringListField = Field<R, L>;
template <class R>
using Int32Field = Field<R, std::int32_t>;
template <class R>
using FloatField = Field<R, float>;
template <class R>
using FlagField = Field<R, bool>;
// A list of child records of type E (itself a RecordBase).
template <class R, class E>
using RecordListField = Field<R, std::vector<E>>;

template <class R>
constexpr StringField<R> Str(std::string_view name, std::string R::*m) {
    return {name, m};
}
template <class R, StringList L>
constexpr StringListField<R, L> StrList(std::string_view name, L R::*m) {
    return {name, m};
}
template <class R>
constexpr Int32Field<R> Int(std::string_view name, std::int32_t R::*m) {
    return {name, m};
}
template <class R>
constexpr FloatField<R> Float(std::string_view name, float R::*m) {
    return {name, m};
}
template <class R>
constexpr FlagField<R> Flag(std::string_view name, bool R::*m) {
    return {name, m};
}
template <class R, class E>
constexpr RecordListField<R, E> List(std::string_view name, std::vector<E> R::*m) {
    return {name, m};
}

// --- per kind: default test, payload size, write, read -------------------------------------

inline bool IsDefault(const std::string& v) {
    return v.empty();
}
inline bool IsDefault(std::int32_t v) {
    return v == 0;
}
inline bool IsDefault(float v) {
    return v == 0.0f;
}  // -0.0 too; NaN is written
inline bool IsDefault(bool v) {
    return !v;
}
template <class E>
bool IsDefault(const std::vector<E>& v) {
    return v.empty();
}
template <std::size_t N>
bool IsDefault(const InlineStrings<N>& v) {
    return v.empty();
}

inline std::size_t Clamped(std::size_t count) {
    return count < Serializer::kMaxCount ? count : Serializer::kMaxCount;
}

template <class R>
std::size_t BodyLength(const R& record);
template <class R>
void MarshalBody(const R& record, ByteWriter& writer);
template <class R>
bool UnmarshalBody(R& record, ByteReader& reader);

inline std::size_t PayloadLength(const std::string& v) {
    return 2 + static_cast<std::size_t>(Serializer::GetByteCount(v));
}
inline std::size_t PayloadLength(std::int32_t) {
    return 4;
}
inline std::size_t PayloadLength(float) {
    return 4;
}
inline std::size_t PayloadLength(bool) {
    return 0;
}
template <StringList L>
std::size_t PayloadLength(const L& v) {
    const std::size_t c = Clamped(v.size());
    std::size_t n = 2 + 2 * c;
    for (std::size_t i = 0; i < c; ++i)
        n += static_cast<std::size_t>(Serializer::GetByteCount(v[i]));
    return n;
}
template <class E>
requires(!std::same_as<E, std::string>) std::size_t PayloadLength(const std::vector<E>& v) {
    const std::size_t c = Clamped(v.size());
    std::size_t n = 2 + c;  // count, then one presence byte an element
    for (std::size_t i = 0; i < c; ++i)
        n += BodyLength(v[i]);
    return n;
}

inline void WritePayload(ByteWriter& w, const std::string& v) {
    Serializer::WriteString(w, v);
}
inline void WritePayload(ByteWriter& w, std::int32_t v) {
    w.WriteInt32(v);
}
inline void WritePayload(ByteWriter& w, float v) {
    w.WriteFloat(v);
}
inline void WritePayload(ByteWriter&, bool) {}
template <StringList L>
void WritePayload(ByteWriter& w, const L& v) {
    const std::size_t c = Clamped(v.size());
    w.WriteUInt16(static_cast<std::uint16_t>(c));
    for (std::size_t i = 0; i < c; ++i)
        Serializer::WriteString(w, v[i]);
}
template <class E>
requires(!std::same_as<E, std::string>) void WritePayload(ByteWriter& w, const std::vector<E>& v) {
    const std::size_t c = Clamped(v.size());
    w.WriteUInt16(static_cast<std::uint16_t>(c));
    for (std::size_t i = 0; i < c; ++i) {
        w.WriteByte(1);  // elements are never absent in memory
        MarshalBody(v[i], w);
    }
}

inline bool ReadPayload(ByteReader& r, std::string& v) {
    return Serializer::ReadString(r, v);
}
inline bool ReadPayload(ByteReader& r, std::int32_t& v) {
    return r.ReadInt32(v);
}
inline bool ReadPayload(ByteReader& r, float& v) {
    return r.ReadFloat(v);
}
inline bool ReadPayload(ByteReader&, bool& v) {
    v = true;
    return true;
}
template <StringList L>
bool ReadPayload(ByteReader& r, L& v) {
    std::uint16_t c;
    if (!r.ReadUInt16(c)) return false;
    // Each string takes at least two bytes, so a count past the data reserves no more.
    v.reserve(v.size() + std::min<std::size_t>(c, r.Remaining() / 2));
    // The common case, a few short ASCII strings all there, in one pass: the strings are
    // made as they are found, and their bytes and counts (a count below 128 is two ASCII
    // bytes) are checked as one range at the end. Anything else is read again string by
    // string.
    const std::span<const std::uint8_t> rest = r.Rest();
    const std::size_t before = v.size();
    std::size_t end = 0;
    std::uint16_t i = 0;
    for (; i < c; ++i) {
        if (rest.size() - end < 2) break;
        const std::size_t n = rest[end] | (std::size_t{rest[end + 1]} << 8);
        if (rest.size() - end - 2 < n) break;
        v.emplace_back(reinterpret_cast<const char*>(rest.data() + end + 2), n);
        end += 2 + n;
    }
    if (i == c && Utf8::IsAscii(rest.first(end))) {
        r.ReadBytes(end);
        return true;
    }
    while (v.size() > before)
        v.pop_back();
    for (std::uint16_t i = 0; i < c; ++i) {
        if (!Serializer::ReadString(r, v)) return false;
    }
    return true;
}
template <class E>
requires(!std::same_as<E, std::string>) bool ReadPayload(ByteReader& r, std::vector<E>& v) {
    std::uint16_t c;
    if (!r.ReadUInt16(c)) return false;
    v.reserve(v.size() + std::min<std::size_t>(c, r.Remaining()));
    for (std::uint16_t i = 0; i < c; ++i) {
        std::uint8_t present;
        if (!r.ReadByte(present)) return false;
        if (present == 0) continue;  // an absent element adds nothing
        // A child cut short stays in the list as far as it was read, unless the reader
        // drops partial values.
        if (!UnmarshalBody(v.emplace_back(), r)) {
            if (r.DropsPartial()) v.pop_back();
            return false;
        }
    }
    return true;
}

// --- the record patterns -------------------------------------------------------------------

template <class R>
std::size_t BodyLength(const R& record) {
    return std::apply(
        [&](const auto&... field) {
            return (std::size_t{1} + ... +
                    (IsDefault(record.*field.member)
                         ? std::size_t{0}
                         : std::size_t{1} + PayloadLength(record.*field.member)));
        },
        R::Fields());
}

template <class R>
void MarshalBody(const R& record, ByteWriter& writer) {
    std::uint8_t tag = 0;
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    ++tag;
                    const auto& value = record.*field.member;
                    if (IsDefault(value)) return;
                    writer.WriteByte(tag);
                    WritePayload(writer, value);
                }(),
                ...);
        },
        R::Fields());
    writer.WriteByte(kEndMarker);
}

// Tags are matched in ascending order only: a tag out of order, repeated or unknown stops
// the walk and the body reads as incomplete, with the reader just past that tag.
template <class R>
bool UnmarshalBody(R& record, ByteReader& reader) {
    std::uint8_t t;
    if (!reader.ReadByte(t)) return false;
    std::uint8_t tag = 0;
    const bool ok = std::apply(
        [&](const auto&... field) {
            return ([&] {
                ++tag;
                if (t != tag) return true;
                return ReadPayload(reader, record.*field.member) && reader.ReadByte(t);
            }() && ...);
        },
        R::Fields());
    return ok && t == kEndMarker;
}

// Base of every record: the four operations from the record's field table.
template <class Self>
class RecordBase : public IBinaryMarshaller {
public:
    std::string_view QualifiedName() const override { return Self::kQualifiedName; }
    void Marshal(ByteWriter& writer) const override { MarshalBody(SelfRef(), writer); }
    bool Unmarshal(ByteReader& reader) override { return UnmarshalBody(SelfRef(), reader); }
    std::int32_t Length() const override {
        const std::size_t n = BodyLength(SelfRef());
        constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
        return static_cast<std::int32_t>(n < kMax ? n : kMax);
    }

    friend bool operator==(const RecordBase&, const RecordBase&) = default;

private:
    const Self& SelfRef() const { return static_cast<const Self&>(*this); }
    Self& SelfRef() { return static_cast<Self&>(*this); }
};

}  // namespace VantorLib::Order::Fields
