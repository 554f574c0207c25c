#include "common/FakeTime.h"

#include "support/Timer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace testing_support {

namespace {

constexpr double UsecPerMs = 1000;
// The longest step a wait lets pass at once.
constexpr double MaxStepUsec = 1000;

// Delivers a time-out as an event, as Qt delivers a timer's: the handler then runs in an
// event scope of its own, and what it posts for after its end (a deferred deletion) is
// held back in the waits nested inside it.
class Courier final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User || !pending_) {
            return QObject::event(event);
        }
        const std::function<void()> work = std::exchange(pending_, nullptr);
        work();
        return true;
    }

    void Deliver(std::function<void()> work) {
        if (!QCoreApplication::instance()) {
            work();
            return;
        }
        pending_ = std::move(work);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(this, &event);
    }

private:
    std::function<void()> pending_;
};

} // namespace

struct FakeTime::Schedule {
    struct Entry {
        double dueUsec = 0;
        double periodUsec = 0;
        bool active = false;
        bool singleShot = false;
        std::uint64_t arm = 0; // a new number at each start
        std::function<void()> timeout;
        // RunLater's: ends after its one run, never once its owner has gone.
        bool once = false;
        QPointer<QObject> owner;
    };

    explicit Schedule(FakeTime& t) : time(&t) {}

    std::uint64_t Add(Entry entry) {
        const std::uint64_t id = nextId++;
        entries.emplace(id, std::move(entry));
        return id;
    }
    void Start(std::uint64_t id, int ms, bool singleShot) {
        Entry& entry = entries.at(id);
        if (!time) {
            return; // the clock has gone: nothing fires any more
        }
        entry.active = true;
        entry.singleShot = singleShot;
        entry.periodUsec = std::max(ms, 0) * UsecPerMs;
        entry.dueUsec = time->NowUsec() + entry.periodUsec;
        entry.arm = nextArm++;
    }
    // The first time a timer falls due after now; -1 when none does.
    double NextDueUsec(double now) const {
        double next = -1;
        for (const auto& [id, entry] : entries) {
            if (entry.active && entry.dueUsec > now && (next < 0 || entry.dueUsec < next)) {
                next = entry.dueUsec;
            }
        }
        return next;
    }
    void FireDue();

    FakeTime* time;
    std::map<std::uint64_t, Entry> entries; // by making: ids grow
    std::uint64_t nextId = 1;
    std::uint64_t nextArm = 1;
    std::set<std::uint64_t> firing; // the arms whose time-out is under way
    Courier courier;
};

void FakeTime::Schedule::FireDue() {
    const double now = time->NowUsec();
    const std::uint64_t armedBefore = nextArm;
    struct Due {
        double dueUsec;
        std::uint64_t id;
        std::uint64_t arm;
    };
    std::vector<Due> due;
    for (const auto& [id, entry] : entries) {
        if (entry.active && entry.dueUsec <= now && entry.arm < armedBefore &&
            !firing.count(entry.arm)) {
            due.push_back({entry.dueUsec, id, entry.arm});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.dueUsec < b.dueUsec; });
    for (const Due& d : due) {
        // Each looked up again: an earlier time-out may have stopped, restarted or
        // destroyed it.
        auto found = entries.find(d.id);
        if (found == entries.end() || !found->second.active || found->second.arm != d.arm) {
            continue;
        }
        Entry& entry = found->second;
        std::function<void()> timeout = entry.timeout;
        if (entry.once) {
            const bool ownerLives = !entry.owner.isNull();
            entries.erase(found);
            if (ownerLives) {
                courier.Deliver(std::move(timeout));
            }
            continue;
        }
        if (entry.singleShot) {
            entry.active = false;
        } else {
            entry.dueUsec += entry.periodUsec;
            if (entry.dueUsec <= now) {
                entry.dueUsec = now + entry.periodUsec;
            }
        }
        firing.insert(d.arm);
        courier.Deliver(std::move(timeout));
        firing.erase(d.arm);
    }
}

namespace {

class FakeTimerEngine final : public support::TimerEngine {
public:
    FakeTimerEngine(std::shared_ptr<FakeTime::Schedule> schedule, std::function<void()> timeout)
        : schedule_(std::move(schedule)) {
        FakeTime::Schedule::Entry entry;
        entry.timeout = std::move(timeout);
        id_ = schedule_->Add(std::move(entry));
    }
    ~FakeTimerEngine() override { schedule_->entries.erase(id_); }
    FakeTimerEngine(const FakeTimerEngine&) = delete;
    FakeTimerEngine& operator=(const FakeTimerEngine&) = delete;

    void Start(int ms, bool singleShot, Qt::TimerType) override {
        schedule_->Start(id_, ms, singleShot);
    }
    void Stop() override { schedule_->entries.at(id_).active = false; }
    bool IsActive() const override { return schedule_->entries.at(id_).active; }

private:
    // Shared: a timer may outlive the clock it was made on (it then never fires).
    std::shared_ptr<FakeTime::Schedule> schedule_;
    std::uint64_t id_ = 0;
};

} // namespace

FakeTime::FakeTime(double startUsec)
    : now_(startUsec), schedule_(std::make_shared<Schedule>(*this)), scope_(*this) {
    // A real timer, at every turn of the event loop: the one thing the window system's
    // clock still does here, and only inside a modal loop, which no wait of ours runs.
    if (QCoreApplication::instance()) {
        ArmTurn(0, QThread::currentThread()->loopLevel());
    }
}

void FakeTime::ArmTurn(std::size_t turn, int level) {
    if (turn == modalTurns_.size()) {
        modalTurns_.push_back(std::make_unique<QTimer>());
        turnLevels_.push_back(level);
        QObject::connect(modalTurns_.back().get(), &QTimer::timeout,
                         [this, turn] { ModalTurn(turn); });
    }
    turnLevels_[turn] = level;
    modalTurns_[turn]->start(0);
}

void FakeTime::ModalTurn(std::size_t turn) {
    const int level = QThread::currentThread()->loopLevel();
    if (level <= turnLevels_[turn]) {
        return;
    }
    // A loop entered from this turn's pump (a dialog that a script line or a tick opens)
    // is turned by the next timer.
    ArmTurn(turn + 1, level);
    Idle(MaxStepUsec);
    PumpEvents();
    modalTurns_[turn + 1]->stop();
}

FakeTime::~FakeTime() {
    schedule_->time = nullptr;
    for (auto& [id, entry] : schedule_->entries) {
        entry.active = false;
    }
}

void FakeTime::PumpEvents() {
    ++pumps_;
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
    }
    schedule_->FireDue();
    if (onPump) {
        onPump();
    }
}

// At most 1 ms, and no further than the next timer due.
void FakeTime::Idle(double maxUsec) {
    double step = maxUsec > 0 ? std::min(maxUsec, MaxStepUsec) : 1;
    const double next = schedule_->NextDueUsec(now_);
    if (next > 0 && next < now_ + step) {
        step = next - now_;
    }
    now_ += step;
}

std::unique_ptr<support::TimerEngine> FakeTime::MakeTimer(std::function<void()> timeout) {
    return std::make_unique<FakeTimerEngine>(schedule_, std::move(timeout));
}

void FakeTime::RunLater(QObject& owner, int ms, std::function<void()> work) {
    if (ms <= 0) {
        // As QTimer::singleShot does: a posted call, after the events posted before it.
        QMetaObject::invokeMethod(&owner, std::move(work), Qt::QueuedConnection);
        return;
    }
    Schedule::Entry entry;
    entry.timeout = std::move(work);
    entry.once = true;
    entry.owner = &owner;
    schedule_->Start(schedule_->Add(std::move(entry)), ms, true);
}

} // namespace testing_support
