// Helpers for GUI tests: waiting while the window thread runs, and closing
// modal windows that a step opens.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs the window thread's events until `done` holds or `timeoutMs` passed.
// Returns whether `done` holds.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs the window thread's events for `ms` milliseconds.
inline void PumpEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Arms a watcher that calls `handle` with the first modal window that appears
// (as a modal dialog's exec() starts, the test's own code is blocked inside
// it). The watcher gives up after `timeoutMs`.
inline void OnNextModal(std::function<void(QWidget*)> handle, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto started = std::make_shared<QDeadlineTimer>(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, handle, started] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            handle(modal);
        } else if (started->hasExpired()) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}
