#include "doc/eq.h"

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::doc::eq {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool wide(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> ranges[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
      {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
  for (auto [a, b] : ranges)
    if (c >= a && c <= b) return true;
  return false;
}

}  // namespace

std::optional<EncloseShape> enclose_shape_from_symbol(std::string_view symbol) {
  std::string_view t = base::trim_white(symbol);
  if (t.empty() || base::utf8::next_char_start(t, 0) != t.size()) return std::nullopt;
  char32_t c = base::char_at(t, 0).cp;
  switch (c) {
    case 0x25CB:
    case 0x25E6:
    case 0x25EF:
    case 0x2B58:
    case 0x3007:
      return EncloseShape::circle;
    case 0x25A1:
    case 0x25A2:
    case 0x25FB:
    case 0x25FD:
    case 0x2B1C:
      return EncloseShape::square;
    case 0x22BF:
    case 0x25B3:
    case 0x25B5:
      return EncloseShape::triangle;
    case 0x22C4:
    case 0x25C7:
    case 0x25CA:
    case 0x2B26:
      return EncloseShape::diamond;
    default:
      return std::nullopt;
  }
}

std::optional<EncloseShape> enclose_shape_parse(std::string_view name) {
  std::string_view t = base::trim_white(name);
  constexpr std::pair<std::string_view, EncloseShape> names[] = {{"circle", EncloseShape::circle},
                                                                 {"square", EncloseShape::square},
                                                                 {"triangle", EncloseShape::triangle},
                                                                 {"diamond", EncloseShape::diamond}};
  for (auto [n, s] : names)
    if (base::eq_ignore_ascii_case(t, n)) return s;
  return std::nullopt;
}

std::optional<EncloseStyle> enclose_style_parse(std::string_view name) {
  std::string_view t = base::trim_white(name);
  if (base::eq_ignore_ascii_case(t, "shrink")) return EncloseStyle::shrink;
  if (base::eq_ignore_ascii_case(t, "enlarge")) return EncloseStyle::enlarge;
  return std::nullopt;
}

std::string_view enclose_symbol(EncloseShape shape) {
  switch (shape) {
    case EncloseShape::circle:
      return "\u25CB";
    case EncloseShape::square:
      return "\u25A1";
    case EncloseShape::triangle:
      return "\u25B3";
    case EncloseShape::diamond:
      return "\u25C7";
  }
  return "\u25CB";
}

std::string Enclosure::word_instr() const {
  std::string out = "eq \\o\\ac(";
  out += enclose_symbol(shape);
  out += ',';
  for (char c : text) {
    if (c == '(' || c == ')' || c == ',' || c == ';' || c == '\\') out += '\\';
    out += c;
  }
  out += ')';
  return out;
}

std::string arg_text(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    char c = raw[i];
    if (c == '(' || c == ')') {
      ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= raw.size()) break;
    char n = raw[i + 1];
    if (n == '(' || n == ')' || n == ',' || n == ';' || n == '\\') {
      out += n;
      i += 2;
      continue;
    }
    // A nested switch: its letters, spaces and a number are skipped.
    i += 1;
    while (i < raw.size() && letter(raw[i])) ++i;
    while (i < raw.size() && raw[i] == ' ') ++i;
    while (i < raw.size() && ((raw[i] >= '0' && raw[i] <= '9') || raw[i] == '-' || raw[i] == '.')) ++i;
  }
  return out;
}

std::optional<Overstrike> parse_overstrike(std::string_view in) {
  size_t i = 0;
  auto skip = [&] {
    while (i < in.size() && space(in[i])) ++i;
  };
  skip();
  size_t w = i;
  while (i < in.size() && !space(in[i]) && in[i] != '\\') ++i;
  if (!base::eq_ignore_ascii_case(in.substr(w, i - w), "eq")) return std::nullopt;
  skip();
  if (i + 1 >= in.size() || in[i] != '\\' || (in[i + 1] != 'o' && in[i + 1] != 'O')) return std::nullopt;
  i += 2;
  Overstrike o;
  for (;;) {
    skip();
    if (i >= in.size()) return std::nullopt;
    if (in[i] == '\\') {
      if (i + 3 > in.size()) return std::nullopt;
      std::string_view sw = in.substr(i + 1, 2);
      if (base::eq_ignore_ascii_case(sw, "al"))
        o.align = 0;
      else if (base::eq_ignore_ascii_case(sw, "ac"))
        o.align = 1;
      else if (base::eq_ignore_ascii_case(sw, "ar"))
        o.align = 2;
      else
        return std::nullopt;
      i += 3;
      continue;
    }
    if (in[i] == '(') break;
    return std::nullopt;
  }
  ++i;
  std::string raw;
  int depth = 0;
  auto add = [&] {
    if (o.args.size() < kMaxOverstrikeArgs) o.args.push_back(arg_text(raw));
    raw.clear();
  };
  while (i < in.size()) {
    char c = in[i];
    if (c == '(') {
      raw += c;
      ++depth;
    } else if (c == ')') {
      if (depth == 0) {
        add();
        return o;
      }
      raw += c;
      --depth;
    } else if ((c == ',' || c == ';') && depth == 0) {
      add();
      depth = 0;
    } else if (c == '\\') {
      raw += c;
      if (i + 1 < in.size()) raw += in[++i];
    } else {
      raw += c;
    }
    ++i;
  }
  return std::nullopt;
}

std::optional<Enclosure> Enclosure::parse(std::string_view instr) {
  auto o = parse_overstrike(instr);
  if (!o || o->args.size() != 2) return std::nullopt;
  Enclosure e;
  if (auto s = enclose_shape_from_symbol(o->args[0])) {
    e.shape = *s;
    e.text = o->args[1];
  } else if (auto s2 = enclose_shape_from_symbol(o->args[1])) {
    e.shape = *s2;
    e.text = o->args[0];
  } else {
    return std::nullopt;
  }
  if (base::trim_white(e.text).empty()) return std::nullopt;
  size_t close = instr.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  e.enlarge = base::eq_ignore_ascii_case(base::trim_white(instr.substr(close + 1)), "\\* enlarge");
  return e;
}

bool fits_enclosure(std::string_view text) {
  std::vector<char32_t> cs;
  for (size_t i = 0; i < text.size();) {
    auto d = base::char_at(text, i);
    i += std::max<size_t>(d.len, 1);
    char32_t c = d.cp;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC) return false;
    cs.push_back(c);
    if (cs.size() > 2) return false;
  }
  if (cs.size() == 1) return true;
  if (cs.size() == 2) return !wide(cs[0]) && !wide(cs[1]);
  return false;
}

}  // namespace folimo::doc::eq
