#include "app/stop_signal.h"

#include <SDL.h>

#include <csignal>

namespace App {
namespace {

volatile std::sig_atomic_t caught = 0;

#ifndef __EMSCRIPTEN__
extern "C" void OnStopSignal(int signal) {
    if (caught != 0) {
        // Asked twice: the run is stuck, so end it as the signal would have.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    caught = signal;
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

int StopSignal() {
    return caught;
}

}  // namespace App
