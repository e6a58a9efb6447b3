// The start-up children's side of bench_startup: report, on stdout, the moment
// a list has painted in its final state, then end the process at once.
//
// The line reads "shown ENTERED APP WINDOW PAINTED ROWS": steady-clock
// nanoseconds (the same clock in every process of the machine) at main()'s
// start, with QApplication made, with the window made and shown, after the
// paint; and the list's row count then. "timeout" when nothing came in 30 s.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace startup {

using Clock = std::chrono::steady_clock;

inline long long Nanoseconds(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Watches the paints of one widget; at the first paint at which `ready` holds,
// once that paint has run, prints the line and ends the process.
class ShownReport : public QObject {
public:
    ShownReport(Clock::time_point entered, Clock::time_point appMade, std::function<bool()> ready,
                std::function<int()> rows)
        : entered_(entered), appMade_(appMade), ready_(std::move(ready)), rows_(std::move(rows))
    {
        QTimer::singleShot(30000, [] {
            std::printf("timeout\n");
            std::fflush(stdout);
            std::_Exit(1);
        });
    }

    // Call once the window is made and shown.
    void watch(QWidget* widget)
    {
        windowMade_ = Clock::now();
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && ready_()) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        std::printf("shown %lld %lld %lld %lld %d\n", Nanoseconds(entered_), Nanoseconds(appMade_),
                    Nanoseconds(windowMade_), Nanoseconds(Clock::now()), rows_());
        std::fflush(stdout);
        // Nothing after this is measured: no orderly end for loaders still running.
        std::_Exit(0);
    }

    Clock::time_point entered_, appMade_, windowMade_;
    std::function<bool()> ready_;
    std::function<int()> rows_;
    bool seen_ = false;
};

}  // namespace startup
