// The kitchen's cupboard opens only with the jars in the recipe's order, and its burners take
// taps only once the stove is lit: flames set before that do not bake the pie.
#include "support/game_run.h"

namespace {

using namespace GameRun;

const char* const kSortJars =
    "drag 385 520 90 520 0.6\nwait 0.8\n"    // the tomato jar to the left end
    "drag 765 520 300 520 0.6\nwait 1.5\n";  // the basil jar second

std::string Burners(const std::vector<int>& taps) {
    std::string replay;
    for (size_t i = 0; i < taps.size(); ++i)
        for (int t = 0; t < taps[i]; ++t)
            replay += "tap @Burner" + std::to_string(i) + "\nwait 0.3\n";
    return replay;
}

std::string Light() {
    return "tap @Matches\nwait 0.8\ndrag @Slot_0 @Stove 0.5\nwait 2.6\n";
}

TEST_F(LevelRun, KitchenCupboardOpensOnlyOnTheRecipesOrderAndTheStoveOnlyWhenLit) {
    struct Case {
        const char* name;
        std::string replay;
        bool cupboard, baked;
    };
    const Case cases[] = {
        {"one_jar_moved", "drag 385 520 90 520 0.6\nwait 1.0\ntap @Cupboard\nwait 1.0\n", false,
         false},
        {"solved", std::string(kSortJars) + Light() + Burners({2, 0, 1, 2}) + "wait 1.0\n", true,
         true},
        // Flames set on the cold stove do not count, and the taps are not taken.
        {"cold_burners", Burners({2, 0, 1, 2}) + kSortJars + Light() + "wait 1.0\n", true, false},
        {"wrong_flames", std::string(kSortJars) + Light() + Burners({2, 0, 2, 2}) + "wait 1.0\n",
         true, false},
    };
    for (const Case& c : cases) {
        const std::string text = PlayLevel("Level_11", c.name, "wait 0.5\n" + c.replay);
        EXPECT_EQ(Has(text, "Run action [jarsDone]"), c.cupboard) << c.name << "\n" << text;
        EXPECT_EQ(Has(text, "Run action [stoveDone]"), c.baked) << c.name << "\n" << text;
        if (std::string(c.name) == "cold_burners") {
            EXPECT_FALSE(Has(text, "Run action [burner]")) << text;
        }
    }
}

}  // namespace
