#include "app/WindowRun.h"

#include "app/Workers.h"
#include "catalogue/LoaderCancel.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace window_run {

// What a run's worker and its window share. The steps cross threads under
// `lock` only, and the worker wakes the window with a call that carries no
// data, so every hand-off is ordered by this lock (which also lets thread
// checkers follow it).
struct State {
    std::mutex lock;
    std::deque<std::function<void()>> steps;  // guarded by `lock`
    bool workerEnded = false;                 // guarded by `lock`
    WindowRun* run = nullptr;                 // guarded by `lock`; null once superseded or gone
    std::atomic<bool> current{true};
    std::shared_ptr<FetchCancel> token;  // window thread only
};

} // namespace window_run

namespace {

// Queues `step` (or, with none, the end of the worker) and wakes the window.
bool Queue(window_run::State& state, std::function<void()> step)
{
    std::lock_guard lock(state.lock);
    if (!state.run)
        return false;
    if (step)
        state.steps.push_back(std::move(step));
    else
        state.workerEnded = true;
    // Under the lock, so the run object cannot go in between; a call queued
    // for an object that goes later is dropped with it.
    QMetaObject::invokeMethod(state.run, "drain", Qt::QueuedConnection);
    return true;
}

} // namespace

bool RunContext::post(std::function<void()> step) const
{
    return step && state_->current && Queue(*state_, std::move(step));
}

bool RunContext::current() const
{
    return state_->current && !LoaderCancelled();
}

WindowRun::WindowRun(QObject* window) : QObject(window) {}

WindowRun::~WindowRun()
{
    cancel();
}

void WindowRun::start(std::function<void(const RunContext&)> routine)
{
    cancel();
    auto state = std::make_shared<window_run::State>();
    state->run = this;
    newest_ = state;
    state->token = StartWorker([state, routine = std::move(routine)] {
        routine(RunContext(state));
        Queue(*state, nullptr);
    });
}

void WindowRun::cancel()
{
    if (!newest_)
        return;
    {
        std::lock_guard lock(newest_->lock);
        newest_->run = nullptr;
        newest_->steps.clear();
    }
    newest_->current = false;
    if (newest_->token)
        newest_->token->cancel();
    newest_.reset();
}

void WindowRun::drain()
{
    const std::shared_ptr<window_run::State> state = newest_;
    if (!state)
        return;
    std::deque<std::function<void()>> steps;
    bool workerEnded = false;
    {
        std::lock_guard lock(state->lock);
        steps.swap(state->steps);
        workerEnded = state->workerEnded;
    }
    for (auto& step : steps) {
        if (newest_ != state)  // a step started a newer run or cancelled this one
            return;
        step();
    }
    if (workerEnded && newest_ == state) {
        {
            std::lock_guard lock(state->lock);
            if (!state->steps.empty())
                return;  // posted after we took the queue: the next drain ends the run
            state->run = nullptr;
        }
        newest_.reset();
        emit ended();
    }
}
