// UI widgets: image, text, button, toggle and toggle group, slider, scroll view.
// Each is registered under "Engine.<Name>" with the fields listed beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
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
// Without a sprite the rectangle is filled with the colour (transparent: nothing drawn).
class Image : public Graphic {
public:
    const Sprite* sprite = nullptr;
    // Name of a drawing effect the front end knows ("" is the default): "grayscale",
    // "additive", "flash".
    std::string material;
    bool preserveAspect = false;
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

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
// Authored as {"target": "path/from/root", "method": "Name", "arg": "text" | 3 | 0.5 | true}.
// Without an authored arg a toggle passes its new state and a slider its value; a method
// that takes nothing is called without one.
struct MethodBinding {
    Ref<SceneObject> target;
    std::string method;
    MethodArg arg;
};

// Calls method on the first component of object whose registered type has it. An int
// argument is passed as a float to a method that takes a float. False, with a log line
// naming the object and method, when no component has it or the argument does not fit.
bool CallMethodOnObject(SceneObject& object, std::string_view method, const MethodArg& arg = {});
// The same on every component of object that has it (animation events); returns how many
// were called, logging a line when none was.
int CallMethodOnAll(SceneObject& object, std::string_view method, const MethodArg& arg = {});
// Calls each binding in order; a binding whose target is gone logs a line and is skipped.
void CallBindings(const std::vector<MethodBinding>& bindings, const MethodArg& arg = {});

// Colour transitions of selectable widgets, applied to targetGraphic.
struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;  // seconds a change of look takes
};

// The four looks, in this order (code that sets looks by number relies on it).
enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to the graphic on the same object
    ColorBlock colors;

    void Awake() override;
    void Update(float deltaTime) override;
    float NextWake() const override {
        return fadeTime < fadeLength || WantedLook() != look ? 0 : NeverWake;
    }
    void OnPointerDown(PointerEventData& event) override;
    void OnPointerUp(PointerEventData& event) override;
    bool IsPressed() const { return pressed; }
    // Reacts only while interactable and enabled.
    bool IsInteractable() const;

    // The look shown now. Update follows interactable and the press; code that drives the
    // look itself calls ApplyLook. The target graphic's colour becomes its colour at Awake
    // times the look's colour, fading over colors.fadeDuration unless instant (or disabled:
    // fades advance in Update).
    SelectionState Look() const { return look; }
    void ApplyLook(SelectionState state, bool instant = false);

private:
    SelectionState WantedLook() const;
    bool pressed = false;
    long long lastUpdateFrame = -1;  // world frame of the last Update
    SelectionState look = SelectionState::Normal;
    Color baseColor;  // the target graphic's own colour, taken at Awake
    Color fadeFrom;
    Color fadeTo;
    float fadeTime = 0;
    float fadeLength = 0;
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
    Ref<Graphic> graphic;                              // enabled while on, disabled while off
    std::vector<MethodBinding> onValueChanged;         // called with the new isOn as bool arg
    std::vector<std::function<void(bool)>> listeners;  // after the bindings

    void Awake() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& event) override;
    // Sets the state; a toggle in a group turns the group's others off. In a group without
    // allowSwitchOff the only toggle on stays on.
    void SetIsOn(bool on);
    // Sets the state without calling bindings or listeners.
    void SetIsOnWithoutNotify(bool on);

private:
    void Set(bool on, bool notify);
    void UpdateGraphic();
};

// "Engine.ToggleGroup": allowSwitchOff. Keeps at most one of its toggles on.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Without allowSwitchOff, makes sure one toggle is on (the first registered).
    void Start() override;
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
    Ref<SceneObject> fillRect;                          // stretched from the left to the value
    Ref<SceneObject> handleRect;                        // placed at the value
    std::vector<MethodBinding> onValueChanged;          // float arg
    std::vector<std::function<void(float)>> listeners;  // after the bindings

    float Value() const { return value; }
    void SetValue(float v);  // clamped to the range (and rounded with wholeNumbers)
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    void Awake() override;
    void OnPointerDown(PointerEventData& event) override;
    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;

    float value = 0;  // authored; use SetValue at run time

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    SceneObject& DragArea() const;  // the handle's parent, else the fill's, else own object
    void SetFromScreen(const PointerEventData& event);
    void UpdateVisuals();
    float grabOffset = 0;  // x distance from the handle's centre to the press, area space
};

// "Engine.ScrollView": content, viewport, vertical, horizontal. The viewport clips what is
// drawn and hit below it; dragging moves the content.
class ScrollView : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Ref<SceneObject> content;
    Ref<SceneObject> viewport;  // defaults to the scroll view's own object
    bool vertical = true;
    bool horizontal = false;

    void Awake() override;

    // 0 is the bottom, 1 the top; clamped to [0, 1]. Content no taller than the viewport
    // does not scroll and reads 1 when its bottom lies below the viewport's, else 0.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    // 0 is the left edge, 1 the right.
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float v);
    // The object whose rectangle clips the content.
    SceneObject& ViewportObject() const;
    bool IsDragging() const { return dragging; }

    void OnBeginDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    void OnEndDrag(PointerEventData& event) override;

private:
    struct Span {
        float viewMin, viewMax, contentMin, contentMax;
    };
    bool AxisSpan(int axis, Span& out) const;  // in viewport space; false without content
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(int axis, float v);
    void MoveContent(Vec2 viewportDelta);
    bool dragging = false;
    Vec2 dragStartWorld;
    Vec2 contentStart;  // content's anchored position when the drag began
};

// Registers the engine's own component types; safe to call more than once.
void RegisterEngineTypes();

}  // namespace Engine
