// Helpers for benchmarks that drive the real windows in this process: the
// window platform, the moment a condition first holds (noticed when a watched
// signal or paint makes it true, not on a polling tick), and running the
// window thread until a run is over.
#pragma once

#include "RoundFigures.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace bench {

// Before QApplication: the environment's QT_QPA_PLATFORM when set, else xcb
// when DISPLAY is set (under xvfb-run, say), else offscreen.
inline void ChooseWindowPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
}

// Records the first moment a condition holds. Call check() from any place on
// the window thread where the condition may have become true; watch() a
// widget to check at each of its paint events, after the paint.
class Moment : public QObject {
public:
    explicit Moment(std::function<bool()> condition) : condition_(std::move(condition)) {}

    void check()
    {
        if (!reached_ && condition_()) {
            reached_ = true;
            at_ = Clock::now();
        }
    }
    // Checks after each paint of `widget` (for "shown" rather than "present").
    void watch(QObject* widget) { widget->installEventFilter(this); }

    bool reached() const { return reached_; }
    Clock::time_point at() const { return at_; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !reached_) {
            // Let the paint run first, then look.
            QTimer::singleShot(0, this, [this] { check(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> condition_;
    bool reached_ = false;
    Clock::time_point at_{};
};

// Runs the window thread until `done` holds or `timeoutMs` passed, looking at
// `done` every two milliseconds (the Moments record their own times, so the
// tick only decides when to stop). True when done.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(2);
    limit.start(timeoutMs);
    loop.exec();
    return done();
}

}  // namespace bench
