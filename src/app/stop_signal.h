// SIGINT and SIGTERM end a run the way its normal end does: the frame loops see the stop
// between frames, the run finishes as usual (the save is whole after every write) and the
// exit status is 128 + the signal's number. A second signal while stopping ends the
// process at once. The browser has no signals: there, none of this does anything.
#pragma once

namespace App {

// Installs the handlers, and keeps SDL from installing its own (which only queue a quit
// event that a headless run never reads). SIGXFSZ is ignored: a write past the file size
// limit fails like one on a full disk.
void CatchStopSignals();

// Once a window's events run: a stop also wakes the frame loop from its wait for the next
// event, so that a still window ends at once.
void WakeEventsOnStop();

// The signal that asked the run to stop; 0 while none has.
int StopSignal();

}  // namespace App
