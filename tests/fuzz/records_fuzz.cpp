// The record reader on any bytes, for every root type, bare and as an ord file: it never
// fails, what it read writes back to as many bytes as Length() says, and what is written
// reads back whole to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "records/loca.h"
#include "records/player_data.h"
#include "records/scene_data.h"
#include "records/serializer.h"

namespace {

using VantorLib::Order::ByteReader;
using VantorLib::Order::Serializer;

template <class T>
void CheckWrittenForm(const T& record, const std::vector<std::uint8_t>& written) {
    FUZZ_CHECK(written.size() == static_cast<std::size_t>(record.Length()));
    bool complete = false;
    const T again = Serializer::DeserializeBinary<T>(written, &complete);
    FUZZ_CHECK(complete);
    FUZZ_CHECK(Serializer::SerializeBinary(again) == written);
}

template <class T>
void Check(std::span<const std::uint8_t> bytes, bool ord) {
    if (!ord) {
        const T read = Serializer::DeserializeBinary<T>(bytes);
        CheckWrittenForm(read, Serializer::SerializeBinary(read));
        // Dropping cut-short values keeps no more than the reader that keeps them.
        T strict;
        ByteReader reader(bytes);
        reader.SetDropPartial(true);
        strict.Unmarshal(reader);
        CheckWrittenForm(strict, Serializer::SerializeBinary(strict));
        return;
    }
    ByteReader probe(bytes);
    const auto header = Serializer::ReadHeader(probe);
    const auto read = Serializer::ReadFile<T>(bytes);
    FUZZ_CHECK(header.has_value() == read.has_value());
    if (!read) return;
    const auto file = Serializer::WriteFile(*read, header->define);
    bool complete = false;
    const auto again = Serializer::ReadFile<T>(file, &complete);
    FUZZ_CHECK(again && complete);
    FUZZ_CHECK(Serializer::WriteFile(*again, header->define) == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const bool ord = data[0] & 1;
    switch ((data[0] >> 1) % 4) {
        case 0:
            Check<Puzzle::Data::SceneData>(bytes, ord);
            break;
        case 1:
            Check<Loca::Loca>(bytes, ord);
            break;
        case 2:
            Check<Puzzle::Data::PlayerData>(bytes, ord);
            break;
        default:
            Check<Puzzle::Data::Settings>(bytes, ord);
            break;
    }
    return 0;
}
