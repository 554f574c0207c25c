#pragma once

// The program's one timer. Every timer of the program is a Timer and every delayed call
// a RunLater, so that the installed time source decides how time passes for them: the
// program's source arms a QTimer, a rig's simulated source fires them on its own clock.
// The interface follows QTimer's, so the two behave alike.

#include <QObject>
#include <Qt>
#include <functional>
#include <memory>

namespace support {

// How a time source runs one timer: what Timer hands over to it.
class TimerEngine {
public:
    virtual ~TimerEngine() = default;
    // Arms the timer (again, when it runs) to fire ms from now and then every ms, or once
    // when singleShot. A single shot is no longer active when its time-out runs.
    virtual void Start(int ms, bool singleShot, Qt::TimerType type) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

class Timer {
public:
    // The engine comes from the time source installed now: make a timer after the rig's.
    Timer();
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // What runs at every time-out; the timer's owner outlives it.
    void OnTimeout(std::function<void()> timeout) { timeout_ = std::move(timeout); }

    // A running timer starts again with the new interval, as QTimer does.
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    bool isSingleShot() const { return singleShot_; }
    void setTimerType(Qt::TimerType type) { type_ = type; }
    Qt::TimerType timerType() const { return type_; }

    void start() { engine_->Start(interval_, singleShot_, type_); }
    void start(int ms);
    void stop() { engine_->Stop(); }
    bool isActive() const { return engine_->IsActive(); }

private:
    void Fire();

    std::function<void()> timeout_;
    int interval_ = 0;
    bool singleShot_ = false;
    Qt::TimerType type_ = Qt::CoarseTimer;
    std::unique_ptr<TimerEngine> engine_;
};

// Runs work once, ms from now and after the events already posted, unless owner is
// destroyed first (QTimer::singleShot's rule), on the installed time source.
void RunLater(QObject& owner, int ms, std::function<void()> work);

// The program's engine: a QTimer.
std::unique_ptr<TimerEngine> MakeQtTimer(std::function<void()> timeout);

} // namespace support
