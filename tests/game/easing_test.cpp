/*
 * Compares the easing curves with a table of expected values and checks how they are looked up by
 * enumeration value and by name. The curves share one form, start, end and time, so a single loop
 * can call them through the returned function pointer. Further tests cover times outside 0 to 1,
 * exact results at the ends, the joints of the bounce curve and the use of a curve on a vector.
 */
#include "elements/easing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using Util::Easing;
using Ease = Util::Easing::Ease;

// The distance is 10 - 2 = 8, so a row reads as 2 + 8 * curve(t). EaseInCubic at 0.5 gives 2 + 8 *
// 0.125 = 3.
struct CurveRow {
    Ease ease;
    std::array<float, 5> values;  // from 2 to 10 at 0.1, 0.3, 0.5, 0.7, 0.9
};

// Worked out by hand from Penner's equations in double precision.
const CurveRow kCurves[] = {
    {Ease::Linear, {2.8000000f, 4.4000000f, 6.0000000f, 7.6000000f, 9.2000000f}},
    {Ease::EaseInCubic, {2.0080000f, 2.2160000f, 3.0000000f, 4.7440000f, 7.8320000f}},
    {Ease::EaseOutCubic, {4.1680000f, 7.2560000f, 9.0000000f, 9.7840000f, 9.9920000f}},
    {Ease::EaseInOutCubic, {2.0320000f, 2.8640000f, 6.0000000f, 9.1360000f, 9.9680000f}},
    {Ease::EaseInBounce, {2.0950000f, 2.5550000f, 3.8750000f, 4.5550000f, 9.3950000f}},
    {Ease::EaseOutBounce, {2.6050000f, 7.4450000f, 8.1250000f, 9.4450000f, 9.9050000f}},
    {Ease::EaseInOutBounce, {2.2400000f, 2.3600000f, 6.0000000f, 9.6400000f, 9.7600000f}},
    {Ease::EaseInBack, {1.8854862f, 1.3584037f, 1.2984200f, 2.7429419f, 6.7293762f}},
    {Ease::EaseOutBack, {5.2706238f, 9.2570581f, 10.7015800f, 10.6415963f, 10.1145138f}},
    {Ease::EaseInOutBack, {1.6998516f, 1.3693321f, 6.0000000f, 10.6306679f, 10.3001484f}},
    {Ease::EaseInElastic, {2.0156250f, 1.9687500f, 1.8750000f, 3.0000000f, 0.0000000f}},
    {Ease::EaseOutElastic, {12.0000000f, 9.0000000f, 10.1250000f, 10.0312500f, 9.9843750f}},
    {Ease::EaseInOutElastic, {1.9921875f, 1.8750000f, 6.0000000f, 10.1250000f, 10.0078125f}},
};

TEST(EasingTest, EveryCurveMatchesItsTableAndHitsBothEnds) {
    const float samples[] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    for (const CurveRow& row : kCurves) {
        // The name comes from the value and is then looked up again, so the value, its name and
        // its function must agree.
        const std::string name(Easing::NameOf(row.ease));
        SCOPED_TRACE(name);
        Easing::Function byValue = Easing::GetEasingFunction(row.ease);
        // A fatal check, because the lines below call through this pointer.
        ASSERT_NE(byValue, nullptr);
        EXPECT_EQ(Easing::GetEasingFunction(name), byValue);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(byValue(2, 10, samples[i]), row.values[i], 2e-5f) << "at " << samples[i];
        }
        EXPECT_FLOAT_EQ(byValue(2, 10, 0), 2.0f);
        EXPECT_FLOAT_EQ(byValue(2, 10, 1), 10.0f);
    }
}

TEST(EasingTest, TableHoldsAllThirteenInEnumerationOrder) {
    const char* names[] = {"Linear",          "EaseInCubic",   "EaseOutCubic",    "EaseInOutCubic",
                           "EaseInBounce",    "EaseOutBounce", "EaseInOutBounce", "EaseInBack",
                           "EaseOutBack",     "EaseInOutBack", "EaseInElastic",   "EaseOutElastic",
                           "EaseInOutElastic"};
    // The index serves both as enumeration value and as position in names, so names needs at least
    // CurveCount entries, in the order of the enumeration.
    for (int i = 0; i < Easing::CurveCount; ++i) {
        EXPECT_EQ(Easing::NameOf(static_cast<Ease>(i)), names[i]);
        EXPECT_EQ(Easing::GetEasingFunction(static_cast<Ease>(i)),
                  Easing::GetEasingFunction(names[i]));
    }
    // The loop compares one lookup with another, which would agree even if both gave the wrong
    // curve. Naming the first and last functions directly ties the table to real curves.
    EXPECT_EQ(Easing::GetEasingFunction(Ease::Linear), &Easing::Linear);
    EXPECT_EQ(Easing::GetEasingFunction(Ease::EaseInOutElastic), &Easing::EaseInOutElastic);
}

TEST(EasingTest, UnknownValuesAndNamesGiveNone) {
    // 13 is one past the last curve and -1 one before the first; both must give null rather than
    // read outside the table.
    EXPECT_EQ(Easing::GetEasingFunction(static_cast<Ease>(13)), nullptr);
    EXPECT_EQ(Easing::GetEasingFunction(static_cast<Ease>(-1)), nullptr);
    EXPECT_EQ(Easing::GetEasingFunction("easeincubic"), nullptr);  // case-sensitive
    EXPECT_EQ(Easing::GetEasingFunction(""), nullptr);
    EXPECT_EQ(Easing::GetEasingFunction("Linear "), nullptr);
}

TEST(EasingTest, OnlyLinearClamps) {
    // Unclamped, 1.5 would give 2 + 1.5 * 8 = 14 and -0.5 would give -2. EaseInCubic does run on
    // past its end, to 2 + 27 = 29.
    EXPECT_EQ(Easing::Linear(2, 10, 1.5f), 10.0f);
    EXPECT_EQ(Easing::Linear(2, 10, -0.5f), 2.0f);
    // start + 3.375 d
    EXPECT_EQ(Easing::EaseInCubic(2, 10, 1.5f), 2.0f + 3.375f * 8.0f);
}

TEST(EasingTest, EndsAreExactWhereTheCurvesTestForThem) {
    // Exact comparisons short-cut the sine, so the ends carry no rounding of their own.
    EXPECT_EQ(Easing::EaseInElastic(0.1f, 0.7f, 0), 0.1f);
    // Written as start + (end - start), since in float arithmetic this sum need not equal 0.7f to
    // the last bit.
    EXPECT_EQ(Easing::EaseInElastic(0.1f, 0.7f, 1), 0.1f + (0.7f - 0.1f));
    EXPECT_EQ(Easing::EaseOutElastic(0.1f, 0.7f, 1), 0.1f + (0.7f - 0.1f));
    EXPECT_EQ(Easing::EaseInOutElastic(0.1f, 0.7f, 1), 0.1f + (0.7f - 0.1f));
    // 3, 11 and their difference are exact in float, so the end can be compared directly.
    EXPECT_EQ(Easing::EaseOutBounce(3, 11, 1), 11.0f);
    EXPECT_EQ(Easing::EaseInBounce(3, 11, 0), 3.0f);
}

TEST(EasingTest, BounceBranchesMeetAtTheirBoundaries) {
    // Each boundary value belongs to the later branch; both sides agree closely there.
    for (float edge : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        // The nearest float below the edge still falls in the earlier branch, so the two calls
        // take different formulas. At each of the three edges the curve touches its end value,
        // here 1.
        const float below = std::nextafter(edge, 0.0f);
        EXPECT_NEAR(Easing::EaseOutBounce(0, 1, edge), Easing::EaseOutBounce(0, 1, below), 1e-5f);
    }
    EXPECT_FLOAT_EQ(Easing::EaseOutBounce(0, 1, 1 / 2.75f), 1.0f);
}

TEST(EasingTest, LerpAppliesTheCurveToEachComponent) {
    const Engine::Vec3 from{0, 100, -4};
    const Engine::Vec3 to{400, 100, 4};
    const Engine::Vec3 mid = Easing::Lerp(from, to, 0.5f, Ease::EaseOutBack);
    // The curve gives about 1.0877 at 0.5, so x is about 435 on the way to 400 and z about 4.7 on
    // the way to 4. y has no distance to cover and stays at 100.
    EXPECT_FLOAT_EQ(mid.x, Easing::EaseOutBack(0, 400, 0.5f));
    EXPECT_GT(mid.x, 400.0f);  // overshoots before settling
    EXPECT_FLOAT_EQ(mid.y, 100.0f);
    EXPECT_FLOAT_EQ(mid.z, Easing::EaseOutBack(-4, 4, 0.5f));
    // Exact equality: at time 1 the overshoot term is multiplied by zero and the end remains.
    EXPECT_EQ(Easing::Lerp(from, to, 1, Ease::EaseOutBack), to);
}

}  // namespace
