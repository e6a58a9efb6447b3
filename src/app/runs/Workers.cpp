/*
 * Keeps one thread per started routine in a list guarded by lock_. start spawns a thread bound to
 * its own cancel token, and finished threads are joined only on a later start. stopAll takes the
 * whole list, cancels every token and waits against one deadline.
 */
#include "app/runs/Workers.h"

#include "app/startup/Velmora.h"

#include <chrono>

WorkerPool::~WorkerPool()
{
    stopAll();
}

void WorkerPool::reapFinished()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        // finished is set only after the routine returned, so this join waits at most for the
        // thread's exit.
        if (*it->finished) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<FetchCancel> WorkerPool::start(std::function<void()> routine)
{
    auto token = std::make_shared<FetchCancel>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(lock_);
    reapFinished();
    // No thread is made; the caller gets a token that already reports cancelled.
    if (stopped_) {
        token->cancel();
        return token;
    }
    std::thread thread([routine = std::move(routine), token, finished] {
        {
            // The scope closes before finished is set, so the token is unbound before the pool
            // counts the worker as done.
            FetchCancelScope scope(token);
            routine();
        }
        *finished = true;
    });
    workers_.push_back({std::move(thread), token, finished});
    return token;
}

int WorkerPool::running() const
{
    std::lock_guard lock(lock_);
    int running = 0;
    for (const auto& w : workers_)
        running += *w.finished ? 0 : 1;
    return running;
}

bool WorkerPool::stopAll(int graceMs)
{
    std::list<Worker> workers;
    {
        std::lock_guard lock(lock_);
        stopped_ = true;
        // Taking the list out lets the wait run without the lock, while stopped_ refuses new
        // starts meanwhile.
        workers.swap(workers_);
    }
    for (auto& w : workers)
        w.token->cancel();

    // One deadline serves every worker: with graceMs 5000 and three stuck workers the whole wait
    // is about 5 s, not 15, polled every 5 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    bool allEnded = true;
    for (auto& w : workers) {
        while (!*w.finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (*w.finished) {
            w.thread.join();
        } else {
            allEnded = false;
            // Detached because destroying a joinable std::thread would call std::terminate.
            w.thread.detach();
        }
    }
    return allEnded;
}

int RunningWorkerCount()
{
    return Velmora::get().workers().running();
}

bool StopAllWorkers(int graceMs)
{
    return Velmora::get().workers().stopAll(graceMs);
}
