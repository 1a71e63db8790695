// The level solver. Sections: the game headless · moves · settling · states · workers ·
// the search · the report.
//
// One process loads the level once and never steps it again; every state is reached in a
// child process forked from it (a copy of the fresh level) by re-playing the inputs that
// led there. With snapshots the child then forks once per move, so that each move starts
// from the state without re-playing; without, each move re-plays the whole way.
#include "authoring/solver.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <utility>

#include "authoring/solver_source.h"
#include "core/element.h"
#include "core/game.h"
#include "core/scene.h"
#include "core/solver_moves.h"
#include "engine/device.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "game/register_types.h"
#include "player/player.h"
#include "ui/game_ui.h"
#include "ui/item_bar.h"

namespace Authoring {

namespace {

namespace fs = std::filesystem;
using Puzzle::Core::SolverMove;

// One frame of the fixed-step driver. Everything here is counted in whole frames of this length,
// so a recorded input and its waits can be played again exactly.
constexpr float kStep = Engine::HeadlessDriver::FixedStep;
// The acceleration of a device held still. Perform returns to it after a tilt, and ReplayLines
// writes the same three numbers as text in its "accel 0 -1 0" line, so the two must change
// together.
constexpr Engine::Vec3 kRest{0, -1, 0};
// A settle lasts at least this long even when nothing reports being busy, which gives an input's
// effect time to begin before the scene is called calm.
constexpr int kMinSettleFrames = 6;
constexpr int kMaxSettleFrames = 600;  // ten seconds: a looping motion ends the wait here
constexpr double kSoonSeconds = 1.0;   // a delayed call due this soon is waited for
constexpr int kStartFrames = 30;       // the level's start, before the first input
// This counts per worker and only with snapshots, so it multiplies with the number of jobs: 4
// workers can have up to 32 move processes alive between them.
constexpr std::size_t kFanOut = 8;     // moves of a state tried at once
constexpr int kProbeTaps = 12;
constexpr float kDragSeconds =
    0.3f;  // a dial dragged a mark         // taps of a move that is tried but not followed

// --- The game headless ----------------------------------------------------------------------

std::set<std::string>* groupsRun = nullptr;
// Moves tried but not followed, by label: once is enough, since such a tap is run round its
// whole cycle. Workers see the search's set as it was when they started.
std::set<std::string> probed;
// The scene's run observer. It is a plain function without context, so the groupsRun pointer
// selects the set to fill: the start's set while loading, a move's own set in TryMove, and nothing
// while it is null.
void NoteGroup(const std::string& group) {
    if (groupsRun) groupsRun->insert(group);
}

// The running level as one process holds it. A fork copies the whole of it, so a child may play on
// freely while its parent's copy stays in the state it was in. The level and the bars are held by
// Ref and have to be checked for null at each use.
struct Game {
    std::unique_ptr<Engine::World> world;
    std::set<std::string, std::less<>> relevant;  // scene variables that count
    std::unique_ptr<Engine::HeadlessDriver> driver;
    Engine::Ref<Engine::SceneObject> level;
    std::vector<Engine::Ref<Engine::Component>> bars;  // the inventory bars
    std::string levelName;
    // Kept by hand: Step adds its own frames, while code that calls the driver's Tap, Drag, Down,
    // Move or Up directly must add the frames of that gesture itself. TryMove reports the
    // difference over one move.
    long long frames = 0;  // stepped by this process

    Engine::SceneObject* Level() const { return level.Get(); }
    void Step(int n) {
        driver->StepFrames(n);
        frames += n;
    }
};

// An input as it is given and written: screen points, the settle after it in frames.
struct Input {
    SolverMove::Kind kind = SolverMove::Kind::Tap;
    bool wait = false;  // no input: time passes
    // One point for a tap, a start and an end for a drag, the whole track for a path, one point
    // per tap for Taps, and none for a tilt or a wait.
    std::vector<Engine::Vec2> points;
    float seconds = 0;
    Engine::Vec3 tilt;
    std::string fromName, toName;     // "@NAME" for the first and last point, when unique
    // This list, gaps and drags run parallel to points once TapUntilDone has filled them, so an
    // entry must be added to all four for every tap or drag.
    std::vector<std::string> names;   // Taps: each tap's @NAME, when unique
    std::vector<int> gaps;            // Taps: frames after each tap
    std::vector<Engine::Vec2> drags;  // Taps: where each input drags to (far away: a tap)
    std::string label;
    // ToInput sets this for a tilt; for a wait it stays 0 until Apply works it out in the state
    // where the wait is given.
    int inputFrames = 0;  // frames of a wait or of a tilt held
    // Measured once, when the move is first tried. Replay steps exactly this many frames and does
    // not settle again, so that a re-played path ends on the same frame as the original.
    int settleFrames = 0;
};

// The first object of that name active in the hierarchy, depth-first: as a replay finds it.
const Engine::SceneObject* FindActive(const Engine::SceneObject& object, std::string_view name) {
    // An inactive object hides its whole branch, so an active child below it is not found either.
    if (!object.ActiveInHierarchy()) return nullptr;
    if (object.Name() == name) return &object;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (const auto* found = FindActive(object.Child(i), name)) return found;
    }
    return nullptr;
}

// Gives the object's name when "@NAME" in a replay would lead back to exactly this point, and an
// empty string otherwise, in which case the coordinates are written.
std::string NameFor(Game& game, const Engine::SceneObject* object, Engine::Vec2 point) {
    if (!object || object->Name().empty()) return "";
    // A blank would split the name into two words of the replay line and a # would begin a
    // comment, so such names cannot be written.
    if (object->Name().find_first_of(" \t#") != std::string::npos) return "";
    if (FindActive(game.world->Root(), object->Name()) != object) return "";
    const Engine::Vec2 c = Engine::HeadlessDriver::CenterOf(*object);
    // The comparison is exact on purpose: the name stands for the centre of the object. Once
    // Reachable has moved the start off a covered centre, only the coordinates describe the press.
    if (c.x != point.x || c.y != point.y) return "";
    return object->Name();
}

bool IsDrag(const Input& in, std::size_t i) {
    // TapUntilDone stores -1e9 for a plain tap, which lies below the limit, while a real target
    // such as x = 300 lies above it. An index past the list counts as a tap too.
    return i < in.drags.size() && in.drags[i].x > -1e8f;
}

// Plays one input with the frame counts it carries and without any decision of its own. Both
// Apply, for the first try, and Replay, for every later one, go through it; the settle after the
// input is left to them.
void Perform(Game& game, const Input& in) {
    Engine::HeadlessDriver& d = *game.driver;
    if (in.wait) {
        game.Step(in.inputFrames);
        return;
    }
    switch (in.kind) {
        case SolverMove::Kind::Tap:
            d.Tap(in.points[0]);
            // The driver steps the frames of a tap itself, so they are only added to the count
            // here and not stepped again.
            game.frames += 2;
            break;
        case SolverMove::Kind::Drag: {
            d.Drag(in.points[0], in.points[1], in.seconds);
            game.frames += 2 + std::max(1, static_cast<int>(std::lround(in.seconds / kStep)));
            break;
        }
        // The first point presses, the last one lifts and those between move. Four points give
        // down, move, move, up, which are counted as four frames.
        case SolverMove::Kind::Path:
            d.Down(in.points.front());
            for (std::size_t i = 1; i + 1 < in.points.size(); ++i)
                d.Move(in.points[i]);
            d.Up(in.points.back());
            game.frames += static_cast<long long>(in.points.size());
            break;
        case SolverMove::Kind::Tilt:
            Engine::Device::SetAcceleration(in.tilt);
            game.Step(in.inputFrames);
            // Back to rest before the settle, or the tilt would go on acting on the level during
            // it and in every input that follows.
            Engine::Device::SetAcceleration(kRest);
            break;
        case SolverMove::Kind::Taps:
            for (std::size_t i = 0; i < in.points.size(); ++i) {
                if (IsDrag(in, i)) {
                    d.Drag(in.points[i], in.drags[i], kDragSeconds);
                    game.frames += 3 + static_cast<int>(std::lround(kDragSeconds / kStep));
                } else {
                    d.Tap(in.points[i]);
                    game.frames += 2;
                }
                // The gap after each tap is the settle that TapUntilDone measured there. Without
                // it the next tap could land while the last one's motion is still running.
                game.Step(i < in.gaps.size() ? in.gaps[i] : 0);
            }
            break;
    }
}

// --- Moves ----------------------------------------------------------------------------------

// The declaration of a component's kind, looked up once per registered type.
const Puzzle::Core::SolverKind* KindOf(const Engine::Component& c) {
    static std::unordered_map<const Engine::TypeInfo*, const Puzzle::Core::SolverKind*> cache;
    // A type without a kind is remembered as null as well, so kinds have to be registered before
    // the first lookup; one registered later would not be seen for a type already asked about.
    auto [it, added] = cache.emplace(c.Type(), nullptr);
    if (added) it->second = Puzzle::Core::SolverKindOf(c);
    return it->second;
}

// Visits the object before its children and the children in sibling order. An inactive object ends
// the walk for its branch, and disabled components are passed over while their object's children
// are still visited.
template <class F>
void ForEachActive(Engine::SceneObject& object, F&& f) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components()) {
        if (c->IsEnabled()) f(*c);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        ForEachActive(object.Child(i), f);
}

// Whether a press on hit reaches object: the first object from hit up that has a handler of
// the press's kind (a click for a tap, a drag for the rest) is object, as the event system
// hands it on.
bool Reaches(const Engine::SceneObject* hit, const Engine::SceneObject& object, bool tap) {
    for (; hit; hit = hit->Parent()) {
        for (const auto& c : hit->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            const bool handles =
                tap ? dynamic_cast<const Engine::IPointerClickHandler*>(c.get()) != nullptr
                    : dynamic_cast<const Engine::IBeginDragHandler*>(c.get()) != nullptr ||
                          dynamic_cast<const Engine::IDragHandler*>(c.get()) != nullptr;
            // The first handler found decides, whether or not it is the wanted one. A press on a
            // label inside a button climbs from the label to the button and reaches it, but a
            // label with a click handler of its own keeps the tap, and the button is not reached.
            if (handles) return hit == &object;
        }
    }
    return false;
}

// A point of an object that a finger on the screen would reach: its centre, else the point
// of its rectangle nearest the centre that is not covered (a window may show only part of a
// strip).
std::optional<Engine::Vec2> ReachablePoint(Game& game, const Engine::SceneObject& object,
                                           Engine::Vec2 start, bool tap) {
    const Engine::EventSystem& events = game.world->Events();
    // The given start is tried first and returned unchanged when it works, which keeps it equal to
    // the object's centre, so that NameFor can still write the move by name.
    if (Reaches(events.HitTest(start), object, tap)) return start;
    const auto corners = object.Rect().WorldCorners();
    std::vector<std::pair<float, Engine::Vec2>> tries;
    // An inner grid of 11 by 11 points at 1/12 to 11/12 of each side, so the edges themselves are
    // never tried. Corners 0 and 2 are taken as opposite ones.
    for (int iy = 1; iy < 12; ++iy) {
        for (int ix = 1; ix < 12; ++ix) {
            const float fx = static_cast<float>(ix) / 12, fy = static_cast<float>(iy) / 12;
            const Engine::Vec2 p{corners[0].x + (corners[2].x - corners[0].x) * fx,
                                 corners[0].y + (corners[2].y - corners[0].y) * fy};
            // The distance is in fractions of the rectangle, not in pixels: the middle point (6,
            // 6) gives 0, and (1, 6) gives |1/12 - 1/2| = 0.417. In a wide strip a point far along
            // it can therefore rank before one nearer in pixels.
            tries.emplace_back(std::fabs(fx - 0.5f) + std::fabs(fy - 0.5f), p);
        }
    }
    // Many points are equally far from the centre. A stable sort leaves those in grid order, so
    // the same state yields the same point in every process, which the duplicate check and the
    // re-played paths rely on.
    std::stable_sort(tries.begin(), tries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, p] : tries) {
        if (Reaches(events.HitTest(p), object, tap)) return p;
    }
    return std::nullopt;
}

// Moves the start of a move to a point of its object that the finger would reach; false
// when the object is covered everywhere.
bool Reachable(Game& game, SolverMove& move) {
    // A tilt touches nothing, and the taps of a Taps move are each checked in TapUntilDone just
    // before they are given, since earlier taps can change what covers what.
    if (move.kind == SolverMove::Kind::Tilt || move.kind == SolverMove::Kind::Taps || !move.object)
        return true;
    Engine::Vec2& start = move.kind == SolverMove::Kind::Path ? move.points.front() : move.from;
    const std::optional<Engine::Vec2> p =
        ReachablePoint(game, *move.object, start, move.kind == SolverMove::Kind::Tap);
    if (!p) return false;
    const Engine::Vec2 shift = *p - start;
    if (move.kind == SolverMove::Kind::Path) {
        // The whole track moves by the same amount, so its shape is kept. Moving the first point
        // alone would change the gesture.
        for (Engine::Vec2& q : move.points)
            q = q + shift;
    } else {
        start = *p;
        // A drag with no target is a direction and a length, so its end moves with its start: a
        // drag from x 100 to 200 whose start shifts by 10 ends at 210. With a target the end has
        // to stay on it and remains at 200.
        if (move.kind == SolverMove::Kind::Drag && !move.target) move.to = move.to + shift;
    }
    return true;
}

// Turns a move, which points at live objects, into plain values that can be sent between
// processes, replayed and written out. Names are looked up here, while the objects can still be
// compared with the tree.
Input ToInput(Game& game, const SolverMove& move) {
    Input in;
    in.kind = move.kind;
    in.label = move.label;
    in.seconds = move.seconds;
    in.tilt = move.tilt;
    switch (move.kind) {
        case SolverMove::Kind::Tap:
            in.points = {move.from};
            in.fromName = NameFor(game, move.object, move.from);
            break;
        case SolverMove::Kind::Drag:
            in.points = {move.from, move.to};
            in.fromName = NameFor(game, move.object, move.from);
            in.toName = NameFor(game, move.target, move.to);
            break;
        case SolverMove::Kind::Path:
            in.points = move.points;
            break;
        case SolverMove::Kind::Tilt:
            // Held for at least one frame, so that even a very short tilt is seen by a step. At 60
            // frames a second, 0.5 s becomes 30 frames.
            in.inputFrames = std::max(1, static_cast<int>(std::lround(move.seconds / kStep)));
            break;
        case SolverMove::Kind::Taps:
            // Provisional points: they tell this move from others in CollectMoves and describe it
            // if its process crashes. TapUntilDone clears them and records the points it really
            // uses.
            for (const SolverMove::Part& part : move.parts)
                in.points.push_back(Engine::HeadlessDriver::CenterOf(*part.object));
            break;
    }
    return in;
}

// The delayed calls that will run: those of components on inactive objects wait.
std::vector<Engine::World::PendingCall> Pending(const Game& game) {
    std::vector<Engine::World::PendingCall> out = game.world->PendingCalls();
    std::erase_if(out, [](const Engine::World::PendingCall& p) {
        return !p.owner->Owner().ActiveInHierarchy();
    });
    return out;
}

bool HasPending(const Game& game) {
    return !Pending(game).empty();
}

// A move with its input as it stands before being tried. The wait candidate has a default move,
// because Apply does not look at the move for a wait.
struct Candidate {
    SolverMove move;
    Input input;
    // A move a puzzle calls useless is tried for what it runs, but the state it leads to
    // is not explored further.
    bool followed = true;
};

// Lists what can be done in the current state: the level's components and the inventory bars offer
// moves, then useless known, covered and repeated ones are dropped. The result must depend on the
// state alone, since without snapshots each child builds the list again and picks its move by
// index.
std::vector<Candidate> CollectMoves(Game& game) {
    std::vector<SolverMove> moves;
    auto ask = [&moves](Engine::Component& c) {
        if (const Puzzle::Core::SolverKind* kind = KindOf(c); kind && kind->moves) {
            kind->moves(c, moves);
        }
    };
    std::vector<const Engine::Component*> judges;  // puzzles that leave out useless moves
    // Judges are gathered during the same walk that collects the moves, but are asked only after
    // it, because a puzzle may judge a move that another component offered.
    auto askAndJudge = [&](Engine::Component& c) {
        ask(c);
        if (const Puzzle::Core::SolverKind* kind = KindOf(c); kind && kind->useless)
            judges.push_back(&c);
    };
    if (Engine::SceneObject* level = game.Level()) ForEachActive(*level, askAndJudge);
    // The bars are not part of the level's own walk, so they are asked separately. They offer
    // moves but are not used as judges.
    for (const auto& bar : game.bars) {
        if (Engine::Component* c = bar.Get(); c && c->IsActiveAndEnabled()) ask(*c);
    }
    std::vector<Candidate> out;
    std::set<std::vector<long long>> seen;
    for (SolverMove& move : moves) {
        const bool useless = std::any_of(
            judges.begin(), judges.end(),
            [&move](const Engine::Component* j) { return KindOf(*j)->useless(*j, move); });
        // A useless move is tried once per label and then dropped in later states. A worker only
        // knows the labels probed before it was forked, so several workers of one depth may still
        // try the same one.
        if (useless && probed.count(move.label)) continue;
        if (!Reachable(game, move)) continue;
        Input in = ToInput(game, move);
        // Moves of one kind whose points round to the same whole units, with the same tilt to a
        // hundredth and the same number of frames, are one move. The first one offered wins.
        // Neither label nor drag time is part of the key, so two components offering the same
        // gesture cost one try.
        std::vector<long long> key{static_cast<long long>(in.kind), std::lround(in.tilt.x * 100),
                                   std::lround(in.tilt.y * 100), in.inputFrames};
        for (const Engine::Vec2 p : in.points) {
            key.push_back(std::lround(p.x));
            key.push_back(std::lround(p.y));
        }
        if (seen.insert(key).second) out.push_back({std::move(move), std::move(in), !useless});
    }
    // Time alone can change such a state, so waiting is offered as a move of its own. It comes
    // last, which keeps the indices of the other moves unaffected.
    if (HasPending(game)) {
        Candidate wait;
        wait.input.wait = true;
        wait.input.label = "wait";
        out.push_back(std::move(wait));
    }
    return out;
}

// --- Settling -------------------------------------------------------------------------------

// What may still move: the components whose kind says when they are busy.
std::vector<Engine::Ref<Engine::Component>> Movers(Game& game) {
    std::vector<Engine::Ref<Engine::Component>> out;
    // The walk starts at the world's root and not at the level, so motion in the shell around the
    // level holds up the settle too.
    ForEachActive(game.world->Root(), [&out](Engine::Component& c) {
        if (const Puzzle::Core::SolverKind* kind = KindOf(c); kind && kind->busy)
            out.emplace_back(&c);
    });
    return out;
}

// The components in movers must come from Movers: their kind is known to have a busy function,
// which is called here without a check. Those destroyed or switched off since the list was made
// are skipped.
bool Busy(Game& game, const std::vector<Engine::Ref<Engine::Component>>& movers) {
    for (const auto& ref : movers) {
        const Engine::Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled() && KindOf(*c)->busy(*c)) return true;
    }
    // The clock as it will stand after a step of the same length as the last one, which is when
    // the next delayed calls are looked at.
    const double now = game.world->Time() + game.world->DeltaTime();
    for (const Engine::World::PendingCall& p : Pending(game)) {
        // Repeating calls are left out because they would keep the scene busy for ever. A single
        // call due in 0.8 s is waited for here, while one due in 3 s leaves the scene calm and is
        // reached by a wait move.
        if (!p.repeating && p.due - now <= kSoonSeconds) return true;
    }
    return false;
}

// Steps until nothing moves and no delayed call is due soon; the frames it took.
int Settle(Game& game) {
    int frames = 0, calm = 0;
    std::vector<Engine::Ref<Engine::Component>> movers = Movers(game);
    while (frames < kMaxSettleFrames) {
        // What moves is looked for again now and then: objects come and go.
        if (frames % 60 == 59) movers = Movers(game);
        if (Busy(game, movers)) {
            // Calm has to be seen in two checks running, so one quiet frame between two motions
            // does not end the settle. With nothing moving at all the loop ends at frame 6; with
            // motion up to the check at frame 9, the checks at 10 and 11 are calm and it returns
            // 11.
            calm = 0;
        } else if (++calm >= 2 && frames >= kMinSettleFrames) {
            break;
        }
        game.Step(1);
        ++frames;
    }
    return frames;
}

// A wait lasts until every delayed call has run once; repeated calls (a light show going
// round) never end, so with only those pending it lasts until the next of them.
int WaitFrames(const Game& game) {
    // The same reckoning of the current time as in Busy, so both agree on how far away a call is.
    const double now = game.world->Time() + game.world->DeltaTime();
    const double cap = now + kMaxSettleFrames * kStep;
    // Stays at -1 when there is no single call, which is how the choice below tells the two cases
    // apart. The next repeating call starts out at the cap, so the wait is bounded by about ten
    // seconds in either case.
    double last = -1, next = cap;
    for (const Engine::World::PendingCall& p : Pending(game)) {
        if (p.repeating) {
            next = std::min(next, p.due);
        } else {
            last = std::max(last, p.due);
        }
    }
    const double until = last >= 0 ? std::min(last, cap) : next;
    // Rounded up, with one more frame so that the due time is really passed, and never less than
    // one. At 60 frames a second a call due in 0.51 s gives 30.6, rounded to 31, and 32 frames in
    // all.
    return std::max(1, static_cast<int>(std::ceil((until - now) / kStep)) + 1);
}

// Taps each part's object until its judge is content, settling after every tap; the taps
// and the frames between them become the input.
void TapUntilDone(Game& game, const SolverMove& move, Input& in) {
    // The centres put in by ToInput go, and every tap or drag given below records its real point,
    // name, drag end and gap instead.
    in.points.clear();
    in.names.clear();
    in.gaps.clear();
    // What a tap sets off may take objects away.
    struct Held {
        Engine::Ref<Engine::SceneObject> object;
        Engine::Ref<Engine::Component> judge;
        Engine::Ref<Engine::SceneObject> grip;
        // Points into move.parts, so the move has to outlive this call. The three Refs beside it
        // turn null when their object is destroyed.
        const SolverMove::Part* part;
    };
    std::vector<Held> parts;
    for (const SolverMove::Part& part : move.parts)
        parts.push_back({const_cast<Engine::SceneObject*>(part.object),
                         const_cast<Engine::Component*>(part.judge),
                         const_cast<Engine::SceneObject*>(part.grip), &part});
    for (const Held& h : parts) {
        // The part's own limit on taps, which ends the loop for a judge that is never content.
        // Leaving this loop early gives up on this part only, and the next part still has its
        // turn.
        for (int n = 0; n < h.part->times; ++n) {
            const Engine::SceneObject* object = h.object.Get();
            const Engine::Component* judge = h.judge.Get();
            // The judge is asked before each tap, so a part that is already right gets none. The
            // null checks have to come first because the answer is computed from both objects.
            if (!object || !judge || !object->ActiveInHierarchy() || h.part->done(*judge, *object))
                break;
            // The part says whether there is a grip at all; the Ref says whether it still exists.
            // A grip that has gone ends the part instead of falling back to tapping.
            if (h.part->grip) {
                const Engine::SceneObject* grip = h.grip.Get();
                if (!grip) break;
                // The finger takes the grip (a slider's handle); the drag is the dial's.
                const auto reach =
                    ReachablePoint(game, *object, Engine::HeadlessDriver::CenterOf(*grip), false);
                if (!reach) break;
                const Engine::Vec2 at = *reach;
                // No name is kept for a drag: its start belongs to the grip, so it is written by
                // coordinates. The empty entry keeps the list in step with the points.
                in.names.push_back("");
                in.points.push_back(at);
                in.drags.push_back(at + h.part->by);
                game.driver->Drag(at, at + h.part->by, kDragSeconds);
                game.frames += 3 + static_cast<int>(std::lround(kDragSeconds / kStep));
            } else {
                const auto reach =
                    ReachablePoint(game, *object, Engine::HeadlessDriver::CenterOf(*object), true);
                if (!reach) break;
                const Engine::Vec2 at = *reach;
                in.names.push_back(NameFor(game, object, at));
                in.points.push_back(at);
                // The far-away end marks this entry as a tap for IsDrag and keeps drags in step
                // with points.
                in.drags.push_back({-1e9f, -1e9f});
                game.driver->Tap(at);
                game.frames += 2;
            }
            // Settling between taps lets the next question to the judge see the finished effect of
            // this one. The frames are recorded so that a replay needs no judge.
            in.gaps.push_back(Settle(game));
        }
    }
}

// Gives the input and the settle after it, filling in its frames.
void Apply(Game& game, const SolverMove& move, Input& in) {
    // The length of a wait depends on the calls pending at this moment, so it is worked out before
    // any frame is stepped and then kept in the input.
    if (in.wait) in.inputFrames = WaitFrames(game);
    if (!in.wait && in.kind == SolverMove::Kind::Taps) {
        TapUntilDone(game, move, in);
    } else {
        Perform(game, in);
    }
    // For Taps this comes on top of the gap after the last tap, so both are part of the recorded
    // input, and a replay steps both.
    in.settleFrames = Settle(game);
}

// Repeats an input that Apply has already filled in. It measures nothing, so the result is the
// same only when the game is in the same state as it was then.
void Replay(Game& game, const Input& in) {
    Perform(game, in);
    game.Step(in.settleFrames);
}

// --- States ---------------------------------------------------------------------------------

struct Observed {
    std::uint64_t h1 = 0, h2 = 0;
    bool solved = false;
    std::vector<std::string> items;
    // All variables of the scene, including those left out of the hash, so a reported change may
    // name one that does not tell states apart.
    std::map<std::string, std::string> vars;
    std::set<std::string> disabled;  // named elements and puzzlers switched off
    std::string intended;
};

// Mixes the bytes one at a time, so order matters. The caller gives the starting value, and
// Observe runs the same text from two different ones to get two hashes.
std::uint64_t Fnv(std::string_view s, std::uint64_t h) {
    for (const char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Objects that host something the solver knows of count, with whether they are active in
// the hierarchy and, when they are, what their kinds say; pictures and texts alone (a
// message shown for a while) do not. Children are
// taken in a fixed order whatever their sibling order: a row that sorts its cells by moving
// them is the same row.
void WriteObject(const Engine::SceneObject& object, bool active, std::string& s, Observed& o) {
    // Hidden through any ancestor counts as hidden, so the flag is handed down the tree and can
    // only go from true to false.
    active = active && object.ActiveSelf();
    bool written = false;
    for (const auto& component : object.Components()) {
        const Engine::Component& c = *component;
        const Puzzle::Core::SolverKind* kind = KindOf(c);
        if (!kind) continue;
        // One digit for the object, written at its first known component, then one letter for each
        // known component, followed by what its kind adds. Two enabled ones with nothing to add
        // give "1ee"; the same object hidden gives just "0".
        if (!written) {
            s += active ? '1' : '0';
            written = true;
        }
        // What a hidden object holds is whatever it held when it went: it counts again
        // once shown.
        if (!active) continue;
        s += c.IsEnabled() ? 'e' : 'd';
        if (!c.IsEnabled()) o.disabled.insert(object.Name());
        if (kind->state) kind->state(c, s);
    }
    if (object.ChildCount() == 0) return;
    std::vector<std::string> children;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        std::string child = object.Child(i).Name() + ':';
        WriteObject(object.Child(i), active, child, o);
        // The text starts as the name and a colon, so if it still ends in the colon, nothing in
        // that branch counted and it is left out. This is how plain pictures and texts disappear
        // from the state.
        if (child.back() != ':') children.push_back(std::move(child));
    }
    if (children.empty()) return;
    // Sorted by their finished text, which begins with the name, so children of the same name are
    // ordered by their contents.
    std::sort(children.begin(), children.end());
    s += '(';
    for (const std::string& child : children)
        s += child + ';';
    s += ')';
}

// Writes everything that makes two situations different into one text and hashes it: relevant
// variables, the player's items, finished puzzles and statuses, then the object tree. Whatever is
// left out here makes the search merge states that differ only in that, and whatever is put in
// without need multiplies them.
Observed Observe(Game& game) {
    Observed o;
    std::string s;
    if (Puzzle::Core::Scene* scene = Puzzle::Game::ActiveScene()) {
        for (const auto& [key, value] : scene->VariableList()) {
            o.vars[key] = value;
            // Only the relevant variables tell states apart. A counter that nothing reads would
            // otherwise make every move lead to a new state.
            if (game.relevant.count(key)) s += key + '=' + value + ';';
        }
    }
    if (auto it = o.vars.find(kIntendedDeadEndVariable); it != o.vars.end())
        o.intended = it->second;
    const Puzzle::Data::PlayerData& p = Puzzle::Player::Progress();
    s += "|items:";
    // Items keep the order they are held in, so the same items in another order are another state.
    // Puzzles and statuses below are sorted first, and their order does not count.
    for (const std::string& item : p.items)
        s += item + ',';
    o.items = p.items;
    s += "|done:";
    std::vector<std::string> done = p.puzzles;
    std::sort(done.begin(), done.end());
    for (const std::string& puzzle : done)
        s += puzzle + ',';
    s += "|status:";
    std::vector<std::pair<std::string, std::string>> statuses;
    for (const auto& pair : p.statuss)
        statuses.emplace_back(pair.key, pair.value);
    std::sort(statuses.begin(), statuses.end());
    for (const auto& [key, value] : statuses)
        s += key + '=' + value + ';';
    s += "|tree:";
    if (Engine::SceneObject* level = game.Level()) WriteObject(*level, true, s, o);
    o.h1 = Fnv(s, 14695981039346656037ull);
    // The second hash starts from a different value with the text's length mixed in. Together they
    // form the 128-bit key under which the search files the state, since the text itself is not
    // sent back.
    o.h2 = Fnv(s, 0x9e3779b97f4a7c15ull ^ s.size());
    o.solved = Puzzle::Player::PuzzleCompleted(game.levelName);
    return o;
}

// The scene variables that can change what happens next: those a condition or a placeholder
// reads, but not the scratch ones that every group reading them sets first (a group's "try",
// "was"), nor the command index.
std::set<std::string, std::less<>> RelevantVariables(const Puzzle::Data::SceneData& script) {
    // For each condition group, the variables its GetData conditions name. The exec groups refer
    // to condition groups by name, so this has to be complete before they are read.
    std::map<std::string, std::set<std::string>, std::less<>> byCondition;
    for (const auto& group : script.conditions) {
        for (const auto& c : group.conditions) {
            if ((c.name == "GetData") && !c.args.empty()) byCondition[group.name].insert(c.args[0]);
        }
    }
    std::set<std::string, std::less<>> read, placeholders;
    auto scan = [&placeholders](std::string_view text) {
        // Collects the text between double braces: "{{a}}" is found at 0, its end at 3, and one
        // character from position 2 is taken, giving "a". An opening without an end stops the
        // scan.
        for (std::size_t at = text.find("{{"); at != std::string_view::npos;
             at = text.find("{{", at + 2)) {
            const std::size_t end = text.find("}}", at + 2);
            if (end == std::string_view::npos) break;
            placeholders.insert(std::string(text.substr(at + 2, end - at - 2)));
        }
    };
    std::set<std::string> scratch, notScratch;
    for (const auto& group : script.execs) {
        scan(group.name);
        std::set<std::string> reads;
        for (const auto& e : group.execs) {
            if (auto it = byCondition.find(e.condition); it != byCondition.end())
                reads.insert(it->second.begin(), it->second.end());
            for (const auto& cmd : e.cmds) {
                scan(cmd.name);
                for (const std::string& a : cmd.args)
                    scan(a);
                // Such a command also reads a variable, named by its second argument, without any
                // condition.
                if (cmd.name == "UploadGlobal" && cmd.args.size() > 1) read.insert(cmd.args[1]);
            }
        }
        std::set<std::string> setFirst;
        // Only the first entry is looked at, and only when it has no condition: its commands come
        // before any of the group's conditions. A delayed SetData does not count, because the
        // conditions would be checked before it takes effect.
        if (!group.execs.empty() && group.execs[0].condition.empty()) {
            for (const auto& cmd : group.execs[0].cmds) {
                if (cmd.name == "SetData" && !cmd.args.empty() && cmd.delay <= 0)
                    setFirst.insert(cmd.args[0]);
            }
        }
        for (const std::string& v : reads) {
            // One variable can land in both sets. If group A sets "try" first and reads it, and
            // group B reads it without setting it, its old value matters to B, and it has to be
            // kept.
            read.insert(v);
            (setFirst.count(v) ? scratch : notScratch).insert(v);
        }
    }
    std::set<std::string, std::less<>> out;
    for (const std::string& v : read) {
        if (!scratch.count(v) || notScratch.count(v)) out.insert(v);
    }
    // A placeholder shows up in the text of a name or argument whatever a group sets first, so
    // these variables are kept without the scratch test.
    out.insert(placeholders.begin(), placeholders.end());
    out.insert(kIntendedDeadEndVariable);
    // Erased last, so that it stays out even when a placeholder or a condition names it.
    out.erase("i");
    return out;
}

// What a move changed, for the reason of a dead end.
std::string Changes(const Observed& before, const Observed& after) {
    std::string out;
    auto add = [&out](const std::string& part) {
        // Checked before a part is added, so the text can run past 300 characters by one part but
        // is never cut in the middle of one.
        if (out.size() > 300) return;
        out += (out.empty() ? "" : "; ") + part;
    };
    for (const std::string& item : before.items) {
        // Compares presence and not number: of two equal items, using up one is not mentioned.
        // TryMove fills its added and removed lists by the same rule.
        if (std::find(after.items.begin(), after.items.end(), item) == after.items.end())
            add("uses up the " + item);
    }
    for (const std::string& item : after.items) {
        if (std::find(before.items.begin(), before.items.end(), item) == before.items.end())
            add("gives the " + item);
    }
    for (const auto& [key, value] : after.vars) {
        auto it = before.vars.find(key);
        if (it == before.vars.end() || it->second != value) add(key + " becomes \"" + value + "\"");
    }
    for (const std::string& name : after.disabled) {
        if (!before.disabled.count(name) && !name.empty()) add(name + " is switched off");
    }
    return out;
}

// --- Workers --------------------------------------------------------------------------------

class Writer {
public:
    void U64(std::uint64_t v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void F(float v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void S(const std::string& s) {
        // The length goes first, so a string may hold any byte, and an empty one is just a zero
        // length.
        U64(s.size());
        bytes += s;
    }
    void In(const Input& in) {
        U64(static_cast<std::uint64_t>(in.kind));
        U64(in.wait);
        U64(in.points.size());
        for (const Engine::Vec2 p : in.points) {
            F(p.x);
            F(p.y);
        }
        F(in.seconds);
        F(in.tilt.x);
        F(in.tilt.y);
        F(in.tilt.z);
        S(in.fromName);
        S(in.toName);
        S(in.label);
        U64(static_cast<std::uint64_t>(in.inputFrames));
        U64(static_cast<std::uint64_t>(in.settleFrames));
        U64(in.names.size());
        for (const std::string& n : in.names)
            S(n);
        U64(in.gaps.size());
        for (const int g : in.gaps)
            U64(static_cast<std::uint64_t>(g));
        U64(in.drags.size());
        for (const Engine::Vec2 p : in.drags) {
            F(p.x);
            F(p.y);
        }
    }
    // Sends the message whole, length first.
    bool Send(int fd) {
        // A pipe carries a stream without message borders. The length in front, which does not
        // count its own 8 bytes, lets the search cut messages out of whatever pieces it reads.
        std::string framed;
        const std::uint64_t n = bytes.size();
        framed.append(reinterpret_cast<const char*>(&n), sizeof n);
        framed += bytes;
        std::size_t done = 0;
        while (done < framed.size()) {
            const ssize_t w = ::write(fd, framed.data() + done, framed.size() - done);
            // A signal before anything was written is no failure. Otherwise a write may take only
            // a part, and the loop goes on from there. A closed reading end comes back as an
            // error, since Solve has SIGPIPE ignored.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
        }
        bytes.clear();
        return true;
    }
    std::string bytes;
};

// The counterpart of Writer. It looks into the given bytes without copying them, so they have to
// outlive it.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes(bytes) {}
    std::uint64_t U64() {
        std::uint64_t v = 0;
        Take(&v, sizeof v);
        return v;
    }
    float F() {
        float v = 0;
        Take(&v, sizeof v);
        return v;
    }
    std::string S() {
        const std::uint64_t n = std::min<std::uint64_t>(U64(), bytes.size() - at);
        std::string s(bytes.substr(at, n));
        at += n;
        return s;
    }
    Input In() {
        Input in;
        in.kind = static_cast<SolverMove::Kind>(U64());
        in.wait = U64() != 0;
        // The limit, here and on the lists below, keeps a garbled count from asking for a huge
        // amount of memory.
        in.points.resize(std::min<std::uint64_t>(U64(), 4096));
        for (Engine::Vec2& p : in.points) {
            p.x = F();
            p.y = F();
        }
        in.seconds = F();
        in.tilt.x = F();
        in.tilt.y = F();
        in.tilt.z = F();
        in.fromName = S();
        in.toName = S();
        in.label = S();
        in.inputFrames = static_cast<int>(U64());
        in.settleFrames = static_cast<int>(U64());
        in.names.resize(std::min<std::uint64_t>(U64(), 4096));
        for (std::string& n : in.names)
            n = S();
        in.gaps.resize(std::min<std::uint64_t>(U64(), 4096));
        for (int& g : in.gaps)
            g = static_cast<int>(U64());
        in.drags.resize(std::min<std::uint64_t>(U64(), 4096));
        for (Engine::Vec2& p : in.drags) {
            p.x = F();
            p.y = F();
        }
        return in;
    }

private:
    void Take(void* out, std::size_t n) {
        // Too little left: the caller's value stays at the zero it was set to, and the position
        // moves to the end, so every later number reads as zero too.
        if (at + n > bytes.size()) {
            at = bytes.size();
            return;
        }
        std::memcpy(out, bytes.data() + at, n);
        at += n;
    }
    std::string_view bytes;
    std::size_t at = 0;
};

// One tried move, as a worker reports it.
struct Result {
    std::uint64_t index = 0;  // of the move among its state's
    Input input;
    // Of the state right after the move. They stay zero for a crashed one, which Take sorts out
    // before it looks at them.
    std::uint64_t h1 = 0, h2 = 0;
    bool solved = false;
    bool crashed = false;
    // False for a useless move that was only probed. Take then uses its groups and items but
    // creates no state from it.
    bool followed = true;
    std::string changes;
    std::string intended;
    std::vector<std::string> groups, added, removed;
    long long frames = 0;
};

// The order of the fields is the format, and ReadResult repeats it line by line. A new field has
// to go into both at the same place.
void SendResult(int fd, const Result& r) {
    Writer w;
    w.U64(r.index);
    w.In(r.input);
    w.U64(r.h1);
    w.U64(r.h2);
    w.U64(r.solved);
    w.U64(r.crashed);
    w.U64(r.followed);
    w.S(r.changes);
    w.S(r.intended);
    for (const auto* list : {&r.groups, &r.added, &r.removed}) {
        w.U64(list->size());
        for (const std::string& s : *list)
            w.S(s);
    }
    w.U64(static_cast<std::uint64_t>(r.frames));
    w.Send(fd);
}

Result ReadResult(std::string_view bytes) {
    Reader rd(bytes);
    Result r;
    r.index = rd.U64();
    r.input = rd.In();
    r.h1 = rd.U64();
    r.h2 = rd.U64();
    r.solved = rd.U64() != 0;
    r.crashed = rd.U64() != 0;
    r.followed = rd.U64() != 0;
    r.changes = rd.S();
    r.intended = rd.S();
    for (auto* list : {&r.groups, &r.added, &r.removed}) {
        const std::uint64_t n = std::min<std::uint64_t>(rd.U64(), 100000);
        for (std::uint64_t i = 0; i < n; ++i)
            list->push_back(rd.S());
    }
    r.frames = static_cast<long long>(rd.U64());
    return r;
}

// Tries one move from the state the game is in and reports it.
void TryMove(Game& game, const Candidate& candidate, std::uint64_t index, int fd) {
    Input in = candidate.input;

    std::set<std::string> ran;
    // From here on, each group the scene runs in this process is noted for this move. The set is a
    // local one, so the pointer is taken away again before the function ends.
    groupsRun = &ran;
    const Observed before = Observe(game);
    const long long framesBefore = game.frames;
    Apply(game, candidate.move, in);
    // Observed before the probing taps below, so the hashes and the changes describe a single
    // application of the move.
    const Observed after = Observe(game);
    if (!candidate.followed && in.kind == SolverMove::Kind::Tap) {
        // A dial or cell stepped on past its answer: round its whole cycle, for the groups
        // each of its steps runs.
        for (int n = 1; n < kProbeTaps; ++n) {
            Perform(game, in);
            Settle(game);
        }
    }
    Result r;
    r.index = index;
    r.input = std::move(in);
    r.h1 = after.h1;
    r.h2 = after.h2;
    r.solved = after.solved;
    r.followed = candidate.followed;
    r.changes = Changes(before, after);
    r.intended = after.intended;
    r.groups.assign(ran.begin(), ran.end());
    for (const std::string& item : after.items) {
        if (std::find(before.items.begin(), before.items.end(), item) == before.items.end())
            r.added.push_back(item);
    }
    for (const std::string& item : before.items) {
        if (std::find(after.items.begin(), after.items.end(), item) == after.items.end())
            r.removed.push_back(item);
    }
    // Counts the move, its settle and any probing taps, but not the re-playing that led to the
    // state.
    r.frames = game.frames - framesBefore;
    groupsRun = nullptr;
    SendResult(fd, r);
}

[[noreturn]] void ExitChild() {
    // A child must not return into its parent's code, where it would go on with the search and in
    // the end delete the shared data directory. _exit also skips the exit handlers, which belong
    // to the parent, and with them the usual flush, so that is done here.
    std::fflush(nullptr);
    ::_exit(0);
}

// Every fork has to call this itself, as the death signal is not inherited. It makes a child die
// with its parent, so killing a worker also ends the moves it is trying. The log sink is cleared
// because it collects load errors for the parent.
void ChildSetup() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    Engine::Log::SetSink({});
}

// Runs a child to its end; false when it did not end well.
bool WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // Death by a signal and an exit code other than 0 both count as a crash of the move that was
    // being tried.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Stands in for the result that the child could not send. The input is the one listed before the
// try, so frames that Apply would have filled in are missing from it.
void ReportCrash(int fd, const Input& in, std::uint64_t index) {
    Result r;
    r.index = index;
    r.input = in;
    r.crashed = true;
    SendResult(fd, r);
}

// A worker: reaches its state by re-playing path and tries every move there.
void Work(Game& game, const std::vector<const Input*>& path, bool snapshot, int fd) {
    // With snapshots the path is played once, and each child is forked in the state itself. Every
    // result goes to fd as a framed message, in any order, since the search sorts by index.
    if (snapshot) {
        for (const Input* in : path)
            Replay(game, *in);
        const std::vector<Candidate> moves = CollectMoves(game);
        // Several moves at once, each in a child of its own with a pipe of its own: a busy
        // machine then costs no wait for the scheduler between one move and the next.
        struct Child {
            pid_t pid;
            int fd;
            std::size_t index;
        };
        std::deque<Child> children;
        auto finish = [&](Child& child) {
            std::string bytes;
            char buffer[65536];
            for (;;) {
                // The pipe is read to its end before the child is waited for. The other way round,
                // a child with more to say than the pipe holds would block in its write, and
                // neither would go on.
                const ssize_t n = ::read(child.fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                bytes.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(child.fd);
            const bool ended = WaitFor(child.pid);
            // The bytes are passed on only once the child has ended well, so the search never sees
            // half a message. They already carry their length from Send and are copied unchanged.
            if (ended && !bytes.empty()) {
                for (std::size_t done = 0; done < bytes.size();) {
                    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) break;
                    done += static_cast<std::size_t>(w);
                }
            } else {
                ReportCrash(fd, moves[child.index].input, child.index);
            }
        };
        for (std::size_t i = 0; i < moves.size(); ++i) {
            // The oldest child is finished first, even if a later one is done sooner; the later
            // one's result waits in its own pipe.
            if (children.size() >= kFanOut) {
                finish(children.front());
                children.pop_front();
            }
            int own[2];
            if (::pipe(own) != 0) {
                ReportCrash(fd, moves[i].input, i);
                continue;
            }
            // The worker closes its writing end right after this fork. A later child would
            // otherwise inherit it, and the read in finish would not see the end of this pipe
            // until that child was gone too.
            const pid_t pid = ::fork();
            if (pid == 0) {
                ChildSetup();
                ::close(own[0]);
                TryMove(game, moves[i], i, own[1]);
                ExitChild();
            }
            ::close(own[1]);
            if (pid < 0) {
                ::close(own[0]);
                ReportCrash(fd, moves[i].input, i);
                continue;
            }
            children.push_back({pid, own[0], i});
        }
        for (Child& child : children)
            finish(child);
        return;
    }
    // Without snapshots: a child counts the moves, then each move is tried from the fresh
    // level by a child of its own that re-plays the path first.
    int list[2];
    // The listing also happens in a child, so that this process stays in the fresh level, from
    // which each move's child is forked below.
    if (::pipe(list) != 0) return;
    const pid_t lister = ::fork();
    if (lister == 0) {
        ChildSetup();
        ::close(list[0]);
        for (const Input* in : path)
            Replay(game, *in);
        Writer w;
        const std::vector<Candidate> moves = CollectMoves(game);
        w.U64(moves.size());
        for (const Candidate& c : moves)
            w.In(c.input);
        w.Send(list[1]);
        ExitChild();
    }
    ::close(list[1]);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(list[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(list[0]);
    WaitFor(lister);
    if (bytes.size() < 8) return;
    // The first 8 bytes are the length that Send puts in front, and the count of moves follows.
    Reader rd(std::string_view(bytes).substr(8));
    const std::uint64_t count = rd.U64();
    for (std::uint64_t i = 0; i < count; ++i) {
        // The listed input is used only if the child crashes. It has to be read for every move all
        // the same, to get to the next one.
        const Input listed = rd.In();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ChildSetup();
            for (const Input* step : path)
                Replay(game, *step);
            // Built again after the same path, so index i means the same move as in the list. The
            // children run one after another here and can write straight to the worker's pipe
            // without their messages mixing.
            const std::vector<Candidate> moves = CollectMoves(game);
            if (i < moves.size()) TryMove(game, moves[i], i, fd);
            ExitChild();
        }
        if (pid < 0 || !WaitFor(pid)) ReportCrash(fd, listed, i);
    }
}

// --- The search -----------------------------------------------------------------------------

struct State {
    int parent = -1;
    Input input;  // the move from the parent
    int depth = 0;
    bool solved = false;
    bool expanded = false;
    std::string intended;
};

// A move between two different known states. Unlike the parent links, which hold one way to each
// state, the edges hold every move found, and the dead ends are worked out from them.
struct Edge {
    int from, to;
    int cause;  // index into the causes: the move's label and what it changed
};

// Both hashes have to match for two states to be one. KeyHash folds them together just to choose a
// bucket.
struct Key {
    std::uint64_t a, b;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        return static_cast<std::size_t>(k.a ^ (k.b * 31));
    }
};

int CpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this process may run on, which can be fewer than the machine has. If
    // that cannot be learned, one worker is used.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return 1;
}

// Writes frames as seconds with no needless digits: 30 gives 0.50000 and then "0.5", 60 gives "1",
// 20 gives "0.33333". The five decimals guarantee a point, so stripping zeros stops there and 600
// becomes "10" and not "1".
std::string FormatSeconds(int frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(frames) / 60.0);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string PointText(Engine::Vec2 screen, const std::string& name) {
    if (!name.empty()) return "@" + name;
    // The replay's vertical axis runs the other way from the screen's: with a height of 1000, y
    // 300 is written as 700. Nine significant digits are enough to tell any float from its
    // neighbours.
    const Engine::Vec2 canvas{screen.x, Engine::World::ReferenceSize.y - screen.y};
    char text[64];
    std::snprintf(text, sizeof text, "%.9g %.9g", static_cast<double>(canvas.x),
                  static_cast<double>(canvas.y));
    return text;
}

// Writes one input, with the settle after it, as lines of a replay script. It has to describe the
// same actions and frames that Perform gives, or a reported solution would not play as it was
// found.
std::string ReplayLines(const Input& in) {
    std::string out;
    if (in.wait) {
        out += "wait " + FormatSeconds(in.inputFrames) + "   # " + in.label + "\n";
    } else {
        switch (in.kind) {
            case SolverMove::Kind::Tap:
                out += "tap " + PointText(in.points[0], in.fromName);
                break;
            case SolverMove::Kind::Drag: {
                char s[32];
                std::snprintf(s, sizeof s, " %g", static_cast<double>(in.seconds));
                out += "drag " + PointText(in.points[0], in.fromName) + " " +
                       PointText(in.points[1], in.toName) + s;
                break;
            }
            case SolverMove::Kind::Path:
                out += "down " + PointText(in.points.front(), "") + "\n";
                for (std::size_t i = 1; i + 1 < in.points.size(); ++i)
                    out += "move " + PointText(in.points[i], "") + "\n";
                out += "up " + PointText(in.points.back(), "");
                break;
            case SolverMove::Kind::Taps:
                // The label goes above a series of taps as well as after its last line, since the
                // taps may fill many lines.
                out += "# " + in.label + "\n";
                for (std::size_t i = 0; i < in.points.size(); ++i) {
                    if (IsDrag(in, i)) {
                        char s[32];
                        std::snprintf(s, sizeof s, " %g", static_cast<double>(kDragSeconds));
                        out += "drag " + PointText(in.points[i], "") + " " +
                               PointText(in.drags[i], "") + s;
                    } else {
                        out += "tap " +
                               PointText(in.points[i], i < in.names.size() ? in.names[i] : "");
                    }
                    const int gap = i < in.gaps.size() ? in.gaps[i] : 0;
                    if (gap > 0) out += "\nwait " + FormatSeconds(gap);
                    // No line break after the last tap, because the label's comment is added to
                    // that line below.
                    if (i + 1 < in.points.size()) out += "\n";
                }
                break;
            case SolverMove::Kind::Tilt: {
                char s[96];
                std::snprintf(s, sizeof s, "accel %g %g %g\nwait %s\naccel 0 -1 0",
                              static_cast<double>(in.tilt.x), static_cast<double>(in.tilt.y),
                              static_cast<double>(in.tilt.z),
                              FormatSeconds(in.inputFrames).c_str());
                out += s;
                break;
            }
        }
        out += "   # " + in.label + "\n";
    }
    if (in.settleFrames > 0) out += "wait " + FormatSeconds(in.settleFrames) + "\n";
    return out;
}

// Breadth-first search over states found by their hashes. This process only keeps the books: Run
// sends a worker to each state of one depth, collects the results, hands them to Take in a fixed
// order and then goes on to the states that were new. The tree, the edges and the lists of groups
// and items grow in Take alone.
class Search {
public:
    Search(Game& game, const SolveOptions& options, int startFrames)
        : game(game), options(options), startFrames(startFrames) {}

    SolveReport Run(const Observed& root, const std::set<std::string>& initGroups);

private:
    // The pointers lead into states, so the path is good only until another state is added, which
    // can move the vector's contents. The root has no input and is not in the path.
    std::vector<const Input*> PathTo(int index) const {
        std::vector<const Input*> path;
        for (int i = index; states[static_cast<std::size_t>(i)].parent >= 0;
             i = states[static_cast<std::size_t>(i)].parent)
            path.push_back(&states[static_cast<std::size_t>(i)].input);
        std::reverse(path.begin(), path.end());
        return path;
    }
    std::string ReplayOf(const std::vector<const Input*>& path, const Input* last) const {
        std::string out = "# " + game.levelName + " from a fresh save (ordtool solve)\n";
        // The level's start comes first, so that the first input falls on the same frame as it did
        // in the search.
        out += "wait " + FormatSeconds(startFrames) + "\n";
        for (const Input* in : path)
            out += ReplayLines(*in);
        if (last) out += ReplayLines(*last);
        return out;
    }
    void Take(int from, Result r, std::vector<int>& next);

    Game& game;
    const SolveOptions& options;
    int startFrames;
    std::vector<State> states;
    std::unordered_map<Key, int, KeyHash> index;
    std::vector<Edge> edges;
    std::vector<std::string> causes;
    std::unordered_map<std::string, int> causeIndex;
    std::set<std::string> ran, given, used;
    std::size_t moves = 0;
    long long frames = 0;
    int crashes = 0;
    std::string crashExample;
    bool capped = false;
};

void Search::Take(int from, Result r, std::vector<int>& next) {
    ++moves;
    frames += r.frames;
    if (r.crashed) {
        // Results are taken in a fixed order, so the example kept is the same in every run.
        if (crashes++ == 0) crashExample = ReplayOf(PathTo(from), &r.input);
        return;
    }
    ran.insert(r.groups.begin(), r.groups.end());
    given.insert(r.added.begin(), r.added.end());
    used.insert(r.removed.begin(), r.removed.end());
    if (!r.followed) {
        // Workers forked for the next depth inherit this set and leave the move out.
        probed.insert(r.input.label);
        return;
    }
    const Key key{r.h1, r.h2};
    int to;
    if (auto it = index.find(key); it != index.end()) {
        to = it->second;
    } else {
        // A full table refuses new states only; moves between known ones are still recorded. A
        // move into a refused state has no edge, so the search no longer counts as exhaustive and
        // looks for no dead ends.
        if (states.size() >= options.stateCap) {
            capped = true;
            return;
        }
        to = static_cast<int>(states.size());
        State s;
        s.parent = from;
        // States are taken depth by depth, so the first way found to a state is one with the
        // fewest moves, and its parent never has to be changed later.
        s.depth = states[static_cast<std::size_t>(from)].depth + 1;
        s.solved = r.solved;
        s.intended = r.intended;
        s.input = r.input;
        states.push_back(std::move(s));
        index.emplace(key, to);
        // A solved state is an end: nothing is tried from it.
        if (!r.solved) next.push_back(to);
    }
    // A move that changes nothing the hash covers is no edge, and it can be no reason for a dead
    // end.
    if (to == from) return;
    // The same label with the same changes is one cause, from whatever state it was made. The
    // report gives one example for each of them.
    const std::string cause = r.input.label + (r.changes.empty() ? "" : " (" + r.changes + ")");
    auto [it, added] = causeIndex.emplace(cause, static_cast<int>(causes.size()));
    if (added) causes.push_back(cause);
    edges.push_back({from, to, it->second});
}

SolveReport Search::Run(const Observed& root, const std::set<std::string>& initGroups) {
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Groups that ran while the level started count as run, although no move caused them.
    ran = initGroups;
    probed.clear();
    State first;
    first.solved = root.solved;
    first.intended = root.intended;
    states.push_back(first);
    index.emplace(Key{root.h1, root.h2}, 0);
    std::vector<int> level;
    if (!root.solved) level.push_back(0);
    const int jobs = options.jobs > 0 ? options.jobs : CpuCount();
    bool outOfTime = false;

    struct Running {
        pid_t pid;
        int fd;
        int state;
        std::string buffer;
    };
    while (!level.empty() && !outOfTime) {
        std::vector<int> next;
        std::size_t dispatched = 0;
        std::vector<Running> running;
        // Results are taken in the order of their states and moves, whichever worker ends
        // first, so that a search gives the same states every time.
        std::vector<std::pair<std::size_t, Result>> arrived;
        // From a state to its place in this depth's list. The place is what the results are sorted
        // by, and it leads back to the state when they are taken.
        std::unordered_map<int, std::size_t> dispatchOrder;
        for (std::size_t i = 0; i < level.size(); ++i)
            dispatchOrder[level[i]] = i;
        while ((dispatched < level.size() || !running.empty()) && !outOfTime) {
            while (running.size() < static_cast<std::size_t>(jobs) && dispatched < level.size()) {
                const int s = level[dispatched++];
                int fds[2];
                if (::pipe(fds) != 0) {
                    outOfTime = true;
                    break;
                }
                const std::vector<const Input*> path = PathTo(s);
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ChildSetup();
                    ::close(fds[0]);
                    Work(game, path, options.snapshot, fds[1]);
                    ExitChild();
                }
                ::close(fds[1]);
                if (pid < 0) {
                    ::close(fds[0]);
                    outOfTime = true;
                    break;
                }
                running.push_back({pid, fds[0], s, {}});
            }
            std::vector<pollfd> polls;
            for (const Running& r : running)
                polls.push_back({r.fd, POLLIN, 0});
            if (polls.empty()) break;
            ::poll(polls.data(), polls.size(), 200);
            for (std::size_t i = 0; i < running.size();) {
                Running& r = running[i];
                bool ended = false;
                if (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                    char buffer[65536];
                    const ssize_t n = ::read(r.fd, buffer, sizeof buffer);
                    if (n > 0) {
                        r.buffer.append(buffer, static_cast<std::size_t>(n));
                    } else if (n == 0 || errno != EINTR) {
                        ended = true;
                    }
                    std::size_t at = 0;
                    // Takes out every whole message and leaves the rest for the next read. With
                    // messages of 100 bytes, each is 108 with its length; from a buffer of 150 one
                    // is taken, and 42 bytes stay.
                    while (r.buffer.size() - at >= 8) {
                        std::uint64_t length = 0;
                        std::memcpy(&length, r.buffer.data() + at, 8);
                        if (r.buffer.size() - at - 8 < length) break;
                        arrived.push_back(
                            {dispatchOrder[r.state],
                             ReadResult(std::string_view(r.buffer).substr(at + 8, length))});
                        at += 8 + length;
                    }
                    r.buffer.erase(0, at);
                }
                if (ended) {
                    ::close(r.fd);
                    if (!WaitFor(r.pid)) ++crashes;
                    states[static_cast<std::size_t>(r.state)].expanded = true;
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                    // Both lists lose the same place, so polls[i] still belongs to running[i]. The
                    // index is not advanced because the next worker has moved into this place.
                    polls.erase(polls.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
            if (elapsed() > options.budgetSeconds) outOfTime = true;
        }
        // After a normal depth this list is empty. When time has run out, the workers left are
        // killed and waited for, and the results that did arrive are still taken below, so a
        // solution among them counts.
        for (Running& r : running) {
            ::kill(r.pid, SIGKILL);
            ::close(r.fd);
            WaitFor(r.pid);
        }
        std::stable_sort(arrived.begin(), arrived.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.index < b.second.index;
        });
        for (auto& [order, result] : arrived)
            Take(level[order], std::move(result), next);
        if (options.progress) {
            std::fprintf(stderr, "ordtool solve: depth %d: %zu states, %zu moves, %.1f s\n",
                         level.empty() ? 0 : states[static_cast<std::size_t>(level[0])].depth,
                         states.size(), moves, elapsed());
        }
        level = std::move(next);
    }

    SolveReport report;
    report.level = game.levelName;
    report.states = states.size();
    report.moves = moves;
    report.frames = frames;
    // All three are needed: no state left to try, no stop for time and no state refused. Just in
    // that case does a missing way to a solution prove that there is none.
    report.exhaustive = level.empty() && !outOfTime && !capped;
    report.limit = outOfTime ? "budget" : capped ? "state cap" : "";
    if (crashes > 0) {
        DeadEnd d;
        d.reason = "a move ended the game (" + std::to_string(crashes) + " times); the first";
        d.replay = crashExample;
        report.deadEnds.push_back(d);
    }

    // The shortest solution: the first solved state found, breadth first.
    int best = -1;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].solved &&
            (best < 0 || states[i].depth < states[static_cast<std::size_t>(best)].depth))
            best = static_cast<int>(i);
    }
    if (best >= 0) {
        report.solved = true;
        for (const Input* in : PathTo(best)) {
            // Waits are not counted, and a series counts each of its taps: a tap, a wait and a
            // series of four make 5 inputs.
            if (!in->wait)
                report.inputs +=
                    in->kind == SolverMove::Kind::Taps ? static_cast<int>(in->points.size()) : 1;
        }
        report.solution = ReplayOf(PathTo(best), nullptr);
        report.solution += "wait 5   # the level's end: its banner and the switch to the next\n";
    }

    // Dead ends: states from which no solved state can be reached, found only when every
    // state was expanded. One example per cause: the move that left a winnable state.
    if (report.exhaustive) {
        // The edges turned round, so that the walk can start at the solved states and go back to
        // everything that can still reach one. With moves 0 to 1, 1 to a solved 2 and 1 to 3, the
        // walk marks 2, 1 and 0; 3 stays unmarked, and the move from 1 to 3 is the dead end.
        std::vector<std::vector<int>> into(states.size());
        for (const Edge& e : edges)
            into[static_cast<std::size_t>(e.to)].push_back(e.from);
        std::vector<bool> alive(states.size(), false);
        std::deque<int> queue;
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].solved) {
                alive[i] = true;
                queue.push_back(static_cast<int>(i));
            }
        }
        while (!queue.empty()) {
            const int s = queue.front();
            queue.pop_front();
            for (const int p : into[static_cast<std::size_t>(s)]) {
                if (!alive[static_cast<std::size_t>(p)]) {
                    alive[static_cast<std::size_t>(p)] = true;
                    queue.push_back(p);
                }
            }
        }
        std::map<int, const Edge*> byCause;  // cause -> the edge from the shallowest state
        for (const Edge& e : edges) {
            // Only the step from a winnable state into an unwinnable one is of interest. Moves
            // within the lost part follow from it and would repeat the same mistake.
            if (!alive[static_cast<std::size_t>(e.from)] || alive[static_cast<std::size_t>(e.to)])
                continue;
            auto& slot = byCause[e.cause];
            if (!slot || states[static_cast<std::size_t>(e.from)].depth <
                             states[static_cast<std::size_t>(slot->from)].depth)
                slot = &e;
        }
        if (report.solved) {
            for (const auto& [cause, e] : byCause) {
                DeadEnd d;
                const State& to = states[static_cast<std::size_t>(e->to)];
                d.intended = !to.intended.empty();
                d.reason = causes[static_cast<std::size_t>(cause)] +
                           " leaves the level unwinnable" +
                           (d.intended ? " (intended: " + to.intended + ")" : "");
                // The move as it was taken from that state: found again among its edges.
                std::vector<const Input*> path = PathTo(e->from);
                Input last = to.parent == e->from ? to.input : Input{};
                if (to.parent != e->from) {
                    // Reached first another way: the label and its cause are the example.
                    path = PathTo(e->to);
                    d.replay = ReplayOf(path, nullptr);
                } else {
                    d.replay = ReplayOf(path, &last);
                }
                report.deadEnds.push_back(std::move(d));
            }
        }
    }
    if (game.Level()) {
        if (const Puzzle::Core::Scene* scene = Puzzle::Game::ActiveScene();
            scene && scene->Config()) {
            std::set<std::string> listed;
            for (const auto& group : scene->Config()->execs) {
                // A name can occur on several groups in the script; the second set lets it be
                // reported once.
                if (!ran.count(group.name) && listed.insert(group.name).second)
                    report.neverRunGroups.push_back(group.name);
            }
        }
    }
    // Items count as given or used when some followed or probed move added or removed them. What
    // the player held from the start is not in the list.
    for (const std::string& item : given) {
        if (!used.count(item)) report.unusedItems.push_back(item);
    }
    report.seconds = elapsed();
    return report;
}

// A data directory for the player store that the search writes its saves into.
struct DataDir {
    fs::path path;
    // Prefers the memory file system when it exists and can be written to, as the many child
    // processes save there. mkdtemp fills in the X's of the pattern itself, and the path stays
    // empty if it fails, which Solve checks for.
    DataDir() {
        std::error_code ec;
        const fs::path shm = "/dev/shm";
        const fs::path base = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                  ? shm
                                  : fs::temp_directory_path(ec);
        std::string pattern = (base / "ordtool-solve-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~DataDir() {
        std::error_code ec;
        // The form with an error code does not throw on a file that cannot be removed; an
        // exception leaving a destructor would end the program.
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

// A level without a solution found is a problem whatever stopped the search. A solved one is a
// problem when some dead end is not marked as intended; an unfinished search alone is not.
bool HasProblem(const SolveReport& report) {
    if (!report.solved) return true;
    return std::any_of(report.deadEnds.begin(), report.deadEnds.end(),
                       [](const DeadEnd& d) { return !d.intended; });
}

std::optional<SolveReport> Solve(const SolveOptions& options, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<SolveReport> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::is_directory(options.content / "Prefab", ec))
        return fail(options.content.string() + " is not a content folder (no Prefab/)");
    // Declared before the game and so destroyed after it: the directory is there for as long as
    // the world may write to it, and it is removed on every way out.
    DataDir data;
    if (data.path.empty()) return fail("cannot make a data directory for the player store");

    // Both registrations come before anything is loaded, because KindOf remembers a type it found
    // no kind for.
    Puzzle::RegisterGameTypes();
    RegisterSolverEngineKinds();
    Engine::Device::SetPersistentDataPath(data.path.string());
    Engine::Device::SetAcceleration(kRest);
    Engine::Device::SetScreenSize(Engine::World::ReferenceSize);
    // Read again after the path was set, so that the level starts from the new, empty directory
    // and not from progress already in memory.
    Puzzle::Player::Reload();
    ::signal(SIGPIPE, SIG_IGN);

    // The engine's lines stay off stderr; errors while loading are the report's.
    std::vector<std::string> loadErrors;
    Engine::Log::SetStderr(false);
    Engine::Log::SetSink(
        [&loadErrors](Engine::LogLevel level, std::string_view channel, std::string_view text) {
            if (level == Engine::LogLevel::Error && loadErrors.size() < 20)
                loadErrors.push_back("[" + std::string(channel) + "] " + std::string(text));
        });
    // Undoes the settings that reach beyond this call on every return, early failures included.
    // The sink refers to loadErrors, which is declared earlier and so still exists when the sink
    // is removed.
    struct Restore {
        ~Restore() {
            Engine::Log::SetSink({});
            Engine::Log::SetStderr(true);
            Puzzle::Core::Scene::SetRunObserver(nullptr);
            groupsRun = nullptr;
        }
    } restore;

    const auto loadStart = std::chrono::steady_clock::now();
    Game game;
    game.levelName = options.level;
    game.world = std::make_unique<Engine::World>(options.content);
    game.driver = std::make_unique<Engine::HeadlessDriver>(*game.world);
    std::vector<std::string> compileErrors;
    CompileSources(options.content, game.world->GetResources(), compileErrors);
    if (!compileErrors.empty()) return fail(compileErrors.front());
    std::string why;
    if (!game.world->GetTemplates().Load("Prefab/Level/" + options.level, &why))
        return fail("cannot load level " + options.level + ": " + why);
    Engine::SceneObject* shell = game.world->Instantiate("Prefab/UI/Shell", game.world->Root());
    auto* ui = shell ? shell->GetComponent<Puzzle::UI::GameUI>() : nullptr;
    if (!ui) return fail("cannot instantiate the shell Prefab/UI/Shell");
    ui->SetStartLevel(options.level);
    for (Puzzle::UI::ItemBar* bar : shell->GetComponentsInChildren<Puzzle::UI::ItemBar>(true))
        game.bars.emplace_back(bar);

    std::set<std::string> initGroups;
    groupsRun = &initGroups;
    Puzzle::Core::Scene::SetRunObserver(&NoteGroup);
    // The shell opens the level within its first frames.
    int frame = 0;
    // Stops as soon as the level and its scene are there. The frames used are remembered, and the
    // rest is stepped further down.
    for (; frame < kStartFrames && !(ui->CurrentTemplate() && Puzzle::Game::ActiveScene()); ++frame)
        game.Step(1);
    game.level = ui->CurrentTemplate();
    Puzzle::Core::Scene* scene = Puzzle::Game::ActiveScene();
    if (!game.Level() || !scene) {
        return fail("level " + options.level + " did not start" +
                    (loadErrors.empty() ? "" : ": " + loadErrors.front()));
    }
    if (!scene->Config()) return fail("level " + options.level + " has no level script");
    game.relevant = RelevantVariables(*scene->Config());
    ForEachActive(*game.Level(), [&game](Engine::Component& c) {
        const Puzzle::Core::SolverKind* kind = KindOf(c);
        if (!kind || !kind->scratchVariable) return;
        // A puzzle can declare the variable of its own name as scratch; it is then taken out, even
        // if a condition reads it, so that it does not split states.
        if (const auto* puzzler = dynamic_cast<const Puzzle::Core::Puzzler*>(&c))
            game.relevant.erase(puzzler->Name());
    });
    // Fills up to 30 frames however early the level opened, so the start has a fixed length plus
    // its settle. If it opened at frame 4, 26 more are stepped; with a settle of 12 the replay
    // begins with a wait of 42 frames, written as 0.7 s.
    game.Step(kStartFrames - frame);
    const int startFrames = kStartFrames + Settle(game);
    // From here on this process steps no more frames. The workers start with no set to fill, and
    // TryMove gives each move its own.
    groupsRun = nullptr;
    const Observed root = Observe(game);
    const double loadSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();

    Search search(game, options, startFrames);
    SolveReport report = search.Run(root, initGroups);
    report.loadSeconds = loadSeconds;

    // The search has copied all it needs into the report, so the world can go. The pointers below
    // belong to the whole process and would otherwise still name objects of this world at the next
    // call.
    game.world.reset();
    Puzzle::Game::SetActiveScene(nullptr);
    Puzzle::Game::SetUI(nullptr);
    Puzzle::Game::SetGameAudio(nullptr);
    Puzzle::Game::SetLoca(nullptr);
    Puzzle::Player::Reload();
    return report;
}

// --- The report -----------------------------------------------------------------------------

std::string ReportText(const SolveReport& r) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s", r.level.c_str(), r.solved ? "solved" : "NOT solved");
    out += line;
    if (r.solved) out += " in " + std::to_string(r.inputs) + " inputs";
    std::snprintf(line, sizeof line, "; %zu states, %zu moves tried, %.1f s", r.states, r.moves,
                  r.seconds);
    out += line;
    out += r.exhaustive ? ", every reachable state explored\n"
                        : ", stopped by the " + r.limit + ": not every state was explored\n";
    if (!r.exhaustive) {
        out +=
            "  dead ends are only looked for in a search that explores every state; raise "
            "--budget\n";
    }
    for (const DeadEnd& d : r.deadEnds) {
        out += std::string(d.intended ? "  intended dead end: " : "  DEAD END: ") + d.reason + "\n";
        out += "    reached by:\n";
        std::size_t at = 0;
        while (at < d.replay.size()) {
            std::size_t end = d.replay.find('\n', at);
            // A last line without a line break runs to the end of the text. The position then goes
            // past the end, and the loop stops.
            if (end == std::string::npos) end = d.replay.size();
            out += "      " + d.replay.substr(at, end - at) + "\n";
            at = end + 1;
        }
    }
    auto list = [&out](const char* what, const std::vector<std::string>& names) {
        if (names.empty()) return;
        out += std::string("  ") + what + ":";
        for (const std::string& n : names)
            out += " " + n;
        out += "\n";
    };
    list("groups never run", r.neverRunGroups);
    list("items given and never used", r.unusedItems);
    return out;
}

std::string ReportJson(const SolveReport& r) {
    // The ordered kind keeps the keys as they are added here, so the file reads the same way each
    // time.
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["solved"] = r.solved;
    j["inputs"] = r.inputs;
    j["states"] = r.states;
    // Rounded to hundredths, so 12.3456 is written as 12.35; the loading time below keeps
    // thousandths because it is usually short.
    j["seconds"] = std::round(r.seconds * 100) / 100;
    j["exhaustive"] = r.exhaustive;
    // Present only when something stopped the search, as the limit is empty otherwise. In the same
    // way, "intended" is written for intended dead ends and left out for the rest.
    if (!r.exhaustive) j["limit"] = r.limit;
    j["dead_ends"] = nlohmann::ordered_json::array();
    for (const DeadEnd& d : r.deadEnds) {
        nlohmann::ordered_json e;
        e["replay"] = d.replay;
        e["reason"] = d.reason;
        if (d.intended) e["intended"] = true;
        j["dead_ends"].push_back(e);
    }
    j["never_run_groups"] = r.neverRunGroups;
    j["unused_items"] = r.unusedItems;
    j["solution"] = r.solution;
    j["moves_tried"] = r.moves;
    j["frames"] = r.frames;
    j["load_seconds"] = std::round(r.loadSeconds * 1000) / 1000;
    return j.dump(2) + "\n";
}

}  // namespace Authoring
