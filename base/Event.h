#pragma once
// A multicast event. Subscribers run in subscription order over a snapshot taken when the event
// is raised: one added or removed during a raise does not change that raise. An exception thrown
// by a subscriber stops the raise and reaches the caller. A subscriber added with an owner is
// skipped and dropped once its owner has gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace base {

// A handle to an object's lifetime: expired once the object is gone.
using LifeToken = std::weak_ptr<const void>;

template <class... Args>
class Event {
 public:
  using Token = uint64_t;
  using Handler = std::function<void(Args...)>;

  Token Add(Handler fn) { return Insert(std::move(fn), {}, false); }
  Token Add(LifeToken owner, Handler fn) { return Insert(std::move(fn), std::move(owner), true); }
  template <class T>
  Token Add(const std::shared_ptr<T>& owner, Handler fn) {
    return Add(LifeToken(std::static_pointer_cast<const void>(owner)), std::move(fn));
  }

  bool Remove(Token token) {
    for (auto it = m_subs.begin(); it != m_subs.end(); ++it) {
      if (it->token == token) {
        m_subs.erase(it);
        return true;
      }
    }
    return false;
  }
  void Clear() { m_subs.clear(); }

  size_t Count() const { return m_subs.size(); }
  bool HasSubscribers() const { return !m_subs.empty(); }

  void Raise(Args... args) {
    if (m_subs.empty()) return;
    std::vector<Sub> snapshot = m_subs;
    bool expired = false;
    for (auto& sub : snapshot) {
      if (sub.owned && sub.owner.expired()) {
        expired = true;
        continue;
      }
      sub.fn(args...);
    }
    if (expired) DropExpired();
  }
  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

 private:
  struct Sub {
    Token token;
    Handler fn;
    LifeToken owner;
    bool owned;
  };

  Token Insert(Handler fn, LifeToken owner, bool owned) {
    Token token = ++m_next;
    m_subs.push_back(Sub{token, std::move(fn), std::move(owner), owned});
    return token;
  }
  void DropExpired() {
    std::erase_if(m_subs, [](const Sub& s) { return s.owned && s.owner.expired(); });
  }

  std::vector<Sub> m_subs;
  Token m_next = 0;
};

}  // namespace base
