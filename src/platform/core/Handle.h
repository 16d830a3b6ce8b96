#pragma once
// Handles: references kept across frames that read as empty once their target is destroyed.
// A handle is a pointer with the slot and generation of its target's lifetime: copying one is
// copying two words, and checking one is comparing its generation with the slot's.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace hr {

namespace detail {
// The generation of every lifetime slot; a slot is used again, one generation on, after its
// lifetime ended. Made on first use and never freed, so a handle may be read at any time.
// Lifetimes begin and end on the main thread.
struct LifetimeSlots {
    std::vector<std::uint32_t> generations;
    std::vector<std::uint32_t> free;
};
inline LifetimeSlots* g_lifetimeSlots = nullptr;
inline LifetimeSlots& LifetimeSlotTable() {
    if (!g_lifetimeSlots) [[unlikely]]
        g_lifetimeSlots = new LifetimeSlots();
    return *g_lifetimeSlots;
}
}  // namespace detail

/// What an observer keeps of a lifetime; it reads as ended once the lifetime ends.
struct LifetimeTag {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no lifetime
    bool Alive() const {
        return generation != 0 && detail::g_lifetimeSlots->generations[index] == generation;
    }
};

/// A thing whose end handles can observe. Objects and components carry one.
class Lifetime {
  public:
    Lifetime() {
        detail::LifetimeSlots& slots = detail::LifetimeSlotTable();
        if (slots.free.empty()) {
            tag_.index = static_cast<std::uint32_t>(slots.generations.size());
            slots.generations.push_back(1);
        } else {
            tag_.index = slots.free.back();
            slots.free.pop_back();
        }
        tag_.generation = slots.generations[tag_.index];
    }
    ~Lifetime() { End(); }
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    bool Alive() const { return tag_.Alive(); }
    /// Ends the lifetime: every handle to the owner reads as empty from now on.
    void End() {
        if (!tag_.Alive()) return;
        detail::LifetimeSlots& slots = *detail::g_lifetimeSlots;
        // Generation 0 means "none", so a wrap skips it.
        std::uint32_t& generation = slots.generations[tag_.index];
        generation = generation + 1 == 0 ? 1 : generation + 1;
        slots.free.push_back(tag_.index);
    }
    LifetimeTag Watch() const { return tag_; }

  private:
    LifetimeTag tag_;
};

/// Thrown when an empty handle is dereferenced; the frame loop logs it and goes on.
class EmptyHandleError : public std::logic_error {
  public:
    EmptyHandleError() : std::logic_error("the object of this reference has been destroyed") {}
};

/// Observes a `T` that has a `lifetime()`; never owns it.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target) {
        if (target) tag_ = target->lifetime().Watch();
    }
    template <class U>
    Handle(const Handle<U>& other) : ptr_(other.Get()) {
        if (ptr_) tag_ = ptr_->lifetime().Watch();
    }

    explicit operator bool() const { return ptr_ && tag_.Alive(); }
    /// The target, or null when it has been destroyed.
    T* Get() const { return ptr_ && tag_.Alive() ? ptr_ : nullptr; }
    T* operator->() const { return &Ref(); }
    T& operator*() const { return Ref(); }
    /// The target; throws EmptyHandleError when it has been destroyed.
    T& Ref() const {
        T* p = Get();
        if (!p) throw EmptyHandleError();
        return *p;
    }
    void Reset() {
        ptr_ = nullptr;
        tag_ = {};
    }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    T* ptr_ = nullptr;
    LifetimeTag tag_;
};

}  // namespace hr
