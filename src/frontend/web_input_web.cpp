// What the page (web/pre.js) hands the game from outside SDL: the browser's Back and the
// device's motion sensor.
#include <SDL.h>
#include <emscripten.h>

#include "engine/device.h"

extern "C" {

// The browser's Back (button or gesture) is the phone's Back key.
EMSCRIPTEN_KEEPALIVE void puzzlebox_web_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// devicemotion's accelerationIncludingGravity in m/s^2, which points up as SDL's sensors
// do (the page has turned iOS's the same way); the device's numbers are in g pointing down.
EMSCRIPTEN_KEEPALIVE void puzzlebox_web_motion(double x, double y, double z) {
    const double g = SDL_STANDARD_GRAVITY;
    Engine::Device::SetAcceleration(
        {static_cast<float>(-x / g), static_cast<float>(-y / g), static_cast<float>(-z / g)});
}

}  // extern "C"
