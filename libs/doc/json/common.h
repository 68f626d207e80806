#pragma once
// The document model's JSON form: what every record shares. Enumerations
// are written through their text tables (doc/vocab.h), so the JSON names and
// the names used elsewhere come from one place; colours have a form of their
// own: [r, g, b] written, also "RRGGBB" or "#RRGGBB" read.

#include <array>
#include <string_view>

#include "doc/props_color.h"
#include "doc/vocab.h"
#include "json/codec.h"

namespace folimo::doc {

template <class E>
concept HasEnumText = requires {
  EnumText<E>::items;
};

// The JSON name table of an enumeration, built from its text table.
template <HasEnumText E>
const auto& json_enum(E) {
  static const auto table = [] {
    std::array<json::EnumName<E>, EnumText<E>::items.size()> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = {EnumText<E>::items[i].first, EnumText<E>::items[i].second};
    return t;
  }();
  return table;
}

// Enumerations declared in nested namespaces find the table the same way.
namespace math {
using doc::json_enum;
}

// Names read from JSON that later become file or package part names. A media
// name is a plain file name: not empty, no "..", no slash or backslash, no
// drive prefix, no control characters. A kept package part name may use "/"
// between its folders but is otherwise held to the same rules and may not
// start with "/".
bool is_safe_media_name(std::string_view name);
bool is_safe_part_name(std::string_view name);

inline constexpr std::string_view kMediaNameExpected = "a media name without a path";
inline constexpr std::string_view kPartNameExpected = "a package part name inside the package";

// What a colour may be given as, for error texts.
inline constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";

namespace json_detail {

inline bool unsafe_chars(std::string_view s) {
  if (s.empty() || s.find("..") != std::string_view::npos || s.find('\\') != std::string_view::npos) return true;
  if (s.size() >= 2 && s[1] == ':') return true;  // a drive prefix
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

}  // namespace json_detail

inline bool is_safe_media_name(std::string_view name) {
  return !json_detail::unsafe_chars(name) && name.find('/') == std::string_view::npos;
}

inline bool is_safe_part_name(std::string_view name) {
  if (json_detail::unsafe_chars(name) || name.front() == '/' || name.back() == '/') return false;
  return name.find("//") == std::string_view::npos;
}

// A string field holding a name that is checked on reading.
template <bool (*Safe)(std::string_view), const std::string_view* Expected>
struct CheckedName {
  static void write(json::Writer& w, const std::string& s) { w.string(s); }
  static bool read(json::Reader& r, std::string& s) {
    json::Kind k = r.peek();
    if (k == json::Kind::Error) return false;
    const size_t at = r.pos();
    if (!r.read_string(s)) return false;
    if (!Safe(s)) return r.fail_at(at, json::msg::invalid_value("string \"" + s + "\"", *Expected));
    return true;
  }
};
using MediaName = CheckedName<&is_safe_media_name, &kMediaNameExpected>;

}  // namespace folimo::doc

namespace folimo::json {

template <>
struct Codec<doc::Rgb> {
  static void write(Writer& w, const doc::Rgb& c) {
    w.begin_array();
    w.uinteger(c.r);
    w.uinteger(c.g);
    w.uinteger(c.b);
    w.end_array();
  }
  static bool read(Reader& r, doc::Rgb& c) {
    Kind k = r.peek();
    if (k == Kind::Error) return false;
    if (k == Kind::String) {
      const size_t at = r.pos();
      std::string_view s;
      if (!r.read_string_view(s)) return false;
      auto parsed = doc::Rgb::parse(s);
      if (!parsed) return r.fail_at(at, msg::invalid_value("string \"" + std::string(s) + "\"", doc::kRgbExpected));
      c = *parsed;
      return true;
    }
    if (k != Kind::Array) return r.type_error(doc::kRgbExpected);
    r.begin_array();
    uint8_t v[3] = {0, 0, 0};
    size_t n = 0;
    while (r.next_element()) {
      if (n == 3) return r.fail(msg::invalid_length(4, doc::kRgbExpected));
      if (!Codec<uint8_t>::read(r, v[n])) return false;
      ++n;
    }
    if (!r.ok()) return false;
    if (n < 3) return r.fail_at(r.pos() - 1, msg::invalid_length(n, doc::kRgbExpected));
    c = {v[0], v[1], v[2]};
    return true;
  }
};

}  // namespace folimo::json
