#pragma once
// Handles: references kept across frames that read as empty once their target is destroyed.
#include <memory>
#include <stdexcept>
#include <string>

namespace hr {

/// A thing whose end handles can observe. Objects and components carry one.
class Lifetime {
  public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    bool Alive() const { return token_ != nullptr; }
    /// Ends the lifetime: every handle to the owner reads as empty from now on.
    void End() { token_.reset(); }
    std::weak_ptr<char> Watch() const { return token_; }

  private:
    std::shared_ptr<char> token_;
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
        if (target) token_ = target->lifetime().Watch();
    }
    template <class U>
    Handle(const Handle<U>& other) : ptr_(other.Get()) {
        if (ptr_) token_ = ptr_->lifetime().Watch();
    }

    explicit operator bool() const { return ptr_ && !token_.expired(); }
    /// The target, or null when it has been destroyed.
    T* Get() const { return token_.expired() ? nullptr : ptr_; }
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
        token_.reset();
    }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace hr
