// Dial puzzles and the integer-list holder they author their answers with.
#pragma once

#include <cstdint>
#include <vector>

namespace Util {

// One array of integers, so that an authored field can be a list of integer lists:
// "answer": [{"data": [12, 24]}, {"data": [12, 36]}].
struct IntArray {
    std::vector<std::int32_t> data;
};

}  // namespace Util
