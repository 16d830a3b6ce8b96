#pragma once
// Services: one object per type, made on first use and owned by a runtime (per-runtime
// services) or by a scene (scene-scoped services, such as a scene's physics world or
// navigation mesh). The default a service is made from: `T::MakeDefault(owner)` when T has it
// (an interface returning its sandbox or null implementation), else T(owner&), else T().
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace hr {

template <class T, class Owner>
std::unique_ptr<T> MakeService(Owner& owner) {
    if constexpr (requires { T::MakeDefault(owner); })
        return T::MakeDefault(owner);
    else if constexpr (std::is_constructible_v<T, Owner&>)
        return std::make_unique<T>(owner);
    else
        return std::make_unique<T>();
}

/// The services of one owner, by type. They die with the table, newest first.
class ServiceTable {
  public:
    ServiceTable() = default;
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;
    ~ServiceTable() { Clear(); }

    /// The service of type T, made from its default for `owner` on first use.
    template <class T, class Owner>
    T& Get(Owner& owner) {
        if (T* found = Find<T>()) return *found;
        return Set<T>(MakeService<T>(owner));
    }
    /// The service of type T, or null when none has been made or installed.
    template <class T>
    T* Find() const {
        for (const Entry& e : entries_)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.value.get());
        return nullptr;
    }
    /// Installs `value` as the service of type T, replacing (and destroying) any earlier one.
    template <class T>
    T& Set(std::unique_ptr<T> value) {
        T& ref = *value;
        std::shared_ptr<void> owned(std::move(value));
        for (Entry& e : entries_)
            if (e.type == std::type_index(typeid(T))) {
                std::swap(e.value, owned);
                return ref;  // the old one dies as `owned` goes
            }
        entries_.push_back({std::type_index(typeid(T)), std::move(owned)});
        return ref;
    }
    /// Destroys every service, newest first (a service may use older ones as it ends).
    void Clear() {
        while (!entries_.empty())
            entries_.pop_back();
    }

  private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> value;
    };
    std::vector<Entry> entries_;
};

/// What a runtime (per-runtime services) and a scene (scene-scoped ones) offer.
template <class Owner>
class ServiceOwner {
  public:
    /// The service of type T, made on first use from its default (T::MakeDefault(Owner&),
    /// else T(Owner&), else T()).
    template <class T>
    T& Service() {
        return services_.Get<T>(static_cast<Owner&>(*this));
    }
    /// The service of type T, or null when none has been made or installed.
    template <class T>
    T* FindService() const {
        return services_.Find<T>();
    }
    /// Installs a service in place of its default (or of an earlier one, which dies now).
    template <class T>
    T& SetService(std::unique_ptr<T> value) {
        return services_.Set<T>(std::move(value));
    }

  protected:
    ServiceOwner() = default;
    ~ServiceOwner() = default;
    ServiceTable services_;
};

}  // namespace hr
