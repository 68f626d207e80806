#include "doc/link.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::doc::link {
namespace {

bool scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme in lower case, or none.
std::optional<std::string> scheme_of(std::string_view s) {
  size_t colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view sc = s.substr(0, colon);
  bool letter = (sc[0] >= 'a' && sc[0] <= 'z') || (sc[0] >= 'A' && sc[0] <= 'Z');
  if (!letter) return std::nullopt;
  for (char c : sc)
    if (!scheme_char(c)) return std::nullopt;
  return base::ascii_lower(sc);
}

bool allowed_scheme(std::string_view s) { return s == "http" || s == "https" || s == "mailto"; }

// The target without controls, spaces and DEL.
std::string without_controls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u > 0x20 && u != 0x7F) out.push_back(c);
  }
  return out;
}

// The target with the character references that an HTML reader would decode
// (numeric ones, "&colon;", "&Tab;", "&NewLine;", "&sol;", "&bsol;", "&amp;"), decoded.
std::string decode_references(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&colon;", ':'}, {"&tab;", '\t'}, {"&newline;", '\n'}, {"&sol;", '/'}, {"&bsol;", '\\'}, {"&amp;", '&'}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out.push_back(s[i++]);
      continue;
    }
    std::string_view rest = s.substr(i);
    bool named = false;
    for (const auto& [name, ch] : kNamed) {
      if (rest.size() >= name.size() && base::eq_ignore_ascii_case(rest.substr(0, name.size()), name)) {
        out.push_back(ch);
        i += name.size();
        named = true;
        break;
      }
    }
    if (named) continue;
    if (rest.size() > 2 && rest[1] == '#') {
      bool hex = rest[2] == 'x' || rest[2] == 'X';
      size_t b = hex ? 3 : 2, e = b;
      while (e < rest.size() && (hex ? std::isxdigit(static_cast<unsigned char>(rest[e]))
                                     : std::isdigit(static_cast<unsigned char>(rest[e]))))
        ++e;
      uint64_t v = 0;
      auto r = std::from_chars(rest.data() + b, rest.data() + e, v, hex ? 16 : 10);
      if (e > b && r.ec == std::errc() && v > 0 && v <= 0x10FFFF) {
        base::utf8::append(out, static_cast<char32_t>(v));
        i += e + (e < rest.size() && rest[e] == ';' ? 1 : 0);
        continue;
      }
    }
    out.push_back(s[i++]);
  }
  return out;
}

bool safe_plain(std::string_view target) {
  std::string t = without_controls(target);
  std::string slashed = t;
  for (char& c : slashed)
    if (c == '\\') c = '/';
  if (slashed.starts_with("//")) return false;
  if (auto sc = scheme_of(t)) return allowed_scheme(*sc);
  return !t.empty();
}

constexpr int kMaxDecodePasses = 4;

}  // namespace

bool is_safe_href(std::string_view target) {
  if (!safe_plain(target)) return false;
  // A reader may decode character references before it looks at the scheme:
  // the decoded forms must pass too.
  std::string t(target);
  for (int i = 0; i < kMaxDecodePasses && t.find('&') != std::string::npos; ++i) {
    std::string d = decode_references(t);
    if (d == t) break;
    if (!safe_plain(d)) return false;
    t = std::move(d);
  }
  return true;
}

bool is_web_or_mail_link(std::string_view target) {
  size_t colon = target.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view sc = target.substr(0, colon);
  return base::eq_ignore_ascii_case(sc, "http") || base::eq_ignore_ascii_case(sc, "https") ||
         base::eq_ignore_ascii_case(sc, "mailto");
}

}  // namespace folimo::doc::link
