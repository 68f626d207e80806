#pragma once
// Widget identities: a 64-bit hash of a parent id and a value, stable from
// frame to frame so that per-id memory follows the widget.

#include <cstdint>
#include <functional>
#include <string_view>

namespace folimo::toolkit {

class Id {
 public:
  constexpr Id() = default;
  static constexpr Id null() { return Id(); }
  // The id of a top-level name.
  static Id from(std::string_view name) { return Id().with(name); }
  Id with(std::string_view name) const;
  Id with(uint64_t value) const;
  Id with(int value) const { return with(static_cast<uint64_t>(static_cast<int64_t>(value))); }
  constexpr uint64_t value() const { return value_; }
  constexpr bool is_null() const { return value_ == 0; }
  constexpr bool operator==(const Id&) const = default;
  constexpr auto operator<=>(const Id&) const = default;

 private:
  explicit constexpr Id(uint64_t v) : value_(v) {}
  uint64_t value_ = 0;
};

}  // namespace folimo::toolkit

template <>
struct std::hash<folimo::toolkit::Id> {
  size_t operator()(folimo::toolkit::Id id) const noexcept { return static_cast<size_t>(id.value()); }
};
