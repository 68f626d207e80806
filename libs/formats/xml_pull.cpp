#include "formats/xml_pull.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"

namespace folimo::formats::xml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '_' || c == '-' || c == '.';
}

bool valid_xml_char(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string lossy(std::string_view bytes) {
  return base::utf8::is_valid(bytes) ? std::string(bytes) : base::utf8::to_valid_lossy(bytes);
}

std::optional<std::string> resolve_ref(std::string_view r) {
  if (r == "lt") return "<";
  if (r == "gt") return ">";
  if (r == "amp") return "&";
  if (r == "apos") return "'";
  if (r == "quot") return "\"";
  if (r.size() >= 2 && r[0] == '#') {
    uint32_t v = 0;
    std::string_view digits = r.substr(1);
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
      digits.remove_prefix(1);
      base = 16;
    }
    if (digits.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    if (ec != std::errc() || p != digits.data() + digits.size() || !valid_xml_char(v)) return std::nullopt;
    std::string out;
    base::utf8::append(out, v);
    return out;
  }
  return std::nullopt;
}

Event Reader::fault() {
  fault_ = true;
  return Event{Event::Kind::Fault, {}, {}};
}

Event Reader::next() {
  if (fault_) return Event{Event::Kind::Fault, {}, {}};
  while (true) {
    if (pos_ >= s_.size()) return Event{Event::Kind::Eof, {}, {}};
    char c = s_[pos_];
    if (c == '&') {
      size_t end = pos_ + 1;
      while (end < s_.size() && end - pos_ <= 64 && (is_name_char(s_[end]) || s_[end] == '#')) ++end;
      if (end < s_.size() && s_[end] == ';' && end > pos_ + 1) {
        std::string_view name = s_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return Event{Event::Kind::Ref, name, {}};
      }
      // A bare ampersand stays text.
      pos_ += 1;
      return Event{Event::Kind::Text, {}, s_.substr(pos_ - 1, 1)};
    }
    if (c != '<') {
      size_t end = pos_;
      while (end < s_.size() && s_[end] != '<' && s_[end] != '&') ++end;
      std::string_view raw = s_.substr(pos_, end - pos_);
      pos_ = end;
      return Event{Event::Kind::Text, {}, raw};
    }
    std::string_view rest = s_.substr(pos_);
    if (rest.starts_with("<?")) {
      size_t e = rest.find("?>");
      if (e == std::string_view::npos) return fault();
      pos_ += e + 2;
      continue;
    }
    if (rest.starts_with("<!--")) {
      size_t e = rest.find("-->", 4);
      if (e == std::string_view::npos) return fault();
      pos_ += e + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      size_t e = rest.find("]]>", 9);
      if (e == std::string_view::npos) return fault();
      std::string_view raw = rest.substr(9, e - 9);
      pos_ += e + 3;
      return Event{Event::Kind::CData, {}, raw};
    }
    if (rest.starts_with("<!")) {
      // A document type declaration, its internal subset skipped whole.
      int brackets = 0;
      size_t i = 2;
      char quote = 0;
      for (; i < rest.size(); ++i) {
        char x = rest[i];
        if (quote) {
          if (x == quote) quote = 0;
        } else if (x == '"' || x == '\'') {
          quote = x;
        } else if (x == '[') {
          ++brackets;
        } else if (x == ']') {
          --brackets;
        } else if (x == '>' && brackets <= 0) {
          break;
        }
      }
      if (i >= rest.size()) return fault();
      pos_ += i + 1;
      continue;
    }
    if (rest.starts_with("</")) {
      size_t i = 2;
      while (i < rest.size() && is_name_char(rest[i])) ++i;
      std::string_view name = rest.substr(2, i - 2);
      while (i < rest.size() && is_space(rest[i])) ++i;
      if (name.empty() || i >= rest.size() || rest[i] != '>') return fault();
      if (open_.empty() || open_.back() != name) return fault();
      open_.pop_back();
      pos_ += i + 1;
      return Event{Event::Kind::End, name, {}};
    }
    size_t i = 1;
    while (i < rest.size() && is_name_char(rest[i])) ++i;
    std::string_view name = rest.substr(1, i - 1);
    if (name.empty()) return fault();
    size_t attrs_at = i;
    char quote = 0;
    for (; i < rest.size(); ++i) {
      char x = rest[i];
      if (quote) {
        if (x == quote) quote = 0;
      } else if (x == '"' || x == '\'') {
        quote = x;
      } else if (x == '>' || x == '<') {
        break;
      }
    }
    if (i >= rest.size() || rest[i] != '>') return fault();
    bool empty = i > attrs_at && rest[i - 1] == '/';
    std::string_view region = rest.substr(attrs_at, i - attrs_at - (empty ? 1 : 0));
    pos_ += i + 1;
    if (empty) return Event{Event::Kind::Empty, name, region};
    open_.push_back(name);
    return Event{Event::Kind::Start, name, region};
  }
}

void for_attrs(std::string_view region, size_t max,
               const std::function<void(std::string_view key, std::string&& value)>& fn) {
  size_t taken = 0;
  std::vector<std::string_view> seen;  // keys taken, to drop repeated ones
  size_t i = 0;
  while (i < region.size() && taken < max) {
    while (i < region.size() && is_space(region[i])) ++i;
    if (i >= region.size()) break;
    size_t k = i;
    while (i < region.size() && is_name_char(region[i])) ++i;
    std::string_view key = region.substr(k, i - k);
    while (i < region.size() && is_space(region[i])) ++i;
    if (key.empty()) {
      // Not a name: skip to the next white space and try again.
      while (i < region.size() && !is_space(region[i])) ++i;
      continue;
    }
    if (i >= region.size() || region[i] != '=') continue;  // a name without a value
    ++i;
    while (i < region.size() && is_space(region[i])) ++i;
    if (i >= region.size() || (region[i] != '"' && region[i] != '\'')) {
      while (i < region.size() && !is_space(region[i])) ++i;
      continue;
    }
    char q = region[i++];
    size_t v = i;
    while (i < region.size() && region[i] != q) ++i;
    if (i >= region.size()) break;
    std::string_view raw = region.substr(v, i - v);
    ++i;
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    ++taken;
    if (raw.find_first_of("&\t\n\r") == std::string_view::npos) {
      fn(key, base::utf8::is_valid(raw) ? std::string(raw) : lossy(raw));
      continue;
    }
    std::string value;
    value.reserve(raw.size());
    bool ok = base::utf8::is_valid(raw);
    for (size_t j = 0; ok && j < raw.size(); ++j) {
      char c = raw[j];
      if (c == '&') {
        size_t semi = raw.find(';', j + 1);
        if (semi == std::string_view::npos) {
          ok = false;
          break;
        }
        auto r = resolve_ref(raw.substr(j + 1, semi - j - 1));
        if (!r) {
          ok = false;
          break;
        }
        value += *r;
        j = semi;
      } else {
        value += is_space(c) ? ' ' : c;
      }
    }
    fn(key, ok ? std::move(value) : lossy(raw));
  }
}

std::expected<docx::xml::El, std::string> parse_tree(std::string_view bytes) {
  std::string owned;
  std::string_view input = docx::xml::decode_input(bytes, owned);
  Reader r(input);
  std::vector<docx::xml::El> stack;
  std::optional<docx::xml::El> root;
  size_t elements = 0;
  auto open = [&](const Event& e) -> std::optional<std::string> {
    if (++elements > docx::xml::kMaxElements) return "too many elements";
    if (stack.size() >= docx::xml::kMaxDepth) return "elements nested too deeply";
    docx::xml::El el(lossy(e.name));
    for_attrs(e.raw, SIZE_MAX,
              [&](std::string_view k, std::string&& v) { el.attrs.emplace_back(lossy(k), std::move(v)); });
    stack.push_back(std::move(el));
    return std::nullopt;
  };
  auto close = [&]() {
    docx::xml::El el = std::move(stack.back());
    stack.pop_back();
    if (stack.empty())
      root = std::move(el);
    else
      stack.back().push(std::move(el));
  };
  while (true) {
    Event e = r.next();
    switch (e.kind) {
      case Event::Kind::Start:
      case Event::Kind::Empty:
        if (root) return std::unexpected("content after the root element");
        if (auto err = open(e)) return std::unexpected(*err);
        if (e.kind == Event::Kind::Empty) close();
        break;
      case Event::Kind::End:
        close();
        break;
      case Event::Kind::Text:
        if (!stack.empty() && base::utf8::is_valid(e.raw)) docx::xml::push_text(stack.back(), e.raw);
        break;
      case Event::Kind::CData:
        if (!stack.empty()) docx::xml::push_text(stack.back(), lossy(e.raw));
        break;
      case Event::Kind::Ref:
        if (!stack.empty())
          if (auto t = resolve_ref(e.name)) docx::xml::push_text(stack.back(), *t);
        break;
      case Event::Kind::Eof:
        if (!stack.empty() || !root) return std::unexpected("the XML ends early");
        return std::move(*root);
      case Event::Kind::Fault:
        return std::unexpected("malformed XML");
    }
  }
}

}  // namespace folimo::formats::xml
