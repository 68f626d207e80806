#include "engine/cmd/find_pattern.h"

#include <fmt/format.h>

#include "base/utf8.h"
#include "engine/cmd/nu_arabic_fold.h"

namespace folimo::engine::cmd::find_pattern {

namespace {

using Fail = std::unexpected<std::string>;

constexpr std::string_view kAnyInPara = "[^\\r\\x{1D}]";
// Word characters for word edges: letters, digits, marks (Arabic diacritics
// sit inside words) and the low line. PCRE2's \b knows no marks.
constexpr std::string_view kWordChar = "[\\p{L}\\p{N}\\p{M}_]";

std::string word_start() { return fmt::format("(?<!{0})(?={0})", kWordChar); }
std::string word_end() { return fmt::format("(?<={0})(?!{0})", kWordChar); }
std::string word_edge() { return fmt::format("(?:{}|{})", word_start(), word_end()); }

std::u32string decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto d = base::utf8::decode(s, i);
    if (!d) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(d->cp);
    i += d->len;
  }
  return out;
}

std::string utf8(char32_t c) {
  std::string s;
  base::utf8::append(s, c);
  return s;
}
std::string utf8(const std::u32string& s, size_t a, size_t b) {
  std::string out;
  for (size_t i = a; i < b && i < s.size(); ++i) base::utf8::append(out, s[i]);
  return out;
}

bool is_punct(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) ||
         (c >= 0x2010 && c <= 0x2027) || c == 0xA1 || c == 0xAB || c == 0xBB || c == 0xBF;
}
bool is_blank(char32_t c) { return c == '\t' || c == ' ' || c == 0xA0; }
bool is_white(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool marks_paragraph(char32_t code) { return code == 'p' || code == 'b'; }

// One count part: none when blank, else a number up to kMaxCount.
std::expected<std::optional<uint64_t>, std::string> count(const std::u32string& part, const std::string& whole) {
  size_t a = 0, b = part.size();
  while (a < b && is_white(part[a])) ++a;
  while (b > a && is_white(part[b - 1])) --b;
  if (a == b) return std::optional<uint64_t>{};
  if (part[a] == '+') ++a;
  if (a == b) return Fail(fmt::format("{{{}}} is not a valid count", whole));
  uint64_t n = 0;
  for (size_t i = a; i < b; ++i) {
    if (part[i] < '0' || part[i] > '9') return Fail(fmt::format("{{{}}} is not a valid count", whole));
    n = std::min<uint64_t>(n * 10 + (part[i] - '0'), kMaxCount + 1);
  }
  if (n > kMaxCount) return Fail(fmt::format("counts go up to {}", kMaxCount));
  return std::optional<uint64_t>(n);
}

std::expected<std::string, std::string> braces(const std::u32string& inner) {
  std::string whole = utf8(inner, 0, inner.size());
  size_t sep = inner.find_first_of(U",;");
  if (sep == std::u32string::npos) {
    auto n = count(inner, whole);
    if (!n) return Fail(n.error());
    if (!*n) return Fail(fmt::format("{{{}}} is not a valid count", whole));
    return fmt::format("{{{}}}", **n);
  }
  auto lo = count(inner.substr(0, sep), whole);
  if (!lo) return Fail(lo.error());
  auto hi = count(inner.substr(sep + 1), whole);
  if (!hi) return Fail(hi.error());
  uint64_t min = lo->value_or(0);
  if (!*hi) return fmt::format("{{{},}}", min);
  if (**hi < min) return Fail(fmt::format("{{{}}} is not a valid count", whole));
  return fmt::format("{{{},{}}}", min, **hi);
}

std::expected<std::string, std::string> klass(const std::u32string& inner) {
  size_t i = 0;
  bool neg = !inner.empty() && inner[0] == '!';
  if (neg) ++i;
  if (i >= inner.size()) return Fail("[ ] needs at least one character");
  std::string out = neg ? "[^\\r\\x{1D}" : "[";
  while (i < inner.size()) {
    char32_t c = inner[i];
    if (c == '\\' && i + 1 < inner.size()) {
      c = inner[++i];
    }
    if (i + 2 < inner.size() && inner[i + 1] == '-') {
      char32_t hi = inner[i + 2];
      if (hi == '\\' && i + 3 < inner.size()) {
        hi = inner[i + 3];
        ++i;
      }
      if (hi < c) return Fail(fmt::format("[{}-{}] is not in ascending order", utf8(c), utf8(hi)));
      out += lit(c) + "-" + lit(hi);
      i += 3;
      continue;
    }
    out += lit(c);
    ++i;
  }
  return out + "]";
}

std::expected<Compiled, std::string> wildcard(const std::u32string& t) {
  Compiled c;
  std::string& out = c.pattern;
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t ch = t[i];
    switch (ch) {
      case '?':
        out += kAnyInPara;
        break;
      case '*':
        out += fmt::format("{}*?", kAnyInPara);
        break;
      case '@':
        out += "+";
        break;
      case '<':
        out += word_start();
        break;
      case '>':
        out += word_end();
        break;
      case '(':
      case ')':
        out += static_cast<char>(ch);
        break;
      case '{': {
        size_t close = t.find('}', i + 1);
        if (close == std::u32string::npos) return Fail("a { needs a closing }");
        auto b = braces(t.substr(i + 1, close - i - 1));
        if (!b) return Fail(b.error());
        out += *b;
        i = close;
        break;
      }
      case '[': {
        size_t close = t.find(']', i + 1);
        if (close == std::u32string::npos) return Fail("a [ needs a closing ]");
        auto k = klass(t.substr(i + 1, close - i - 1));
        if (!k) return Fail(k.error());
        out += *k;
        i = close;
        break;
      }
      case '\\':
        if (i + 1 >= t.size()) {
          out += "\\\\";
        } else if (t[i + 1] >= '0' && t[i + 1] <= '9') {
          return Fail("back-references (\\1) work in Replace with, not in Find what");
        } else {
          out += lit(t[++i]);
        }
        break;
      case '^':
        if (i + 1 < t.size()) {
          if (auto code = find_code(t[i + 1])) {
            out += *code;
            c.crosses_paragraphs |= marks_paragraph(t[i + 1]);
            ++i;
            break;
          }
          if (auto num = numeric_code(t, i + 1)) {
            out += lit(num->first);
            c.crosses_paragraphs |= num->first == U'\r';
            i += num->second;
            break;
          }
        }
        out += "\\^";
        break;
      default:
        out += lit(ch);
    }
  }
  return c;
}

Compiled special(const std::u32string& t, const Options& o) {
  Compiled c;
  std::vector<std::string> elements;
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t ch = t[i];
    if (ch == '^' && i + 1 < t.size()) {
      if (auto code = find_code(t[i + 1])) {
        elements.emplace_back(*code);
        c.crosses_paragraphs |= marks_paragraph(t[i + 1]);
        ++i;
        continue;
      }
      if (auto num = numeric_code(t, i + 1)) {
        elements.push_back(lit(num->first));
        c.crosses_paragraphs |= num->first == U'\r';
        i += num->second;
        continue;
      }
    }
    if (o.ignore_punct && is_punct(ch)) continue;
    if (o.ignore_space && is_blank(ch)) continue;
    if (o.loose_arabic && nu_arabic_fold::is_ignorable(ch)) continue;
    if (o.loose_arabic)
      if (auto a = nu_arabic_fold::atom(ch)) {
        elements.emplace_back(*a);
        continue;
      }
    elements.push_back(lit(ch));
  }
  std::vector<std::string> seps;
  if (o.ignore_punct) seps.emplace_back(o.ignore_space ? "[\\p{P} \\t\\x{A0}]" : "\\p{P}");
  if (o.ignore_space && !o.ignore_punct) seps.emplace_back("[ \\t\\x{A0}]");
  if (o.loose_arabic) seps.emplace_back(nu_arabic_fold::ignorable_class());
  std::string glue;
  if (seps.size() == 1) glue = seps[0] + "*";
  if (seps.size() > 1) {
    std::string alt;
    for (size_t i = 0; i < seps.size(); ++i) alt += (i ? "|" : "") + seps[i];
    glue = fmt::format("(?:{})*", alt);
  }
  if (o.loose_arabic && !elements.empty()) {
    std::string text = utf8(t, 0, t.size());
    auto [conj, letters] = nu_arabic_fold::leading_word(text);
    if (conj)
      elements[0] = fmt::format("(?:{})?", elements[0]);
    else if (letters > 2 && (o.whole_word || o.match_prefix))
      elements[0] = fmt::format("(?:[وف]{}*)?{}", nu_arabic_fold::ignorable_class(), elements[0]);
  }
  for (size_t i = 0; i < elements.size(); ++i) c.pattern += (i ? glue : "") + elements[i];
  if (o.loose_arabic) c.pattern += fmt::format("{}*", nu_arabic_fold::ignorable_class());
  return c;
}

}  // namespace

std::string lit(char32_t c) {
  if (c == '\r') return "\\r";
  static constexpr std::u32string_view kMeta = U"\\.+*?()|[]{}^$#&-~";
  std::string out;
  if (kMeta.find(c) != std::u32string_view::npos) out += '\\';
  base::utf8::append(out, c);
  return out;
}

std::optional<std::string_view> find_code(char32_t c) {
  switch (c) {
    case 'p':
      return "\\r";
    case 'b':
      return "\\x{1D}";
    case 't':
      return "\\t";
    case 'l':
      return "\\n";
    case 'm':
      return "\\x{0C}";
    case 'n':
      return "\\x{0E}";
    case 's':
      return "\\x{A0}";
    case '-':
      return "\\x{AD}";
    case '~':
      return "\\x{2011}";
    case '+':
      return "\\x{2014}";
    case '=':
      return "\\x{2013}";
    case 'g':
      return "\\x{FFFC}";
    case '?':
      return "[^\\r\\x{1D}]";
    case '#':
      return "[0-9]";
    case '$':
      return "\\p{L}";
    case 'w':
      return "[ \\t\\x{A0}]+";
    case '^':
      return "\\^";
    case '%':
      return "§";
    case 'v':
      return "¶";
    default:
      return std::nullopt;
  }
}

std::optional<std::pair<char32_t, size_t>> numeric_code(const std::u32string& chars, size_t i) {
  size_t start = i;
  bool u = i < chars.size() && chars[i] == 'u';
  if (u) ++i;
  size_t max_digits = u ? 5 : 4;
  uint32_t n = 0;
  size_t digits = 0;
  while (i < chars.size() && digits < max_digits && chars[i] >= '0' && chars[i] <= '9') {
    n = n * 10 + (chars[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  char32_t c;
  switch (n) {
    case 9:
      c = '\t';
      break;
    case 11:
      c = '\n';
      break;
    case 12:
      c = 0x0C;
      break;
    case 13:
      c = '\r';
      break;
    case 14:
      c = 0x0E;
      break;
    case 30:
      c = 0x2011;
      break;
    case 31:
      c = 0xAD;
      break;
    default:
      if (n < 32 || (n >= 127 && n <= 159)) return std::nullopt;
      if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
      c = n;
  }
  return std::pair{c, i - start};
}

std::expected<Compiled, std::string> compile(std::string_view find, const Options& o) {
  std::u32string t = decode(find);
  if (t.size() > kMaxFindChars)
    return Fail(fmt::format("the Find what text is longer than {} characters", kMaxFindChars));
  Compiled c;
  if (o.regex) {
    c.pattern = std::string(find);
  } else if (o.plain) {
    for (char32_t ch : t) c.pattern += lit(ch);
  } else if (o.wildcards) {
    auto w = wildcard(t);
    if (!w) return w;
    w->ignore_case = false;
    return w;
  } else {
    c = special(t, o);
  }
  if (o.whole_word || (o.match_prefix && o.match_suffix))
    c.pattern = fmt::format("{0}(?:{1}){0}", word_edge(), c.pattern);
  else if (o.match_prefix)
    c.pattern = fmt::format("{}(?:{})", word_edge(), c.pattern);
  else if (o.match_suffix)
    c.pattern = fmt::format("(?:{}){}", c.pattern, word_edge());
  c.ignore_case = !o.match_case;
  return c;
}

std::vector<Piece> parse_replace(std::string_view with, const Options& o) {
  if (o.regex || o.plain) return {Literal{std::string(with)}};
  std::u32string t = decode(with);
  std::vector<Piece> out;
  std::string text;
  auto flush = [&] {
    if (!text.empty()) out.emplace_back(Literal{std::move(text)});
    text.clear();
  };
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t c = t[i];
    if (c == '\\' && o.wildcards && i + 1 < t.size()) {
      char32_t n = t[++i];
      if (n >= '1' && n <= '9') {
        flush();
        out.emplace_back(Group{static_cast<uint32_t>(n - '0')});
      } else {
        base::utf8::append(text, n);
      }
      continue;
    }
    if (c == '^' && i + 1 < t.size()) {
      char32_t n = t[i + 1];
      std::optional<std::string_view> as_text;
      switch (n) {
        case '&':
          flush();
          out.emplace_back(WholeMatch{});
          ++i;
          continue;
        case 'c':
          flush();
          out.emplace_back(Clipboard{});
          ++i;
          continue;
        case 'p':
          as_text = "\r";
          break;
        case 't':
          as_text = "\t";
          break;
        case 'l':
          as_text = "\n";
          break;
        case 'm':
          as_text = "\x0C";
          break;
        case 'n':
          as_text = "\x0E";
          break;
        case 's':
          as_text = "\u00A0";
          break;
        case '-':
          as_text = "\u00AD";
          break;
        case '~':
          as_text = "\u2011";
          break;
        case '+':
          as_text = "\u2014";
          break;
        case '=':
          as_text = "\u2013";
          break;
        case '%':
          as_text = "§";
          break;
        case 'v':
          as_text = "¶";
          break;
        case '^':
          as_text = "^";
          break;
        default:
          break;
      }
      if (as_text) {
        text += *as_text;
        ++i;
        continue;
      }
      if (auto num = numeric_code(t, i + 1)) {
        base::utf8::append(text, num->first);
        i += num->second;
        continue;
      }
    }
    base::utf8::append(text, c);
  }
  flush();
  return out;
}

namespace {
std::string section_to_para(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\x1D') c = '\r';
  return out;
}
}  // namespace

std::string expand(const std::vector<Piece>& pieces, std::string_view found,
                   const std::function<std::optional<std::string_view>(uint32_t)>& group, std::string_view clipboard) {
  std::string out;
  for (const Piece& p : pieces) {
    if (auto* l = std::get_if<Literal>(&p)) {
      out += l->text;
    } else if (std::holds_alternative<WholeMatch>(p)) {
      out += section_to_para(found);
    } else if (auto* g = std::get_if<Group>(&p)) {
      if (auto t = group(g->n)) out += section_to_para(*t);
    } else {
      std::string clip;
      for (size_t i = 0; i < clipboard.size(); ++i) {
        if (clipboard[i] == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n') {
          clip += '\r';
          ++i;
        } else {
          clip += clipboard[i] == '\n' ? '\r' : clipboard[i];
        }
      }
      out += clip;
    }
  }
  return out;
}

}  // namespace folimo::engine::cmd::find_pattern
