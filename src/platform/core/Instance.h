#pragma once
// A class-wide `Instance` member (`inline static hr::InstanceHandle<Toaster> Instance;`): it
// reads and writes a handle that the current runtime keeps as one of its services, so each
// runtime has its own and every one reads as empty once its component or its runtime is gone.
// The member itself holds nothing.
#include <cstddef>

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"

namespace hr {

template <class T>
class InstanceHandle {
  public:
    explicit operator bool() const { return static_cast<bool>(Read()); }
    /// The instance, or null.
    T* Get() const { return Read().Get(); }
    /// The instance; throws EmptyHandleError when there is none.
    T& Ref() const { return Read().Ref(); }
    T* operator->() const { return &Ref(); }
    T& operator*() const { return Ref(); }
    InstanceHandle& operator=(T* instance) {
        Runtime::Get().Service<Slot>().handle = Handle<T>(instance);
        return *this;
    }
    InstanceHandle& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

  private:
    struct Slot {
        Handle<T> handle;
    };
    static Handle<T> Read() {
        Runtime* rt = Runtime::Current();
        if (!rt) return {};
        const Slot* slot = rt->FindService<Slot>();
        return slot ? slot->handle : Handle<T>();
    }
};

}  // namespace hr
