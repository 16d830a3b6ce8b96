#pragma once
// The generic base of the ad services: one live component per concrete type, found or made on
// first use of Instance() and kept across scene changes. Subclasses do not replace the
// creation step; they start their work in Start().
#include "platform/core/Instance.h"
#include "platform/core/Runtime.h"

namespace TovrinStudio {

template <class T>
class PersistentSingleton : public hr::Component {
  public:
    /// The live instance: a found active one, or a new one on a new unnamed object. Never
    /// empty after the call. Do not call from inside a scene builder.
    static T& Instance() {
        if (!_instance) _instance = hr::Runtime::Get().FindObjectOfType<T>();
        if (!_instance) {
            hr::GameObject& object = hr::Runtime::Get().CreateObject("");
            T& made = object.AddComponent<T>();  // its creation step registers it
            _instance = &made;
        }
        return *_instance.Get();
    }
    /// The live instance or null, without creating one.
    static T* Existing() { return _instance.Get(); }

  protected:
    void Awake() final {
        T* self = static_cast<T*>(this);
        if (!_instance) {
            _instance = self;
            hr::Runtime::Get().DontDestroyOnLoad(gameObject());
        } else if (_instance.Get() != self) {
            hr::Runtime::Get().Destroy(gameObject());
        }
    }

  private:
    inline static hr::InstanceHandle<T> _instance;
};

}  // namespace TovrinStudio
