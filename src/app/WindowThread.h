// The one way workers reach the windows.
//
// Qt widgets may only be touched on the window (GUI) thread. A worker hands
// every read and write of a control to OnWindowThread, which runs it there and
// waits for its result, so a worker sees the same step-by-step effects as if it
// wrote the controls itself. Called on the window thread, the function simply
// runs at once.
//
// Guarding: the function receives the window it works on and runs only while
// that window still exists; a window that is gone turns the call into a no-op
// that returns a default value. Once the program has begun shutting down
// (BeginWindowShutdown), calls from workers that have not started running
// return a default value at once, so no worker waits on a window thread that
// no longer serves it.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>

namespace window_thread {
bool IsWindowThread();
// Runs `task` on the window thread and waits until it ran; returns without
// running it when the program is shutting down.
void RunAndWait(const std::function<void()>& task);
}

// Window thread only: from now on, waiting workers are released and new
// requests are dropped.
void BeginWindowShutdown();
bool WindowShutdownBegun();

// For work tied to no window (a dialog of its own, the desktop's opener): runs
// `fn` on the window thread and waits, unless the program is shutting down.
template <class F>
void OnWindowThread(F&& fn)
{
    window_thread::RunAndWait([&] { fn(); });
}

template <class W, class F>
auto OnWindowThread(const QPointer<W>& window, F&& fn) -> std::invoke_result_t<F&, W*>
{
    using R = std::invoke_result_t<F&, W*>;
    if constexpr (std::is_void_v<R>) {
        window_thread::RunAndWait([&] {
            if (W* w = window.data())
                fn(w);
        });
    } else {
        R result{};
        window_thread::RunAndWait([&] {
            if (W* w = window.data())
                result = fn(w);
        });
        return result;
    }
}
