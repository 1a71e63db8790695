#include "app/stop_signal.h"

#include <SDL.h>

#include <csignal>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#endif

namespace App {
namespace {

volatile std::sig_atomic_t caught = 0;

#ifndef __EMSCRIPTEN__
// Written by the handler, read by the thread that wakes a window's wait for events.
int wakePipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
    if (caught != 0) {
        // Asked twice: the run is stuck, so end it as the signal would have.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    caught = signal;
    if (wakePipe[1] >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], "!", 1);
        errno = saved;
    }
}
#endif

}  // namespace

void CatchStopSignals() {
#ifndef __EMSCRIPTEN__
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A write past the file size limit fails (and the player is told) instead of ending the
    // game.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void WakeEventsOnStop() {
#ifndef __EMSCRIPTEN__
    if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC) != 0) return;
    // SDL's wait for events goes on through a signal; an event pushed from another thread
    // ends it. The thread lives as long as the process and holds nothing.
    std::thread([] {
        char byte;
        while (::read(wakePipe[0], &byte, 1) < 0 && errno == EINTR) {
        }
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }).detach();
#endif
}

int StopSignal() {
    return caught;
}

}  // namespace App
