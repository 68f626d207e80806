#include "json/codec.h"

#include <fmt/format.h>

#include <charconv>
#include "base/utf8.h"

namespace folimo::json {

const std::string_view kFewerElements = "fewer elements in array";

std::string array_of_length(size_t n) { return fmt::format("an array of length {}", n); }

std::string struct_with_elements(std::string_view name, size_t n) {
  return fmt::format("struct {} with {} elements", name, n);
}

bool read_int_key(Reader& r, std::string_view key, uint64_t hi, std::string_view expected, uint64_t& out) {
  auto res = std::from_chars(key.data(), key.data() + key.size(), out);
  if (key.empty() || res.ec != std::errc() || res.ptr != key.data() + key.size() || out > hi)
    return r.fail_at(r.key_start(), msg::invalid_value(fmt::format("string \"{}\"", key), expected));
  return true;
}

bool read_variant_name(Reader& r, std::string& name, size_t& at, bool empty_object) {
  Kind k = r.peek();
  if (k == Kind::Error) return false;
  at = r.pos();
  if (k == Kind::String) return r.read_string(name);
  if (k != Kind::Object) return r.type_error(kVariantIdentifier);
  // {"name": null}
  r.begin_object();
  std::string_view key;
  if (!r.next_key(key)) return r.ok() && r.fail_at(r.pos() - 1, msg::invalid_length(0, kVariantIdentifier));
  at = r.key_start();
  name.assign(key);
  if (empty_object && r.peek() == Kind::Object) {
    r.begin_object();
    if (r.next_key(key)) return r.fail_at(r.key_start(), msg::invalid_length(1, "an empty map"));
    if (!r.ok()) return false;
  } else if (!r.read_null()) {
    return false;
  }
  if (r.next_key(key)) return r.fail_at(r.key_start(), msg::invalid_length(2, kVariantIdentifier));
  return r.ok();
}

void Codec<char32_t>::write(Writer& w, char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  w.string(s);
}

bool Codec<char32_t>::read(Reader& r, char32_t& c) {
  constexpr std::string_view kCharacter = "a character";
  Kind k = r.peek();
  if (k == Kind::Error) return false;
  if (k != Kind::String) return r.type_error(kCharacter);
  const size_t at = r.pos();
  std::string_view s;
  if (!r.read_string_view(s)) return false;
  auto d = base::utf8::decode(s, 0);
  if (!d || d->len != s.size()) return r.fail_at(at, msg::invalid_value(fmt::format("string \"{}\"", s), kCharacter));
  c = d->cp;
  return true;
}

bool read_tag(Reader& r, std::string& name, size_t& at) {
  Kind k = r.peek();
  if (k == Kind::Error) return false;
  at = r.pos();
  return r.read_string(name, kVariantIdentifier);
}

}  // namespace folimo::json
