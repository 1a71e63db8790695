// Widgets: calls by name, selectable looks, button, toggle and group, slider, scroll view.
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Engine {

// ---------------------------------------------------------------------------------------
// Calls by name

namespace {

// A null result covers two cases: a component whose type the registry does not know, and a known
// type without that method. Both callers treat either one as "try the next component".
const MethodInfo* FindMethodOf(const Component& component, std::string_view method) {
    const TypeInfo* type = TypeRegistry::Instance().TypeOf(component);
    return type ? type->FindMethod(method) : nullptr;
}

// Authors write 1 for 1.0, so a float method takes an int. A method without an argument
// ignores one (a toggle bound to "PlaySound" passes its state along).
MethodArg FitArg(const MethodInfo& info, const MethodArg& arg) {
    if (info.arg == ArgKind::None) return {};
    if (info.arg == ArgKind::Float) {
        if (const int* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    }
    return arg;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// The first component that has the method takes the call, and later ones are not tried even if
// CallMethod returns false. A false result therefore means either that nothing has the method or
// that the call itself reported false.
bool CallMethodOnObject(SceneObject& object, std::string_view method, const MethodArg& arg) {
    // Index loop: a called method may add components to this object.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        Component& component = *object.Components()[i];
        if (const MethodInfo* info = FindMethodOf(component, method)) {
            return component.CallMethod(method, FitArg(*info, arg));
        }
    }
    Log::Warning("ui", "No component on [" + object.Name() + "] has a method [" +
                           std::string(method) + "].");
    return false;
}

// Unlike CallMethodOnObject, this does not stop at the first match. The size is read again on each
// pass, so a component added by a called method gets its turn too. The count is of components that
// have the method; what CallMethod returns is not looked at.
int CallMethodOnAll(SceneObject& object, std::string_view method, const MethodArg& arg) {
    int called = 0;
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        Component& component = *object.Components()[i];
        if (const MethodInfo* info = FindMethodOf(component, method)) {
            component.CallMethod(method, FitArg(*info, arg));
            ++called;
        }
    }
    if (called == 0) {
        Log::Warning("animation", "No component on [" + object.Name() + "] has a method [" +
                                      std::string(method) + "].");
    }
    return called;
}

void CallBindings(const std::vector<MethodBinding>& bindings, const MethodArg& arg) {
    // A copy: a called method may change the list it came from.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<MethodBinding> calls = bindings;
    for (const MethodBinding& binding : calls) {
        // Resolved when the binding's turn comes, not up front, so the effect of earlier calls on
        // the target is seen. A binding without a target is logged and skipped, and the rest still
        // run.
        SceneObject* target = binding.target.Get();
        if (!target) {
            Log::Warning("ui", "Binding to method [" + binding.method + "] has no target.");
            continue;
        }
        // An authored argument wins over the widget's own value.
        const bool authored = !std::holds_alternative<std::monostate>(binding.arg);
        CallMethodOnObject(*target, binding.method, authored ? binding.arg : arg);
    }
}

// ---------------------------------------------------------------------------------------
// Selectable

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled();
}

// Disabled wins over pressed, so switching interactable off during a press shows at the next
// Update. Being inactive is not considered here, unlike in IsInteractable.
SelectionState Selectable::WantedLook() const {
    if (!interactable) return SelectionState::Disabled;
    if (pressed) return SelectionState::Pressed;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Owner().GetComponent<Graphic>();
    // The graphic's own colour is kept as the base that each look multiplies. Tints are applied to
    // this saved value and not to the current colour, so repeated changes do not compound.
    if (Graphic* graphic = targetGraphic.Get()) baseColor = graphic->color;
    ApplyLook(WantedLook(), true);
}

void Selectable::Update(float deltaTime) {
    // A frame without Update means we were hidden or disabled, and a release in between
    // never reached us: the press is over.
    const long long frame = GetWorld().FrameCount();
    // With the last Update at frame 10, frame 11 keeps the press and frame 12 drops it. A negative
    // lastUpdateFrame means there has been no earlier Update to compare with.
    if (lastUpdateFrame >= 0 && frame > lastUpdateFrame + 1) pressed = false;
    lastUpdateFrame = frame;
    // The look is polled here, so code that changes pressed or interactable need not call
    // ApplyLook itself. This runs before the fade step, so a new fade already advances in the same
    // frame.
    if (const SelectionState wanted = WantedLook(); wanted != look) ApplyLook(wanted);
    // A fade is running only while fadeTime is below fadeLength; setting both to 0 is how
    // ApplyLook marks that there is none. The test also keeps the division below from having a
    // zero length.
    if (fadeTime >= fadeLength) return;
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) {
        fadeLength = 0;
        return;
    }
    fadeTime = std::min(fadeTime + deltaTime, fadeLength);
    graphic->color =
        fadeTime >= fadeLength ? fadeTo : Lerp(fadeFrom, fadeTo, fadeTime / fadeLength);
}

void Selectable::ApplyLook(SelectionState state, bool instant) {
    // Recorded even when there is no graphic, so Update does not ask for the same look again on
    // each frame.
    look = state;
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) return;
    // Indexed by the numeric value of SelectionState, so this order has to match the enum's.
    const Color* looks[] = {&colors.normal, &colors.highlighted, &colors.pressed, &colors.disabled};
    const Color target = baseColor * *looks[static_cast<int>(state)];
    // Fades advance in Update, which a disabled selectable does not get.
    if (instant || colors.fadeDuration <= 0 || !IsActiveAndEnabled()) {
        graphic->color = target;
        fadeTime = fadeLength = 0;
        return;
    }
    // Starts from the colour shown now, so a press that interrupts a fade carries on from there
    // without a jump.
    fadeFrom = graphic->color;
    fadeTo = target;
    fadeTime = 0;
    fadeLength = colors.fadeDuration;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed = true;
}

void Selectable::OnPointerUp(PointerEventData&) {
    pressed = false;
}

// ---------------------------------------------------------------------------------------
// Button

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

// The click can come from the pointer or from code, and both obey the same interactable test. It
// is made once, before the authored bindings, so a binding that disables the button does not stop
// the listeners of this click.
void Button::Click() {
    if (!IsInteractable()) return;
    CallBindings(onClick);
    // By index and count taken now: a listener may add listeners.
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count && i < listeners.size(); ++i) {
        if (listeners[i]) listeners[i]();
    }
}

// ---------------------------------------------------------------------------------------
// Toggle and ToggleGroup

void Toggle::Awake() {
    Selectable::Awake();
    if (ToggleGroup* g = group.Get()) {
        // Registering comes first so that the group knows this toggle. When several members are
        // authored on, each one that wakes turns off those already registered, so the last to wake
        // stays on until Start.
        g->Register(*this);
        if (isOn) g->NotifyOn(*this);
    }
    UpdateGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group.Get()) g->Unregister(*this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) Set(!isOn, true);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (isOn == on) return;
    ToggleGroup* g = group.Get();
    if (g) {
        // A toggle set by code before it ever woke still belongs to its group.
        g->Register(*this);
        // Counts the other members that are on. If A alone is on, switching it off is refused and
        // nothing is notified; if B is on as well, A may go off.
        if (!on && !g->allowSwitchOff) {
            const auto others = g->ActiveToggles();
            const bool anotherOn =
                std::any_of(others.begin(), others.end(), [this](Toggle* t) { return t != this; });
            if (!anotherOn) return;  // the group keeps one on
        }
    }
    // Must be set before NotifyOn. The group turns the others off through this same method, and
    // when switching off is not allowed they may go only because this toggle already counts as on.
    isOn = on;
    if (on && g) g->NotifyOn(*this);
    UpdateGraphic();
    if (!notify) return;
    // The group has settled by now: the other toggles have gone off and run their own callbacks
    // before this one reports. isOn is read afresh for each listener, so a callback that flips the
    // toggle changes what later listeners receive.
    CallBindings(onValueChanged, isOn);
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count && i < listeners.size(); ++i) {
        if (listeners[i]) listeners[i](isOn);
    }
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

// Brings a group that must keep one on into a valid state: with none on, the first live toggle is
// switched on; with several, the first stays and the others go off. These changes notify like any
// other.
void ToggleGroup::Start() {
    if (allowSwitchOff) return;
    std::vector<Toggle*> on = ActiveToggles();
    if (on.empty()) {
        for (const Ref<Toggle>& toggle : toggles) {
            if (Toggle* t = toggle.Get()) {
                t->SetIsOn(true);
                // Leaves at once, because SetIsOn registers the toggle and so may edit the list
                // this loop walks.
                return;
            }
        }
        return;
    }
    for (std::size_t i = 1; i < on.size(); ++i)
        on[i]->SetIsOn(false);
}

// Returns a separate list, in registration order. Callers switch toggles while walking it, and
// each switch goes through Register, which may edit toggles.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& toggle : toggles) {
        if (Toggle* t = toggle.Get(); t && t->isOn) out.push_back(t);
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

void ToggleGroup::SetAllTogglesOff() {
    const bool keep = allowSwitchOff;
    // Without this the last toggle that is on would refuse to go off. The group's own setting is
    // put back after the loop.
    allowSwitchOff = true;
    for (Toggle* t : ActiveToggles())
        t->SetIsOn(false);
    allowSwitchOff = keep;
}

// Can be called repeatedly for the same toggle, as Awake and each Set do: empty references are
// dropped first and a duplicate is not added.
void ToggleGroup::Register(Toggle& toggle) {
    std::erase_if(toggles, [](const Ref<Toggle>& t) { return !t; });
    const Ref<Toggle> ref(toggle);
    if (std::find(toggles.begin(), toggles.end(), ref) == toggles.end()) toggles.push_back(ref);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    const Ref<Toggle> ref(toggle);
    std::erase_if(toggles, [&ref](const Ref<Toggle>& t) { return !t || t == ref; });
}

void ToggleGroup::NotifyOn(Toggle& toggle) {
    for (Toggle* other : ActiveToggles()) {
        if (other != &toggle) other->SetIsOn(false);
    }
}

// ---------------------------------------------------------------------------------------
// Slider

float Slider::Clamp(float v) const {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Rounding can step past a fractional limit, hence the second clamp: in the range 0.2 to 5,
    // 0.3 rounds to 0 and comes back to 0.2. The limits are sorted above because minValue may be
    // the larger one in a reversed slider.
    if (wholeNumbers) v = std::clamp(std::round(v), lo, hi);
    return v;
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue) return 0;
    return Clamp01((value - minValue) / (maxValue - minValue));
}

// Works for reversed sliders too: from 10 to 0, a position of 0.25 gives 10 + (-10) * 0.25 = 7.5.
void Slider::SetNormalizedValue(float v) {
    SetValue(minValue + (maxValue - minValue) * Clamp01(v));
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // Compared after clamping and rounding, so dragging past the end, or from 2.2 to 2.4 with
    // whole numbers, changes nothing and notifies no one.
    if (v == value) return;
    value = v;
    UpdateVisuals();
    if (!notify) return;
    CallBindings(onValueChanged, value);
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count && i < listeners.size(); ++i) {
        if (listeners[i]) listeners[i](value);
    }
}

void Slider::Awake() {
    Selectable::Awake();
    // Assigned directly, so bringing an authored value into range does not notify. The visuals are
    // then updated even if the value did not change, since the authored anchors may not match it.
    value = Clamp(value);
    UpdateVisuals();
}

// The handle's anchors are set as fractions of its parent, so the parent is the area in which a
// pointer position becomes a value. The fill's parent and then the slider itself stand in when
// there is no handle.
SceneObject& Slider::DragArea() const {
    if (SceneObject* handle = handleRect.Get(); handle && handle->Parent()) {
        return *handle->Parent();
    }
    if (SceneObject* fill = fillRect.Get(); fill && fill->Parent()) return *fill->Parent();
    return Owner();
}

void Slider::OnPointerDown(PointerEventData& event) {
    Selectable::OnPointerDown(event);
    if (!IsInteractable()) return;
    // Cleared on each press, so a press on the track is not shifted by an earlier grab of the
    // handle.
    grabOffset = 0;
    SceneObject* handle = handleRect.Get();
    if (handle && handle->Rect().ContainsScreenPoint(event.position, event.pressEventCamera)) {
        // Grabbing the handle keeps it under the finger where it was taken: no jump.
        RectTransform& area = DragArea().Rect();
        const auto world = area.ScreenPointToWorld(event.position, event.pressEventCamera);
        if (!world) return;
        const Engine::Rect local = handle->Rect().LocalRect();
        const Vec2 centre = handle->Rect().LocalToWorld().Apply(
            {local.x + local.width / 2, local.y + local.height / 2});
        // Both points are taken into the drag area's space, where SetFromScreen subtracts the
        // offset. Pressing at 52 with the centre at 50 stores 2; dragging to 72 then places the
        // handle at 70.
        grabOffset = area.WorldToLocal().Apply(world->XY()).x - area.WorldToLocal().Apply(centre).x;
        return;
    }
    SetFromScreen(event);
}

void Slider::OnBeginDrag(PointerEventData& event) {
    if (IsInteractable()) SetFromScreen(event);
}

void Slider::OnDrag(PointerEventData& event) {
    if (IsInteractable()) SetFromScreen(event);
}

void Slider::SetFromScreen(const PointerEventData& event) {
    RectTransform& area = DragArea().Rect();
    const auto world = area.ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!world) return;
    const Engine::Rect r = area.LocalRect();
    if (r.width <= 0) return;
    const float x = area.WorldToLocal().Apply(world->XY()).x - grabOffset;
    // Gives the fraction of the area's width, counted from its left edge: x = 70 in an area from 0
    // to 100 gives 0.7. Positions outside are clamped by SetNormalizedValue.
    SetNormalizedValue((x - r.x) / r.width);
}

void Slider::UpdateVisuals() {
    // The position is expressed through anchors only: at n = 0.3 the fill spans 0 to 0.3 and both
    // handle anchors sit at 0.3. The vertical anchors keep their authored values.
    const float n = NormalizedValue();
    if (SceneObject* fill = fillRect.Get()) {
        RectTransform& rect = fill->Rect();
        rect.SetAnchorMin({0, rect.AnchorMin().y});
        rect.SetAnchorMax({n, rect.AnchorMax().y});
    }
    if (SceneObject* handle = handleRect.Get()) {
        RectTransform& rect = handle->Rect();
        rect.SetAnchorMin({n, rect.AnchorMin().y});
        rect.SetAnchorMax({n, rect.AnchorMax().y});
    }
}

// ---------------------------------------------------------------------------------------
// ScrollView

namespace {
constexpr float kNoOverflow = 0.001f;  // canvas pixels: content this close to the view fits
}

void ScrollView::Awake() {
    if (!viewport) viewport = Owner();
}

SceneObject& ScrollView::ViewportObject() const {
    SceneObject* view = viewport.Get();
    return view ? *view : Owner();
}

// Measures content and viewport along one axis (0 is x, otherwise y) in the viewport's local
// units, so the two can be compared directly. Taking the extremes of the corners also covers
// scaled or rotated content. Without content it returns false and leaves out untouched.
bool ScrollView::AxisSpan(int axis, Span& out) const {
    SceneObject* body = content.Get();
    if (!body) return false;
    const RectTransform& view = ViewportObject().Rect();
    const Affine toView = view.WorldToLocal();
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    for (const Vec3& corner : body->Rect().WorldCorners()) {
        const Vec2 p = toView.Apply(corner.XY());
        const float c = axis == 0 ? p.x : p.y;
        lo = std::min(lo, c);
        hi = std::max(hi, c);
    }
    const Engine::Rect r = view.LocalRect();
    out.viewMin = axis == 0 ? r.x : r.y;
    out.viewMax = out.viewMin + (axis == 0 ? r.width : r.height);
    out.contentMin = lo;
    out.contentMax = hi;
    return true;
}

float ScrollView::NormalizedPosition(int axis) const {
    Span s{};
    if (!AxisSpan(axis, s)) return 0;
    const float hidden = (s.contentMax - s.contentMin) - (s.viewMax - s.viewMin);
    if (hidden <= kNoOverflow) return s.viewMin > s.contentMin ? 1.0f : 0.0f;
    // 0 means the low edges line up, 1 the high edges. For a view from 0 to 100 and content from
    // -150 to 150, 200 is hidden and the position is 150 / 200 = 0.75.
    return Clamp01((s.viewMin - s.contentMin) / hidden);
}

void ScrollView::SetNormalizedPosition(int axis, float v) {
    Span s{};
    if (!AxisSpan(axis, s)) return;
    const float hidden = (s.contentMax - s.contentMin) - (s.viewMax - s.viewMin);
    if (hidden <= kNoOverflow) return;
    // The inverse of NormalizedPosition: with the view starting at 0, 200 hidden and v = 0.75, the
    // content's low edge belongs at -150. The content then moves by the difference from where it
    // is now.
    const float wantedMin = s.viewMin - Clamp01(v) * hidden;
    Vec2 delta{};
    (axis == 0 ? delta.x : delta.y) = wantedMin - s.contentMin;
    MoveContent(delta);
}

// Takes a displacement in viewport units and carries it through world space into the space of the
// content's parent, where the anchored position is added up. This keeps the distance right when
// viewport and parent differ in scale or rotation.
void ScrollView::MoveContent(Vec2 viewportDelta) {
    SceneObject* body = content.Get();
    if (!body) return;
    const Vec2 world = ViewportObject().Rect().LocalToWorld().ApplyVector(viewportDelta);
    const SceneObject* parent = body->Parent();
    const Vec2 local = parent ? parent->Rect().WorldToLocal().ApplyVector(world) : world;
    body->Rect().SetAnchoredPosition(body->Rect().AnchoredPosition() + local);
}

float ScrollView::VerticalNormalizedPosition() const {
    return NormalizedPosition(1);
}
void ScrollView::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition(1, v);
}
float ScrollView::HorizontalNormalizedPosition() const {
    return NormalizedPosition(0);
}
void ScrollView::SetHorizontalNormalizedPosition(float v) {
    SetNormalizedPosition(0, v);
}

void ScrollView::OnBeginDrag(PointerEventData& event) {
    dragging = false;
    SceneObject* body = content.Get();
    if (!body) return;
    // From the press, not from where the drag was recognised: the content stays under the
    // finger.
    const auto world =
        ViewportObject().Rect().ScreenPointToWorld(event.pressPosition, event.pressEventCamera);
    if (!world) return;
    // Set only once there is content and a world point, so OnDrag ignores a drag whose start could
    // not be measured.
    dragging = true;
    dragStartWorld = world->XY();
    contentStart = body->Rect().AnchoredPosition();
    OnDrag(event);
}

void ScrollView::OnDrag(PointerEventData& event) {
    SceneObject* body = content.Get();
    if (!dragging || !body) return;
    RectTransform& view = ViewportObject().Rect();
    const auto world = view.ScreenPointToWorld(event.position, event.pressEventCamera);
    if (!world) return;
    // Measured from where the drag began, so rounding never accumulates.
    Vec2 delta = view.WorldToLocal().ApplyVector(world->XY() - dragStartWorld);
    Span s{};
    for (int axis = 0; axis < 2; ++axis) {
        const bool allowed = axis == 0 ? horizontal : vertical;
        const bool overflows =
            AxisSpan(axis, s) &&
            (s.contentMax - s.contentMin) - (s.viewMax - s.viewMin) > kNoOverflow;
        // An axis that is switched off or whose content fits does not move. The test needs sizes
        // only, so it does not matter that the content is still where the previous drag event left
        // it.
        if (!allowed || !overflows) (axis == 0 ? delta.x : delta.y) = 0;
    }
    // Back to the start first, because delta covers the whole drag so far and not just the step
    // since the last event.
    body->Rect().SetAnchoredPosition(contentStart);
    MoveContent(delta);
    // Clamped: the content never leaves a gap inside the viewport.
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical) || !AxisSpan(axis, s)) continue;
        const float hidden = (s.contentMax - s.contentMin) - (s.viewMax - s.viewMin);
        if (hidden <= kNoOverflow) continue;
        // Left unclamped to tell whether the drag went too far. For a view from 0 to 100 and
        // content dragged to 20 to 320, raw is -20 / 200 = -0.1, and SetNormalizedPosition pulls
        // the content back to 0 to 300.
        const float raw = (s.viewMin - s.contentMin) / hidden;
        if (raw < 0 || raw > 1) SetNormalizedPosition(axis, raw);
    }
}

void ScrollView::OnEndDrag(PointerEventData&) {
    dragging = false;
}

}  // namespace Engine
