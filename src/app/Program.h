// Start-up and exit of the program.
#pragma once

// The whole program: options, the demo site when asked, MainWindow, the
// window loop, then the exit routine. Returns the exit code.
int RunProgram(int argc, char** argv);

// The exit routine, window thread, after the window loop ended: releases
// workers that wait on windows, cancels their requests and waits for them
// (a few seconds at most), closes the windows, then releases the program's
// shared state. False when a worker did not end in time.
bool ShutdownProgram();
