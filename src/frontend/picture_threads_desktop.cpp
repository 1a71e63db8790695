#include <algorithm>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "frontend/picture.h"

namespace Frontend {

unsigned DefaultPictureThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool PicturesBesideFrames() {
    return true;
}

void YieldToFrames() {
#ifdef __linux__
    // A thread's nice value is its own on Linux, and threads it starts inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

void KeepLargeBlocksApart() {
#ifdef __GLIBC__
    // glibc raises its mapping threshold to the size of every mapped block freed, so after
    // the first room picture (8 MB at full size) every picture came from the arenas of the
    // decoding threads, which kept the freed pages for the rest of the game. A fixed
    // threshold keeps them mapped apart.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace Frontend
