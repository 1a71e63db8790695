// The animator: controller parsing and caching, then playback (transitions, tracks, events).
//
// Sections: controller model · parsing · cache · playback.
#include "engine/animator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json_parse.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace Engine {

// ---------------------------------------------------------------------------------------
// Controller model

enum class TrackProperty {
    // A new property needs a name in ParseTrack's table, a case in KeyValue to read it and a case
    // in ApplyTrack to write it. If its values cannot be blended, it also belongs in the list
    // there that forces stepping.
    Active,
    Position,
    Rotation,
    Swing,
    Scale,
    Color,
    Alpha,
    Sprite,
    Raycast
};

// The parsed form of one controller asset. It is filled once by ControllerParser and then read
// through const pointers by the animators that use the same text, so nothing belonging to a single
// animator may be kept here. States refer to each other by index into `states`.
struct AnimatorController {
    struct Key {
        float time = 0;
        // How many slots count depends on the track's property: one for rotation, swing, alpha,
        // active and raycast, two for position, three for scale, four for color. Blending runs
        // over all four, so unused slots must hold plain numbers.
        std::array<float, 4> value{};  // numbers; active as 0 or 1
        std::string sprite;            // sprite tracks: a resource path, "" for none
    };
    struct Track {
        std::string path;  // child path from the animator's object; "" is the object itself
        TrackProperty property = TrackProperty::Active;
        bool step = false;      // holds each key's value until the next (active, sprite always)
        std::vector<Key> keys;  // sorted by time
    };
    struct Event {
        float time = 0;
        std::string method;
        MethodArg arg;
    };
    // The conditions given are joined by "and": a transition with a trigger, onEnd and a float is
    // taken only when all three hold. The parser makes sure at least one is present.
    struct Transition {
        int to = 0;
        std::string trigger;  // "" when none
        bool onEnd = false;
        std::string floatName;  // "" when none
        bool greater = true;    // compare the float: > threshold, or < threshold
        float threshold = 0;
    };
    // A state without a clip keeps length 0 and no loop, so its first Advance already counts as
    // reaching the end and an onEnd transition leaves it in that same call.
    struct State {
        std::string name;
        float length = 0;  // seconds
        bool loop = false;
        float speed = 1;
        std::vector<Track> tracks;
        std::vector<Event> events;  // sorted by time
        std::vector<Transition> transitions;
    };

    // Stays false when the JSON or its content was refused. Such a controller is still cached and
    // pointed to, so readers go through Impl::Usable and not just a null check.
    bool ok = false;
    std::vector<State> states;
    // Tried before the current state's own transitions, whichever state is playing.
    std::vector<Transition> anyState;
    int defaultState = 0;
    std::vector<std::pair<std::string, float>> parameters;  // float defaults

    // A linear search giving the index of the state, or -1. Both the parser and Play rely on the
    // -1 to detect an unknown name.
    int Find(std::string_view name) const {
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }
};

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

using json = nlohmann::json;

// Reports the first error as "asset: /json/path: message".
struct ParseError {
    // A path into the JSON such as "/states/2/clip/tracks/0/keys", empty when the root itself is
    // wrong; CachedController prints that case as "/".
    std::string path;
    std::string message;
};

// Walks the JSON from the top down and writes straight into the controller it was given. Each
// method returns false as soon as something is wrong and its caller returns at once, which is why
// `error` holds the first problem found. After a failure the controller is half filled and must
// not be played.
class ControllerParser {
public:
    explicit ControllerParser(AnimatorController& out) : out(out) {}

    bool Parse(const json& root) {
        if (!root.is_object()) return Fail("", "expected an object");
        if (root.contains("parameters")) {
            const json& params = root["parameters"];
            if (!params.is_object()) return Fail("/parameters", "expected an object");
            for (const auto& [name, value] : params.items()) {
                if (!value.is_number()) {
                    return Fail("/parameters/" + name, "expected a number");
                }
                // These defaults only seed an animator's floats when it loads the controller. A
                // transition may name a float that is not listed here; GetFloat then reads it as 0
                // until it is set.
                out.parameters.emplace_back(name, value.get<float>());
            }
        }
        if (!root.contains("states") || !root["states"].is_array() || root["states"].empty()) {
            return Fail("/states", "expected an array of at least one state");
        }
        const json& states = root["states"];
        // Names first: transitions may point forward.
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string at = "/states/" + std::to_string(i);
            if (!states[i].is_object()) return Fail(at, "expected an object");
            if (!states[i].contains("name") || !states[i]["name"].is_string()) {
                return Fail(at + "/name", "expected a string");
            }
            AnimatorController::State state;
            state.name = states[i]["name"].get<std::string>();
            // Names have to be unique because Find returns the first match: a second state of the
            // same name could not be reached by transitions or by Play.
            if (out.Find(state.name) >= 0) return Fail(at + "/name", "state named twice");
            out.states.push_back(std::move(state));
        }
        // The second pass adds no states, so the reference to out.states[i] stays valid while
        // ParseState fills it, and a transition in state 0 can already find the index of state 5.
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (!ParseState(states[i], out.states[i], "/states/" + std::to_string(i))) {
                return false;
            }
        }
        if (root.contains("anyState")) {
            if (!ParseTransitions(root["anyState"], out.anyState, "/anyState")) return false;
        }
        // Optional: without it defaultState stays 0 and the first state listed is the one that
        // starts.
        if (root.contains("defaultState")) {
            const json& name = root["defaultState"];
            const int index = name.is_string() ? out.Find(name.get<std::string>()) : -1;
            if (index < 0) return Fail("/defaultState", "expected the name of a state");
            out.defaultState = index;
        }
        return true;
    }

    // Meaningful only after Parse has returned false.
    ParseError error;

private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool Fail(std::string path, std::string message) {
        error = {std::move(path), std::move(message)};
        return false;
    }

    bool Number(const json& v, float& out, const std::string& at) {
        if (!v.is_number()) return Fail(at, "expected a number");
        out = v.get<float>();
        // A value such as 1e39 is a valid JSON number but exceeds the range of a float. Letting
        // infinity through would spoil the sorting by time and the blending between keys.
        if (!std::isfinite(out)) return Fail(at, "expected a finite number");
        return true;
    }

    // Refuses keys outside the list, so that a misspelt "lenght" is reported and not silently
    // ignored. The caller must have checked that the value is an object, and a new key must be
    // added to the list passed here as well as read.
    bool Known(const json& object, std::initializer_list<const char*> keys, const std::string& at) {
        for (const auto& [key, value] : object.items()) {
            // An init-capture: clang 14 cannot capture a structured binding.
            if (std::find_if(keys.begin(), keys.end(),
                             [&key = key](const char* k) { return key == k; }) == keys.end()) {
                return Fail(at + "/" + key, "unknown key");
            }
        }
        return true;
    }

    bool ParseState(const json& v, AnimatorController::State& state, const std::string& at) {
        if (!Known(v, {"name", "clip", "speed", "transitions"}, at)) return false;
        if (v.contains("speed") && !Number(v["speed"], state.speed, at + "/speed")) return false;
        if (v.contains("clip") && !ParseClip(v["clip"], state, at + "/clip")) return false;
        if (v.contains("transitions")) {
            return ParseTransitions(v["transitions"], state.transitions, at + "/transitions");
        }
        return true;
    }

    bool ParseClip(const json& v, AnimatorController::State& state, const std::string& at) {
        if (!v.is_object()) return Fail(at, "expected an object");
        if (!Known(v, {"length", "loop", "tracks", "events"}, at)) return false;
        // Collects the latest time of any key or event, which becomes the clip's length when none
        // is authored. With keys up to 1.5 and an event at 2 the clip lasts 2 seconds, and the
        // last key is held for the final half second.
        float longest = 0;
        if (v.contains("loop")) {
            if (!v["loop"].is_boolean()) return Fail(at + "/loop", "expected true or false");
            state.loop = v["loop"].get<bool>();
        }
        if (v.contains("tracks")) {
            const json& tracks = v["tracks"];
            if (!tracks.is_array()) return Fail(at + "/tracks", "expected an array");
            for (std::size_t i = 0; i < tracks.size(); ++i) {
                AnimatorController::Track track;
                if (!ParseTrack(tracks[i], track, at + "/tracks/" + std::to_string(i))) {
                    return false;
                }
                if (!track.keys.empty()) longest = std::max(longest, track.keys.back().time);
                state.tracks.push_back(std::move(track));
            }
        }
        if (v.contains("events")) {
            const json& events = v["events"];
            if (!events.is_array()) return Fail(at + "/events", "expected an array");
            for (std::size_t i = 0; i < events.size(); ++i) {
                const std::string e = at + "/events/" + std::to_string(i);
                const json& item = events[i];
                if (!item.is_object()) return Fail(e, "expected an object");
                if (!Known(item, {"time", "method", "arg"}, e)) return false;
                AnimatorController::Event event;
                if (!item.contains("time") || !Number(item["time"], event.time, e + "/time")) {
                    // When "time" is present, Number has already recorded a more exact error, so
                    // only a missing key is reported here.
                    return item.contains("time") ? false : Fail(e + "/time", "expected a number");
                }
                if (event.time < 0) return Fail(e + "/time", "expected a time of 0 or more");
                if (!item.contains("method") || !item["method"].is_string() ||
                    item["method"].get<std::string>().empty()) {
                    return Fail(e + "/method", "expected a method name");
                }
                event.method = item["method"].get<std::string>();
                if (item.contains("arg") && !ParseArg(item["arg"], event.arg, e + "/arg")) {
                    return false;
                }
                longest = std::max(longest, event.time);
                state.events.push_back(std::move(event));
            }
            // Stable, so events of the same time keep their authored order; playback collects them
            // by walking this list from the front.
            std::stable_sort(state.events.begin(), state.events.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
        }
        state.length = longest;
        if (v.contains("length")) {
            // An authored length wins over the computed one, even when shorter. With length 1, an
            // event at 1.2 is never reached, because playback clamps or wraps the time at 1.
            if (!Number(v["length"], state.length, at + "/length")) return false;
            if (state.length < 0) return Fail(at + "/length", "expected 0 or more seconds");
        }
        return true;
    }

    bool ParseArg(const json& v, MethodArg& arg, const std::string& at) {
        if (v.is_string()) {
            arg = v.get<std::string>();
        } else if (v.is_boolean()) {
            // The order of these tests decides the type handed to the method: is_number also
            // accepts integers, so integers are tested first. 3 arrives as an int and 3.0 as a
            // float, while null leaves the argument as it was constructed.
            arg = v.get<bool>();
        } else if (v.is_number_integer()) {
            arg = v.get<int>();
        } else if (v.is_number()) {
            arg = v.get<float>();
        } else if (!v.is_null()) {
            return Fail(at, "expected a string, number or true/false");
        }
        return true;
    }

    bool ParseTrack(const json& v, AnimatorController::Track& track, const std::string& at) {
        if (!v.is_object()) return Fail(at, "expected an object");
        if (!Known(v, {"path", "property", "keys", "interpolation"}, at)) return false;
        if (v.contains("path")) {
            if (!v["path"].is_string()) return Fail(at + "/path", "expected a string");
            track.path = v["path"].get<std::string>();
        }
        static const std::pair<const char*, TrackProperty> kProperties[] = {
            {"active", TrackProperty::Active},     {"position", TrackProperty::Position},
            {"rotation", TrackProperty::Rotation}, {"scale", TrackProperty::Scale},
            {"color", TrackProperty::Color},       {"alpha", TrackProperty::Alpha},
            {"sprite", TrackProperty::Sprite},     {"raycast", TrackProperty::Raycast},
            {"swing", TrackProperty::Swing}};
        const json* property = v.contains("property") ? &v["property"] : nullptr;
        const auto found =
            std::find_if(std::begin(kProperties), std::end(kProperties), [&](const auto& p) {
                // The property may be missing or not a string; either way nothing matches and the
                // error below lists the valid names.
                return property && property->is_string() && *property == p.first;
            });
        if (found == std::end(kProperties)) {
            return Fail(at + "/property",
                        "expected one of active, position, rotation, swing, scale, color, alpha, "
                        "sprite, raycast");
        }
        track.property = found->second;
        // These three have no values in between, so they step by default, and an authored "linear"
        // does not undo it: the mode below can only switch stepping on. A sprite track depends on
        // this, since a blended result would have no key index to pick a sprite by.
        track.step = track.property == TrackProperty::Active ||
                     track.property == TrackProperty::Sprite ||
                     track.property == TrackProperty::Raycast;
        if (v.contains("interpolation")) {
            const json& mode = v["interpolation"];
            // Comparing a JSON value of another type with a string is simply unequal, so a number
            // or null here ends in the error without a type check of its own.
            if (mode == "step") {
                track.step = true;
            } else if (mode != "linear") {
                return Fail(at + "/interpolation", "expected \"linear\" or \"step\"");
            }
        }
        if (!v.contains("keys") || !v["keys"].is_array() || v["keys"].empty()) {
            return Fail(at + "/keys", "expected an array of at least one key");
        }
        const json& keys = v["keys"];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string k = at + "/keys/" + std::to_string(i);
            const json& key = keys[i];
            if (!key.is_array() || key.size() != 2) return Fail(k, "expected [time, value]");
            AnimatorController::Key parsed;
            if (!Number(key[0], parsed.time, k + "/0")) return false;
            if (parsed.time < 0) return Fail(k + "/0", "expected a time of 0 or more");
            if (!KeyValue(key[1], track.property, parsed, k + "/1")) return false;
            track.keys.push_back(std::move(parsed));
        }
        // Stable sorting lets two keys share a time to make a jump: with [1, 5] followed by [1,
        // 10] the value runs up to 5 and is 10 from exactly 1 second on. ApplyTrack's binary
        // search also needs this order.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        return true;
    }

    // Reads up to n numbers from a number or an array into value; returns the count read.
    bool Numbers(const json& v, std::size_t minCount, std::size_t maxCount,
                 std::array<float, 4>& value, const std::string& at, const char* expected) {
        // The result is only success or failure. Slots past the end of the array keep what the
        // caller put there, which is how a missing z or alpha gets its default.
        if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
            return Fail(at, expected);
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!Number(v[i], value[i], at + "/" + std::to_string(i))) return false;
        }
        return true;
    }

    bool KeyValue(const json& v, TrackProperty property, AnimatorController::Key& key,
                  const std::string& at) {
        switch (property) {
            case TrackProperty::Active:
            case TrackProperty::Raycast:
                if (!v.is_boolean()) return Fail(at, "expected true or false");
                key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
                return true;
            case TrackProperty::Rotation:
            case TrackProperty::Swing:
            case TrackProperty::Alpha:
                return Number(v, key.value[0], at);
            case TrackProperty::Position:
                return Numbers(v, 2, 2, key.value, at, "expected [x, y]");
            case TrackProperty::Scale:
                if (v.is_number()) {
                    if (!Number(v, key.value[0], at)) return false;
                    // A single number scales x and y alike and leaves z at 1, so 2 becomes (2, 2,
                    // 1).
                    key.value = {key.value[0], key.value[0], 1, 0};
                    return true;
                }
                key.value = {1, 1, 1, 0};
                return Numbers(v, 2, 3, key.value, at, "expected a number, [x, y] or [x, y, z]");
            case TrackProperty::Color:
                // Set before reading, so [r, g, b] comes out fully opaque.
                key.value = {1, 1, 1, 1};
                return Numbers(v, 3, 4, key.value, at, "expected [r, g, b] or [r, g, b, a]");
            case TrackProperty::Sprite:
                // Null leaves the path empty, which Play binds as a null sprite: the key clears
                // the image.
                if (v.is_null()) return true;
                if (!v.is_string()) return Fail(at, "expected a sprite path or null");
                key.sprite = v.get<std::string>();
                return true;
        }
        return Fail(at, "unknown property");
    }

    bool ParseTransitions(const json& v, std::vector<AnimatorController::Transition>& list,
                          const std::string& at) {
        if (!v.is_array()) return Fail(at, "expected an array");
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string t = at + "/" + std::to_string(i);
            const json& item = v[i];
            if (!item.is_object()) return Fail(t, "expected an object");
            if (!Known(item, {"to", "trigger", "onEnd", "float", "greater", "less"}, t)) {
                return false;
            }
            AnimatorController::Transition transition;
            // Find works here only because Parse has added every state's name beforehand. A
            // missing or non-string "to" takes the same -1 as an unknown name.
            const int to = item.contains("to") && item["to"].is_string()
                               ? out.Find(item["to"].get<std::string>())
                               : -1;
            if (to < 0) return Fail(t + "/to", "expected the name of a state");
            transition.to = to;
            if (item.contains("trigger")) {
                if (!item["trigger"].is_string() || item["trigger"].get<std::string>().empty()) {
                    return Fail(t + "/trigger", "expected a trigger name");
                }
                transition.trigger = item["trigger"].get<std::string>();
            }
            if (item.contains("onEnd")) {
                if (!item["onEnd"].is_boolean())
                    return Fail(t + "/onEnd", "expected true or false");
                transition.onEnd = item["onEnd"].get<bool>();
            }
            if (item.contains("float")) {
                if (!item["float"].is_string() || item["float"].get<std::string>().empty()) {
                    return Fail(t + "/float", "expected a parameter name");
                }
                transition.floatName = item["float"].get<std::string>();
                const bool greater = item.contains("greater");
                const bool less = item.contains("less");
                // Equal means both or neither was given. Exactly one is required, so `greater`
                // alone tells the direction and which key holds the threshold.
                if (greater == less) {
                    return Fail(t, "a float condition needs one of \"greater\" and \"less\"");
                }
                transition.greater = greater;
                const char* key = greater ? "greater" : "less";
                if (!Number(item[key], transition.threshold, t + "/" + key)) return false;
            } else if (item.contains("greater") || item.contains("less")) {
                return Fail(t + "/float", "a comparison needs the parameter's name");
            }
            // Without a condition a transition waits for the end of the clip.
            if (transition.trigger.empty() && transition.floatName.empty()) {
                transition.onEnd = true;
            }
            list.push_back(std::move(transition));
        }
        return true;
    }

    AnimatorController& out;
};

// ---------------------------------------------------------------------------------------
// Cache

// Keyed by the asset's text: a parse serves every asset with the same content, and an asset
// freed and another loaded at the same address can never be mistaken for it. Parses live
// for the process; there are a handful of controllers.
const AnimatorController& CachedController(const DataAsset& asset) {
    // Entries are never removed, and each controller sits in its own allocation, so the pointers
    // that animators keep stay good while the map grows.
    static std::unordered_map<std::string, std::unique_ptr<AnimatorController>> cache;
    const std::string text(asset.Text());
    auto it = cache.find(text);
    if (it != cache.end()) return *it->second;

    auto parsed = std::make_unique<AnimatorController>();
    std::string why;
    const std::optional<json> root = JsonText::Parse(text, &why);
    if (!root) {
        Log::Error("animation",
                   asset.path + ": the animation controller is not valid JSON (" + why + ").");
    } else {
        ControllerParser parser(*parsed);
        // A refused parse is cached like a good one, so the error is logged once for that text and
        // not each time an animator loads it. The path in the message is that of the first asset
        // to bring the text.
        parsed->ok = parser.Parse(*root);
        if (!parsed->ok) {
            Log::Error("animation", asset.path + ": " +
                                        (parser.error.path.empty() ? "/" : parser.error.path) +
                                        ": " + parser.error.message);
            // Drops the half-filled states so that nothing can be looked up in a controller that
            // failed.
            parsed->states.clear();
        }
    }
    return *cache.emplace(text, std::move(parsed)).first->second;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Playback

namespace {
// Limits each of the two loops in Advance on its own. Float conditions are not used up when taken,
// so two states that lead to each other on floats that both hold would otherwise switch forever
// within one call.
constexpr int kMaxHops = 8;    // transitions taken in one frame, at most
// Rounds beyond this are skipped without their events. For a 1 second loop at time 0 that gets a
// step of 20.5 seconds, 16 rounds fire, the remaining 4.5 is cut to 0.5 by fmod, and the events up
// to 0.5 fire as well.
constexpr int kMaxWraps = 16;  // loops of a looping clip whose events fire in one frame

// The first transition out of `state` whose conditions hold, from any state first.
const AnimatorController::Transition* DueTransition(const AnimatorController& c, int state,
                                                    const Animator& animator,
                                                    const std::unordered_set<std::string>& triggers,
                                                    bool reachedEnd) {
    // Only tests and changes nothing, so Settled can ask the same question as Advance without
    // using up a trigger.
    const auto holds = [&](const AnimatorController::Transition& t) {
        if (!t.trigger.empty() && !triggers.count(t.trigger)) return false;
        if (t.onEnd && !reachedEnd) return false;
        if (!t.floatName.empty()) {
            const float v = animator.GetFloat(t.floatName);
            // Both comparisons are strict: at a threshold of 0.5 a value of exactly 0.5 satisfies
            // neither "greater" nor "less". Written as negations, they also fail for a value that
            // is not a number.
            if (t.greater ? !(v > t.threshold) : !(v < t.threshold)) return false;
        }
        return true;
    };
    for (const auto& t : c.anyState) {
        // Skipping the state already playing keeps an any-state transition whose float still holds
        // from restarting its target over and over. A state's own transitions have no such check
        // and may lead back to the state itself.
        if (t.to != state && holds(t)) return &t;
    }
    for (const auto& t : c.states[state].transitions) {
        if (holds(t)) return &t;
    }
    return nullptr;
}

}  // namespace

// What one animator keeps for itself while playing a shared controller. `state` indexes the
// controller's states, and `bindings` runs parallel to that state's tracks; Play sets both
// together.
struct Animator::Impl {
    // What a track of the current state acts on, looked up when the state is entered.
    struct Binding {
        Ref<SceneObject> object;
        Ref<Graphic> graphic;
        Ref<Image> image;
        std::vector<const Sprite*> sprites;  // per key, for sprite tracks
    };

    // Compared with the public controller field to notice that it was changed; Play and Advance
    // then load the new one.
    const DataAsset* asset = nullptr;  // the controller field this was loaded from
    const AnimatorController* controller = nullptr;
    int state = -1;
    float time = 0;
    bool fresh = true;        // entered, not yet played: events at 0 are still to fire
    bool reachedEnd = false;  // the clip played to its end (a looping clip: once round)
    bool restart = false;     // its object was hidden: start over when shown again
    // Comparing states would miss an event that starts the same state again, whereas this changes
    // on each entry.
    unsigned serial = 0;      // counts entries, so an event that changes state is noticed
    std::unordered_set<std::string> triggers;
    std::unordered_map<std::string, float> floats;
    std::vector<Binding> bindings;
    std::unordered_set<std::string> warned;  // missing child paths already logged

    const AnimatorController* Usable() const {
        return controller && controller->ok ? controller : nullptr;
    }
    static void ApplyTrack(const AnimatorController::Track& track, const Binding& b, float t);
};

Animator::Animator() : impl(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can only delete Impl where its full definition is visible.
Animator::~Animator() = default;

void Animator::Awake() {
    // Forgetting the asset makes Play load the controller afresh, which also replaces triggers and
    // floats set before this point with the controller's defaults.
    impl->asset = nullptr;  // parse now, whatever code did before
    Play("");
}

void Animator::OnEnable() {
    if (!impl->restart) return;
    // Shown again after its object was hidden, by its own clip or by other code: a panel
    // closed by "Hide" opens with its opening clip, and a trigger left from before (a
    // double tap) cannot close it at once. Floats are the game's, and stay.
    impl->restart = false;
    impl->triggers.clear();
    Play("");
}

void Animator::OnDisable() {
    // Disabling the component itself only pauses it.
    if (!Owner().ActiveInHierarchy() || Owner().IsDestroying()) impl->restart = true;
}

void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until a transition uses it, ResetTrigger removes it, or a reload or
    // restart clears them all. Setting it twice is the same as once.
    impl->triggers.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    impl->triggers.erase(std::string(name));
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return impl->triggers.count(std::string(name)) > 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    impl->floats[std::string(name)] = value;
}

float Animator::GetFloat(std::string_view name) const {
    const auto it = impl->floats.find(std::string(name));
    return it == impl->floats.end() ? 0.0f : it->second;
}

const std::string& Animator::CurrentStateName() const {
    // Static because a reference is returned and must outlive the call when nothing is playing.
    static const std::string none;
    const AnimatorController* c = impl->Usable();
    return c && impl->state >= 0 ? c->states[impl->state].name : none;
}

float Animator::CurrentStateTime() const {
    return impl->state >= 0 ? impl->time : 0.0f;
}

bool Animator::IsPlayingOnce() const {
    const AnimatorController* c = impl->Usable();
    if (!c || impl->state < 0 || speed == 0) return false;
    const auto& s = c->states[static_cast<std::size_t>(impl->state)];
    // A state of length 0 does not count as playing, and neither does a loop, however long it
    // runs.
    return !s.loop && s.length > 0 && !impl->reachedEnd;
}

bool Animator::HasState(std::string_view state) const {
    const AnimatorController* c = impl->Usable();
    return c && c->Find(state) >= 0;
}

// Loads the controller when the field changed, then starts a state ("" the default one).
void Animator::Play(std::string_view state) {
    Impl& m = *impl;
    // Loading drops the triggers and floats that belonged to the previous controller and seeds the
    // new defaults. Starting another state of the same loaded controller skips this block and
    // keeps both.
    if (m.asset != controller || !m.controller) {
        m.asset = controller;
        m.controller = controller ? &CachedController(*controller) : nullptr;
        m.state = -1;
        m.triggers.clear();
        m.floats.clear();
        if (const AnimatorController* c = m.Usable()) {
            for (const auto& [name, value] : c->parameters)
                m.floats[name] = value;
        }
    }
    const AnimatorController* c = m.Usable();
    if (!c) return;
    int index = state.empty() ? c->defaultState : c->Find(state);
    // An unknown name leaves the current state playing undisturbed, since nothing of it has been
    // changed yet.
    if (index < 0) {
        Log::Warning("animation", "Animator on [" + Owner().Name() + "] has no state [" +
                                      std::string(state) + "].");
        return;
    }
    m.state = index;
    m.time = 0;
    // Play only prepares the state. Its values at time 0 are written and its events at 0 are
    // called by the next pass through Advance, which is also what makes it possible to call Play
    // from inside an event.
    m.fresh = true;
    m.reachedEnd = false;
    m.restart = false;
    ++m.serial;

    // Bind the state's tracks to what they move.
    const AnimatorController::State& s = c->states[index];
    // One binding per track, including those whose object is missing: those stay empty, ApplyTrack
    // passes over them, and the indices of the others still match.
    m.bindings.assign(s.tracks.size(), {});
    for (std::size_t i = 0; i < s.tracks.size(); ++i) {
        const AnimatorController::Track& track = s.tracks[i];
        SceneObject* target = track.path.empty() ? &Owner() : Owner().FindChild(track.path);
        if (!target) {
            // Each path is warned about once per animator, so a looping chain of states does not
            // fill the log.
            if (m.warned.insert(track.path).second) {
                Log::Warning("animation", "Animator on [" + Owner().Name() + "]: state [" + s.name +
                                              "] animates [" + track.path +
                                              "], which is not there.");
            }
            continue;
        }
        Impl::Binding& b = m.bindings[i];
        // Found once per entry, so a child added or renamed later is picked up only when the state
        // is entered again.
        b.object = target;
        b.graphic = target->GetComponent<Graphic>();
        b.image = target->GetComponent<Image>();
        if (track.property == TrackProperty::Sprite) {
            for (const AnimatorController::Key& key : track.keys) {
                // A null is pushed for an empty path too, because the list is indexed by key
                // number.
                b.sprites.push_back(key.sprite.empty()
                                        ? nullptr
                                        : GetWorld().GetResources().LoadSprite(key.sprite));
            }
        }
    }
}

// Writes one track's value at time t into what it is bound to.
void Animator::Impl::ApplyTrack(const AnimatorController::Track& track, const Binding& b, float t) {
    SceneObject* object = b.object.Get();
    if (!object || track.keys.empty()) return;
    const auto& keys = track.keys;
    // The first key after t; keys before it are behind the playhead.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float v, const auto& k) { return v < k.time; });
    std::array<float, 4> value{};
    std::size_t keyIndex = 0;
    if (next == keys.begin()) {
        // Before the first key a stepped track has said nothing yet: a panel that hides at
        // the end of its clip stays shown until then.
        if (track.step) return;
        // A blended track, unlike a stepped one, already holds its first value: with its first key
        // at 1 second it shows that value from time 0.
        value = keys.front().value;
    } else if (next == keys.end() || track.step) {
        // The last key at or before t. With keys at 0, 1 and 2 and t = 1, upper_bound points at
        // the key of 2, so this gives index 1: a key takes effect exactly at its own time.
        keyIndex = static_cast<std::size_t>(next - keys.begin()) - 1;
        value = keys[keyIndex].value;
    } else {
        const auto& a = *(next - 1);
        const auto& z = *next;
        const float span = z.time - a.time;
        // The share of the way between the two keys. From 0 at time 0 to 10 at time 2, t = 0.5
        // gives f = 0.25 and a value of 2.5.
        const float f = span > 0 ? (t - a.time) / span : 1.0f;
        for (std::size_t i = 0; i < 4; ++i)
            value[i] = Lerp(a.value[i], z.value[i], f);
    }
    RectTransform& rect = object->Rect();
    switch (track.property) {
        case TrackProperty::Active:
            // This may hide the animator's own object, in which case OnDisable marks it to start
            // over when shown again.
            if (object->ActiveSelf() != (value[0] != 0)) object->SetActive(value[0] != 0);
            break;
        case TrackProperty::Position:
            rect.SetAnchoredPosition({value[0], value[1]});
            break;
        case TrackProperty::Rotation:
            rect.SetLocalRotation(value[0]);
            break;
        case TrackProperty::Swing:
            rect.SetSwing(value[0]);
            break;
        case TrackProperty::Scale:
            rect.SetLocalScale({value[0], value[1], value[2]});
            break;
        case TrackProperty::Color:
            if (Graphic* g = b.graphic.Get()) g->color = {value[0], value[1], value[2], value[3]};
            break;
        case TrackProperty::Alpha:
            // Writes only the alpha and leaves the rest of the color alone. Tracks are applied in
            // list order, so when a color and an alpha track share an object, the later one
            // decides the alpha.
            if (Graphic* g = b.graphic.Get()) g->color.a = value[0];
            break;
        case TrackProperty::Sprite:
            if (Image* image = b.image.Get(); image && keyIndex < b.sprites.size()) {
                image->sprite = b.sprites[keyIndex];
            }
            break;
        case TrackProperty::Raycast:
            if (Graphic* g = b.graphic.Get()) g->raycastTarget = value[0] != 0;
            break;
    }
}

bool Animator::Settled() const {
    const Impl& m = *impl;
    if (!IsActiveAndEnabled()) return true;
    // A changed controller field or a state just entered still has an entry to play, even in a
    // clip of length 0.
    if (m.asset != controller || m.fresh) return false;
    const AnimatorController* c = m.Usable();
    if (!c || m.state < 0) return true;
    const AnimatorController::State& s = c->states[m.state];
    if (DueTransition(*c, m.state, *this, m.triggers, m.reachedEnd)) return false;
    if (speed * s.speed <= 0) return true;
    if (s.loop) return s.length <= 0 || (s.tracks.empty() && s.events.empty());
    return m.time >= s.length;
}

void Animator::Advance(float deltaTime) {
    Impl& m = *impl;
    if (!IsActiveAndEnabled()) return;
    // Replacing the controller field is enough to switch: the new controller is loaded here and
    // starts in its default state.
    if (m.asset != controller) Play("");
    const AnimatorController* c = m.Usable();
    if (!c || m.state < 0) return;
    // Takes the first transition that holds, from any state first; true when one was taken.
    const auto transition = [&]() {
        const AnimatorController::Transition* taken =
            DueTransition(*c, m.state, *this, m.triggers, m.reachedEnd);
        if (!taken) return false;
        // Used up only by the transition taken; other triggers remain for later states. It has to
        // go before the next check, or one trigger could carry the animator through several states
        // in a row.
        if (!taken->trigger.empty()) m.triggers.erase(taken->trigger);
        Play(c->states[taken->to].name);
        return true;
    };

    // A trigger set since the last frame acts before time moves on.
    for (int hop = 0; hop < kMaxHops && transition(); ++hop) {
    }

    // A negative animator speed holds the clip where it is instead of running it backwards.
    float step = std::max(0.0f, deltaTime * speed);
    for (int hop = 0; hop < kMaxHops; ++hop) {
        const AnimatorController::State& s = c->states[m.state];
        const bool entering = m.fresh;
        // The range of events is open at its start and closed at its end, so an event at exactly
        // the current time fired in the previous call and does not fire again.
        const float from = m.fresh ? -1.0f : m.time;  // -1: events at 0 fire on entry
        m.fresh = false;
        float to = m.time + step * s.speed;
        // Only the first pass moves time. A state entered later in the same call is shown at its
        // time 0, and what was left of the step is dropped.
        step = 0;

        // Events crossed on the way, in order; a looping clip may go round more than once.
        std::vector<const AnimatorController::Event*> due;
        if (s.loop && s.length > 0) {
            float lo = from;
            int wraps = 0;
            // For a 1 second loop at 0.9 with a step of 0.3, `to` is 1.2: events after 0.9 and up
            // to 1 are collected, then `to` becomes 0.2 and events from 0 to 0.2 follow. An event
            // at 0 thus fires in each new round.
            while (to >= s.length) {
                if (wraps++ < kMaxWraps) {
                    for (const auto& e : s.events) {
                        if (e.time > lo && e.time <= s.length) due.push_back(&e);
                    }
                }
                to -= s.length;
                lo = -1.0f;
                m.reachedEnd = true;
                if (wraps >= kMaxWraps) to = std::fmod(to, s.length);
            }
            for (const auto& e : s.events) {
                if (e.time > lo && e.time <= to) due.push_back(&e);
            }
        } else {
            // Time stops at the end, so in later calls `to` equals the current time: a finished
            // clip calls no events and writes no values.
            to = std::min(to, s.length);
            for (const auto& e : s.events) {
                if (e.time > from && e.time <= to) due.push_back(&e);
            }
            if (to >= s.length) m.reachedEnd = true;
        }
        // Values are written on entry even with a step of 0. While time stands still they are not,
        // so other code may change the same properties without being overwritten each frame.
        const bool moved = entering || to != m.time;
        m.time = to;

        if (moved) {
            for (std::size_t i = 0; i < s.tracks.size() && i < m.bindings.size(); ++i) {
                Impl::ApplyTrack(s.tracks[i], m.bindings[i], m.time);
            }
        }
        const unsigned serial = m.serial;
        // Events due this frame are called even when a track of the same moment has just
        // closed the object (a "Hide" clip ending with an event); disabling the animator or
        // starting another state ends them.
        for (const AnimatorController::Event* e : due) {
            // The pointers in `due` remain usable after an event has called Play, because they
            // point into the cached controller; the serial decides whether the remaining ones
            // should still be called.
            if (!IsEnabled() || m.serial != serial) break;
            CallMethodOnAll(Owner(), e->method, e->arg);
        }
        // A state started by an event stays fresh when the animator is switched off here, so its
        // entry is still to be played afterwards.
        if (!IsActiveAndEnabled()) break;
        if (m.serial != serial) continue;  // an event started another state: play its entry
        // A transition taken here gets its entry played by the next pass. If the passes run out
        // first, the state is still fresh and the next call plays it.
        if (!transition()) break;
    }
}

}  // namespace Engine
