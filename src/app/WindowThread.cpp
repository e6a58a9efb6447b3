#include "app/WindowThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// One lock and one condition for all hand-offs: simple, and the window thread
// finishes one task at a time anyway.
std::mutex g_lock;
std::condition_variable g_changed;
std::atomic<bool> g_shutdown{false};

enum class TaskState { Queued, Running, Done, Abandoned };

} // namespace

namespace window_thread {

bool IsWindowThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void RunAndWait(const std::function<void()>& task)
{
    if (IsWindowThread()) {
        task();
        return;
    }
    auto* app = QCoreApplication::instance();
    if (!app || g_shutdown)
        return;

    // The task refers to the caller's stack; it may only run while the caller
    // still waits, which the shared state decides under the lock.
    auto state = std::make_shared<TaskState>(TaskState::Queued);
    QMetaObject::invokeMethod(app, [state, &task] {
        {
            std::lock_guard lock(g_lock);
            if (*state == TaskState::Abandoned)
                return;
            *state = TaskState::Running;
        }
        task();
        {
            std::lock_guard lock(g_lock);
            *state = TaskState::Done;
        }
        g_changed.notify_all();
    }, Qt::QueuedConnection);

    std::unique_lock lock(g_lock);
    g_changed.wait(lock, [&] {
        return *state == TaskState::Done || (g_shutdown && *state == TaskState::Queued);
    });
    if (*state == TaskState::Queued)
        *state = TaskState::Abandoned;
}

} // namespace window_thread

void BeginWindowShutdown()
{
    {
        std::lock_guard lock(g_lock);
        g_shutdown = true;
    }
    g_changed.notify_all();
}

bool WindowShutdownBegun()
{
    return g_shutdown;
}
