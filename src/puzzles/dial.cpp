/*
 * Judges puzzles that are set by turning: a clock face and a row of stepper dials. The clock keeps
 * progress between releases: turning adds to its time, and a release rounds that time, picks an
 * answer sequence if none is under way and checks one entry of it. The safe box keeps no progress
 * and reads its dials afresh on each check. A finished answer runs the group named by the puzzle's
 * name and the answer's index, and the lint reader builds the same names.
 */
#include "puzzles/dial.h"

#include <cmath>

#include "core/game.h"
#include "core/lint_facts.h"
#include "core/scene.h"
#include "elements/stepper.h"
#include "engine/registry.h"
#include "puzzles/puzzle_types.h"

namespace Puzzle {
namespace Puzzles {

namespace {

void SetVariable(const std::string& key, int value) {
    if (Core::Scene* scene = Game::ActiveScene()) scene->SetData(key, std::to_string(value));
}

}  // namespace

// --- Clock ----------------------------------------------------------------------------------

void Clock::Start() {
    Puzzler::Start();
    // Nothing here turns the hands, so the scene has to lay them out at twelve o'clock to agree
    // with time 0.
    time = 0;
    cursor = 0;
    group = -1;
}

// The rotation falls as time grows: three o'clock is time 1080, and (1 - 0.25) * 360 gives 270.
void Clock::SetHourHand() {
    if (Engine::SceneObject* hand = hourHand.Get())
        hand->Rect().SetLocalRotation((1 - time / twelveHour) * 360);
}

void Clock::Rotate(float angle) {
    // A NaN or infinity let into time would stay there through every later sum.
    if (!std::isfinite(angle)) return;
    // fmod rather than one wrap: a knob with a large factor can pass more than a turn.
    time = std::fmod(time + angle, twelveHour);
    // fmod keeps the sign of its first operand: from 30, a turn of -90 gives -60, which becomes
    // 4260, or 11:50.
    if (time < 0) time += twelveHour;
    // A tiny negative time plus 4320 can round to exactly 4320 in float, which lies outside the
    // range.
    if (time >= twelveHour) time = 0;
    SetHourHand();
    if (Engine::SceneObject* hand = minuteHand.Get())
        hand->Rect().SetLocalRotation(static_cast<float>(360 - static_cast<int>(time) % 360));
}

void Clock::OnEndRotate() {
    if (Engine::SceneObject* hand = minuteHand.Get()) {
        if (auto* stepper = hand->GetComponent<Elements::CircleStepper>()) stepper->StartMove();
    }
    // Half a step rounds up: 44 becomes 30, 45 becomes 60.
    time = std::floor((time + 15) / 30) * 30;
    // 11:58 rounds up to twelve o'clock, which must read as position 0, not 144.
    if (time >= twelveHour) time -= twelveHour;
    SetHourHand();
    const int p = Position();

    // The group is chosen once per sequence. With answers {12, 24} and {12, 36}, position 12 picks
    // group 1, and the next release is compared with 36 alone.
    if (cursor == 0) {
        for (std::size_t i = 0; i < answer.size(); ++i) {
            // The last group whose first entry matches wins; empty groups start nothing.
            if (!answer[i].data.empty() && answer[i].data.front() == p) group = static_cast<int>(i);
        }
    }
    if (group < 0) return;  // starts no group: neither right nor wrong
    const std::vector<std::int32_t>& entries = answer[static_cast<std::size_t>(group)].data;
    if (cursor >= static_cast<int>(entries.size()) ||
        p != entries[static_cast<std::size_t>(cursor)]) {
        // A wrong entry drops the whole sequence and is not tried as the start of another. For
        // {12, 24}, the releases 12, 36, 24 fail at 36, and 24 then starts nothing.
        cursor = 0;
        group = -1;
        Core::RunGroup(wrongAction);
        return;
    }
    // Written before correctAction runs, so that group can read which entry was matched, counted
    // from 0.
    SetVariable(puzzlerName, cursor);
    Core::RunGroup(correctAction);
    ++cursor;
    if (cursor == static_cast<int>(entries.size())) {
        Core::RunGroup(puzzlerName + std::to_string(group));
        group = -1;
        cursor = 0;
    }
}

// --- SafeBox --------------------------------------------------------------------------------

void SafeBox::CallPuzzler(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "Check") Check();
}

void SafeBox::Check() {
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const std::vector<std::int32_t>& combination = answer[i].data;
        // An empty combination would match any dials, a longer one dials that are not there.
        if (combination.empty() || combination.size() > steppers.size()) continue;
        bool matches = true;
        // Dials beyond the combination's length are not looked at: with three dials, {2, 5}
        // accepts any step on the third.
        for (std::size_t j = 0; j < combination.size() && matches; ++j) {
            // A reference that resolves to no stepper counts as a mismatch.
            const Elements::Stepper* dial = steppers[j].Get();
            matches = dial && dial->Step() == combination[j];
        }
        if (!matches) continue;
        SetVariable(puzzlerName, static_cast<int>(i));
        Core::RunGroup(puzzlerName + std::to_string(i));
        return;
    }
}

// --- Registration ---------------------------------------------------------------------------

namespace {

// Both run the group of their name and the index of the answer entry that was finished.
void LintAnswerGroups(const Core::LintComponent& c, Core::LintFacts& out) {
    // These names must stay in step with those built in OnEndRotate and Check: "safe" with two
    // answers gives safe0 and safe1.
    const std::string name = c.String("puzzlerName").value_or("");
    const std::size_t count = c.ArrayLength("answer").value_or(0);
    for (std::size_t i = 0; i < count; ++i)
        out.groups.push_back(
            {c.Path("answer") + "/" + std::to_string(i), name + std::to_string(i)});
}

}  // namespace

void RegisterDialTypes() {
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    // The record stands for all the types below, so a second call registers nothing.
    if (registry.Find("Util.IntArray")) return;
    registry.RegisterRecord<Util::IntArray>("Util.IntArray").Field("data", &Util::IntArray::data);
    registry.Register<Clock>("Puzzle.Puzzles.Clock")
        .Base<Core::Puzzler>()
        .Field("hourHand", &Clock::hourHand)
        .Field("minuteHand", &Clock::minuteHand)
        .Field("answer", &Clock::answer)
        .Field("correctAction", &Clock::correctAction)
        .Field("wrongAction", &Clock::wrongAction)
        .Method("Rotate", &Clock::Rotate)
        .Method("OnEndRotate", &Clock::OnEndRotate)
        .Method("OnStartRotate", &Clock::OnStartRotate);
    registry.Register<SafeBox>("Puzzle.Puzzles.SafeBox")
        .Base<Core::Puzzler>()
        .Field("answer", &SafeBox::answer)
        .Field("steppers", &SafeBox::steppers)
        .Method("Check", &SafeBox::Check);

    Core::DeclareLintFields("Puzzle.Puzzles.Clock", {{"puzzlerName"}, {}});
    Core::DeclareLintFields("Puzzle.Puzzles.SafeBox", {{"puzzlerName"}, {}});
    Core::RegisterLintReader("Puzzle.Puzzles.Clock", LintAnswerGroups);
    Core::RegisterLintReader("Puzzle.Puzzles.SafeBox", LintAnswerGroups);
}

}  // namespace Puzzles
}  // namespace Puzzle
