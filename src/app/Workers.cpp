/*
 * Keeps a list of worker threads, each running its routine with its own cancel token bound to the
 * thread and a shared flag that is set once the routine returns. StartWorker joins the workers
 * that have ended before it adds a new one, so the list holds only running workers or ones not yet
 * joined; the list is only touched under one lock. StopAllWorkers first begins window shutdown, so
 * that no worker stays blocked on the window thread, then takes the whole list, cancels every
 * token and waits for the workers until one shared deadline.
 */
#include "app/Workers.h"

#include "app/WindowThread.h"
#include "catalogue/LoaderCancel.h"

#include <chrono>
#include <list>
#include <mutex>
#include <thread>

namespace {

// The flag is shared with the thread's lambda, so it is still valid when checked after the thread
// has ended.
struct Worker {
    std::thread thread;
    std::shared_ptr<FetchCancel> token;
    std::shared_ptr<std::atomic<bool>> finished;
};

std::mutex g_lock;
std::list<Worker> g_workers;

// Joins the workers that have ended. Caller holds g_lock.
void ReapFinished()
{
    for (auto it = g_workers.begin(); it != g_workers.end();) {
        if (*it->finished) {
            it->thread.join();
            it = g_workers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

std::shared_ptr<FetchCancel> StartWorker(std::function<void()> routine)
{
    auto token = std::make_shared<FetchCancel>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(g_lock);
    ReapFinished();
    // After shutdown has begun no thread is started: the caller gets a token that is already
    // cancelled, and the routine never runs.
    if (WindowShutdownBegun()) {
        token->cancel();
        return token;
    }
    std::thread thread([routine = std::move(routine), token, finished] {
        {
            FetchCancelScope scope(token);
            routine();
        }
        *finished = true;
    });
    g_workers.push_back({std::move(thread), token, finished});
    return token;
}

bool WorkerCancelled()
{
    return LoaderCancelled();
}

int RunningWorkerCount()
{
    std::lock_guard lock(g_lock);
    int running = 0;
    for (const auto& w : g_workers)
        running += *w.finished ? 0 : 1;
    return running;
}

bool StopAllWorkers(int graceMs)
{
    BeginWindowShutdown();
    // The list is moved out under the lock, so the waits below hold no lock and a StartWorker call
    // made meanwhile never blocks on them.
    std::list<Worker> workers;
    {
        std::lock_guard lock(g_lock);
        workers.swap(g_workers);
    }
    for (auto& w : workers)
        w.token->cancel();

    // One deadline covers all workers: with a 5000 ms grace, ten stuck workers still take about 5
    // s in all, not 50 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    bool allEnded = true;
    for (auto& w : workers) {
        while (!*w.finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (*w.finished) {
            w.thread.join();
        } else {
            allEnded = false;
            // A joinable std::thread that is destroyed ends the process, so a worker still running
            // at the deadline is detached rather than dropped.
            w.thread.detach();
        }
    }
    return allEnded;
}
