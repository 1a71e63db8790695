/*
 * Moves a rectangle's bottom and top edges once, at component start, on three notched portrait
 * sizes, both Start methods sharing one helper that takes +1 to pull the edges in or -1 to push
 * them out; a further component writes a fixed label into its text.
 */
#include "ui/device_layout.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace Device {

namespace {

void Inset(Engine::Component& self, float sign) {
    const Engine::Vec2 screen = Engine::Device::ScreenSize();
    if (!IPhoneXVertical::IsNotchedPortrait(screen)) return;
    const float in = sign * IPhoneXVertical::InsetFor(screen, Engine::World::ReferenceSize);
    Engine::RectTransform& rect = self.Owner().Rect();
    rect.SetOffsetMin({rect.OffsetMin().x, in});
    rect.SetOffsetMax({rect.OffsetMax().x, -in});
}

}  // namespace

bool IPhoneXVertical::IsNotchedPortrait(Engine::Vec2 screen) {
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    return (w == 1125 && h == 2436) || (w == 1242 && h == 2688) || (w == 828 && h == 1792);
}

float IPhoneXVertical::InsetFor(Engine::Vec2 screen, Engine::Vec2 canvas) {
    if (!IsNotchedPortrait(screen) || canvas.x <= 0 || canvas.y <= 0) return 0;
    const float scale = std::min(screen.x / canvas.x, screen.y / canvas.y);
    // On 1125 x 2436 a 1080 x 2200 canvas scales by about 1.042, leaves bars of about 69 units and
    // so needs an inset of about 36.
    const float bar = (screen.y - canvas.y * scale) / 2 / scale;  // canvas units
    return std::max(0.0f, inset - bar);
}

void IPhoneXVertical::Start() {
    Inset(*this, 1);
}

void IPhoneXVerticalBg::Start() {
    Inset(*this, -1);
}

}  // namespace Device

namespace Platform {

void Version::Start() {
    if (auto* text = Owner().GetComponent<Engine::Text>()) text->text = std::string(channel);
}

}  // namespace Platform
