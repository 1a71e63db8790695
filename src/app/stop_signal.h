// SIGINT and SIGTERM end a run the way its normal end does: the frame loops see the stop
// between frames, the run finishes as usual (the save is whole after every write) and the
// exit status is 128 + the signal's number. A second signal while stopping ends the
// process at once. A still window's wait for events ends at a signal (SDL's wait returns
// when interrupted), so it stops at once too. A page has no signals: in the browser
// nothing is installed.
#pragma once

namespace App {

// Installs the handlers, and keeps SDL from installing its own (which only queue a quit
// event that a headless run never reads). SIGXFSZ is ignored: a write past the file size
// limit fails like one on a full disk.
void CatchStopSignals();

// The signal that asked the run to stop; 0 while none has.
int StopSignal();

}  // namespace App
