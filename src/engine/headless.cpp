// The headless driver: fixed steps and pointer input by screen position.
#include "engine/headless.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void HeadlessDriver::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        world.Step(step);
}

void HeadlessDriver::Advance(float seconds) {
    // Summed in double, as the world's clock is, so that 30 steps of 1/60 make half a second.
    double passed = 0;
    while (passed + 1e-6 < seconds) {
        world.Step(step);
        passed += step;
    }
}

void HeadlessDriver::Down(Vec2 screen) {
    world.Events().PointerDown(screen);
    world.Step(step);
}

void HeadlessDriver::Move(Vec2 screen) {
    world.Events().PointerMove(screen);
    world.Step(step);
}

void HeadlessDriver::Up(Vec2 screen) {
    world.Events().PointerUp(screen);
    world.Step(step);
}

void HeadlessDriver::Tap(Vec2 screen) {
    Down(screen);
    Up(screen);
}

void HeadlessDriver::Drag(Vec2 from, Vec2 to, float seconds) {
    Down(from);
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / step)));
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Move(from + (to - from) * t);
    }
    Up(to);
}

Vec2 HeadlessDriver::CenterOf(const SceneObject& object) {
    const Rect r = object.Rect().LocalRect();
    return object.Rect().LocalToWorld().Apply({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace Engine
