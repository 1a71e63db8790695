// Registration of the engine's own component kinds and records, as tables of their authored
// fields and the methods that can be called by name.
#include <utility>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/registry.h"
#include "engine/widgets.h"

namespace Engine {

void RegisterEngineTypes() {
    static bool registered = false;
    // The exchange sets the flag and returns its old value in one step, so the first call fills
    // the registry and later ones return at once.
    if (std::exchange(registered, true)) return;
    TypeRegistry& registry = TypeRegistry::Instance();

    // Records are plain groups of values, registered apart from components: they have fields but
    // no methods here. The quoted names are what authored data uses, so changing one changes the
    // data format, while a C++ member can be renamed freely.
    registry.RegisterRecord<ColorBlock>("Engine.ColorBlock")
        .Field("normal", &ColorBlock::normal)
        .Field("highlighted", &ColorBlock::highlighted)
        .Field("pressed", &ColorBlock::pressed)
        .Field("disabled", &ColorBlock::disabled)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
    // The method and arg fields correspond to the name and argument that Component::CallMethod
    // takes.
    registry.RegisterRecord<MethodBinding>("Engine.MethodBinding")
        .Field("target", &MethodBinding::target)
        .Field("method", &MethodBinding::method)
        .Field("arg", &MethodBinding::arg);

    // Graphic comes before Image and Text, which name it as their base and so do not list color
    // and raycastTarget again.
    registry.Register<Graphic>("Engine.Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    registry.Register<Image>("Engine.Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("material", &Image::material)
        .Field("preserveAspect", &Image::preserveAspect);
    registry.Register<Text>("Engine.Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .EnumField("alignment", &Text::alignment,
                   {{"UpperLeft", TextAlign::UpperLeft},
                    {"UpperCenter", TextAlign::UpperCenter},
                    {"UpperRight", TextAlign::UpperRight},
                    {"MiddleLeft", TextAlign::MiddleLeft},
                    {"MiddleCenter", TextAlign::MiddleCenter},
                    {"MiddleRight", TextAlign::MiddleRight},
                    {"LowerLeft", TextAlign::LowerLeft},
                    {"LowerCenter", TextAlign::LowerCenter},
                    {"LowerRight", TextAlign::LowerRight}})
        .Field("wrap", &Text::wrap);

    // Holds the fields shared by Button, Toggle and Slider, each of which names it as base below.
    registry.Register<Selectable>("Engine.Selectable")
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("colors", &Selectable::colors);
    registry.Register<Button>("Engine.Button")
        .Base<Selectable>()
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click);
    registry.Register<ToggleGroup>("Engine.ToggleGroup")
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
    // The isOn field gives access to the member itself, while a call by name goes through SetIsOn.
    // Slider has the same split between value and SetValue.
    registry.Register<Toggle>("Engine.Toggle")
        .Base<Selectable>()
        .Field("isOn", &Toggle::isOn)
        .Field("group", &Toggle::group)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
    registry.Register<Slider>("Engine.Slider")
        .Base<Selectable>()
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", &Slider::value)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue)
        .Method("SetNormalizedValue", &Slider::SetNormalizedValue);
    // The scroll position is not among the authored fields; by name it is reached through these
    // two methods, one for each axis.
    registry.Register<ScrollView>("Engine.ScrollView")
        .Field("content", &ScrollView::content)
        .Field("viewport", &ScrollView::viewport)
        .Field("vertical", &ScrollView::vertical)
        .Field("horizontal", &ScrollView::horizontal)
        .Method("SetVerticalNormalizedPosition", &ScrollView::SetVerticalNormalizedPosition)
        .Method("SetHorizontalNormalizedPosition", &ScrollView::SetHorizontalNormalizedPosition);

    // The ByName wrappers take a std::string, the form in which a MethodArg carries text, where
    // the plain methods take a string_view. SetFloat has no entry: it needs a name and a number,
    // and a call by name carries one argument.
    registry.Register<Animator>("Engine.Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", &Animator::SetTriggerByName)
        .Method("ResetTrigger", &Animator::ResetTriggerByName)
        .Method("Play", &Animator::PlayByName)
        .Method("SetSpeed", &Animator::SetSpeed);
    // PlayAll and StopAll stand in for Play and Stop because default arguments do not apply
    // through a member pointer: Play itself would demand a bool from each caller. Called by name,
    // both therefore include the children.
    registry.Register<ParticleSystem>("Engine.ParticleSystem")
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("rate", &ParticleSystem::rate)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("speed", &ParticleSystem::speed)
        .Field("size", &ParticleSystem::size)
        .Field("color", &ParticleSystem::color)
        .Field("sprite", &ParticleSystem::sprite)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("seed", &ParticleSystem::seed)
        .Method("Play", &ParticleSystem::PlayAll)
        .Method("Stop", &ParticleSystem::StopAll);
    // Play and Stop have no parameter, so an argument given with the call is ignored. PlayOneShot
    // is not listed; it takes a clip, which a MethodArg cannot hold.
    registry.Register<AudioSource>("Engine.AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

}  // namespace Engine
