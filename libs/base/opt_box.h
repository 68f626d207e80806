#pragma once
// OptBox<T>: an optional value kept in its own heap allocation and copied
// deeply. An empty OptBox allocates nothing, which suits large optional parts
// of small, often copied records. T may be incomplete where OptBox<T> is
// declared.

#include <memory>
#include <utility>

namespace folimo::base {

template <class T>
class OptBox {
 public:
  OptBox() = default;
  OptBox(std::nullptr_t) {}
  OptBox(const T& v) : p_(std::make_unique<T>(v)) {}
  OptBox(T&& v) : p_(std::make_unique<T>(std::move(v))) {}
  OptBox(const OptBox& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  OptBox(OptBox&& o) noexcept = default;
  OptBox& operator=(const OptBox& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  OptBox& operator=(OptBox&& o) noexcept = default;
  OptBox& operator=(const T& v) {
    p_ = std::make_unique<T>(v);
    return *this;
  }
  OptBox& operator=(T&& v) {
    p_ = std::make_unique<T>(std::move(v));
    return *this;
  }

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T* get() { return p_.get(); }
  const T* get() const { return p_.get(); }
  void reset() { p_.reset(); }
  template <class... A>
  T& emplace(A&&... a) {
    p_ = std::make_unique<T>(std::forward<A>(a)...);
    return *p_;
  }

  // Both empty, or both holding equal values.
  friend bool operator==(const OptBox& a, const OptBox& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace folimo::base
