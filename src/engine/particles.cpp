// Particle systems: deterministic emission, particles that live out their lifetime.
#include <algorithm>
#include <cmath>

#include "engine/animator.h"
#include "engine/scene_object.h"

namespace Engine {

void ParticleSystem::Awake() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    // Inactive children are included: they emit once they are shown.
    std::vector<ParticleSystem*> systems;
    if (withChildren) {
        systems = Owner().GetComponentsInChildren<ParticleSystem>(true);
    } else {
        systems.push_back(this);
    }
    for (ParticleSystem* system : systems) {
        if (system->emitting) continue;  // playing on keeps the run going
        system->emitting = true;
        system->playTime = 0;
        system->emitClock = 0;
        system->random = static_cast<unsigned>(system->seed);
    }
}

void ParticleSystem::Stop(bool withChildren) {
    if (!withChildren) {
        emitting = false;
        return;
    }
    for (ParticleSystem* system : Owner().GetComponentsInChildren<ParticleSystem>(true)) {
        system->emitting = false;
    }
}

void ParticleSystem::Emit() {
    // A linear congruential step: cheap, and the same on every platform.
    random = random * 1664525u + 1013904223u;
    const float unit = static_cast<float>(random >> 8) / 16777216.0f;
    const float angle = unit * 2 * 3.14159265358979f;
    Particle particle;
    particle.position = Owner().Rect().WorldPosition().XY();
    particle.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    particles.push_back(particle);
}

void ParticleSystem::Advance(float deltaTime) {
    if (deltaTime <= 0) return;
    for (Particle& particle : particles) {
        particle.age += deltaTime;
        particle.position = particle.position + particle.velocity * deltaTime;
    }
    std::erase_if(particles, [this](const Particle& p) { return p.age >= lifetime; });

    if (!emitting) return;
    float window = deltaTime;
    playTime += deltaTime;
    if (!loop && playTime >= duration) {
        window = std::max(0.0f, deltaTime - (playTime - duration));
        emitting = false;
    }
    if (lifetime <= 0 || rate <= 0) return;
    emitClock += window * rate;
    const float whole = std::floor(emitClock);
    emitClock -= whole;
    // Bounded by the room left, however long the frame was.
    const float room =
        static_cast<float>(std::max(0, maxParticles - static_cast<int>(particles.size())));
    for (int i = 0, n = static_cast<int>(std::min(whole, room)); i < n; ++i)
        Emit();
}

}  // namespace Engine
