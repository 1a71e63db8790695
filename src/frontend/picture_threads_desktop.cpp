#include <algorithm>
#include <thread>

#include "frontend/picture.h"

namespace Frontend {

unsigned DefaultPictureThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace Frontend
