// UI widgets: image, text, button, toggle and toggle group, slider, scroll view.
// Each is registered under "Engine.<Name>" with the fields listed beside it.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"

namespace Engine {

// Something drawn in the object's rectangle. Only graphics with raycastTarget take hits.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
};

// "Engine.Image": sprite, color, material, raycastTarget, preserveAspect.
// A missing sprite draws nothing (but the rectangle still takes hits if raycastTarget).
class Image : public Graphic {
public:
    const Sprite* sprite = nullptr;
    // Name of a drawing effect the front end knows ("" is the default): "grayscale",
    // "additive", "flash".
    std::string material;
    bool preserveAspect = false;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
                       MiddleRight, LowerLeft, LowerCenter, LowerRight };

// "Engine.Text": text, font, fontSize, color, alignment (by name), wrap, raycastTarget
// (off by default for text).
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    const Font* font = nullptr;  // null: the front end's default face
    int fontSize = 40;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
};

// A target and method called by name on the first component of that object that has it.
struct MethodBinding {
    Ref<SceneObject> target;
    std::string method;
    MethodArg arg;
};

// Colour transitions of selectable widgets, applied to targetGraphic.
struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
    ColorBlock colors;

    void Awake() override;
    void Update(float deltaTime) override;
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    bool IsPressed() const { return pressed; }
    // Reacts only while interactable and enabled.
    bool IsInteractable() const;

private:
    bool pressed = false;
};

// "Engine.Button": interactable, targetGraphic, colors, onClick (list of bindings).
class Button : public Selectable, public IPointerClickHandler {
public:
    std::vector<MethodBinding> onClick;
    // Code can listen too; called after the authored bindings.
    std::vector<std::function<void()>> listeners;

    void OnPointerClick(PointerEventData& event) override;
    void Click();  // what a click does, when interactable
};

class ToggleGroup;

// "Engine.Toggle": isOn, group, graphic (shown while on), onValueChanged bindings.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = false;
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;
    std::vector<MethodBinding> onValueChanged;  // called with the new isOn as bool arg

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& event) override;
    // Sets the state; a toggle in a group turns the group's others off.
    void SetIsOn(bool on);
};

// "Engine.ToggleGroup": allowSwitchOff. Keeps at most one of its toggles on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    std::vector<Toggle*> ActiveToggles() const;  // those that are on, in registration order
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyOn(Toggle& toggle);
    std::vector<Ref<Toggle>> toggles;
};

// "Engine.Slider": minValue, maxValue, value, wholeNumbers, fillRect, handleRect,
// interactable. Dragging along the slider's width sets the value.
class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<SceneObject> fillRect;    // stretched from the left to the value
    Ref<SceneObject> handleRect;  // placed at the value
    std::vector<MethodBinding> onValueChanged;  // float arg

    float Value() const { return value; }
    void SetValue(float v);  // clamped to the range (and rounded with wholeNumbers)
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    void Awake() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;

    float value = 0;  // authored; use SetValue at run time

private:
    void SetFromScreen(const PointerEventData& event);
    void UpdateVisuals();
};

// "Engine.ScrollView": content, viewport, vertical, horizontal. The viewport clips what is
// drawn and hit below it; dragging moves the content.
class ScrollView : public Component, public IBeginDragHandler, public IDragHandler,
                   public IEndDragHandler {
public:
    Ref<SceneObject> content;
    Ref<SceneObject> viewport;  // defaults to the scroll view's own object
    bool vertical = true;
    bool horizontal = false;

    // 0 is the bottom, 1 the top.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);

    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;
};

// Registers the engine's own component types; safe to call more than once.
void RegisterEngineTypes();

}  // namespace Engine
