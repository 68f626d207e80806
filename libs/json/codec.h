#pragma once
// Typed JSON codecs over the writer and the pull reader.
//
// Codec<T> writes a T and reads one back: built in for scalars, strings,
// optionals (null when absent), lists, fixed arrays, pairs, maps with string
// or integer keys, Box and Shared; enumerations through a name table
// (json_enum), records through a field table (json_record) and internally
// tagged variants through a tag table (json_tagged), each found next to the
// type by argument-dependent lookup. The field table is the one description
// of a record's form: the writer, the reader and the tests all follow it.

#include <array>
#include <bitset>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/box.h"
#include "base/opt_box.h"
#include "base/shared.h"
#include "json/error.h"
#include "json/reader.h"
#include "json/writer.h"

namespace folimo::json {

template <class T>
struct Codec;

// A type that is written; some (view names, inspection records) only are.
template <class T>
concept Writable = requires(Writer& w, const T& c) {
  Codec<T>::write(w, c);
};

template <class T>
concept Encodable = Writable<T> && requires(Reader& r, T& m) {
  { Codec<T>::read(r, m) } -> std::same_as<bool>;
};

// ---- Scalars ---------------------------------------------------------------

template <>
struct Codec<bool> {
  static void write(Writer& w, bool v) { w.boolean(v); }
  static bool read(Reader& r, bool& v) { return r.read_bool(v); }
};

template <class T>
constexpr std::string_view int_name() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Codec<T> {
  static void write(Writer& w, T v) {
    if constexpr (std::is_signed_v<T>)
      w.integer(v);
    else
      w.uinteger(v);
  }
  static bool read(Reader& r, T& v) {
    if constexpr (std::is_signed_v<T>) {
      int64_t x;
      if (!r.read_signed(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), int_name<T>())) return false;
      v = static_cast<T>(x);
    } else {
      uint64_t x;
      if (!r.read_unsigned(x, std::numeric_limits<T>::max(), int_name<T>())) return false;
      v = static_cast<T>(x);
    }
    return true;
  }
};

template <>
struct Codec<float> {
  static void write(Writer& w, float v) { w.f32(v); }
  static bool read(Reader& r, float& v) { return r.read_f32(v); }
};

template <>
struct Codec<double> {
  static void write(Writer& w, double v) { w.f64(v); }
  static bool read(Reader& r, double& v) { return r.read_f64(v); }
};

template <>
struct Codec<std::string> {
  static void write(Writer& w, const std::string& v) { w.string(v); }
  static bool read(Reader& r, std::string& v) { return r.read_string(v); }
};

// One character, as a string holding exactly that character.
template <>
struct Codec<char32_t> {
  static void write(Writer& w, char32_t c);
  static bool read(Reader& r, char32_t& c);
};

// ---- Defaults --------------------------------------------------------------

// A type whose reading defaults differ from its constructor's names them in
// json_default(const T*).
template <class T>
concept HasJsonDefault = requires(const T* p) {
  { json_default(p) } -> std::convertible_to<T>;
};

// The value a read starts from: json_default when the type has one, else T{}.
template <class T>
T make_default() {
  if constexpr (HasJsonDefault<T>)
    return json_default(static_cast<const T*>(nullptr));
  else
    return T{};
}

// The reading default of a type, built once: what a read of an empty object
// gives (for records, their absent fields filled in too). "Written when not
// default" and "when not empty" compare against it.
template <class T>
const T& default_of();

// ---- Containers ------------------------------------------------------------

// A value that may be absent (std::optional, base::OptBox): null when empty.
template <class T, class Opt>
struct NullableCodec {
  static void write(Writer& w, const Opt& v) {
    if (v)
      Codec<T>::write(w, *v);
    else
      w.null();
  }
  static bool read(Reader& r, Opt& v) {
    Kind k = r.peek();
    if (k == Kind::Error) return false;
    if (k == Kind::Null) {
      v.reset();
      return r.read_null();
    }
    T t = make_default<T>();
    if (!Codec<T>::read(r, t)) return false;
    v = std::move(t);
    return true;
  }
};

template <class T>
struct Codec<std::optional<T>> : NullableCodec<T, std::optional<T>> {};

template <class T>
struct Codec<std::vector<T>> {
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const T& e : v) Codec<T>::write(w, e);
    w.end_array();
  }
  static bool read(Reader& r, std::vector<T>& v) {
    v.clear();
    if (!r.begin_array()) return false;
    while (r.next_element()) {
      v.push_back(make_default<T>());
      if (!Codec<T>::read(r, v.back())) return false;
    }
    return r.ok();
  }
};

// Byte strings: an array of integers 0..255.
template <>
struct Codec<std::vector<uint8_t>> {
  static void write(Writer& w, const std::vector<uint8_t>& v) { w.bytes(v); }
  static bool read(Reader& r, std::vector<uint8_t>& v) { return r.read_bytes(v); }
};

std::string array_of_length(size_t n);

template <class T, size_t N>
struct Codec<std::array<T, N>> {
  static void write(Writer& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const T& e : v) Codec<T>::write(w, e);
    w.end_array();
  }
  static bool read(Reader& r, std::array<T, N>& v) {
    if (!r.begin_array()) return false;
    size_t i = 0;
    while (r.next_element()) {
      if (i == N) return r.fail(msg::invalid_length(N + 1, array_of_length(N)));
      if (!Codec<T>::read(r, v[i])) return false;
      ++i;
    }
    if (!r.ok()) return false;
    if (i != N) return r.fail_at(r.pos() - 1, msg::invalid_length(i, array_of_length(N)));
    return true;
  }
};

template <class A, class B>
struct Codec<std::pair<A, B>> {
  static void write(Writer& w, const std::pair<A, B>& v) {
    w.begin_array();
    Codec<A>::write(w, v.first);
    Codec<B>::write(w, v.second);
    w.end_array();
  }
  static bool read(Reader& r, std::pair<A, B>& v) {
    constexpr std::string_view kExpected = "a tuple of size 2";
    if (!r.begin_array(kExpected)) return false;
    if (!r.next_element()) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(0, kExpected));
    if (!Codec<A>::read(r, v.first)) return false;
    if (!r.next_element()) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(1, kExpected));
    if (!Codec<B>::read(r, v.second)) return false;
    if (r.next_element()) return r.fail(msg::invalid_length(3, kExpected));
    return r.ok();
  }
};

// A map with string keys: keys in byte-wise ascending order; a key given
// twice keeps the later value.
template <class T>
struct Codec<std::map<std::string, T>> {
  static void write(Writer& w, const std::map<std::string, T>& m) {
    w.begin_object();
    for (const auto& [k, v] : m) {
      w.key(k);
      Codec<T>::write(w, v);
    }
    w.end_object();
  }
  static bool read(Reader& r, std::map<std::string, T>& m) {
    m.clear();
    if (!r.begin_object()) return false;
    std::string_view k;
    while (r.next_key(k)) {
      T& slot = m[std::string(k)];
      slot = make_default<T>();
      if (!Codec<T>::read(r, slot)) return false;
    }
    return r.ok();
  }
};

// Parses a map key written as a decimal unsigned integer; fails naming `expected`.
bool read_int_key(Reader& r, std::string_view key, uint64_t hi, std::string_view expected, uint64_t& out);

// A map with unsigned integer keys: keys as decimal strings, ascending.
template <std::unsigned_integral K, class T>
requires(!std::same_as<K, bool>) struct Codec<std::map<K, T>> {
  static void write(Writer& w, const std::map<K, T>& m) {
    w.begin_object();
    for (const auto& [k, v] : m) {
      w.key(std::to_string(k));
      Codec<T>::write(w, v);
    }
    w.end_object();
  }
  static bool read(Reader& r, std::map<K, T>& m) {
    m.clear();
    if (!r.begin_object()) return false;
    std::string_view k;
    while (r.next_key(k)) {
      uint64_t key;
      if (!read_int_key(r, k, std::numeric_limits<K>::max(), int_name<K>(), key)) return false;
      T& slot = m[static_cast<K>(key)];
      slot = make_default<T>();
      if (!Codec<T>::read(r, slot)) return false;
    }
    return r.ok();
  }
};

template <class T>
struct Codec<base::Box<T>> {
  static void write(Writer& w, const base::Box<T>& v) { Codec<T>::write(w, *v); }
  static bool read(Reader& r, base::Box<T>& v) { return Codec<T>::read(r, *v); }
};

template <class T>
struct Codec<base::Shared<T>> {
  static void write(Writer& w, const base::Shared<T>& v) { Codec<T>::write(w, *v); }
  static bool read(Reader& r, base::Shared<T>& v) {
    T t = make_default<T>();
    if (!Codec<T>::read(r, t)) return false;
    v = base::Shared<T>(std::move(t));
    return true;
  }
};

// An optional record in its own allocation: null when empty.
template <class T>
struct Codec<base::OptBox<T>> : NullableCodec<T, base::OptBox<T>> {};

// ---- Enumerations ----------------------------------------------------------

// One name of an enumeration. Aliases are read but never written; the
// unknown-variant error lists every entry in table order.
template <class E>
struct EnumName {
  E value;
  std::string_view name;
  bool alias = false;
};

// json_enum(E) returns the type's name table (a std::array<EnumName<E>, N>).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  json_enum(e);
};

// The names of a table, in order, for the unknown-variant error.
template <class E>
std::span<const std::string_view> enum_names() {
  static const std::vector<std::string_view>* names = [] {
    auto* v = new std::vector<std::string_view>;
    for (const auto& n : json_enum(E{})) v->push_back(n.name);
    return v;
  }();
  return *names;
}

template <class E>
std::string_view enum_name(E v) {
  for (const auto& n : json_enum(E{}))
    if (n.value == v && !n.alias) return n.name;
  return {};
}

template <class E>
bool enum_from_name(std::string_view s, E& v) {
  for (const auto& n : json_enum(E{}))
    if (n.name == s) {
      v = n.value;
      return true;
    }
  return false;
}

inline constexpr std::string_view kVariantIdentifier = "variant identifier";

// Reads the name of a unit variant: a string, or a one-key object whose value
// is null ({"insert": null}), or also an empty object when `empty_object`.
// Gives the name and the offset where it stood.
bool read_variant_name(Reader& r, std::string& name, size_t& at, bool empty_object = false);

// An enumeration as its name; `EmptyObject` also reads {"name": {}}.
template <NamedEnum E, bool EmptyObject = false>
struct EnumCodec {
  static void write(Writer& w, E v) { w.string(enum_name(v)); }
  static bool read(Reader& r, E& v) {
    std::string name;
    size_t at;
    if (!read_variant_name(r, name, at, EmptyObject)) return false;
    if (!enum_from_name(name, v)) return r.fail_at(at, msg::unknown_variant(name, enum_names<E>()));
    return true;
  }
};

template <NamedEnum E>
struct Codec<E> : EnumCodec<E> {};

// An enumeration that is only ever written, as its name: no reader accepts
// it. Specialise Codec<E> with it; a record field of the type is skipped on
// reading like an unknown key.
template <NamedEnum E>
struct WriteOnlyEnumCodec {
  static void write(Writer& w, E v) { w.string(enum_name(v)); }
};

// A map keyed by an enumeration: keys are the names, in declaration order; an
// unknown name fails.
template <NamedEnum E, class T>
struct Codec<std::map<E, T>> {
  static void write(Writer& w, const std::map<E, T>& m) {
    w.begin_object();
    for (const auto& [k, v] : m) {
      w.key(enum_name(k));
      Codec<T>::write(w, v);
    }
    w.end_object();
  }
  static bool read(Reader& r, std::map<E, T>& m) {
    m.clear();
    if (!r.begin_object()) return false;
    std::string_view k;
    while (r.next_key(k)) {
      E key;
      if (!enum_from_name(k, key)) return r.fail_at(r.key_start(), msg::unknown_variant(k, enum_names<E>()));
      T& slot = m[key];
      slot = make_default<T>();
      if (!Codec<T>::read(r, slot)) return false;
    }
    return r.ok();
  }
};

// ---- Records ---------------------------------------------------------------

// When a field's key is written.
enum class When {
  Always,      // every time (an absent optional as null)
  Present,     // when the optional holds a value
  NotEmpty,    // when the string, list, map or record is not empty
  True,        // when the flag is true
  NotDefault,  // when the value differs from the record's reading default
};

// Whether a key may be absent on reading (then the field keeps its default).
enum class Need { Default, Required };

template <class R>
struct FieldInfo {
  std::string_view key;
  bool required = false;
  bool (*present)(const R&) = nullptr;  // nullptr: always written
  void (*write)(Writer&, const R&) = nullptr;
  bool (*read)(Reader&, R&) = nullptr;  // nullptr: written only, skipped on reading
  // Sets the field when its key was absent, for members whose type has a
  // reading default of its own; nullptr: the record's default stands.
  void (*absent)(R&) = nullptr;
};

template <class R>
struct RecordInfo {
  std::string_view name;  // for "expected struct <name>"
  std::span<const FieldInfo<R>> fields;
  // Checks a record once read; a non-empty text fails the read with it.
  std::string (*check)(const R&) = nullptr;
};

// json_record(const R*) returns the record's RecordInfo<R>.
template <class R>
concept Record = std::is_class_v<R> && requires(const R* p) {
  { json_record(p) } -> std::convertible_to<RecordInfo<R>>;
};

template <class R>
RecordInfo<R> record_info() {
  return json_record(static_cast<const R*>(nullptr));
}

template <class T>
T reading_default() {
  T v = make_default<T>();
  if constexpr (Record<T>)
    for (const auto& f : record_info<T>().fields)
      if (f.absent) f.absent(v);
  return v;
}

template <class T>
const T& default_of() {
  static const T* d = new T(reading_default<T>());
  return *d;
}

template <class M>
struct member_traits;
template <class R, class T>
struct member_traits<T R::*> {
  using record = R;
  using type = T;
};
template <auto M>
using record_of = typename member_traits<decltype(M)>::record;
template <auto M>
using member_of = typename member_traits<decltype(M)>::type;

template <class T>
bool is_empty_value(const T& v) {
  if constexpr (requires { v.empty(); })
    return v.empty();
  else
    return v == default_of<T>();
}

template <auto M, When W>
constexpr bool (*present_fn())(const record_of<M>&) {
  using R = record_of<M>;
  using T = member_of<M>;
  if constexpr (W == When::Always) {
    return nullptr;
  } else if constexpr (W == When::Present) {
    static_assert(
        requires(const T& t) { t.has_value(); }, "When::Present needs an optional");
    return [](const R& r) { return (r.*M).has_value(); };
  } else if constexpr (W == When::NotEmpty) {
    return [](const R& r) { return !is_empty_value(r.*M); };
  } else if constexpr (W == When::True) {
    static_assert(std::same_as<T, bool>, "When::True needs a flag");
    return [](const R& r) { return r.*M; };
  } else {
    return [](const R& r) { return !(r.*M == default_of<R>().*M); };
  }
}

template <auto M>
constexpr void (*absent_fn())(record_of<M>&) {
  using T = member_of<M>;
  // A record with a default of its own gives its members theirs.
  if constexpr (!HasJsonDefault<record_of<M>> && (Record<T> || HasJsonDefault<T>))
    return [](record_of<M>& r) { r.*M = default_of<T>(); };
  else
    return nullptr;
}

// Reads member M with codec C; nullptr when C only writes.
template <auto M, class C>
constexpr bool (*read_fn())(Reader&, record_of<M>&) {
  using R = record_of<M>;
  if constexpr (requires(Reader & rd, R & r) { C::read(rd, r.*M); })
    return [](Reader& rd, R& r) { return C::read(rd, r.*M); };
  else
    return nullptr;
}

// A field of record R stored in member M and written by codec C.
template <auto M, When W = When::Always, class C = Codec<member_of<M>>>
constexpr FieldInfo<record_of<M>> field(std::string_view key, Need need = Need::Default) {
  using R = record_of<M>;
  return FieldInfo<R>{
      key,
      need == Need::Required,
      present_fn<M, W>(),
      [](Writer& w, const R& r) { C::write(w, r.*M); },
      read_fn<M, C>(),
      absent_fn<M>(),
  };
}

// The same with a test of its own deciding when the key is written.
template <auto M, auto Pred, class C = Codec<member_of<M>>>
constexpr FieldInfo<record_of<M>> field_if(std::string_view key, Need need = Need::Default) {
  using R = record_of<M>;
  return FieldInfo<R>{
      key,
      need == Need::Required,
      Pred,
      [](Writer& w, const R& r) { C::write(w, r.*M); },
      read_fn<M, C>(),
      absent_fn<M>(),
  };
}

// Index of `key` among the fields, looking at `hint` first (keys usually come
// in table order); npos when the record does not know it.
template <class R>
size_t find_field(std::span<const FieldInfo<R>> fields, std::string_view key, size_t hint) {
  const size_t n = fields.size();
  for (size_t k = 0; k < n; ++k) {
    size_t i = hint + k < n ? hint + k : hint + k - n;
    if (fields[i].read && fields[i].key == key) return i;
  }
  return static_cast<size_t>(-1);
}

inline constexpr size_t kMaxFields = 64;

// Writes the members of a record (without braces), in table order.
template <class R>
void write_members(Writer& w, const R& v, const RecordInfo<R>& info) {
  for (const FieldInfo<R>& f : info.fields) {
    if (f.present && !f.present(v)) continue;
    w.key(f.key);
    f.write(w, v);
  }
}

// Runs the record's own check after a read; fails at the record's end.
template <class R>
bool check_record(Reader& r, const R& v, const RecordInfo<R>& info) {
  if (!info.check) return true;
  std::string problem = info.check(v);
  return problem.empty() || r.fail_at(r.pos() - 1, std::move(problem));
}

// Reads the members of an object whose opening brace is read. `tag`, when
// given, is the key of an enclosing tagged variant: it is not a field, and
// may occur once (`tag_seen` when it was read already).
template <class R>
bool read_members(Reader& r, R& out, const RecordInfo<R>& info, std::string_view tag = {}, bool tag_seen = false) {
  std::span<const FieldInfo<R>> fields = info.fields;
  std::bitset<kMaxFields> seen;
  size_t hint = 0;
  std::string_view key;
  while (r.next_key(key)) {
    if (!tag.empty() && key == tag) {
      if (tag_seen) return r.fail_at(r.key_start(), msg::duplicate_field(tag));
      tag_seen = true;
      if (!r.skip_value()) return false;
      continue;
    }
    size_t i = find_field(fields, key, hint);
    if (i == static_cast<size_t>(-1)) {
      if (!r.skip_value()) return false;
      continue;
    }
    if (seen[i]) return r.fail_at(r.key_start(), msg::duplicate_field(key));
    seen[i] = true;
    hint = i + 1;
    if (!fields[i].read(r, out)) return false;
  }
  if (!r.ok()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (seen[i]) continue;
    if (fields[i].required) return r.fail_at(r.pos() - 1, msg::missing_field(fields[i].key));
    if (fields[i].absent) fields[i].absent(out);
  }
  return check_record(r, out, info);
}

std::string struct_with_elements(std::string_view name, size_t n);
extern const std::string_view kFewerElements;

// Reads the remaining elements of an array as the fields in table order,
// starting at field `first`.
template <class R>
bool read_array_members(Reader& r, R& out, const RecordInfo<R>& info, size_t first = 0) {
  std::span<const FieldInfo<R>> fields = info.fields;
  size_t i = first;
  while (r.next_element()) {
    while (i < fields.size() && !fields[i].read) ++i;
    if (i >= fields.size()) return r.fail(msg::invalid_length(i + 1, kFewerElements));
    if (!fields[i].read(r, out)) return false;
    ++i;
  }
  if (!r.ok()) return false;
  for (size_t k = i; k < fields.size(); ++k) {
    if (fields[k].required)
      return r.fail_at(r.pos() - 1, msg::invalid_length(i, struct_with_elements(info.name, fields.size())));
    if (fields[k].absent) fields[k].absent(out);
  }
  return check_record(r, out, info);
}

template <class R>
std::string expected_struct(const RecordInfo<R>& info) {
  return "struct " + std::string(info.name);
}

// Reads a record from an object (or an array of its values in table order),
// starting from its reading default.
template <class R>
bool read_record(Reader& r, R& out, const RecordInfo<R>& info) {
  Kind k = r.peek();
  if (k == Kind::Error) return false;
  out = make_default<R>();
  if (k == Kind::Array) {
    r.begin_array();
    return read_array_members(r, out, info);
  }
  if (k != Kind::Object) return r.type_error(expected_struct(info));
  r.begin_object();
  return read_members(r, out, info);
}

template <Record R>
struct Codec<R> {
  static void write(Writer& w, const R& v) {
    w.begin_object();
    write_members(w, v, record_info<R>());
    w.end_object();
  }
  static bool read(Reader& r, R& v) { return read_record(r, v, record_info<R>()); }
};

// ---- Internally tagged variants --------------------------------------------

// The tag key and the variant names, one per alternative of the std::variant
// in order. Every alternative is a Record (possibly without fields).
struct TaggedInfo {
  std::string_view tag;   // "kind", "type", "t"
  std::string_view name;  // for "expected internally tagged enum <name>"
  std::span<const std::string_view> names;
};

template <class V>
concept Tagged = requires(const V* p) {
  { json_tagged(p) } -> std::convertible_to<TaggedInfo>;
};

bool read_tag(Reader& r, std::string& name, size_t& at);

template <class V>
struct TaggedCodec;

template <class... A>
struct TaggedCodec<std::variant<A...>> {
  using V = std::variant<A...>;
  static TaggedInfo info() { return json_tagged(static_cast<const V*>(nullptr)); }

  static void write(Writer& w, const V& v) {
    TaggedInfo ti = info();
    w.begin_object();
    w.key(ti.tag);
    w.string(ti.names[v.index()]);
    std::visit([&](const auto& a) { write_members(w, a, record_info<std::decay_t<decltype(a)>>()); }, v);
    w.end_object();
  }

  template <size_t I>
  static bool read_alt(Reader& r, V& v, bool array, std::string_view tag, bool tag_seen) {
    using T = std::variant_alternative_t<I, V>;
    auto& a = v.template emplace<I>(make_default<T>());
    if (array) return read_array_members(r, a, record_info<T>());
    return read_members(r, a, record_info<T>(), tag, tag_seen);
  }

  static bool read(Reader& r, V& v) {
    TaggedInfo ti = info();
    Kind k = r.peek();
    if (k == Kind::Error) return false;
    std::string name;
    size_t at = 0;
    bool tag_first = false;
    const bool array = k == Kind::Array;
    if (array) {
      r.begin_array();
      if (!r.next_element()) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(0, "tuple variant"));
      if (!read_tag(r, name, at)) return false;
    } else {
      if (k != Kind::Object) return r.type_error("internally tagged enum " + std::string(ti.name));
      Reader::Mark m = r.mark();
      r.begin_object();
      std::string_view key;
      if (r.next_key(key) && key == ti.tag) {
        if (!read_tag(r, name, at)) return false;
        tag_first = true;
      }
      if (!r.ok()) return false;
      if (!tag_first) {
        // The tag stands later: find it, then read the object again.
        r.reset(m);
        r.begin_object();
        bool found = false;
        while (r.next_key(key)) {
          if (key == ti.tag) {
            if (found) return r.fail_at(r.key_start(), msg::duplicate_field(ti.tag));
            found = true;
            if (!read_tag(r, name, at)) return false;
          } else if (!r.skip_value()) {
            return false;
          }
        }
        if (!r.ok()) return false;
        if (!found) return r.fail_at(r.pos() - 1, msg::missing_field(ti.tag));
        r.reset(m);
        r.begin_object();
      }
    }
    size_t idx = ti.names.size();
    for (size_t i = 0; i < ti.names.size(); ++i)
      if (ti.names[i] == name) idx = i;
    if (idx == ti.names.size()) return r.fail_at(at, msg::unknown_variant(name, ti.names));
    return dispatch(r, v, idx, array, ti.tag, tag_first, std::index_sequence_for<A...>{});
  }

  template <size_t... Is>
  static bool dispatch(Reader& r, V& v, size_t idx, bool array, std::string_view tag, bool tag_seen,
                       std::index_sequence<Is...>) {
    using Fn = bool (*)(Reader&, V&, bool, std::string_view, bool);
    static constexpr Fn fns[] = {&read_alt<Is>...};
    return fns[idx](r, v, array, tag, tag_seen);
  }
};

template <Tagged V>
struct Codec<V> : TaggedCodec<V> {};

// ---- Whole values ----------------------------------------------------------

// Pretty or compact text of a value; writing into memory cannot fail.
template <Writable T>
std::string to_text(const T& v, Layout layout = Layout::Pretty) {
  Writer w(layout);
  Codec<T>::write(w, v);
  return w.take();
}

// Streams a value into a sink; the sink's first error ends the write.
template <Writable T>
std::expected<void, std::string> write_to(const T& v, Layout layout, Sink& sink) {
  Writer w(layout, sink);
  Codec<T>::write(w, v);
  return w.finish();
}

// The same, failing when the value nests so deep that a reader limited to
// `depth_limit` levels would refuse the text: what is written must read back.
template <Writable T>
std::expected<std::string, std::string> to_text_within(const T& v, Layout layout, unsigned depth_limit) {
  Writer w(layout);
  Codec<T>::write(w, v);
  if (w.max_depth() >= depth_limit) return std::unexpected(msg::too_deep(depth_limit));
  return w.take();
}

template <Writable T>
std::expected<void, std::string> write_to_within(const T& v, Layout layout, Sink& sink, unsigned depth_limit) {
  Writer w(layout, sink);
  Codec<T>::write(w, v);
  auto done = w.finish();
  if (!done) return done;
  if (w.max_depth() >= depth_limit) return std::unexpected(msg::too_deep(depth_limit));
  return {};
}

// Reads a value from complete JSON text: nothing but whitespace may follow.
template <Encodable T>
std::expected<T, Error> from_text(std::string_view text, unsigned depth_limit = kDepthLimit) {
  Reader r(text, depth_limit);
  T v = make_default<T>();
  if (!Codec<T>::read(r, v) || !r.finish()) return std::unexpected(*r.error());
  return v;
}

}  // namespace folimo::json
