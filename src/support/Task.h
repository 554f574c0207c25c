#pragma once

// Procedures that wait without holding anyone up. A Task is a C++20 coroutine: it runs
// until it awaits something (an exchange with the ECU, a pause), returns to its caller
// there, and goes on when what it awaited posts its resumption. A chain of exchanges so
// keeps its steps in order in the code while no tick waits for the wire. Tasks start
// when awaited (lazily) and hand their result back to the task that awaited them; the
// outermost one is run by a Procedure. Destroying a suspended task destroys the tasks it
// awaits too, and each awaiter it stood at cancels what it waited for.

#include <QtGlobal>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace support {

template <class T> class Task;

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            const std::coroutine_handle<> next = self.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    // Errors are results here: an exception escaping a procedure is a fault of ours.
    void unhandled_exception() noexcept { std::terminate(); }
};

template <class T> struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class V> void return_value(V&& v) { value.emplace(std::forward<V>(v)); }
};

template <> struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

} // namespace detail

template <class T = void> class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    // An empty task (what a slot filled with nothing answers) is done at once with the
    // zero of its result.
    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return handle_ && handle_.done(); }

    // Awaiting a task starts it; the awaiting task goes on with its result.
    struct Awaiter {
        Handle handle;
        bool await_ready() const noexcept { return !handle || handle.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
            handle.promise().continuation = awaiting;
            return handle;
        }
        T await_resume() {
            if constexpr (!std::is_void_v<T>) {
                if (!handle) {
                    return T{};
                }
                return std::move(*handle.promise().value);
            }
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

    // For a Procedure: starts (or goes on with) the task from outside any task.
    void Resume() const { handle_.resume(); }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {
template <class T> Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace detail

// A task that is done at once with the value: the awaitable form of a plain result.
template <class T> Task<T> Ready(T value) {
    co_return value;
}

// Runs work ms from now (0: posted, after the events posted before it) on the installed
// time source, unless the owner of alive has gone first: what awaiters use to resume the
// frame they live in.
void PostWhileAlive(const std::shared_ptr<int>& alive, int ms, std::function<void()> work);

// Runs one outermost task: starts it at once (it runs up to its first wait inside the
// caller) and tells its end through ended, posted, never inside the resumption that
// finished it; or, asked so, at the end of Start when the task never waited. Destroying
// the procedure destroys a task still suspended.
class Procedure {
public:
    Procedure() = default;
    ~Procedure() = default;
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    // AtOnceWhenNoWait: a task that never waited is told ended at the end of Start, with no
    // pass of the event loop more (the poll's, started at every tick, mostly never waits).
    enum class EndTold { Posted, AtOnceWhenNoWait };
    // False (and nothing started) while another task is still under way.
    bool Start(Task<void> task, std::function<void()> ended = {}, EndTold told = EndTold::Posted);
    bool UnderWay() const { return task_.Valid() && !task_.Done(); }
    // Destroys a task still suspended; ended is not told.
    void Stop();

private:
    static Task<void> Drive(Task<void> task, Procedure* self, quint64 run);

    Task<void> task_;
    std::function<void()> ended_;
    quint64 run_ = 0;
    bool starting_ = false; // Start runs a task told at once up to its first wait
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // posted ends die with it
};

// Awaitable pause of a procedure: resumes after us, through the installed time source
// (a posted call; never inside the caller). A pause of the program's own (PauseUsec's)
// is scaled by the test time scale by the caller.
class Sleep {
public:
    explicit Sleep(double us);
    ~Sleep();
    Sleep(const Sleep&) = delete;
    Sleep& operator=(const Sleep&) = delete;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    double us_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Goes on at the next pass of the event loop: what follows runs outside the tick or the
// handler that started the procedure.
inline Sleep Yield() {
    return Sleep(0);
}

// Runs the task to its end in a wait of the caller's own (a button's, which keeps its
// wait): the event loop runs meanwhile. True when it ended within maxUsec; a task still
// under way then is destroyed and nothing is returned.
template <class T> std::optional<T> RunToEnd(Task<T> task, double maxUsec);
bool RunToEnd(Task<void> task, double maxUsec);

template <class T> std::optional<T> RunToEnd(Task<T> task, double maxUsec) {
    std::optional<T> result;
    auto wrap = [](Task<T> inner, std::optional<T>& out) -> Task<void> {
        out = co_await std::move(inner);
    };
    if (!RunToEnd(wrap(std::move(task), result), maxUsec)) {
        return std::nullopt;
    }
    return result;
}

} // namespace support
