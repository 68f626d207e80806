#pragma once
// SmallVec<T, N>: a vector of trivially copyable values that keeps up to N of
// them in place and only larger ones on the heap. Document addresses are
// short and copied into every placed item of a layout, so most copies then
// allocate nothing.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace folimo::base {

template <class T, uint32_t N>
class SmallVec {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(N >= 1);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = size_t;

  SmallVec() = default;
  SmallVec(std::initializer_list<T> l) { assign(l.begin(), l.end()); }
  explicit SmallVec(const std::vector<T>& v) { assign(v.data(), v.data() + v.size()); }
  template <std::input_iterator It>
  SmallVec(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }
  SmallVec(const SmallVec& o) { assign(o.begin(), o.end()); }
  SmallVec(SmallVec&& o) noexcept { take(o); }
  SmallVec& operator=(const SmallVec& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  SmallVec& operator=(SmallVec&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~SmallVec() { release(); }

  T* data() { return cap_ > N ? heap_ : in_; }
  const T* data() const { return cap_ > N ? heap_ : in_; }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void push_back(const T& v) {
    if (size_ == cap_) grow(size_t(cap_) * 2);
    data()[size_++] = v;
  }
  void pop_back() {
    if (size_ > 0) --size_;
  }
  void clear() { size_ = 0; }
  void resize(size_t n, const T& v = T{}) {
    if (n > cap_) grow(n);
    for (size_t i = size_; i < n; ++i) data()[i] = v;
    size_ = uint32_t(n);
  }

  std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }
  operator std::vector<T>() const { return to_vector(); }

  friend bool operator==(const SmallVec& a, const SmallVec& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SmallVec& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend auto operator<=>(const SmallVec& a, const SmallVec& b) {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  void grow(size_t want) {
    if (want > UINT32_MAX) throw std::length_error("SmallVec too long");
    size_t cap = std::max<size_t>(want, N + 1);
    T* fresh = static_cast<T*>(::operator new(cap * sizeof(T)));
    // The size never exceeds either block; saying so lets the optimiser see
    // that both ends of the copy stay in bounds.
    size_t keep = std::min<size_t>(size_, cap);
    if (cap_ > N)
      std::memcpy(fresh, heap_, keep * sizeof(T));
    else if (keep)
      std::memcpy(fresh, in_, std::min<size_t>(keep, N) * sizeof(T));
    release();
    heap_ = fresh;
    cap_ = uint32_t(cap);
  }
  void release() {
    if (cap_ > N) ::operator delete(heap_);
    cap_ = N;
  }
  template <class P>
  void assign(P first, P last) {
    size_t n = size_t(last - first);
    size_ = 0;
    if (n > cap_) grow(n);
    if (n) std::memcpy(data(), &*first, n * sizeof(T));
    size_ = uint32_t(n);
  }
  void take(SmallVec& o) {
    size_ = o.size_;
    cap_ = o.cap_;
    if (o.cap_ > N)
      heap_ = o.heap_;
    else
      std::memcpy(in_, o.in_, std::min<size_t>(o.size_, N) * sizeof(T));
    o.size_ = 0;
    o.cap_ = N;
  }

  uint32_t size_ = 0;
  uint32_t cap_ = N;
  union {
    T in_[N] = {};
    T* heap_;
  };
};

}  // namespace folimo::base
