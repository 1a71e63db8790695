// Sequencers: the player must give a fixed series of cell indices in order. The base checks
// each input against `answer` and runs the right, wrong and complete groups; the variants
// change where the input comes from and what the puzzle shows by itself:
//   Sequencer         taps on its cells; a plain combination lock;
//   SequencerLooper   cycles a highlight over numChildren positions; a tap must come while
//                     the right position is lit;
//   SequencerPlayer   plays a growing prefix of the answer for the player to repeat;
//   SequencerStepper  a token dragged from cell to cell; each arrival is an input.
// Every input writes the scene variable named by puzzlerName. An empty answer makes the
// puzzle inert, and input after completion is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/element.h"
#include "engine/ref.h"

namespace Puzzle {
namespace Elements {
class StepperMover;
}

namespace Puzzles {

class Sequencer : public Core::Puzzler {
public:
    // Authored.
    std::vector<std::int32_t> answer;  // indices into the cells (the looper: positions)
    std::string correctAction;
    std::string wrongAction;
    std::string completeAction;

    void Start() override;
    // Judges the tapped cell against the next answer entry.
    void OnClickCell(Elements::Cell& cell) override;

    int Cursor() const { return cursor; }
    bool Completed() const { return !answer.empty() && cursor >= static_cast<int>(answer.size()); }

protected:
    // The base judgement; false when the cell is not ours, the answer is empty or the puzzle
    // is already complete (nothing happened).
    bool Judge(Elements::Cell& cell);
    int IndexOf(const Elements::Cell& cell) const;  // -1 when not one of ours
    void SetVariable(int value) const;
    // Logs and answers true when the answer is empty; the variants schedule nothing then.
    bool CheckInert();
    // actionDuration, or the fallback (with one log line) when it is not above zero, which
    // would call the cycle once and stall it.
    float Duration(float actionDuration, const char* kind);

    int cursor = 0;  // answer entries matched so far

private:
    bool durationLogged = false;
};

class SequencerLooper : public Sequencer {
public:
    // Authored.
    std::string playAction;        // run each time the highlight moves
    float actionDuration = 0;      // seconds a position is lit, and the pause before a cycle
    std::int32_t numChildren = 0;  // highlight positions 0 .. numChildren - 1

    void Start() override;
    // Any of its cells: right when the lit position is the next answer entry.
    void OnClickCell(Elements::Cell& cell) override;
    void PlaySequence();  // a new cycle from position 0
    void PlayCurrent();   // lights the next position
    int PlayCursor() const { return playCursor; }

private:
    int playCursor = 0;  // answer entries matched so far
    float duration = 0;
};

class SequencerPlayer : public Sequencer {
public:
    // Authored.
    std::string sequenceStartAction;  // run when a playback begins
    std::string sequenceEndAction;    // run one step after a playback ends
    std::string playSequenceAction;   // run for each entry played
    float actionDuration = 0;         // seconds per played entry

    void Start() override;
    void OnClickCell(Elements::Cell& cell) override;
    void PlaySequence();  // plays entries 0 .. playerCursor
    void PlayCurrent();   // plays one entry
    void Stop();          // the end of a playback
    int PlayerCursor() const { return playerCursor; }

private:
    int playerCursor = 0;  // last entry of the current round
    float duration = 0;
};

class SequencerStepper : public Sequencer {
public:
    // Authored: the token the player drags between the cells. Its arrivals on cells other
    // than its start cell come in as taps and are judged by the base.
    Engine::Ref<Elements::StepperMover> mover;

    void Start() override;
};

}  // namespace Puzzles
}  // namespace Puzzle
