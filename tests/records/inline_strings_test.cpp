#include "records/inline_strings.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "records/scene_data.h"
#include "records/serializer.h"

namespace {

using VantorLib::Order::InlineStrings;
using VantorLib::Order::Serializer;
using Strings = std::vector<std::string>;
using List = InlineStrings<3>;

// n strings, some too long for a string's own buffer, so that moves of the elements matter.
Strings Sample(std::size_t n) {
    Strings out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(i % 2 ? std::string(40, static_cast<char>('a' + i)) : std::to_string(i));
    return out;
}

// Every way of getting a list to another, at every size on both sides of the inline capacity;
// the sanitizer build catches a double free or a leak.
TEST(InlineStrings, CopiesAndMovesKeepTheElementsInlineOrSpilled) {
    for (std::size_t n = 0; n <= 6; ++n) {
        SCOPED_TRACE("size " + std::to_string(n));
        const Strings want = Sample(n);
        List a(want);
        EXPECT_EQ(a, want);
        EXPECT_EQ(a.is_inline(), n <= 3);

        List copy(a);
        EXPECT_EQ(copy, want);
        List moved(std::move(copy));
        EXPECT_EQ(moved, want);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): the moved-from state
        EXPECT_TRUE(copy.is_inline());
        copy.push_back("again");  // a moved-from list is usable
        EXPECT_EQ(copy, (Strings{"again"}));

        for (std::size_t m = 0; m <= 6; ++m) {
            List target(Sample(m));
            target = moved;
            EXPECT_EQ(target, want);
            List other(Sample(m));
            other = List(want);
            EXPECT_EQ(other, want);
            EXPECT_EQ(other.is_inline(), n <= 3);
        }
        List& self = moved;
        moved = self;
        moved = std::move(self);
        EXPECT_EQ(moved, want);
    }
}

TEST(InlineStrings, GrowsShrinksAndViewsAsASpan) {
    List list{"a", "b"};
    list.emplace_back(50, 'c');
    list.push_back("d");
    list.reserve(10);
    EXPECT_EQ(list.capacity(), 10u);
    EXPECT_EQ(list, (Strings{"a", "b", std::string(50, 'c'), "d"}));

    const std::span<const std::string> view = list;
    EXPECT_EQ(view.size(), 4u);
    EXPECT_EQ(view.data(), list.data());

    list.resize(2);
    EXPECT_EQ(list, (Strings{"a", "b"}));
    list.resize(3);
    EXPECT_EQ(list.back(), "");
    list.pop_back();
    list = {"x"};
    EXPECT_EQ(list, (Strings{"x"}));
    EXPECT_THROW(list.at(1), std::out_of_range);
    list.clear();
    EXPECT_TRUE(list.empty());
}

// One of its own strings appended when it is full, inline and on the heap, as a vector may.
TEST(InlineStrings, AppendsOneOfItsOwnStringsWhenFull) {
    const std::string longOne(40, 'c');
    List list{"a", "b", longOne};
    list.push_back(list[2]);  // the inline strings move to the heap
    list.push_back(list[0]);
    list.push_back(list[1]);
    ASSERT_EQ(list.size(), list.capacity());
    list.push_back(list[3]);  // and to a larger heap
    EXPECT_EQ(list, (Strings{"a", "b", longOne, longOne, "a", "b", longOne}));
}

// Commands with more arguments than are kept inline read back whole.
TEST(InlineStrings, CommandsOfAnyArgumentCountRoundTrip) {
    Puzzle::Data::SceneData scene;
    auto& commands = scene.execs.emplace_back().execs.emplace_back().cmds;
    for (std::size_t n = 0; n <= 7; ++n) {
        auto& command = commands.emplace_back();
        command.name = "SetData";
        command.args = Sample(n);
    }
    bool complete = false;
    const auto back =
        Serializer::ReadFile<Puzzle::Data::SceneData>(Serializer::WriteFile(scene, ""), &complete);
    ASSERT_TRUE(back);
    EXPECT_TRUE(complete);
    EXPECT_EQ(*back, scene);
}

}  // namespace
