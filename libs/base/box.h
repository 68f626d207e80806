#pragma once
// Box<T>: a value type that owns one heap T and copies it deeply. Used for
// recursive records (equation trees, nested groups) where T is incomplete at
// the point of declaration.

#include <memory>
#include <utility>

namespace folimo::base {

template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(const T& v) : p_(std::make_unique<T>(v)) {}
  Box(T&& v) : p_(std::make_unique<T>(std::move(v))) {}
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  // A moved-from Box holds a default T again, so it stays usable.
  Box(Box&& o) noexcept(noexcept(T())) : p_(std::exchange(o.p_, std::make_unique<T>())) {}
  Box& operator=(const Box& o) {
    if (this != &o) *p_ = *o.p_;
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  Box& operator=(const T& v) {
    *p_ = v;
    return *this;
  }
  Box& operator=(T&& v) {
    *p_ = std::move(v);
    return *this;
  }

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T& get() { return *p_; }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace folimo::base
