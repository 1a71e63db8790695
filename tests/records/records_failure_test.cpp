// What readers return for bad bytes: rejected headers, data cut short, stray tags, huge
// counts and malformed UTF-8. None of these may crash or read out of bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "records/hex_bytes.h"
#include "records/loca.h"
#include "records/player_data.h"
#include "records/record_samples.h"
#include "records/scene_data.h"
#include "records/serializer.h"

using VantorLib::Order::Serializer;
namespace D = Puzzle::Data;

namespace {

std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& bytes, std::size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

constexpr std::size_t kInitScriptHeaderSize = 22;  // 8 fixed, "" define, "scene_data"

}  // namespace

TEST(RecordFailures, HeaderBytesDecideWhetherAFileIsRead) {
    const auto good = Hex(Samples::kInitScriptFile);
    const struct {
        std::size_t offset;
        std::uint8_t value;
        bool accepted;
    } cases[] = {
        {0, 0x6E, false}, {1, 0x00, false}, {2, 0x65, false}, {3, 0xFE, false}, {4, 0x00, true},
        {4, 0x7F, true},  {5, 0x02, false}, {5, 0x00, false}, {6, 0x42, true},  {7, 0xFF, true},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        bytes[c.offset] = c.value;
        const auto read = Serializer::ReadFile<D::SceneData>(bytes);
        EXPECT_EQ(read.has_value(), c.accepted) << "byte " << c.offset;
        if (read) {
            EXPECT_EQ(*read, Samples::InitScript()) << "byte " << c.offset;
        }
    }
}

TEST(RecordFailures, ElementNameInHeaderIsNotCompared) {
    const auto bytes = Serializer::WriteFile(Samples::OneText(), "");  // says "loca"
    const auto read = Serializer::ReadFile<D::SceneData>(bytes);
    ASSERT_TRUE(read.has_value());  // the body is read as a scene, as far as it fits
}

TEST(RecordFailures, DataCutShortInHeaderIsRejectedAndInBodyKeepsWhatWasRead) {
    const auto good = Hex(Samples::kInitScriptFile);
    for (std::size_t n = 0; n <= good.size(); ++n) {
        bool complete = true;
        const auto read = Serializer::ReadFile<D::SceneData>(Prefix(good, n), &complete);
        if (n < kInitScriptHeaderSize) {
            EXPECT_FALSE(read.has_value()) << n;
        } else {
            ASSERT_TRUE(read.has_value()) << n;
            EXPECT_EQ(complete, n == good.size()) << n;
        }
    }
    // Cut just after the command's name: the group, executor and command exist with the
    // fields read before the cut.
    const auto cut = Serializer::ReadFile<D::SceneData>(Prefix(good, kInitScriptHeaderSize + 31));
    ASSERT_TRUE(cut.has_value());
    ASSERT_EQ(cut->execs.size(), 1u);
    EXPECT_EQ(cut->execs[0].name, "init");
    ASSERT_EQ(cut->execs[0].execs.size(), 1u);
    ASSERT_EQ(cut->execs[0].execs[0].cmds.size(), 1u);
    EXPECT_EQ(cut->execs[0].execs[0].cmds[0].name, "PlaySound");
    EXPECT_TRUE(cut->execs[0].execs[0].cmds[0].args.empty());
}

TEST(RecordFailures, BareRecordsReadAsFarAsTheDataGoes) {
    D::PlayerData puzzlesOnly;
    puzzlesOnly.puzzles = {"Level_1"};
    D::PlayerData partialName;
    partialName.puzzles = {"Lev"};  // a string cut short keeps the bytes that are there
    D::PlayerData partialPair = puzzlesOnly;
    partialPair.statuss.emplace_back().key = "ab";

    const struct {
        const char* what;
        std::size_t keep;
        D::PlayerData expected;
    } cases[] = {
        {"empty data", 0, {}},
        {"only the first tag", 1, {}},
        {"inside a string", 8, partialName},
        {"after a whole field", 12, puzzlesOnly},
        {"inside a child record", 21, partialPair},
        {"before the end marker", 27, Samples::Level1Done()},
    };
    const auto good = Hex(Samples::kLevel1Done);
    for (const auto& c : cases) {
        bool complete = true;
        const auto read =
            Serializer::DeserializeBinary<D::PlayerData>(Prefix(good, c.keep), &complete);
        EXPECT_FALSE(complete) << c.what;
        EXPECT_EQ(read, c.expected) << c.what;
    }
    bool complete = false;
    EXPECT_EQ(Serializer::DeserializeBinary<D::PlayerData>(good, &complete), Samples::Level1Done());
    EXPECT_TRUE(complete);
}

TEST(RecordFailures, TagsOutOfOrderRepeatedOrUnknownStopTheRecord) {
    {
        // notFlag before orFlag: notFlag is read, orFlag's tag is then out of order.
        bool complete = true;
        const auto g = Serializer::DeserializeBinary<D::ConditionGroup>(
            Hex("01 02 00 61 62 04 03 FF"), &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(g.name, "ab");
        EXPECT_TRUE(g.notFlag);
        EXPECT_FALSE(g.orFlag);
    }
    {
        bool complete = true;
        const auto c =
            Serializer::DeserializeBinary<D::Command>(Hex("01 01 00 61 01 01 00 62 FF"), &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(c.name, "a");
    }
    for (const char* body : {"03 FF", "00 FF", "FE", "01 01 00 6B 03 FF"}) {
        bool complete = true;
        const auto s = Serializer::DeserializeBinary<D::Setting>(Hex(body), &complete);
        EXPECT_FALSE(complete) << body;
        EXPECT_EQ(s.value, 0) << body;
    }
    // A child that stops early stops every parent at once: the second setting is not read.
    bool complete = true;
    const auto all = Serializer::DeserializeBinary<D::Settings>(
        Hex("01 02 00 01 07 FF 01 01 01 00 61 FF FF"), &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(all.data.size(), 1u);
}

TEST(RecordFailures, HugeCountsEndAtTheData) {
    const struct {
        const char* what;
        const char* bytes;
    } cases[] = {
        {"string list of 65535", "01 FF FF 01 00 61"},
        {"record list of 65535", "03 FF FF 01 FF 01 FF"},
        {"string of 65535 bytes", "01 01 00 FF FF 61 62"},
        {"count cut in half", "02 FF"},
    };
    for (const auto& c : cases) {
        bool complete = true;
        const auto p = Serializer::DeserializeBinary<D::PlayerData>(Hex(c.bytes), &complete);
        EXPECT_FALSE(complete) << c.what;
    }
    const auto p = Serializer::DeserializeBinary<D::PlayerData>(Hex("03 FF FF 01 FF 01 FF"));
    EXPECT_EQ(p.statuss.size(), 2u);
    const auto s = Serializer::DeserializeBinary<D::PlayerData>(Hex("01 01 00 FF FF 61 62"));
    EXPECT_EQ(s.puzzles, std::vector<std::string>{"ab"});
}

TEST(RecordFailures, MalformedUtf8BecomesReplacementCharacters) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        const char* bytes;
        std::string expected;
    } cases[] = {
        {"ascii", "61 62", "ab"},
        {"two-byte and four-byte", "C3 A9 F0 9F 98 80", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"stray continuation", "61 80 62", "a" + R + "b"},
        {"overlong slash", "C0 AF", R + R},
        {"overlong three-byte", "E0 80 AF", R + R + R},
        {"surrogate", "ED A0 80", R + R + R},
        {"past U+10FFFF", "F4 90 80 80", R + R + R + R},
        {"lead byte F5", "F5 61", R + "a"},
        {"cut three-byte sequence", "E2 82", R},
        {"cut before ascii", "E2 82 61", R + "a"},
        {"cut four-byte then cut two-byte", "F0 9F 98 C3", R + R},
        {"FF byte", "FF", R},
    };
    for (const auto& c : cases) {
        auto text = Hex(c.bytes);
        std::vector<std::uint8_t> body = {0x01, static_cast<std::uint8_t>(text.size()), 0x00};
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0xFF);
        bool complete = false;
        const auto pair = Serializer::DeserializeBinary<D::Pair>(body, &complete);
        EXPECT_TRUE(complete) << c.what;
        EXPECT_EQ(ToHex({pair.key.begin(), pair.key.end()}),
                  ToHex({c.expected.begin(), c.expected.end()}))
            << c.what;
    }
}

// Strings are checked for non-ASCII bytes a word at a time: a stray byte anywhere in a
// string of any length, in a field or in a list, is still found.
TEST(RecordFailures, AStrayByteIsFoundAtEveryPlaceOfEveryLength) {
    const std::string R = "\xEF\xBF\xBD";
    for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {  // at == length: all ASCII
            std::string text(length, 'a');
            std::string expected = text;
            if (at < length) {
                text[at] = '\x80';
                expected.replace(at, 1, R);
            }
            D::Condition condition;
            condition.name = text;
            condition.args = {text, "x", text};
            const auto read =
                Serializer::DeserializeBinary<D::Condition>(Serializer::SerializeBinary(condition));
            EXPECT_EQ(read.name, expected) << length << " bytes, stray at " << at;
            EXPECT_EQ(read.args, (std::vector<std::string>{expected, "x", expected}))
                << length << " bytes, stray at " << at;
        }
    }
    // Lists whose counts are not ASCII bytes (128 and more), or that the data cuts short.
    D::Condition condition;
    condition.args = {std::string(200, 'b'), "c", std::string(300, 'd')};
    const auto bytes = Serializer::SerializeBinary(condition);
    EXPECT_EQ(Serializer::DeserializeBinary<D::Condition>(bytes).args, condition.args);
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 10);
    const auto partial = Serializer::DeserializeBinary<D::Condition>(cut);
    ASSERT_EQ(partial.args.size(), 3u);
    EXPECT_EQ(partial.args[2], std::string(291, 'd'));
}

// Mangled level scripts: whatever is read must be a record that serializes consistently.
TEST(RecordFailures, RandomDamageNeverBreaksTheReader) {
    D::SceneData scene = Samples::InitScript();
    for (int i = 0; i < 8; ++i) {
        D::ConditionGroup g;
        g.name = "g" + std::to_string(i);
        g.conditions.emplace_back().args = {"x", "\xC3\xA9"};
        g.orFlag = i % 2;
        scene.conditions.push_back(g);
        scene.execs[0].execs[0].cmds.push_back(Samples::PlaySoundClick(0.5f * i));
    }
    const auto good = Serializer::WriteFile(scene, "");
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        auto bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0:
                    bytes[at] = static_cast<std::uint8_t>(rng());
                    break;
                case 1:
                    bytes[at] = 0xFF;
                    break;
                case 2:
                    bytes.resize(at);
                    break;
            }
            if (bytes.empty()) break;
        }
        const auto read = Serializer::ReadFile<D::SceneData>(bytes);
        if (!read) continue;
        const auto again = Serializer::SerializeBinary(*read);
        ASSERT_EQ(static_cast<std::size_t>(read->Length()), again.size());
        // Compared as bytes: a damaged float may be a NaN, which never equals itself.
        EXPECT_EQ(Serializer::SerializeBinary(Serializer::DeserializeBinary<D::SceneData>(again)),
                  again);
    }
}

// A string past what a record can hold is cut before a character, never inside one, and
// the length the writer reports matches the bytes it writes.
TEST(RecordFailures, OverlongStringsAreCutAtACharacterBoundary) {
    const struct {
        std::string text;
        std::size_t written;
    } cases[] = {
        {std::string(65534, 'a') + "\xC3\xA9", 65534},            // é across the limit
        {std::string(65533, 'a') + "\xE2\x82\xAC" + "b", 65533},  // € across the limit
        {std::string(65533, 'a') + "\xC3\xA9" + "b", 65535},      // é just inside
    };
    for (const auto& c : cases) {
        D::PlayerData data;
        data.items = {c.text};
        const auto bytes = Serializer::SerializeBinary(data);
        EXPECT_EQ(bytes.size(), static_cast<std::size_t>(data.Length()));
        bool complete = false;
        const auto read = Serializer::DeserializeBinary<D::PlayerData>(bytes, &complete);
        EXPECT_TRUE(complete);
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_EQ(read.items[0], c.text.substr(0, c.written));
    }
}
