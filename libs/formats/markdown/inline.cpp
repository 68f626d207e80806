// The inline parser: one walk builds nodes, delimiter runs are paired, and
// the nodes become inline items. Every scan is bounded so hostile input
// stays near linear.

#include <unicode/uchar.h>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <unordered_map>

#include "base/text.h"
#include "formats/markdown.h"
#include "formats/markdown/read.h"
#include "formats/model/util.h"

namespace folimo::formats::markdown {
namespace {

using model::Fmt;
using model::Inline;

constexpr size_t kEntityWindow = 33;
constexpr size_t kAngleWindow = 4096;
constexpr size_t kBudgetPerByte = 8;
constexpr size_t kBudgetExtra = 8192;
constexpr size_t kUnmatched = std::numeric_limits<size_t>::max();

enum class Mark : uint8_t { Em, Strong, Strike };

struct Delim {
  char ch = 0;
  bool open = false;
  bool close = false;
  size_t init = 0;
  size_t rem = 0;
  std::vector<Mark> opens;
  std::vector<Mark> closes;
};

struct Node {
  enum class Kind : uint8_t { Text, Item, Run } kind = Kind::Text;
  Fmt fmt;
  std::string text;
  std::optional<Inline> item;
  Delim run;
};

bool ascii_punct(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool is_space(char32_t c) { return base::is_white_space(c); }

bool is_punct(char32_t c) {
  if (c < 0x80) return ascii_punct(static_cast<char>(c));
  if (is_space(c) || (c >= 0x7F && c <= 0x9F)) return false;
  if (u_isUAlphabetic(static_cast<UChar32>(c))) return false;
  auto t = u_charType(static_cast<UChar32>(c));
  return !(t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER);
}

void push_text(std::vector<Node>& nodes, std::string_view text, const Fmt& fmt) {
  if (text.empty()) return;
  if (!nodes.empty() && nodes.back().kind == Node::Kind::Text && nodes.back().fmt == fmt) {
    nodes.back().text += text;
    return;
  }
  Node n;
  n.fmt = fmt;
  n.text = text;
  nodes.push_back(std::move(n));
}

// Start positions of the maximal backtick runs, by run length.
class Backticks {
 public:
  explicit Backticks(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] != '`') {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < s.size() && s[j] == '`') ++j;
      runs_[j - i].push_back(i);
      i = j;
    }
  }
  std::optional<size_t> find(size_t pos, size_t len) const {
    auto it = runs_.find(len);
    if (it == runs_.end()) return std::nullopt;
    auto p = std::lower_bound(it->second.begin(), it->second.end(), pos);
    if (p == it->second.end()) return std::nullopt;
    return *p;
  }

 private:
  std::unordered_map<size_t, std::vector<size_t>> runs_;
};

size_t run_end(std::string_view s, size_t i, char c) {
  while (i < s.size() && s[i] == c) ++i;
  return i;
}

// The end of a window of `len` bytes from `i`, cut back to a character start.
size_t window_end(std::string_view s, size_t i, size_t len) {
  size_t e = std::min(s.size(), i + len);
  while (e > i && e < s.size() && !base::utf8::is_char_boundary(s, e)) --e;
  return e;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && ascii_punct(s[i + 1])) ++i;
    out += s[i];
  }
  return out;
}

bool ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<std::string> tag_attr(std::string_view content, std::string_view name) {
  std::string low = base::ascii_lower(content);
  size_t from = 0;
  while (true) {
    size_t at = low.find(name, from);
    if (at == std::string::npos) return std::nullopt;
    from = at + 1;
    if (at == 0 || !ws(low[at - 1])) continue;
    size_t p = at + name.size();
    while (p < low.size() && ws(low[p])) ++p;
    if (p >= low.size() || low[p] != '=') continue;
    ++p;
    while (p < low.size() && ws(low[p])) ++p;
    if (p < low.size() && (low[p] == '"' || low[p] == '\'')) {
      size_t q = content.find(low[p], p + 1);
      if (q == std::string_view::npos) return std::nullopt;
      return std::string(content.substr(p + 1, q - p - 1));
    }
    size_t q = p;
    while (q < content.size() && !ws(content[q]) && content[q] != '>') ++q;
    return std::string(content.substr(p, q - p));
  }
}

class Parser {
 public:
  Parser(std::string_view s, const Fmt& base, size_t depth) : s_(s), base_(base), depth_(depth), ticks_(s) {
    budget_ = s.size() > (std::numeric_limits<size_t>::max() - kBudgetExtra) / kBudgetPerByte
                  ? std::numeric_limits<size_t>::max()
                  : s.size() * kBudgetPerByte + kBudgetExtra;
  }

  std::vector<Inline> run() {
    tokenize();
    resolve();
    return emit();
  }

 private:
  void spend(size_t n) { budget_ -= std::min(budget_, n); }

  void flush(size_t end) {
    push_text(nodes_, s_.substr(pend_, end - pend_), base_);
    pend_ = end;
  }

  void add_item(Inline item) {
    Node n;
    n.kind = Node::Kind::Item;
    n.item = std::move(item);
    nodes_.push_back(std::move(n));
  }

  void tokenize() {
    const size_t n = s_.size();
    size_t i = 0;
    while (i < n) {
      char c = s_[i];
      std::optional<size_t> next;
      switch (c) {
        case '\\':
          if (i + 1 < n && ascii_punct(s_[i + 1])) {
            flush(i);
            push_text(nodes_, s_.substr(i + 1, 1), base_);
            next = i + 2;
          }
          break;
        case '&':
          next = entity(i);
          break;
        case '`': {
          size_t e = run_end(s_, i, '`');
          next = code(i, e - i);
          if (!next) {
            i = e;
            continue;
          }
          break;
        }
        case '<':
          next = angle(i);
          break;
        case '!':
          if (i + 1 < n && s_[i + 1] == '[') next = link(i + 1, true);
          break;
        case '[':
          next = link(i, false);
          break;
        case '*':
        case '_':
        case '~': {
          size_t e = run_end(s_, i, c);
          delimiter(i, e);
          i = e;
          continue;
        }
        default:
          break;
      }
      if (next) {
        i = *next;
        pend_ = i;
      } else {
        ++i;
      }
    }
    flush(n);
  }

  std::optional<size_t> entity(size_t i) {
    size_t e = window_end(s_, i, kEntityWindow);
    size_t semi = s_.find(';', i);
    if (semi == std::string_view::npos || semi >= e) return std::nullopt;
    auto text = decode_entity(s_.substr(i + 1, semi - i - 1));
    if (!text) return std::nullopt;
    flush(i);
    push_text(nodes_, *text, base_);
    return semi + 1;
  }

  std::optional<size_t> code(size_t i, size_t len) {
    auto close = ticks_.find(i + len, len);
    if (!close) return std::nullopt;
    std::string body(s_.substr(i + len, *close - i - len));
    std::replace(body.begin(), body.end(), '\n', ' ');
    if (body.size() > 1 && body.front() == ' ' && body.back() == ' ' && !base::trim_white(body).empty())
      body = body.substr(1, body.size() - 2);
    flush(i);
    Fmt f = base_;
    f.mono = true;
    push_text(nodes_, body, f);
    return *close + len;
  }

  std::optional<size_t> angle(size_t i) {
    size_t e = window_end(s_, i + 1, kAngleWindow);
    size_t gt = s_.find('>', i + 1);
    if (gt == std::string_view::npos || gt >= e) return std::nullopt;
    std::string_view content = s_.substr(i + 1, gt - i - 1);
    std::string low = base::ascii_lower(content);
    bool at = content.find('@') != std::string_view::npos;
    if (content.find_first_of(" \n<") == std::string_view::npos &&
        (content.find("://") != std::string_view::npos || (content.size() >= 7 && low.starts_with("mailto:")) ||
         (at && content.find('/') == std::string_view::npos))) {
      Fmt f = base_;
      f.link =
          at && content.find(':') == std::string_view::npos ? "mailto:" + std::string(content) : std::string(content);
      flush(i);
      push_text(nodes_, content, f);
      return gt + 1;
    }
    std::string_view t = low;
    while (!t.empty() && t.back() == '/') t.remove_suffix(1);
    t = base::trim_white(t);
    if (t == "br") {
      flush(i);
      push_text(nodes_, "\n", base_);
      return gt + 1;
    }
    if (low.starts_with("a ") && base::ascii_lower(s_.substr(gt + 1, 4)) == "</a>") {
      flush(i);
      auto name = tag_attr(content, "id");
      if (!name) name = tag_attr(content, "name");
      if (name) add_item(Inline{Inline::Bookmark{*name}});
      return gt + 5;
    }
    return std::nullopt;
  }

  // The "]" matching the "[" at `b`, or nothing.
  std::optional<size_t> match(size_t b) {
    if (auto it = brackets_.find(b); it != brackets_.end()) {
      if (it->second == kUnmatched) return std::nullopt;
      return it->second;
    }
    if (budget_ == 0) return std::nullopt;
    std::vector<size_t> stack;
    size_t j = b;
    const size_t n = s_.size();
    while (j < n) {
      if (j - b > budget_) {
        budget_ = 0;
        return std::nullopt;
      }
      char c = s_[j];
      if (c == '\\') {
        j += 2;
        continue;
      }
      if (c == '`') {
        size_t e = run_end(s_, j, '`');
        auto close = ticks_.find(e, e - j);
        j = close ? *close + (e - j) : e;
        continue;
      }
      if (c == '[') {
        stack.push_back(j);
      } else if (c == ']' && !stack.empty()) {
        brackets_[stack.back()] = j;
        stack.pop_back();
        if (stack.empty()) {
          spend(j - b);
          return j;
        }
      }
      ++j;
    }
    for (size_t p : stack) brackets_[p] = kUnmatched;
    spend(n - b);
    return std::nullopt;
  }

  struct Dest {
    std::string target;
    size_t end;  // after ")"
  };

  std::optional<Dest> destination(size_t close) {
    const size_t n = s_.size();
    const size_t limit = close + budget_ < close ? n : std::min(n, close + budget_);
    size_t p = close + 2;
    auto skip = [&] {
      while (p < limit && ws(s_[p])) ++p;
    };
    skip();
    std::string_view raw;
    if (p < limit && s_[p] == '<') {
      size_t q = p + 1;
      while (q < limit && s_[q] != '>' && s_[q] != '\n') ++q;
      if (q >= limit || s_[q] != '>') return std::nullopt;
      raw = s_.substr(p + 1, q - p - 1);
      p = q + 1;
    } else {
      size_t q = p;
      int open = 0;
      while (q < limit && !ws(s_[q])) {
        if (s_[q] == '\\' && q + 1 < limit) {
          q += 2;
          continue;
        }
        if (s_[q] == '(') ++open;
        if (s_[q] == ')') {
          if (open == 0) break;
          --open;
        }
        ++q;
      }
      raw = s_.substr(p, q - p);
      p = q;
    }
    skip();
    if (p < limit && (s_[p] == '"' || s_[p] == '\'' || s_[p] == '(')) {
      char closer = s_[p] == '(' ? ')' : s_[p];
      size_t q = s_.find(closer, p + 1);
      if (q == std::string_view::npos || q >= limit) return std::nullopt;
      p = q + 1;
      skip();
    }
    if (p >= limit || s_[p] != ')') return std::nullopt;
    return Dest{unescape(raw), p + 1};
  }

  // A link or image whose "[" is at `b`; the position after it.
  std::optional<size_t> link(size_t b, bool image) {
    if (depth_ >= kMaxDepth) return std::nullopt;
    auto close = match(b);
    if (!close) return std::nullopt;
    if (*close + 1 >= s_.size() || s_[*close + 1] != '(' || budget_ == 0) return std::nullopt;
    auto dest = destination(*close);
    spend((dest ? dest->end : s_.size()) - *close);
    if (!dest) return std::nullopt;
    std::string_view inner = s_.substr(b + 1, *close - b - 1);
    size_t start = image ? b - 1 : b;
    if (!image) {
      if (base_.link) return std::nullopt;
      Fmt f = base_;
      f.link = dest->target;
      flush(start);
      for (Inline& item : Parser(inner, f, depth_ + 1).run()) add_item(std::move(item));
      return dest->end;
    }
    std::string alt;
    for (const Inline& item : Parser(inner, Fmt{}, depth_ + 1).run())
      if (auto* t = item.as<Inline::Text>()) alt += t->text;
    flush(start);
    std::optional<model::Img> img;
    if (auto bytes = model::data_uri(dest->target))
      img = model::make_img(std::move(*bytes), std::nullopt, std::nullopt, alt);
    if (img)
      add_item(Inline{std::move(*img)});
    else
      push_text(nodes_, alt, base_);
    return dest->end;
  }

  void delimiter(size_t i, size_t e) {
    char c = s_[i];
    size_t len = e - i;
    if (c == '~' && len != 2) return;
    char32_t before = i == 0 ? U' ' : base::char_before(s_, i).cp;
    char32_t after = e >= s_.size() ? U' ' : base::char_at(s_, e).cp;
    bool left = !is_space(after) && (!is_punct(after) || is_space(before) || is_punct(before));
    bool right = !is_space(before) && (!is_punct(before) || is_space(after) || is_punct(after));
    bool open = left, close = right;
    if (c == '_' && left && right) {
      open = is_punct(before);
      close = is_punct(after);
    }
    if (!open && !close) return;
    flush(i);
    Node n;
    n.kind = Node::Kind::Run;
    n.run.ch = c;
    n.run.open = open;
    n.run.close = close;
    n.run.init = n.run.rem = len;
    nodes_.push_back(std::move(n));
    pend_ = e;
  }

  static size_t char_index(char c) { return c == '*' ? 0 : c == '_' ? 1 : 2; }

  void resolve() {
    std::vector<size_t> stack;
    // Lowest opener position per run character, length mod 3 and can-open.
    std::array<std::optional<size_t>, 18> bottom{};
    for (size_t k = 0; k < nodes_.size(); ++k) {
      if (nodes_[k].kind != Node::Kind::Run) continue;
      Delim& c = nodes_[k].run;
      if (!c.close) {
        if (c.open && c.rem > 0) stack.push_back(k);
        continue;
      }
      size_t cls = char_index(c.ch) * 6 + (c.init % 3) * 2 + (c.open ? 1 : 0);
      while (c.rem > 0) {
        std::optional<size_t> found;
        for (size_t si = stack.size(); si-- > 0;) {
          size_t oi = stack[si];
          if (bottom[cls] && oi <= *bottom[cls]) break;
          const Delim& o = nodes_[oi].run;
          if (o.ch != c.ch || !o.open || o.rem == 0) continue;
          if (c.ch == '~' && (o.rem < 2 || c.rem == 1)) continue;
          // CommonMark's rule of 3.
          if ((o.close || c.open) && (o.init + c.init) % 3 == 0 && !(o.init % 3 == 0 && c.init % 3 == 0)) continue;
          found = si;
          break;
        }
        if (!found) {
          if (k > 0) bottom[cls] = k - 1;
          if (c.open) stack.push_back(k);
          break;
        }
        Delim& o = nodes_[stack[*found]].run;
        size_t use = c.ch == '~' ? 2 : (o.rem >= 2 && c.rem >= 2 ? 2 : 1);
        Mark m = c.ch == '~' ? Mark::Strike : use == 2 ? Mark::Strong : Mark::Em;
        o.rem -= use;
        c.rem -= use;
        o.opens.push_back(m);
        c.closes.push_back(m);
        stack.resize(*found + 1);
        if (o.rem == 0) stack.pop_back();
      }
    }
  }

  std::vector<Inline> emit() {
    std::vector<Inline> out;
    std::array<int, 3> count{};
    const Fmt* last_text = nullptr;
    auto put = [&](std::string_view text, Fmt f) {
      if (text.empty()) return;
      if (count[0] > 0) f.italic = true;
      if (count[1] > 0) f.bold = true;
      if (count[2] > 0) f.strike = true;
      if (!out.empty())
        if (auto* t = out.back().as<Inline::Text>(); t && t->fmt == f) {
          t->text += text;
          return;
        }
      out.push_back(Inline{Inline::Text{std::string(text), std::move(f)}});
    };
    for (Node& n : nodes_) {
      switch (n.kind) {
        case Node::Kind::Text:
          put(n.text, n.fmt);
          last_text = &n.fmt;
          break;
        case Node::Kind::Item:
          if (auto* t = n.item->as<Inline::Text>())
            put(t->text, t->fmt);
          else
            out.push_back(std::move(*n.item));
          break;
        case Node::Kind::Run: {
          for (Mark m : n.run.closes) {
            int& c = count[static_cast<size_t>(m)];
            if (c > 0) --c;
          }
          if (n.run.rem > 0) {
            Fmt f = last_text ? *last_text : Fmt{};
            f.bold = f.italic = f.strike = false;
            put(std::string(n.run.rem, n.run.ch), f);
          }
          for (Mark m : n.run.opens) ++count[static_cast<size_t>(m)];
          break;
        }
      }
    }
    return out;
  }

  std::string_view s_;
  const Fmt& base_;
  size_t depth_;
  Backticks ticks_;
  std::unordered_map<size_t, size_t> brackets_;
  size_t budget_ = 0;
  std::vector<Node> nodes_;
  size_t pend_ = 0;
};

}  // namespace

std::vector<Inline> parse_inlines(std::string_view text, const Fmt& base, size_t depth) {
  return Parser(text, base, depth).run();
}

}  // namespace folimo::formats::markdown
