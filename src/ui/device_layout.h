// Small components that act once, when they start: the notched-phone layout adjusters and
// the distribution channel's label.
#pragma once

#include "engine/component.h"

namespace Device {

// On the portrait screens of notched phones (1125 x 2436, 1242 x 2688, 828 x 1792) pulls a
// stretched rectangle in from the bottom and the top, so that 105 units at each end stay
// clear of the notch and the home bar. The canvas is letterboxed into the screen, and the
// bars above and below it count: only what they do not already clear is pulled in (on
// those screens the 1080 x 1920 canvas leaves bars of about 209 units, so nothing moves).
class IPhoneXVertical : public Engine::Component {
public:
    static constexpr float inset = 105;
    static bool IsNotchedPortrait(Engine::Vec2 screen);
    // The units to pull in on that screen for a canvas of that size, letterboxed into it.
    static float InsetFor(Engine::Vec2 screen, Engine::Vec2 canvas);
    void Start() override;
};

// The same for a background: it reaches as far beyond the bottom and the top.
class IPhoneXVerticalBg : public Engine::Component {
public:
    void Start() override;
};

}  // namespace Device

namespace Platform {

// Writes the distribution channel ("Google Play") into its object's text.
class Version : public Engine::Component {
public:
    static constexpr std::string_view channel = "Google Play";
    void Start() override;
};

}  // namespace Platform
