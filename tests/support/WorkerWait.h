// Waiting for the windows' runs in GUI tests: a worker that has ended has
// queued every step it handed to the window thread (WindowRun), so once no
// worker runs, delivering the queued calls runs those steps and the runs'
// ends (notices included), which may start further runs.
#pragma once

#include "app/runs/Workers.h"
#include "support/GuiWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

// Runs the window thread's events until no worker runs and their steps ran,
// or `timeoutMs` passed. Returns whether that state was reached.
inline bool WaitForWorkers(int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    // A step delivered here may start a job that ends, queuing its own step,
    // while the other steps are still being delivered; only rounds that end
    // with no worker running count, and a few of them in a row deliver what
    // such a job left.
    for (int quietRounds = 0; quietRounds < 3;) {
        if (!WaitUntil([] { return RunningWorkerCount() == 0; }, static_cast<int>(deadline.remainingTime())))
            return false;
        QCoreApplication::sendPostedEvents();
        quietRounds = RunningWorkerCount() == 0 ? quietRounds + 1 : 0;
    }
    return true;
}
