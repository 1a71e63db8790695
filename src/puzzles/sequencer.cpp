/*
 * Judges a player's inputs against a fixed list of cell indices and runs authored groups for
 * right, wrong and finished input. The base judgement does this in one step per input. One variant
 * replaces it with its own timing check, while the others reuse it and change what leads up to an
 * input. The two timed variants drive themselves by scheduling their own methods by name, and must
 * cancel a running repetition before scheduling the next playback. The inherited cursor counts
 * matched entries in the base, but also serves as the playback position in the timed variants.
 */
#include "puzzles/sequencer.h"

#include <cstdio>
#include <string>

#include "core/game.h"
#include "core/lint_facts.h"
#include "core/scene.h"
#include "elements/stepper_mover.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "puzzles/puzzle_types.h"
#include "ui/game_ui.h"

namespace Puzzle {
namespace Puzzles {

namespace {

// Used when actionDuration is not above zero: a repeated call with no interval is made
// once, and the cycle would stand still.
constexpr float kFallbackDuration = 1.0f;

void Warn(const std::string& text) {
    Engine::Log::Warning("puzzle", text);
}

// %g keeps the logged value short: 0 prints as "0" and -0.5 as "-0.5", well within the 32
// characters.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

// --- Sequencer ------------------------------------------------------------------------------

int Sequencer::IndexOf(const Elements::Cell& cell) const {
    // Cells are matched by address, so the answer's numbers depend on the order of the cells list;
    // reordering it changes the solution.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == &cell) return static_cast<int>(i);
    }
    return -1;
}

// The index is stored as decimal text, the form in which SequencerLooper reads it back. Without an
// active scene nothing is written.
void Sequencer::SetVariable(int value) const {
    if (Core::Scene* scene = Game::ActiveScene())
        scene->SetData(puzzlerName, std::to_string(value));
}

bool Sequencer::CheckInert() {
    if (!answer.empty()) return false;
    Warn("Sequencer \"" + puzzlerName + "\": the answer is empty; the puzzle takes no input.");
    return true;
}

// The test is written as "> 0" so that a NaN also takes the fallback. The logged flag is not reset
// by Start, so a restarted puzzle does not warn again.
float Sequencer::Duration(float actionDuration, const char* kind) {
    if (actionDuration > 0) return actionDuration;
    if (!durationLogged) {
        durationLogged = true;
        Warn(std::string(kind) + " \"" + puzzlerName + "\": actionDuration " +
             Number(actionDuration) + " is not above 0; it steps every " +
             Number(kFallbackDuration) + " s instead.");
    }
    return kFallbackDuration;
}

void Sequencer::Start() {
    cursor = 0;
    Puzzler::Start();
    CheckInert();
}

// Returns true for a wrong input as well as a right one: it means the input was judged, and
// callers look at the cursor to learn the result. With answer 2, 0, 1, inputs 2 and 0 bring the
// cursor to 2 and a last 1 completes it; inputs 2, 2 leave it at 0.
bool Sequencer::Judge(Elements::Cell& cell) {
    const int i = IndexOf(cell);
    if (i < 0 || answer.empty()) return false;
    // A token that keeps arriving after the last entry has nothing to be compared with.
    if (Completed()) return false;
    // Written before any group runs, so that the groups find the index of the current input.
    SetVariable(i);
    if (i == answer[static_cast<std::size_t>(cursor)]) {
        Core::RunGroup(correctAction);
        ++cursor;
    } else {
        // The wrong input is not tried again as a first entry.
        Core::RunGroup(wrongAction);
        cursor = 0;
    }
    if (Completed()) {
        // Input is switched off before the complete group starts.
        SetEnable(false);
        Core::RunGroup(completeAction);
    }
    return true;
}

void Sequencer::OnClickCell(Elements::Cell& cell) {
    Judge(cell);
}

// --- SequencerLooper ------------------------------------------------------------------------

void SequencerLooper::Start() {
    Sequencer::Start();
    playCursor = 0;
    if (answer.empty()) return;
    duration = Duration(actionDuration, "SequencerLooper");
    Invoke("PlaySequence", duration);
}

// The first position is lit at once, and the repetition takes over one duration later. Only the
// highlight restarts here; playCursor keeps the entries already matched.
void SequencerLooper::PlaySequence() {
    if (answer.empty() || playCursor >= static_cast<int>(answer.size())) return;
    cursor = 0;
    SetEnable(true);
    InvokeRepeating("PlayCurrent", duration, duration);
    PlayCurrent();
}

void SequencerLooper::PlayCurrent() {
    // The variable names the lit position while cursor already moves on to the next. With
    // numChildren 3 the positions run 0, 1, 2, 0. Since cursor is the highlight here, progress and
    // completion are read from playCursor instead.
    SetVariable(cursor);
    Core::RunGroup(playAction);
    SetEnable(true);
    ++cursor;
    if (cursor >= numChildren) cursor = 0;
}

void SequencerLooper::OnClickCell(Elements::Cell& cell) {
    // Which cell does not matter, only that it is one of ours.
    if (IndexOf(cell) < 0 || answer.empty()) return;
    if (playCursor >= static_cast<int>(answer.size())) return;
    // Blocks further taps until the next cycle enables the puzzle again, so one lit position
    // cannot be answered twice.
    SetEnable(false);
    Core::Scene* scene = Game::ActiveScene();
    const std::string lit = scene ? scene->GetData(puzzlerName) : std::string();
    // The lit position is taken from the scene variable because cursor is already one ahead.
    // Without a scene the text is empty and matches no entry, so the tap counts as wrong.
    if (std::to_string(answer[static_cast<std::size_t>(playCursor)]) == lit) {
        Core::RunGroup(correctAction);
        ++playCursor;
    } else {
        Core::RunGroup(wrongAction);
        playCursor = 0;
    }
    // Stops the running highlight first; called after the Invoke below, it would cancel the next
    // cycle too.
    CancelInvoke();
    if (playCursor == static_cast<int>(answer.size())) {
        Core::RunGroup(completeAction);  // and it stays disabled
    } else {
        Invoke("PlaySequence", duration);
    }
}

// --- SequencerPlayer ------------------------------------------------------------------------

void SequencerPlayer::Start() {
    Sequencer::Start();
    playerCursor = 0;
    if (!answer.empty()) {
        duration = Duration(actionDuration, "SequencerPlayer");
        Invoke("PlaySequence", duration);
    }
    // Taps stay off until the first playback has shown its last entry.
    SetEnable(false);
}

void SequencerPlayer::PlaySequence() {
    if (answer.empty() || Completed()) return;
    cursor = 0;
    // Scheduled before the first entry plays, so that a round of one entry cancels it.
    InvokeRepeating("PlayCurrent", duration, duration);
    PlayCurrent();
    Core::RunGroup(sequenceStartAction);
}

// Plays answer[cursor] and ends the round once cursor passes playerCursor. With playerCursor 1,
// entries 0 and 1 are played and the second call ends the round.
void SequencerPlayer::PlayCurrent() {
    if (cursor < 0 || cursor >= static_cast<int>(answer.size())) return;
    SetVariable(answer[static_cast<std::size_t>(cursor)]);
    Core::RunGroup(playSequenceAction);
    ++cursor;
    if (cursor > playerCursor) {
        // Back to 0 because the same cursor now counts the player's matched inputs in Judge.
        cursor = 0;
        // Must come before Stop is scheduled, or it would cancel that call as well.
        CancelInvoke();
        SetEnable(true);
        Invoke("Stop", duration);
    }
}

void SequencerPlayer::Stop() {
    Core::RunGroup(sequenceEndAction);
}

void SequencerPlayer::OnClickCell(Elements::Cell& cell) {
    if (!Judge(cell)) return;
    if (Completed()) return;
    UI::GameUI* ui = Game::UI();
    // Judge has already advanced the cursor. In the first round playerCursor is 0, so one right
    // tap gives 1 > 0 and the next playback has two entries. A right tap inside a longer round
    // meets neither branch and just waits for the next one.
    if (cursor > playerCursor) {  // the round was repeated in full
        ++playerCursor;
        // Stop is due one duration after the playback ended, so a wait of two lets it run before
        // the next playback starts, even after a very quick tap.
        Invoke("PlaySequence", 2 * duration);
        SetEnable(false);
        if (ui) ui->ShowCompleteEffect();
    } else if (cursor == 0) {  // a wrong input
        playerCursor = 0;
        Invoke("PlaySequence", 2 * duration);
        SetEnable(false);
        if (ui) ui->ShowResetEffect();
    }
}

// --- SequencerStepper -----------------------------------------------------------------------

void SequencerStepper::Start() {
    Sequencer::Start();
    // Handing the puzzler to the token links the two; the base Start has reset the cursor by then.
    if (Elements::StepperMover* token = mover.Get()) {
        token->InitMover(*this);
    } else {
        Warn("SequencerStepper \"" + puzzlerName + "\": no mover; the puzzle gets no input.");
    }
}

// --- Registration ---------------------------------------------------------------------------

namespace {

void Fault(Core::LintFacts& out, std::string path, std::string message) {
    out.faults.emplace_back(std::move(path), std::move(message));
}

// A missing array counts as length 0, so an answer left out is reported like an empty one.
void LintSequencer(const Core::LintComponent& c, Core::LintFacts& out) {
    if (c.ArrayLength("answer").value_or(0) == 0)
        Fault(out, c.Path("answer"), "answer is empty; the puzzle takes no input");
}

void LintLooper(const Core::LintComponent& c, Core::LintFacts& out) {
    if (c.Number("numChildren").value_or(0) < 1)
        Fault(out, c.Path("numChildren"), "numChildren is below 1; no position is ever lit");
}

void LintStepper(const Core::LintComponent& c, Core::LintFacts& out) {
    if (!c.String("mover"))
        Fault(out, c.Path("mover"), "mover is not set; the puzzle gets no input");
}

}  // namespace

// Finding the first type means all were registered, so repeated calls do nothing. The method names
// below are the strings given to Invoke and InvokeRepeating; rename both together.
void RegisterSequencerTypes() {
    Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
    if (registry.Find("Puzzle.Puzzles.Sequencer")) return;
    registry.Register<Sequencer>("Puzzle.Puzzles.Sequencer")
        .Base<Core::Puzzler>()
        .Field("answer", &Sequencer::answer)
        .Field("correctAction", &Sequencer::correctAction)
        .Field("wrongAction", &Sequencer::wrongAction)
        .Field("completeAction", &Sequencer::completeAction);
    registry.Register<SequencerLooper>("Puzzle.Puzzles.SequencerLooper")
        .Base<Sequencer>()
        .Field("playAction", &SequencerLooper::playAction)
        .Field("actionDuration", &SequencerLooper::actionDuration)
        .Field("numChildren", &SequencerLooper::numChildren)
        .Method("PlaySequence", &SequencerLooper::PlaySequence)
        .Method("PlayCurrent", &SequencerLooper::PlayCurrent);
    registry.Register<SequencerPlayer>("Puzzle.Puzzles.SequencerPlayer")
        .Base<Sequencer>()
        .Field("sequenceStartAction", &SequencerPlayer::sequenceStartAction)
        .Field("sequenceEndAction", &SequencerPlayer::sequenceEndAction)
        .Field("playSequenceAction", &SequencerPlayer::playSequenceAction)
        .Field("actionDuration", &SequencerPlayer::actionDuration)
        .Method("PlaySequence", &SequencerPlayer::PlaySequence)
        .Method("PlayCurrent", &SequencerPlayer::PlayCurrent)
        .Method("Stop", &SequencerPlayer::Stop);
    registry.Register<SequencerStepper>("Puzzle.Puzzles.SequencerStepper")
        .Base<Sequencer>()
        .Field("mover", &SequencerStepper::mover);

    Core::DeclareLintFields("Puzzle.Puzzles.Sequencer", {{"puzzlerName"}, {}});
    Core::RegisterLintReader("Puzzle.Puzzles.Sequencer", LintSequencer);
    Core::RegisterLintReader("Puzzle.Puzzles.SequencerLooper", LintLooper);
    Core::RegisterLintReader("Puzzle.Puzzles.SequencerStepper", LintStepper);
}

}  // namespace Puzzles
}  // namespace Puzzle
