#include "app/runs/WindowRun.h"

#include "app/startup/Velmora.h"
#include "catalogue/LoaderCancel.h"

#include <QPointer>

#include <atomic>
#include <deque>
#include <mutex>

namespace window_run {

// The worker of one or more runs started together. Window thread only.
struct Job {
    std::shared_ptr<FetchCancel> token;
    size_t current = 0;  // runs of this worker not yet superseded or cancelled
};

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
    std::shared_ptr<Job> job;  // window thread only
};

}  // namespace window_run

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

}  // namespace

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
    startTogether(
        {this}, [routine = std::move(routine)](const std::vector<RunContext>& contexts) { routine(contexts.front()); });
}

void WindowRun::startTogether(const std::vector<WindowRun*>& runs,
                              std::function<void(const std::vector<RunContext>&)> routine)
{
    auto job = std::make_shared<window_run::Job>();
    std::vector<std::shared_ptr<window_run::State>> states;
    for (WindowRun* run : runs) {
        run->cancel();
        auto state = std::make_shared<window_run::State>();
        state->run = run;
        state->job = job;
        run->newest_ = state;
        states.push_back(std::move(state));
    }
    job->current = states.size();
    job->token = Velmora::get().workers().start([states, routine = std::move(routine)] {
        std::vector<RunContext> contexts;
        for (const auto& state : states)
            contexts.push_back(RunContext(state));
        routine(contexts);
        for (const auto& state : states)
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
    window_run::Job& job = *newest_->job;
    // The worker's request serves other runs still current; it ends with the last.
    if (--job.current == 0 && job.token)
        job.token->cancel();
    newest_.reset();
}

void WindowRun::drain()
{
    // A step of ours is in a nested event loop: the outer drain takes the
    // steps posted meanwhile once that step returned, so the order holds.
    if (draining_)
        return;
    const QPointer<WindowRun> self(this);
    draining_ = true;
    while (const std::shared_ptr<window_run::State> state = newest_) {
        std::deque<std::function<void()>> steps;
        bool over = false;
        {
            std::lock_guard lock(state->lock);
            steps.swap(state->steps);
            if (steps.empty() && state->workerEnded) {
                state->run = nullptr;
                over = true;
            }
        }
        if (over) {
            newest_.reset();
            draining_ = false;
            emit ended();
            return;
        }
        if (steps.empty())
            break;
        for (auto& step : steps) {
            if (newest_ != state)  // a step started a newer run or cancelled this one
                break;
            step();
            if (!self)  // a step took the window, and this run object, along
                return;
        }
    }
    draining_ = false;
}
