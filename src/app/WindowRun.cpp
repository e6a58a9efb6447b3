#include "app/WindowRun.h"

#include "app/Workers.h"
#include "catalogue/LoaderCancel.h"

#include <QCoreApplication>

#include <atomic>

namespace window_run {

struct State {
    // Cleared on the window thread when the run is superseded, cancelled or
    // its run object goes; read by the worker and by queued steps.
    std::atomic<bool> current{true};
    std::shared_ptr<FetchCancel> token;  // window thread only
    // Valid while `current` holds; read on the window thread only.
    WindowRun* run = nullptr;
};

} // namespace window_run

namespace {

// Queues `step` on the window thread, run only while `state` is current.
bool Queue(const std::shared_ptr<window_run::State>& state, std::function<void()> step)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !state->current)
        return false;
    QMetaObject::invokeMethod(
        app,
        [state, step = std::move(step)] {
            if (state->current)
                step();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace

bool RunContext::post(std::function<void()> step) const
{
    return Queue(state_, std::move(step));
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
    running_ = true;
    state->token = StartWorker([state, routine = std::move(routine)] {
        routine(RunContext(state));
        Queue(state, [state] { state->run->finish(state); });
    });
}

void WindowRun::cancel()
{
    if (!newest_)
        return;
    newest_->current = false;
    if (newest_->token)
        newest_->token->cancel();
    newest_.reset();
    running_ = false;
}

void WindowRun::finish(const std::shared_ptr<window_run::State>& state)
{
    if (state != newest_)
        return;
    newest_.reset();
    running_ = false;
    emit ended();
}
