// Start-up and exit of the program.
#pragma once

class MainWindow;

// The whole program: options, the application object (Velmora), the demo site
// when asked, MainWindow, the window loop, then the exit routine. Returns the
// exit code.
int RunProgram(int argc, char** argv);

// Window thread, once the sites are set: loads MainWindow and runs its
// creation. With a site configuration problem the window opens all the same,
// its lists empty with the reason in grey, and a message over it says what
// is wrong.
MainWindow* OpenMainWindow();

// The exit routine, window thread, after the window loop ended: cancels the
// workers' requests and waits for them (a few seconds at most), closes the
// windows (and with them their runs and the loaded film), then releases the
// row-height registry. False when a worker did not end in time.
bool ShutdownProgram();
