// The one way a window runs long work: a run object owned by the window.
//
// start() runs a routine on a worker thread (Velmora's pool) under a cancel
// token of its own. The routine hands its results to the window thread with
// post(), which queues them and returns at once; the worker never waits on
// the window. A queued step runs on the window thread, in the order posted,
// only while its run is still the window's newest and the run object (and so
// its window) still exists; otherwise it is dropped unrun. A step that runs a
// nested event loop (a modal window) holds back the run's later steps until
// it returns; dialogs belong before start() or after ended(), not in steps.
//
// Starting a run supersedes the one before it: the older run's request is
// cancelled and its queued steps are dropped. Destroying the run object
// (with its window) does the same. ended() tells the window that its newest
// run is over, after every step it posted ran; a superseded or cancelled run
// never emits it.
//
// Window thread only, but for RunContext, which the worker uses.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace window_run {
struct State;
}

// The worker's side of one run. Cheap to copy.
class RunContext {
public:
    // Queues `step` for the window thread (see above). False once the run is
    // no longer current: the worker should wind down.
    bool post(std::function<void()> step) const;
    // On the worker: true while the run is current and not cancelled.
    bool current() const;

private:
    friend class WindowRun;
    explicit RunContext(std::shared_ptr<window_run::State> state) : state_(std::move(state)) {}
    std::shared_ptr<window_run::State> state_;
};

class WindowRun : public QObject {
    Q_OBJECT
public:
    explicit WindowRun(QObject* window);
    ~WindowRun() override;

    // Cancels the run in flight, if any, and starts `routine` on a worker.
    void start(std::function<void(const RunContext&)> routine);

    // One routine on one worker as the newest run of each of `runs` (two lists
    // that one page fills, say); the routine gets one context per run, in the
    // order given. Each run is superseded, cancelled and ended on its own: a
    // superseded one takes no more steps while the others go on, and the
    // worker's request is cancelled only once none of them is current.
    static void startTogether(const std::vector<WindowRun*>& runs,
                              std::function<void(const std::vector<RunContext>&)> routine);

    // Cancels the run in flight; its queued steps are dropped and ended() is
    // not emitted for it.
    void cancel();
    // True from start() until the newest run's worker ended and its steps ran.
    bool running() const { return newest_ != nullptr; }

signals:
    void ended();

private:
    // Runs the newest run's queued steps; the worker's wake-up call.
    Q_INVOKABLE void drain();

    std::shared_ptr<window_run::State> newest_;
    bool draining_ = false;
};
