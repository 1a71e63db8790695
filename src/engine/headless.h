// A headless driver: steps a world at a fixed step and injects pointer input by screen
// position, the way tests and replays drive the game.
#pragma once

#include "engine/world.h"

namespace Engine {

class HeadlessDriver {
public:
    static constexpr float FixedStep = 1.0f / 60.0f;

    explicit HeadlessDriver(World& world, float step = FixedStep) : world(world), step(step) {}

    void StepFrames(int frames);
    // Steps whole frames until at least seconds of game time have passed.
    void Advance(float seconds);

    // Screen positions in canvas pixels, y up; each call runs one frame after queueing.
    void Down(Vec2 screen);
    void Move(Vec2 screen);
    void Up(Vec2 screen);
    void Tap(Vec2 screen);  // down and up in consecutive frames
    // Down at from, moves there over seconds one step a frame, up at to.
    void Drag(Vec2 from, Vec2 to, float seconds = 0.3f);
    // The centre of an object's rectangle on screen.
    static Vec2 CenterOf(const SceneObject& object);

private:
    World& world;
    float step;
};

}  // namespace Engine
