#include "frontend/picture.h"

namespace Frontend {

// The web build has no threads (a page would need cross-origin isolation for them):
// pictures are decoded on the main thread, one at a time.
unsigned DefaultPictureThreads() {
    return 1;
}

bool PicturesBesideFrames() {
    return false;
}

void YieldToFrames() {}

void KeepLargeBlocksApart() {}  // one thread, one heap

}  // namespace Frontend
