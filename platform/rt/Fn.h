// Callables with identity.
//
// A listener is removed by identity: the same handle (an Fn and its copies), or the same bound
// (object, method) pair made again with bind()/bindWeak().
//
// Tying a callback to its owner: the binding says it, nothing else does. bindWeak() and guarded() hold
// the owner weakly: never called once the owner is gone, and the owner is kept alive while the call
// runs. bind(shared_ptr) keeps the owner alive. bind(raw pointer) and plain lambdas capturing `this`
// rely on the caller to unregister (or cancel the handle) before the object goes; debug builds report
// a raw binding still registered on a dispatcher when its object is destroyed (see Listeners.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

namespace rt {

// What makes two callables "the same listener".
struct CallableId {
  const void* object = nullptr;         // the bound object, or the handle's own state
  const std::type_info* cls = nullptr;  // class of the bound method (null for handles)
  std::array<unsigned char, 2 * sizeof(void*)> method{};

  friend bool operator==(const CallableId& a, const CallableId& b) {
    return a.object == b.object && a.method == b.method &&
           (a.cls == b.cls || (a.cls && b.cls && *a.cls == *b.cls));
  }
};

template <class Sig>
class Fn;

template <class R, class... A>
class Fn<R(A...)> {
 public:
  Fn() = default;
  Fn(std::nullptr_t) {}
  // A handle: every copy of this Fn is the same listener.
  template <class F,
            class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Fn> && std::is_invocable_v<F&, A...>>>
  Fn(F f) : state_(std::make_shared<State>()) {
    state_->call = std::move(f);
    id_.object = state_.get();
  }

  // A bound method on an object that someone else keeps alive (the caller guarantees its lifetime,
  // or removes the listener before the object goes).
  template <class T, class M>
  static Fn bind(T* obj, M method) {
    Fn f;
    f.state_ = std::make_shared<State>();
    f.state_->call = [obj, method](A... a) -> R { return (obj->*method)(std::forward<A>(a)...); };
    f.state_->rawSize = sizeof(T);
    f.setMethodId(obj, method);
    return f;
  }
  // A bound method that holds its object strongly.
  template <class T, class M>
  static Fn bind(std::shared_ptr<T> obj, M method) {
    Fn f = bind(obj.get(), method);
    f.state_->keep = std::move(obj);
    return f;
  }
  // A bound method that does not keep its object alive; once the object is gone the call does nothing.
  template <class T, class M>
  static Fn bindWeak(const std::weak_ptr<T>& obj, M method) {
    Fn f;
    f.state_ = std::make_shared<State>();
    T* raw = obj.lock().get();
    f.state_->watch = obj;
    f.state_->weak = true;
    f.state_->call = [obj, method](A... a) -> R {
      if (auto p = obj.lock()) return ((*p).*method)(std::forward<A>(a)...);
      return R();
    };
    f.setMethodId(raw, method);
    return f;
  }
  // A plain callable tied to an owner: skipped once the owner is gone, and the owner is kept alive while
  // it runs. Identity is the handle's.
  template <class F>
  static Fn guarded(const std::weak_ptr<const void>& owner, F fn) {
    Fn f(std::move(fn));
    f.state_->watch = owner;
    f.state_->weak = true;
    return f;
  }

  explicit operator bool() const noexcept { return state_ && static_cast<bool>(state_->call); }
  // True when the callable is bound weakly and its owner is gone.
  bool expired() const noexcept { return state_ && state_->weak && state_->watch.expired(); }
  bool sameAs(const Fn& other) const noexcept { return state_ && other.state_ && id_ == other.id_; }
  friend bool operator==(const Fn& a, const Fn& b) noexcept { return a.sameAs(b) || (!a && !b); }
  const CallableId& id() const noexcept { return id_; }
  // The object and size behind a bind(raw pointer); {nullptr, 0} for every other kind (debug checks).
  std::pair<const void*, std::size_t> rawTarget() const noexcept {
    if (!state_ || state_->weak || state_->keep || !state_->rawSize) return {nullptr, 0};
    return {id_.object, state_->rawSize};
  }

  R operator()(A... a) const {
    if (!state_ || !state_->call) return R();
    auto keep = state_;  // the callable may drop the last Fn that holds it
    std::shared_ptr<const void> owner;
    if (keep->weak && !(owner = keep->watch.lock())) return R();
    return keep->call(std::forward<A>(a)...);
  }

 private:
  struct State {
    std::function<R(A...)> call;
    std::shared_ptr<void> keep;
    std::weak_ptr<const void> watch;
    bool weak = false;
    std::size_t rawSize = 0;  // sizeof the object of a raw bind()
  };
  template <class T, class M>
  void setMethodId(T* obj, M method) {
    static_assert(sizeof(M) <= sizeof(id_.method), "method pointer too large");
    id_.object = obj;
    id_.cls = &typeid(T);
    std::memcpy(id_.method.data(), &method, sizeof(M));
  }

  std::shared_ptr<State> state_;
  CallableId id_;
};

}  // namespace rt
