#pragma once

class QApplication;

// The end of the run, which the frame and the start-up both ask for.
namespace Startup {

// Ends the program at once: the event loop returns, no window's unload step runs. Only the
// first call of a run counts, with its code.
void EndProgram(int code = 0);
bool programEnded();       // EndProgram has been called in this run
void resetProgramEnded();  // tests

// The program's event loop; EndProgram called inside it makes it return with that code.
int exec(QApplication &app);

}  // namespace Startup
