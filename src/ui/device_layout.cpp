/*
 * Components that make one change to their own object on starting: two shift a rectangle's
 * vertical offsets through the shared Inset, one fills in a label.
 */
#include "ui/device_layout.h"

#include "engine/device.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace Device {

namespace {

void Inset(Engine::Component& self, float bottom, float top) {
    if (!IPhoneXVertical::IsNotchedPortrait(Engine::Device::ScreenSize())) return;
    // Only the y offsets are replaced; the horizontal ones keep their values.
    Engine::RectTransform& rect = self.Owner().Rect();
    rect.SetOffsetMin({rect.OffsetMin().x, bottom});
    rect.SetOffsetMax({rect.OffsetMax().x, top});
}

}  // namespace

bool IPhoneXVertical::IsNotchedPortrait(Engine::Vec2 screen) {
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    return (w == 1125 && h == 2436) || (w == 1242 && h == 2688) || (w == 828 && h == 1792);
}

void IPhoneXVertical::Start() {
    // Offsets point up, so the top needs the opposite sign: 105 below, -105 above.
    Inset(*this, inset, -inset);
}

void IPhoneXVerticalBg::Start() {
    Inset(*this, -IPhoneXVertical::inset, IPhoneXVertical::inset);
}

}  // namespace Device

namespace Platform {

void Version::Start() {
    if (auto* text = Owner().GetComponent<Engine::Text>()) text->text = std::string(channel);
}

}  // namespace Platform
