// Particle systems driven headless: play and stop with children, particles living out
// their lifetime after a stop, and emission that repeats exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.h"
#include "widget_fixture.h"

namespace {

class Particles : public WidgetTest::WidgetWorld {
protected:
    Engine::SceneObject& Effect(const std::string& own = "") {
        return Load(R"({"name": "Fx",
            "components": [{"type": "Engine.ParticleSystem", "rate": 10, "lifetime": 1,
                            "duration": 5)" +
                    own + R"(}],
            "children": [{"name": "Sparks", "rect": {"anchoredPosition": [100, 0]},
                          "components": [{"type": "Engine.ParticleSystem", "rate": 20,
                                          "lifetime": 1, "duration": 5, "seed": 7}]}]})");
    }
};

TEST_F(Particles, StopEndsEmissionOfChildrenTooAndEmittedParticlesLiveOut) {
    Engine::SceneObject& fx = Effect();
    auto* own = fx.GetComponent<Engine::ParticleSystem>();
    auto* child = fx.FindChild("Sparks")->GetComponent<Engine::ParticleSystem>();
    world.Step(0.1f);
    EXPECT_TRUE(own->Particles().empty());  // not playOnAwake

    ASSERT_TRUE(own->CallMethod("Play"));  // by name, children included
    EXPECT_TRUE(child->IsEmitting());
    for (int i = 0; i < 5; ++i)
        world.Step(0.1f);
    EXPECT_EQ(own->Particles().size(), 5u);
    EXPECT_EQ(child->Particles().size(), 10u);

    own->Stop();
    EXPECT_FALSE(child->IsEmitting());
    // Aged 0 to 0.4 s at the stop, they fly on for their second.
    world.Step(0.5f);
    EXPECT_EQ(own->Particles().size(), 5u);
    EXPECT_EQ(child->Particles().size(), 10u);
    world.Step(0.15f);  // the oldest pass 1 s
    EXPECT_EQ(own->Particles().size(), 4u);
    EXPECT_EQ(child->Particles().size(), 8u);
    world.Step(0.4f);
    EXPECT_EQ(own->Particles().size(), 0u);
    EXPECT_EQ(child->Particles().size(), 0u);
}

TEST_F(Particles, EmissionEndsAfterItsDurationAndRepeatsExactly) {
    Engine::SceneObject& fx = Effect(R"(, "duration": 0.5, "playOnAwake": true, "speed": 50)");
    auto* own = fx.GetComponent<Engine::ParticleSystem>();
    EXPECT_TRUE(own->IsEmitting());
    for (int i = 0; i < 8; ++i)
        world.Step(0.1f);
    EXPECT_FALSE(own->IsEmitting());
    EXPECT_EQ(own->Particles().size(), 5u);  // rate 10 for 0.5 s
    // Particles start at the system and fly at its speed.
    const Engine::Vec2 origin = fx.Rect().WorldPosition().XY();
    for (const auto& p : own->Particles()) {
        EXPECT_NEAR(std::hypot(p.position.x - origin.x, p.position.y - origin.y), 50 * p.age,
                    0.01f);
    }

    // The same seed and steps give the same particles.
    Engine::World again;
    Engine::HeadlessDriver unused(again);
    Engine::SceneObject& other = again.Root().AddChild("Fx");
    auto& copy = other.AddComponent<Engine::ParticleSystem>();
    copy.rate = 10;
    copy.duration = 0.5f;
    copy.speed = 50;
    copy.Play(false);
    for (int i = 0; i < 8; ++i)
        again.Step(0.1f);
    ASSERT_EQ(copy.Particles().size(), own->Particles().size());
    for (std::size_t i = 0; i < copy.Particles().size(); ++i) {
        EXPECT_FLOAT_EQ(copy.Particles()[i].velocity.x, own->Particles()[i].velocity.x);
        EXPECT_FLOAT_EQ(copy.Particles()[i].velocity.y, own->Particles()[i].velocity.y);
    }
}

}  // namespace
