#include "proof/uni.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/utf8.h"

namespace folimo::proof::uni {

bool is_alpha(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC); }
bool is_numeric(char32_t c) { return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE; }
bool is_upper(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE); }
bool is_lower(char32_t c) { return u_hasBinaryProperty(UChar32(c), UCHAR_LOWERCASE); }
bool is_white(char32_t c) { return base::is_white_space(c); }
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

namespace {
bool ascii(std::string_view s) {
  for (char c : s)
    if (uint8_t(c) >= 0x80) return false;
  return true;
}
}  // namespace

std::string lower(std::string_view s) {
  if (ascii(s)) return base::ascii_lower(s);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string upper(std::string_view s) {
  if (ascii(s)) return base::ascii_upper(s);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string upper_char(char32_t c) {
  std::string one;
  base::utf8::append(one, c);
  return upper(one);
}

char32_t lower_first(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  std::string one;
  base::utf8::append(one, c);
  std::string l = lower(one);
  auto d = base::utf8::decode(l, 0);
  return d ? d->cp : c;
}

std::string fold_quotes(std::string_view w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size();) {
    auto d = base::char_at(w, i);
    if (d.cp == 0x2019)
      out += '\'';
    else
      out.append(w.substr(i, d.len));
    i += d.len;
  }
  return out;
}

std::u32string chars(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto d = base::char_at(s, i);
    out.push_back(d.cp);
    i += d.len;
  }
  return out;
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) base::utf8::append(out, c);
  return out;
}

}  // namespace folimo::proof::uni
