// Exact bytes of the tagged layout, and Length() agreeing with Marshal for every shape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "records/hex_bytes.h"
#include "records/loca.h"
#include "records/pieces.h"
#include "records/player_data.h"
#include "records/record_samples.h"
#include "records/scene_data.h"
#include "records/serializer.h"

using VantorLib::Order::IBinaryMarshaller;
using VantorLib::Order::Serializer;
namespace D = Puzzle::Data;

namespace {

// Serializes, checks Length() and a single allocation of exactly that size, returns hex.
std::string Bare(const IBinaryMarshaller& record) {
    const std::vector<std::uint8_t> bytes = Serializer::SerializeBinary(record);
    // These checks are not fatal, so the hex is still returned and the caller's comparison can
    // also report.
    EXPECT_EQ(static_cast<std::size_t>(record.Length()), bytes.size());
    // Spare capacity would mean the buffer had grown while being written instead of being sized
    // from Length() beforehand.
    EXPECT_EQ(bytes.capacity(), bytes.size());
    return ToHex(bytes);
}

// Leaves delay at its default, so no tag 03 appears between the arguments and the range. The step
// 0.25 is 0x3E800000 as a float and is written low byte first: 00 00 80 3E.
D::Command SetData() {
    D::Command c;
    c.name = "SetData";
    c.args = {"ab", "1"};
    c.range = 3;
    c.delayStep = 0.25f;
    return c;
}

// With both flags true the bytes end in 03 04 FF: a true flag is its tag alone, with no value byte
// after it.
D::ConditionGroup HasItemGroup() {
    D::Condition c;
    c.name = "HasItem";
    c.args = {"ab"};
    D::ConditionGroup g;
    g.name = "ab";
    g.conditions.push_back(c);
    g.orFlag = true;
    g.notFlag = true;
    return g;
}

// Fills fields whose tags are not neighbours: en has tag 03 and ru has 0B. The unset fields
// between them take no bytes.
Loca::Language AbText() {
    Loca::Language l;
    l.id = "ab";
    l.en = "abc";
    l.ru = "ab";
    return l;
}

}  // namespace

// Bare() runs while the table is being built, so a failure of its own size checks appears without
// the row's label; only the hex comparison in the loop prints it.
TEST(RecordBytes, KnownRecordsHaveTheirExactBytes) {
    D::Pair emptyValue;
    emptyValue.key = "k";
    const struct {
        const char* what;
        std::string actual;
        const char* expected;
    } cases[] = {
        {"all defaults", Bare(D::SceneData{}), "FF"},
        {"executor without fields", Bare(D::Executor{}), "FF"},
        {"sound = 1", Bare(Samples::SoundOn()), Samples::kSoundOn},
        {"sound = 0", Bare(Samples::SoundOn(0)), "01 01 00 01 01 05 00 73 6F 75 6E 64 FF FF"},
        {"command with delay", Bare(Samples::PlaySoundClick(0.5f)),
         "01 09 00 50 6C 61 79 53 6F 75 6E 64 02 01 00 05 00 43 6C 69 63 6B 03 00 00 00 3F FF"},
        {"command with range and step", Bare(SetData()),
         "01 07 00 53 65 74 44 61 74 61 02 02 00 02 00 61 62 01 00 31 04 03 00 00 00 05 00 00 80 "
         "3E FF"},
        {"condition group with flags", Bare(HasItemGroup()),
         "01 02 00 61 62 02 01 00 01 01 07 00 48 61 73 49 74 65 6D 02 01 00 02 00 61 62 FF 03 04 "
         "FF"},
        {"player data", Bare(Samples::Level1Done()), Samples::kLevel1Done},
        {"language", Bare(AbText()), "01 02 00 61 62 03 03 00 61 62 63 0B 02 00 61 62 FF"},
        {"pair with empty value", Bare(emptyValue), "01 01 00 6B FF"},
        {"level script file", ToHex(Serializer::WriteFile(Samples::InitScript(), "")),
         Samples::kInitScriptFile},
        {"loca file", ToHex(Serializer::WriteFile(Samples::OneText(), "")), Samples::kOneTextFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(RecordBytes, WriteFileAllocatesOnceAndCarriesDefine) {
    // A define that is not empty makes the header longer, so the size worked out beforehand has to
    // include it.
    const auto bytes = Serializer::WriteFile(Samples::InitScript(), "v2");
    EXPECT_EQ(bytes.capacity(), bytes.size());
    // The define follows eight fixed bytes: a two-byte length, low byte first, then the text. For
    // "v2" that is 02 00 76 32.
    EXPECT_EQ(ToHex({bytes.begin() + 8, bytes.begin() + 12}), "02 00 76 32");
}

TEST(RecordBytes, KnownBytesReadBackToTheSameRecords) {
    // Starts as false so that a reader which never sets the flag fails the check below.
    bool complete = false;
    EXPECT_EQ(Serializer::DeserializeBinary<D::Settings>(Hex(Samples::kSoundOn), &complete),
              Samples::SoundOn());
    EXPECT_TRUE(complete);
    EXPECT_EQ(Serializer::DeserializeBinary<D::PlayerData>(Hex(Samples::kLevel1Done)),
              Samples::Level1Done());
    // ReadFile returns an optional, and an empty one never equals a record, so a rejected header
    // fails here too.
    EXPECT_EQ(Serializer::ReadFile<D::SceneData>(Hex(Samples::kInitScriptFile)),
              Samples::InitScript());
    EXPECT_EQ(Serializer::ReadFile<Loca::Loca>(Hex(Samples::kOneTextFile)), Samples::OneText());
    // The same bytes that the writing test expects for SetData(); a change to that record has to
    // be made in both places.
    EXPECT_EQ(Serializer::DeserializeBinary<D::Command>(
                  Hex("01 07 00 53 65 74 44 61 74 61 02 02 00 02 00 61 62 01 00 31 04 03 00 00 00 "
                      "05 00 00 80 3E FF")),
              SetData());
}

// A float is left out when it compares equal to 0. That holds for -0.0, whose sign is lost, but
// not for NaN, which equals nothing and is therefore written.
TEST(RecordBytes, FloatDefaultsFollowComparisonWithZero) {
    D::Command negativeZero;
    negativeZero.delay = -0.0f;
    EXPECT_EQ(Bare(negativeZero), "FF");

    D::Command nan;
    nan.delayStep = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Bare(nan), "05 00 00 C0 7F FF");
    EXPECT_TRUE(
        std::isnan(Serializer::DeserializeBinary<D::Command>(Hex("05 00 00 C0 7F FF")).delayStep));

    // A -0.0 written by someone else still reads as a value equal to 0.
    EXPECT_EQ(Serializer::DeserializeBinary<D::Command>(Hex("03 00 00 00 80 FF")).delay, 0.0f);
}

// Lengths and counts take two bytes, so 65535 is the largest either can hold.
TEST(RecordBytes, StringsAndListsAreCutAtTheirLimits) {
    const std::string exact(65535, 'a');
    D::Pair whole;
    whole.key = exact;
    auto bytes = Serializer::SerializeBinary(whole);
    // Tag, two-byte length, text and end marker.
    ASSERT_EQ(bytes.size(), 1u + 2u + 65535u + 1u);
    EXPECT_EQ(Serializer::DeserializeBinary<D::Pair>(bytes).key, exact);

    D::Pair cut;
    cut.key = exact + "b";
    // One character over the limit gives the very bytes of the string that just fits, and Length()
    // has to apply the same cut.
    EXPECT_EQ(Serializer::SerializeBinary(cut), bytes);
    EXPECT_EQ(cut.Length(), whole.Length());

    D::PlayerData many;
    many.items.assign(65536, "x");
    // Index 65535 is the first element that does not fit. Its different text shows that the end of
    // the list is dropped, not some other element.
    many.items.back() = "the one past the limit";
    bytes = Serializer::SerializeBinary(many);
    EXPECT_EQ(static_cast<std::size_t>(many.Length()), bytes.size());
    const auto back = Serializer::DeserializeBinary<D::PlayerData>(bytes);
    ASSERT_EQ(back.items.size(), 65535u);
    EXPECT_EQ(back.items.back(), "x");

    D::Settings manyRecords;
    // A count that merely wrapped to 16 bits would come out as 70000 - 65536 = 4464, so the
    // expected 65535 tells a cut from a wrap.
    manyRecords.data.resize(70000);
    bytes = Serializer::SerializeBinary(manyRecords);
    EXPECT_EQ(static_cast<std::size_t>(manyRecords.Length()), bytes.size());
    EXPECT_EQ(Serializer::DeserializeBinary<D::Settings>(bytes).data.size(), 65535u);
}

TEST(RecordBytes, EmptyStringsInListsSurviveButEmptyFieldsAreLeftOut) {
    D::Condition c;
    c.args = {"", "a", ""};
    const auto bytes = Serializer::SerializeBinary(c);
    // The name is empty, so tag 01 is absent. Each empty argument still costs its two length
    // bytes, which keeps the positions of the others: 00 00, then 01 00 61, then 00 00.
    EXPECT_EQ(ToHex(bytes), "02 03 00 00 00 01 00 61 00 00 FF");
    EXPECT_EQ(Serializer::DeserializeBinary<D::Condition>(bytes), c);
}

TEST(RecordBytes, AbsentListElementsAddNothing) {
    // Element 0 absent, element 1 a setting "a" = 2.
    const auto settings = Serializer::DeserializeBinary<D::Settings>(
        Hex("01 02 00 00 01 01 01 00 61 02 02 00 00 00 FF FF"));
    // The count says 2, but the absent element is skipped, not replaced by a default setting. The
    // assertion also guards the indexing below.
    ASSERT_EQ(settings.data.size(), 1u);
    EXPECT_EQ(settings.data[0].key, "a");
    EXPECT_EQ(settings.data[0].value, 2);
}

TEST(RecordBytes, EveryRecordRoundTrips) {
    Puzzle::Puzzles::Pieces pieces;
    Puzzle::Puzzles::Piece p;
    p.id = 3;
    p.ok = true;
    p.x = -12.5f;
    p.y = 1e-3f;
    // The second piece has only default values and must still come back as an element, or the list
    // would shrink to one.
    pieces.pieces = {p, Puzzle::Puzzles::Piece{}};
    auto bytes = Serializer::SerializeBinary(pieces);
    EXPECT_EQ(static_cast<std::size_t>(pieces.Length()), bytes.size());
    EXPECT_EQ(Serializer::DeserializeBinary<Puzzle::Puzzles::Pieces>(bytes), pieces);

    D::SceneData scene = Samples::InitScript();
    scene.conditions.push_back(HasItemGroup());
    scene.execs[0].execs[0].condition = "ab";
    scene.execs[0].execs[0].cmds.push_back(SetData());
    // An empty group at the end checks that an element without fields is kept inside nested lists
    // as well.
    scene.execs.push_back(D::ExecGroup{});
    // The reader has to step over a define of any length to find the body.
    bytes = Serializer::WriteFile(scene, "any");
    bool complete = false;
    EXPECT_EQ(Serializer::ReadFile<D::SceneData>(bytes, &complete), scene);
    EXPECT_TRUE(complete);

    EXPECT_EQ(Serializer::GetElementName(scene), "scene_data");
    EXPECT_EQ(Serializer::GetElementName(Loca::Language{}), "language");
    EXPECT_EQ(Serializer::GetElementName(pieces), "pieces");
}
