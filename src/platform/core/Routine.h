#pragma once
// Routines: C++20 coroutines that wait for game seconds, real seconds, the next frame, a
// condition, an asynchronous scene load or another routine. A routine belongs to the component
// that started it (Component::StartRoutine) and is resumed by the frame loop.
//
//   Routine Splash::Run() {
//       co_await WaitForSeconds(2);        // game time
//       co_await WaitForSecondsRealtime(1);  // real time
//       co_await NextFrame();
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace hr {

class AsyncOperation;

/// Waits `seconds` of game (scaled) time; does not run down while the time scale is 0.
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
};
/// Waits `seconds` of real (unscaled) time.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
};
/// Waits until the next frame.
struct NextFrame {};
namespace detail {
// GCC 12 destroys a temporary made inside a co_await expression twice. A condition that owns
// anything (a capture with a destructor: a handle, a string, a tween reference) must therefore
// be a named object before the co_await; a capture of `this` or of plain values is fine.
template <class F>
constexpr bool kConditionSafeInCoAwait =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
}  // namespace detail

/// Waits until the condition holds (checked once per frame, from the next frame on).
///
/// GCC 12 destroys temporaries made inside a co_await expression twice. A condition that
/// captures only `this` or references is safe written in place; one that captures by value
/// something with a destructor (a handle, a tween, a smart pointer, a string) must be made
/// before the co_await, or its captures are freed twice:
///     auto fading = [fade] { return !fade.IsActive(); };
///     co_await WaitUntil(fading);
struct WaitUntil {
    template <class F>
    explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {
        static_assert(detail::kConditionSafeInCoAwait<F>,
                      "name a condition that owns anything before co_await (see Routine.h)");
    }
    std::function<bool()> condition;
};
/// Waits while the condition holds (the same rule about captures as WaitUntil).
struct WaitWhile {
    template <class F>
    explicit WaitWhile(F&& c) : condition(std::forward<F>(c)) {
        static_assert(detail::kConditionSafeInCoAwait<F>,
                      "name a condition that owns anything before co_await (see Routine.h)");
    }
    std::function<bool()> condition;
};

class Routine;

namespace detail {
struct WaitNone {};
struct WaitFrame {};
struct WaitGameUntil {
    double time;
};
struct WaitRealUntil {
    double time;
};
struct WaitCondition {
    std::function<bool()> done;
};
struct WaitAsync {
    std::shared_ptr<AsyncOperation> op;
};
struct WaitChild {};
using Wait = std::variant<WaitNone, WaitFrame, WaitGameUntil, WaitRealUntil, WaitCondition,
                          WaitAsync, WaitChild>;

double GameNow();
double RealNow();
std::int64_t FrameNow();
}  // namespace detail

/// The coroutine type of every routine. Move-only; owns its frame until a component starts it.
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        detail::Wait wait;
        std::int64_t waitFrame = 0;  // the frame in which the current wait began
        Handle child;                // a nested routine this one waits for
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        template <class W>
        struct Awaiter {
            promise_type* self;
            W wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) {
                self->wait = std::move(wait);
                self->waitFrame = detail::FrameNow();
            }
            void await_resume() const noexcept {}
        };
        Awaiter<detail::Wait> await_transform(WaitForSeconds w) {
            return {this, detail::WaitGameUntil{detail::GameNow() + w.seconds}};
        }
        Awaiter<detail::Wait> await_transform(WaitForSecondsRealtime w) {
            return {this, detail::WaitRealUntil{detail::RealNow() + w.seconds}};
        }
        Awaiter<detail::Wait> await_transform(NextFrame) { return {this, detail::WaitFrame{}}; }
        Awaiter<detail::Wait> await_transform(WaitUntil w) {
            return {this, detail::WaitCondition{std::move(w.condition)}};
        }
        Awaiter<detail::Wait> await_transform(WaitWhile w) {
            return {this, detail::WaitCondition{[c = std::move(w.condition)] { return !c(); }}};
        }
        Awaiter<detail::Wait> await_transform(std::shared_ptr<AsyncOperation> op) {
            return {this, detail::WaitAsync{std::move(op)}};
        }
        Awaiter<detail::Wait> await_transform(Routine&& nested);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    /// Gives up ownership of the coroutine frame (to the scheduler).
    Handle Release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

inline Routine::promise_type::Awaiter<detail::Wait> Routine::promise_type::await_transform(
    Routine&& nested) {
    child = nested.Release();
    return {this, detail::WaitChild{}};
}

/// Identifies a started routine, to stop it by handle.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace hr
