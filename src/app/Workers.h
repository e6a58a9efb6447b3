// Worker threads of the program's loaders.
//
// Every event that asks for long work starts a worker with StartWorker. The
// worker runs with its own FetchCancel bound to its thread, so cancelling the
// returned token ends the worker's request in flight at once; the routine then
// sees empty pages and WorkerCancelled() and winds down.
//
// At program exit StopAllWorkers releases workers that wait on the window
// thread, cancels every request and waits for all workers to end.
#pragma once

#include "net/InetFetch.h"

#include <functional>
#include <memory>

// Window thread or worker. Starts `routine` on a new thread.
std::shared_ptr<FetchCancel> StartWorker(std::function<void()> routine);

// Inside a worker: true once its token was cancelled.
bool WorkerCancelled();

// Number of workers still running (for tests and diagnostics).
int RunningWorkerCount();

// Window thread, at exit. Returns when every worker has ended, or after
// `graceMs` when one does not (the caller then ends the process regardless).
// True when all ended.
bool StopAllWorkers(int graceMs = 5000);
