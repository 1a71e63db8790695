// Small components that act once, when they start: the notched-phone layout adjusters and
// the distribution channel's label.
#pragma once

#include "engine/component.h"

namespace Device {

// On the portrait screens of notched phones (1125 x 2436, 1242 x 2688, 828 x 1792) pulls a
// stretched rectangle 105 units in from the bottom and the top.
class IPhoneXVertical : public Engine::Component {
public:
    static constexpr float inset = 105;
    static bool IsNotchedPortrait(Engine::Vec2 screen);
    void Start() override;
};

// The same for a background: it reaches 105 units beyond the bottom and the top.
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
