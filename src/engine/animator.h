// Animators and particle systems.
//
// An animator plays the states of an animation controller: a JSON data asset (format in
// docs/animation.md) of states, each with a clip of keyframe tracks on child paths (active,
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

// Registered as "Engine.Animator": fields controller (a data asset path), speed; methods
// "SetTrigger", "ResetTrigger", "Play" (a state name) and "SetSpeed".
//
// A controller asset is parsed once and shared by every animator that plays it; a bad one
// logs one line naming the asset and JSON path, and its animators play nothing.
// When the animator's object is hidden (by its own clip or by other code) and shown again,
// the animator starts over from the default state with its triggers cleared; floats keep
// their values. A panel closed by its "Hide" clip opens with its opening clip again.
// Disabling the component only pauses it: enabled again, it goes on where it stopped.
class Animator : public Component {
public:
    const DataAsset* controller = nullptr;
    float speed = 1;  // playback speed; 0 freezes

    Animator();
    ~Animator() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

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
    // Whether a clip that plays once (not looping) is still short of its end.
    bool IsPlayingOnce() const;
    bool HasState(std::string_view state) const;

    // Advances by deltaTime * speed; called by the world in the animation phase. Does
    // nothing while the animator is disabled or its object inactive.
    void Advance(float deltaTime);
    // Nothing would change by advancing: the clip has played to its end (or stands still)
    // and no transition holds.
    bool Settled() const;

    // Entry points by name (animation events, button bindings, delayed calls).
    void SetTriggerByName(const std::string& name) { SetTrigger(name); }
    void ResetTriggerByName(const std::string& name) { ResetTrigger(name); }
    void PlayByName(const std::string& state) { Play(state); }
    void SetSpeed(float value) { speed = value; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Registered as "Engine.ParticleSystem": fields playOnAwake, duration, loop, rate
// (particles a second), lifetime, speed, size, color, sprite, maxParticles, seed.
// Emission is deterministic: the same seed and steps give the same particles.
class ParticleSystem : public Component {
public:
    bool playOnAwake = false;
    float duration = 1;  // seconds of emission, unless loop
    bool loop = false;
    float rate = 20;
    float lifetime = 1;  // seconds each particle lives
    float speed = 100;   // canvas pixels a second, in a direction drawn from the seed
    float size = 16;
    Color color;
    const Sprite* sprite = nullptr;
    int maxParticles = 1000;  // emission waits while this many live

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
    // Entry points by name: "Play" and "Stop", children included.
    void PlayAll() { Play(true); }
    void StopAll() { Stop(true); }
    bool IsEmitting() const { return emitting; }
    const std::vector<Particle>& Particles() const { return particles; }

    void Advance(float deltaTime);  // called by the world in the animation phase

    int seed = 12345;  // the same seed gives the same particles

private:
    void Emit();
    bool emitting = false;
    float emitClock = 0;
    float playTime = 0;
    unsigned random = 0;  // state drawn from seed at Play
    std::vector<Particle> particles;
};

}  // namespace Engine
