#pragma once
// Events: listener lists bound in scenes (UnityEvent-like) and class-wide events whose
// subscribers can be removed one by one (C#-event-like).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace hr {

/// A list of listeners, as a widget's click event: add, remove all, invoke in order.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }
    /// Calls every listener; listeners added or removed by a listener take effect next time.
    void Invoke(Args... args) const {
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot)
            l(args...);
    }

  private:
    std::vector<Listener> listeners_;
};

/// Identifies one subscription to a Signal.
struct Subscription {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A class-wide event: subscribers are removed one by one through their Subscription.
template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;
    Subscription Subscribe(Handler handler) {
        const Subscription s{++next_};
        handlers_.emplace_back(s.id, std::move(handler));
        return s;
    }
    void Unsubscribe(Subscription s) {
        std::erase_if(handlers_, [&](const auto& h) { return h.first == s.id; });
    }
    void Clear() { handlers_.clear(); }
    int SubscriberCount() const { return static_cast<int>(handlers_.size()); }
    bool Empty() const { return handlers_.empty(); }
    void Invoke(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& h : snapshot)
            h.second(args...);
    }
    /// The subscriptions now, oldest first.
    std::vector<Subscription> Subscriptions() const {
        std::vector<Subscription> out;
        for (const auto& h : handlers_)
            out.push_back({h.first});
        return out;
    }
    /// Calls the handlers of `only` that are still subscribed, oldest first: a subscriber that
    /// has gone since `only` was taken is never called.
    void InvokeStillSubscribed(const std::vector<Subscription>& only, Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& h : snapshot)
            if (std::any_of(only.begin(), only.end(),
                            [&](Subscription s) { return s.id == h.first; }))
                h.second(args...);
    }

  private:
    std::uint64_t next_ = 0;
    std::vector<std::pair<std::uint64_t, Handler>> handlers_;
};

}  // namespace hr
