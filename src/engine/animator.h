// Animators and particle systems.
//
// An animator plays the states of an animation controller: a JSON data asset (format in
// docs/templates.md) of states, each with a clip of keyframe tracks on child paths (active,
// position, rotation, scale, colour and alpha, sprite) and events that call component methods
// by name on the animator's own object, and transitions fired by triggers, by float
// parameters or at the end of a clip. Panels close with a "Hide" trigger whose clip ends by
// deactivating them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/component.h"
#include "engine/resources.h"

namespace Engine {

struct AnimatorController;  // parsed controller, cached by path

// Registered as "Engine.Animator": fields controller (a data asset path), speed.
class Animator : public Component {
public:
    const DataAsset* controller = nullptr;
    float speed = 1;  // playback speed; 0 freezes

    Animator();
    ~Animator() override;

    void Awake() override;

    // A trigger stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    // Starts a state from its beginning.
    void Play(std::string_view state);
    // The name of the state playing now ("" without a controller).
    const std::string& CurrentStateName() const;
    float CurrentStateTime() const;  // seconds into the state's clip

    // Advances by deltaTime * speed; called by the world in the animation phase.
    void Advance(float deltaTime);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Registered as "Engine.ParticleSystem": fields playOnAwake, duration, loop, rate
// (particles a second), lifetime, speed, size, color, sprite.
class ParticleSystem : public Component {
public:
    bool playOnAwake = false;
    float duration = 1;
    bool loop = false;
    float rate = 20;
    float lifetime = 1;
    float speed = 100;
    float size = 16;
    Color color;
    const Sprite* sprite = nullptr;

    struct Particle {
        Vec2 position;  // world
        Vec2 velocity;
        float age = 0;
    };

    void Awake() override;
    // Play and Stop act on the particle systems of the children too. Stop ends emission;
    // particles already emitted live out their lifetime.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    bool IsEmitting() const { return emitting; }
    const std::vector<Particle>& Particles() const { return particles; }

    void Advance(float deltaTime);  // called by the world in the animation phase

private:
    bool emitting = false;
    float emitClock = 0;
    float playTime = 0;
    unsigned seed = 12345;
    std::vector<Particle> particles;
};

}  // namespace Engine
