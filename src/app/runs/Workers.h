// Worker threads of the program's loaders.
//
// WindowRun starts every worker through the pool of the application object
// (Velmora::workers()). A worker runs with its own FetchCancel bound to its
// thread, so cancelling the returned token ends the worker's request in flight
// at once; the routine then sees empty pages and LoaderCancelled() and winds
// down. No worker waits on the window thread.
//
// At program exit stopAll cancels every request and waits for all workers to
// end; from then on no worker starts.
#pragma once

#include "net/InetFetch.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class WorkerPool {
public:
    WorkerPool() = default;
    // Waits for the workers as stopAll does.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Window thread or worker. Starts `routine` on a new thread; once stopAll
    // began, starts nothing and returns a token already cancelled.
    std::shared_ptr<FetchCancel> start(std::function<void()> routine);

    // Number of workers still running (for tests and diagnostics). Any thread.
    int running() const;

    // Window thread, at exit. Cancels every worker's request and returns when
    // every worker has ended, or after `graceMs` when one does not (it is left
    // to end with the process). True when all ended.
    bool stopAll(int graceMs = 5000);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<FetchCancel> token;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void reapFinished();  // caller holds lock_

    mutable std::mutex lock_;
    std::list<Worker> workers_;  // guarded by lock_
    bool stopped_ = false;       // guarded by lock_
};

// The application object's pool, for tests and benchmarks: RunningWorkerCount
// counts its running workers, StopAllWorkers stops them (WorkerPool::stopAll).
// Window thread.
int RunningWorkerCount();
bool StopAllWorkers(int graceMs = 5000);
