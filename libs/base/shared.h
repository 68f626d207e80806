#pragma once
// Shared<T>: a shared, reference-counted value with copy on write. Copying a
// Shared copies a reference; make_mut() gives a writable T, copying it first
// when another Shared still refers to it, so a write never shows through a copy.

#include <memory>
#include <utility>

namespace folimo::base {

template <class T>
class Shared {
 public:
  Shared() : p_(empty()) {}
  Shared(const T& v) : p_(std::make_shared<const T>(v)) {}
  Shared(T&& v) : p_(std::make_shared<const T>(std::move(v))) {}
  template <class... A>
  static Shared make(A&&... args) {
    Shared s(NoInit{});
    s.p_ = std::make_shared<const T>(std::forward<A>(args)...);
    return s;
  }

  Shared(const Shared&) = default;
  Shared& operator=(const Shared&) = default;
  // Moving leaves the shared default value behind, never a null.
  Shared(Shared&& o) noexcept : p_(std::exchange(o.p_, empty())) {}
  Shared& operator=(Shared&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  const T& get() const { return *p_; }

  // Writable access; copies the value when it is shared.
  T& make_mut() {
    if (p_.use_count() != 1) p_ = std::make_shared<const T>(*p_);
    return const_cast<T&>(*p_);
  }

  // True when both refer to the same value (not merely equal ones).
  bool ptr_eq(const Shared& o) const { return p_ == o.p_; }
  long use_count() const { return p_.use_count(); }

  friend bool operator==(const Shared& a, const Shared& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

 private:
  struct NoInit {};
  explicit Shared(NoInit) {}
  // One default value per type, shared by every default or moved-from Shared;
  // make_mut() copies it before any write. Never destroyed.
  static const std::shared_ptr<const T>& empty() {
    static const auto* e = new std::shared_ptr<const T>(std::make_shared<const T>());
    return *e;
  }
  std::shared_ptr<const T> p_;
};

}  // namespace folimo::base
