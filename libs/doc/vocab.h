#pragma once
// Text forms of enumerations: one table per enumeration, next to its type,
// read and written through the same table.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace folimo::doc {

// Specialised next to each enumeration with `static constexpr std::array items`
// of (value, text) pairs in declaration order.
template <class E>
struct EnumText;

// The text form of a value ("" when the table lacks it, which is a bug).
template <class E>
constexpr std::string_view enum_text(E e) {
  for (const auto& [v, t] : EnumText<E>::items)
    if (v == e) return t;
  return {};
}

// The value whose text form is exactly `s`.
template <class E>
constexpr std::optional<E> enum_parse(std::string_view s) {
  for (const auto& [v, t] : EnumText<E>::items)
    if (t == s) return v;
  return std::nullopt;
}

// ASCII-case-insensitive comparison after trimming ASCII white space, the
// rule for identifiers that commands pass.
bool id_equals(std::string_view given, std::string_view name);

// Identifier lookup through an enumeration's table (trimmed, ASCII case ignored).
template <class E>
std::optional<E> enum_from_id(std::string_view s) {
  for (const auto& [v, t] : EnumText<E>::items)
    if (id_equals(s, t)) return v;
  return std::nullopt;
}

}  // namespace folimo::doc

// Inside namespace folimo::doc: the text table of enumeration E, items written
// as {variant, "text"} with the variants named bare.
#define FOLIMO_ENUM_TEXT(E, ...)                                                                \
  template <>                                                                                   \
  struct EnumText<E> {                                                                          \
    using enum E;                                                                               \
    static constexpr auto items = std::to_array<std::pair<E, std::string_view>>({__VA_ARGS__}); \
  }

// Inside namespace folimo::doc: an enumeration whose text forms are its
// variant names (up to 24 variants).
#define FOLIMO_ENUM(E, ...)               \
  enum class E : uint8_t { __VA_ARGS__ }; \
  FOLIMO_ENUM_TEXT(E, FOLIMO_VOCAB_ITEMS_(__VA_ARGS__))

// Inside namespace folimo::doc: the text table of an enumeration declared in a
// nested namespace, whose text forms are its variant names.
#define FOLIMO_ENUM_NAMES(E, ...) FOLIMO_ENUM_TEXT(E, FOLIMO_VOCAB_ITEMS_(__VA_ARGS__))

#define FOLIMO_VOCAB_ITEM_(x) \
  { x, #x }
#define FOLIMO_VOCAB_1_(a1) FOLIMO_VOCAB_ITEM_(a1)
#define FOLIMO_VOCAB_2_(a1, a2) FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2)
#define FOLIMO_VOCAB_3_(a1, a2, a3) FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3)
#define FOLIMO_VOCAB_4_(a1, a2, a3, a4) \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4)
#define FOLIMO_VOCAB_5_(a1, a2, a3, a4, a5) \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4), FOLIMO_VOCAB_ITEM_(a5)
#define FOLIMO_VOCAB_6_(a1, a2, a3, a4, a5, a6)                                                   \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4), \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6)
#define FOLIMO_VOCAB_7_(a1, a2, a3, a4, a5, a6, a7)                                               \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4), \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7)
#define FOLIMO_VOCAB_8_(a1, a2, a3, a4, a5, a6, a7, a8)                                           \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4), \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8)
#define FOLIMO_VOCAB_9_(a1, a2, a3, a4, a5, a6, a7, a8, a9)                                           \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),     \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8), \
      FOLIMO_VOCAB_ITEM_(a9)
#define FOLIMO_VOCAB_10_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10)                                     \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),     \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8), \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10)
#define FOLIMO_VOCAB_11_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11)                                \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),     \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8), \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11)
#define FOLIMO_VOCAB_12_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12)                           \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),     \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8), \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12)
#define FOLIMO_VOCAB_13_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13)                         \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),        \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),    \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12), \
      FOLIMO_VOCAB_ITEM_(a13)
#define FOLIMO_VOCAB_14_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14)                    \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),        \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),    \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12), \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14)
#define FOLIMO_VOCAB_15_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15)               \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),        \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),    \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12), \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15)
#define FOLIMO_VOCAB_16_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16)          \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),        \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),    \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12), \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16)
#define FOLIMO_VOCAB_17_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17)      \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),         \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),     \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),  \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16), \
      FOLIMO_VOCAB_ITEM_(a17)
#define FOLIMO_VOCAB_18_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18) \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),         \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),     \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),  \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16), \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18)
#define FOLIMO_VOCAB_19_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19) \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),              \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),          \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),       \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16),      \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18), FOLIMO_VOCAB_ITEM_(a19)
#define FOLIMO_VOCAB_20_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20) \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),                   \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),               \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),            \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16),           \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18), FOLIMO_VOCAB_ITEM_(a19), FOLIMO_VOCAB_ITEM_(a20)
#define FOLIMO_VOCAB_21_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, \
                         a21)                                                                                       \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),                   \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),               \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),            \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16),           \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18), FOLIMO_VOCAB_ITEM_(a19), FOLIMO_VOCAB_ITEM_(a20),           \
      FOLIMO_VOCAB_ITEM_(a21)
#define FOLIMO_VOCAB_22_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, \
                         a21, a22)                                                                                  \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),                   \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),               \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),            \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16),           \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18), FOLIMO_VOCAB_ITEM_(a19), FOLIMO_VOCAB_ITEM_(a20),           \
      FOLIMO_VOCAB_ITEM_(a21), FOLIMO_VOCAB_ITEM_(a22)
#define FOLIMO_VOCAB_23_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, \
                         a21, a22, a23)                                                                             \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),                   \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),               \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),            \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16),           \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18), FOLIMO_VOCAB_ITEM_(a19), FOLIMO_VOCAB_ITEM_(a20),           \
      FOLIMO_VOCAB_ITEM_(a21), FOLIMO_VOCAB_ITEM_(a22), FOLIMO_VOCAB_ITEM_(a23)
#define FOLIMO_VOCAB_24_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, \
                         a21, a22, a23, a24)                                                                        \
  FOLIMO_VOCAB_ITEM_(a1), FOLIMO_VOCAB_ITEM_(a2), FOLIMO_VOCAB_ITEM_(a3), FOLIMO_VOCAB_ITEM_(a4),                   \
      FOLIMO_VOCAB_ITEM_(a5), FOLIMO_VOCAB_ITEM_(a6), FOLIMO_VOCAB_ITEM_(a7), FOLIMO_VOCAB_ITEM_(a8),               \
      FOLIMO_VOCAB_ITEM_(a9), FOLIMO_VOCAB_ITEM_(a10), FOLIMO_VOCAB_ITEM_(a11), FOLIMO_VOCAB_ITEM_(a12),            \
      FOLIMO_VOCAB_ITEM_(a13), FOLIMO_VOCAB_ITEM_(a14), FOLIMO_VOCAB_ITEM_(a15), FOLIMO_VOCAB_ITEM_(a16),           \
      FOLIMO_VOCAB_ITEM_(a17), FOLIMO_VOCAB_ITEM_(a18), FOLIMO_VOCAB_ITEM_(a19), FOLIMO_VOCAB_ITEM_(a20),           \
      FOLIMO_VOCAB_ITEM_(a21), FOLIMO_VOCAB_ITEM_(a22), FOLIMO_VOCAB_ITEM_(a23), FOLIMO_VOCAB_ITEM_(a24)
#define FOLIMO_VOCAB_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, \
                           _21, _22, _23, _24, NAME, ...)                                                             \
  NAME
#define FOLIMO_VOCAB_ITEMS_(...)                                                                               \
  FOLIMO_VOCAB_PICK_(__VA_ARGS__, FOLIMO_VOCAB_24_, FOLIMO_VOCAB_23_, FOLIMO_VOCAB_22_, FOLIMO_VOCAB_21_,      \
                     FOLIMO_VOCAB_20_, FOLIMO_VOCAB_19_, FOLIMO_VOCAB_18_, FOLIMO_VOCAB_17_, FOLIMO_VOCAB_16_, \
                     FOLIMO_VOCAB_15_, FOLIMO_VOCAB_14_, FOLIMO_VOCAB_13_, FOLIMO_VOCAB_12_, FOLIMO_VOCAB_11_, \
                     FOLIMO_VOCAB_10_, FOLIMO_VOCAB_9_, FOLIMO_VOCAB_8_, FOLIMO_VOCAB_7_, FOLIMO_VOCAB_6_,     \
                     FOLIMO_VOCAB_5_, FOLIMO_VOCAB_4_, FOLIMO_VOCAB_3_, FOLIMO_VOCAB_2_, FOLIMO_VOCAB_1_)      \
  (__VA_ARGS__)
