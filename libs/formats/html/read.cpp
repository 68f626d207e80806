// The HTML reader: a token loop over the lenient lexer that feeds an element
// builder, which keeps a stack of open elements with inherited formatting,
// repairs implied ends roughly as browsers do, and emits the flow model.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/utf8.h"

#include "doc/link.h"
#include "formats/html.h"
#include "formats/html/css.h"
#include "formats/html/lexer.h"
#include "formats/mathml.h"
#include "formats/model/build.h"
#include "formats/model/util.h"

namespace folimo::formats::html {

namespace {

using model::Fmt;
using model::Para;

constexpr size_t kMaxElements = 256;
constexpr size_t kMaxTableDepth = 8;
constexpr size_t kMaxTableRows = 32'767;
constexpr size_t kMaxTokens = 50'000'000;
constexpr size_t kMaxMathTokens = 80'000;
constexpr size_t kMaxMathDepth = 64;

enum Cat : uint8_t { Inline, Block, Heading, Quote, Pre, List, Item, Table, Row, CellCat, Head };

bool in(std::string_view n, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

bool is_heading_name(std::string_view n) { return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'; }

}  // namespace

std::optional<std::pair<uint8_t, uint8_t>> block_kind(std::string_view n) {
  if (in(n,
         {"p",       "div",     "dl",      "dt",      "dd",      "nav",     "main",     "form",      "body",   "html",
          "aside",   "thead",   "tbody",   "tfoot",   "header",  "footer",  "figure",   "center",    "legend", "hgroup",
          "section", "article", "address", "caption", "details", "summary", "fieldset", "figcaption"}))
    return std::pair{Block, 0};
  if (is_heading_name(n)) return std::pair{Heading, uint8_t(n[1] - '0')};
  if (n == "blockquote") return std::pair{Quote, 0};
  if (in(n, {"pre", "xmp", "listing", "plaintext"})) return std::pair{Pre, 0};
  if (in(n, {"ul", "menu", "dir"})) return std::pair{List, 0};
  if (n == "ol") return std::pair{List, 1};
  if (n == "li") return std::pair{Item, 0};
  if (n == "table") return std::pair{Table, 0};
  if (n == "tr") return std::pair{Row, 0};
  if (n == "td" || n == "th") return std::pair{CellCat, 0};
  if (n == "head") return std::pair{Head, 0};
  return std::nullopt;
}

namespace {

bool ws(char32_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && ws(char32_t(s.front()))) s.remove_prefix(1);
  while (!s.empty() && ws(char32_t(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
  return r;
}

// A whole number with an optional sign.
std::optional<int64_t> int_value(std::string_view s, bool allow_minus) {
  s = trim(s);
  bool neg = false;
  if (!s.empty() && (s.front() == '+' || (allow_minus && s.front() == '-'))) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 12) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return neg ? -v : v;
}

std::optional<float> decimal(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool only_unicode_space(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto d = base::utf8::decode(s, i);
    if (!d) return false;
    char32_t c = d->cp;
    bool white = ws(c) || c == 0x0B || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
                 c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    if (!white) return false;
    i += d->len;
  }
  return true;
}

struct El {
  std::string name;
  Fmt fmt;
  uint8_t cat = Inline, aux = 0;
  bool pre = false, page_break = false, content = false;
  std::optional<doc::Align> align;
};

struct TableB {
  std::vector<std::vector<model::Cell>> rows;
  std::optional<std::vector<model::Cell>> row;
  bool bordered = false;
};

class Builder {
 public:
  explicit Builder(const PictureLoader& load) : load_(load) { lists_.emplace_back(); }

  void start(const std::string& name, const Attrs& attrs, bool self_closing);
  Para& start_para();
  void flush();
  void pop_to(size_t depth);

  std::vector<std::vector<model::FBlock>> lists_;
  std::vector<model::Cell> cells_;
  std::vector<TableB> tables_;
  std::vector<El> els_;
  model::Meta meta_;
  std::optional<Para> para_;
  std::optional<std::string> title_;
  bool list_cont_ = false;
  bool trailing_pre_ = false;
  std::optional<bool> leading_pre_;

  Fmt inner_fmt() const { return els_.empty() ? Fmt{} : els_.back().fmt; }
  bool any(uint8_t cat) const {
    return std::any_of(els_.begin(), els_.end(), [&](const El& e) { return e.cat == cat; });
  }
  std::vector<model::FBlock>& blocks() {
    if (lists_.empty()) lists_.emplace_back();
    return lists_.back();
  }

 private:
  void close_innermost(std::string_view name_or_empty, std::initializer_list<uint8_t> targets,
                       std::initializer_list<uint8_t> stops, std::initializer_list<std::string_view> stop_names = {});
  void picture(const Attrs& attrs);
  void cell(const std::string& name, const Attrs& attrs, El& el);
  void close_table();

  const PictureLoader& load_;
};

// Closes the innermost element matching by name (when given) or category,
// stopping at any of the stop categories or names.
void Builder::close_innermost(std::string_view name, std::initializer_list<uint8_t> targets,
                              std::initializer_list<uint8_t> stops,
                              std::initializer_list<std::string_view> stop_names) {
  for (size_t i = els_.size(); i-- > 0;) {
    const El& e = els_[i];
    bool hit = name.empty() ? std::find(targets.begin(), targets.end(), e.cat) != targets.end()
                            : (e.name == name || (name == "dt|dd" && (e.name == "dt" || e.name == "dd")));
    if (hit) return pop_to(i);
    if (std::find(stops.begin(), stops.end(), e.cat) != stops.end()) return;
    if (std::find(stop_names.begin(), stop_names.end(), e.name) != stop_names.end()) return;
  }
}

void Builder::start(const std::string& name, const Attrs& attrs, bool self_closing) {
  if (name == "title") title_ = std::string();
  if (name == "meta") {
    auto n = attr(attrs, "name");
    if (!n) return;
    std::string field = lower(*n);
    std::string content(attr(attrs, "content").value_or(""));
    if (field == "author") meta_.author = content;
    if (field == "subject") meta_.subject = content;
    if (field == "keywords") meta_.keywords = content;
    if (field == "description") meta_.description = content;
    return;
  }
  // Implied ends.
  if (in(name, {"p",      "dl",     "dt",     "dd",      "li",      "ol",      "ul",       "hr",
                "div",    "nav",    "pre",    "form",    "main",    "aside",   "table",    "footer",
                "header", "figure", "center", "address", "article", "section", "fieldset", "blockquote"}) ||
      is_heading_name(name))
    close_innermost("p", {}, {Quote, Item, Table, CellCat});
  if (is_heading_name(name) && !els_.empty() && els_.back().cat == Heading) pop_to(els_.size() - 1);
  if (name == "li") close_innermost("", {Item}, {List, Table, CellCat});
  if (name == "dt" || name == "dd") close_innermost("dt|dd", {}, {Table, CellCat}, {"dl"});
  if (!tables_.empty()) {
    if (name == "td" || name == "th") close_innermost("", {CellCat}, {Table, Row});
    if (name == "tr") {
      for (size_t i = els_.size(); i-- > 0;) {
        if (els_[i].cat == Table) break;
        if (els_[i].cat == Row || els_[i].cat == CellCat) {
          size_t from = i;
          while (from > 0 && (els_[from - 1].cat == Row || els_[from - 1].cat == CellCat)) --from;
          pop_to(from);
          break;
        }
      }
    }
  }
  if (in(name,
         {"area", "base", "link", "col", "wbr", "embed", "input", "param", "track", "frame", "source", "basefont"}))
    return;
  if (name == "br") {
    if (any(Pre)) {
      start_para();
      flush();
    } else {
      start_para().push_text("\n", inner_fmt());
    }
    return;
  }
  if (name == "hr") {
    flush();
    Para rule;
    rule.kind = model::ParaKind::Rule;
    blocks().push_back(model::FBlock{std::move(rule)});
    return;
  }
  if (name == "img") return picture(attrs);
  if (name == "a" && !any(Head)) {
    auto id = attr(attrs, "id");
    if (!id) id = attr(attrs, "name");
    if (id && !id->empty()) start_para().inlines.push_back(model::Inline{model::Inline::Bookmark{std::string(*id)}});
  }
  auto kind = block_kind(name);
  if (self_closing && !kind && name != "span" && name != "a") return;
  if (els_.size() >= kMaxElements) return;
  El el;
  el.name = name;
  el.cat = kind ? kind->first : uint8_t(Inline);
  el.aux = kind ? kind->second : 0;
  if ((el.cat == Table || el.cat == Row || el.cat == CellCat) && tables_.size() >= kMaxTableDepth) el.cat = Block;
  if ((el.cat == Row || el.cat == CellCat) && tables_.empty()) el.cat = Block;
  if (el.cat != Inline) flush();
  el.fmt = inner_fmt();
  el.pre = !els_.empty() && els_.back().pre;
  Fmt& f = el.fmt;
  if (in(name, {"b", "strong", "th"})) f.bold = true;
  if (in(name, {"i", "em", "cite", "var", "dfn", "address"})) f.italic = true;
  if (name == "u" || name == "ins") f.underline = true;
  if (in(name, {"s", "strike", "del"})) f.strike = true;
  if (in(name, {"tt", "code", "kbd", "samp"})) f.mono = true;
  if (name == "sup") f.sup = true;
  if (name == "sub") f.sub = true;
  if (name == "mark") f.background = doc::Rgb{0xFF, 0xFF, 0x00};
  if (name == "a") {
    auto href = attr(attrs, "href");
    if (href && doc::link::is_safe_href(trim(*href))) f.link = std::string(trim(*href));
  }
  if (name == "font") {
    if (auto c = attr(attrs, "color")) {
      if (auto rgb = model::parse_color(*c)) f.color = rgb;
    }
    if (auto face = attr(attrs, "face")) {
      std::string_view first = trim(face->substr(0, face->find(',')));
      if (model::is_mono(first)) {
        f.mono = true;
      } else if (!first.empty()) {
        f.font = std::string(first);
      }
    }
    if (auto size = attr(attrs, "size")) {
      static constexpr float kSizes[] = {7.5f, 10, 12, 13.5f, 18, 24, 36};
      if (auto n = int_value(*size, true)) f.size = kSizes[std::clamp<int64_t>(*n, 1, 7) - 1];
    }
  }
  if (el.cat != Table) {
    if (auto a = attr(attrs, "align")) {
      std::string v = lower(*a);
      if (v == "left") el.align = doc::Align::left;
      if (v == "right") el.align = doc::Align::right;
      if (v == "center" || v == "middle") el.align = doc::Align::center;
      if (v == "justify") el.align = doc::Align::justify;
    }
  }
  if (name == "center") el.align = doc::Align::center;
  ElemStyle st{el.fmt, el.align, el.page_break, el.pre};
  apply_style(attrs, st);
  el.fmt = std::move(st.fmt);
  el.align = st.align;
  el.page_break = st.page_break;
  el.pre = st.pre;
  if (el.cat == Pre) el.pre = true;
  if (el.cat == Table) tables_.push_back(TableB{{}, std::nullopt, declares_border(attrs, true)});
  if (el.cat == Row && !tables_.empty()) {
    auto& t = tables_.back();
    if (t.row) t.rows.push_back(std::move(*t.row));
    t.row.reset();
  }
  if (el.cat == CellCat) cell(name, attrs, el);
  els_.push_back(std::move(el));
}

void Builder::cell(const std::string& name, const Attrs& attrs, El& el) {
  bool in_row = false;
  for (size_t i = els_.size(); i-- > 0;) {
    if (els_[i].cat == Row) {
      in_row = true;
      break;
    }
    if (els_[i].cat == Table) break;
  }
  auto& t = tables_.back();
  if (declares_border(attrs, false)) t.bordered = true;
  if (!in_row) {
    if (t.row) t.rows.push_back(std::move(*t.row));
    t.row.emplace();
  }
  model::Cell c;
  if (auto bg = attr(attrs, "bgcolor")) c.shading = model::parse_color(*bg);
  if (!c.shading) c.shading = el.fmt.background;
  el.fmt.background.reset();
  auto span = [&](std::string_view key, uint32_t max) {
    auto v = attr(attrs, key);
    auto n = v ? int_value(*v, false) : std::nullopt;
    return n ? uint32_t(std::clamp<int64_t>(*n, 1, max)) : 1u;
  };
  c.colspan = span("colspan", model::kMaxColSpan);
  c.rowspan = span("rowspan", model::kMaxRowSpan);
  c.header = name == "th";
  cells_.push_back(std::move(c));
  lists_.emplace_back();
}

void Builder::picture(const Attrs& attrs) {
  std::string alt(attr(attrs, "alt").value_or(""));
  auto dim = [&](std::string_view key) -> std::optional<float> {
    auto v = attr(attrs, key);
    if (!v) return std::nullopt;
    std::string_view s = trim(*v);
    while (s.ends_with("px")) s = trim(s.substr(0, s.size() - 2));
    auto n = decimal(s);
    return n ? std::optional(*n * model::kPtPerPx) : std::nullopt;
  };
  std::optional<float> w = dim("width"), h = dim("height");
  if (auto style = attr(attrs, "style")) {
    std::string_view s = *style;
    while (!s.empty()) {
      size_t semi = s.find(';');
      std::string_view piece = s.substr(0, semi);
      s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
      size_t colon = piece.find(':');
      if (colon == std::string_view::npos) continue;
      std::string prop = lower(trim(piece.substr(0, colon)));
      auto len = css_len_pt(piece.substr(colon + 1));
      if (prop == "width" && len) w = len;
      if (prop == "height" && len) h = len;
    }
  }
  std::optional<std::vector<uint8_t>> bytes;
  if (auto src = attr(attrs, "src")) {
    std::string_view s = *src;
    while (!s.empty() && ws(char32_t(s.front()))) s.remove_prefix(1);
    if (s.starts_with("data:")) {
      bytes = model::data_uri(s);
    } else if (load_) {
      bytes = load_(trim(s));
    }
  }
  std::optional<model::Img> img;
  if (bytes) img = model::make_img(std::move(*bytes), w, h, alt);
  if (img) {
    start_para().inlines.push_back(model::Inline{std::move(*img)});
  } else if (!alt.empty()) {
    start_para().push_text(alt, inner_fmt());
  }
}

Para& Builder::start_para() {
  if (para_) return *para_;
  Para p;
  std::optional<uint8_t> kind_el;
  std::optional<bool> numbered;
  size_t lists = 0;
  El* item = nullptr;
  std::optional<doc::Align> align;
  for (size_t i = els_.size(); i-- > 0;) {
    El& e = els_[i];
    if (!kind_el && (e.cat == Heading || e.cat == Quote || e.cat == Pre)) {
      kind_el = e.cat;
      if (e.cat == Heading) p.heading = uint8_t(std::clamp<int>(e.aux, 1, 6));
    }
    if (e.cat == List) {
      if (!numbered) numbered = e.aux == 1;
      ++lists;
    }
    if (e.cat == Item && !item) item = &e;
    if (!align && e.cat != Inline && e.align) align = e.align;
    if (e.cat == Table) break;
    if (e.cat == CellCat) {
      if (!align) {
        for (size_t j = i; j-- > 0;) {
          if (els_[j].cat == Table) {
            align = els_[j].align;
            break;
          }
          if (els_[j].align) {
            align = els_[j].align;
            break;
          }
        }
      }
      break;
    }
  }
  if (kind_el == Heading) p.kind = model::ParaKind::Heading;
  if (kind_el == Quote) p.kind = model::ParaKind::Quote;
  if (kind_el == Pre) p.kind = model::ParaKind::Code;
  if (item && numbered) {
    p.list = *numbered;
    p.level = uint8_t(std::min<size_t>(lists - 1, 8));
    list_cont_ = item->content;
    item->content = true;
  } else {
    list_cont_ = false;
  }
  for (size_t i = els_.size(); i-- > 0;) {
    if (els_[i].cat == CellCat) break;
    if (els_[i].page_break) p.page_break = true;
  }
  p.align = align;
  para_ = std::move(p);
  return *para_;
}

void Builder::flush() {
  if (!para_) return;
  Para p = std::move(*para_);
  para_.reset();
  bool lead = leading_pre_.value_or(false), trail = trailing_pre_;
  leading_pre_.reset();
  trailing_pre_ = false;
  static constexpr std::u32string_view kNl = U"\n\r";
  static constexpr std::u32string_view kAll = U" \t\n\r";
  if (p.kind != model::ParaKind::Code) {
    p.trim_with(lead ? kNl : kAll, trail ? kNl : kAll);
    std::string text = p.text();
    if (only_unicode_space(text)) p.trim_with(kAll, kAll);
  }
  if (p.inlines.size() == 1 && p.inlines[0].as<model::Inline::Text>() &&
      p.inlines[0].as<model::Inline::Text>()->text == "\xC2\xA0") {
    p.inlines.clear();
    list_cont_ = false;
    blocks().push_back(model::FBlock{std::move(p)});
    return;
  }
  bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const model::Inline& i) {
    const auto* t = i.as<model::Inline::Text>();
    return t && t->text.empty();
  });
  if (empty && p.kind != model::ParaKind::Code && !p.list) return;
  bool cont = std::exchange(list_cont_, false);
  auto& bl = blocks();
  Para* last = bl.empty() ? nullptr : bl.back().para();
  if (cont && last && last->list && p.list && last->level == p.level) {
    last->push_text("\n", Fmt{});
    for (auto& i : p.inlines) {
      if (auto* t = i.as<model::Inline::Text>()) {
        last->push_text(t->text, t->fmt);
      } else {
        last->inlines.push_back(std::move(i));
      }
    }
    return;
  }
  bl.push_back(model::FBlock{std::move(p)});
}

void Builder::close_table() {
  TableB t = std::move(tables_.back());
  tables_.pop_back();
  if (t.row) t.rows.push_back(std::move(*t.row));
  std::erase_if(t.rows, [](const auto& r) { return r.empty(); });
  if (t.rows.size() > kMaxTableRows) t.rows.resize(kMaxTableRows);
  if (t.rows.empty()) return;
  model::FTable ft;
  ft.rows = std::move(t.rows);
  ft.insert_covered();
  ft.plain = !t.bordered;
  blocks().push_back(model::FBlock{std::move(ft)});
}

void Builder::pop_to(size_t depth) {
  while (els_.size() > depth) {
    El e = std::move(els_.back());
    els_.pop_back();
    if (e.cat == Inline) continue;
    flush();
    if (e.cat == CellCat) {
      flush();
      std::vector<model::FBlock> content;
      if (lists_.size() >= 2) {
        content = std::move(lists_.back());
        lists_.pop_back();
      }
      model::Cell c;
      if (!cells_.empty()) {
        c = std::move(cells_.back());
        cells_.pop_back();
      }
      c.blocks = std::move(content);
      if (!tables_.empty()) {
        auto& t = tables_.back();
        if (!t.row) t.row.emplace();
        t.row->push_back(std::move(c));
      }
    } else if (e.cat == Row) {
      if (!tables_.empty()) {
        auto& t = tables_.back();
        if (t.row) t.rows.push_back(std::move(*t.row));
        t.row.reset();
      }
    } else if (e.cat == Table && !tables_.empty()) {
      close_table();
    }
  }
}

std::string_view local_name(std::string_view n) {
  size_t c = n.rfind(':');
  return c == std::string_view::npos ? n : n.substr(c + 1);
}

// Reads a MathML element whose start tag was just read.
std::optional<mathml::Equation> read_math(Lexer& lx, const StartTag& root) {
  std::vector<mathml::Node> stack;
  stack.push_back(mathml::Node{root.name, root.attrs, {}, {}, false});
  auto close_top = [&] {
    mathml::Node n = std::move(stack.back());
    stack.pop_back();
    stack.back().children.emplace_back(std::move(n));
  };
  size_t count = 0;
  bool finished = false;
  while (!finished) {
    if (count++ >= kMaxMathTokens) {
      size_t depth = 1;
      while (auto t = lx.next()) {
        if (auto* s = std::get_if<StartTag>(&*t); s && !s->self_closing && local_name(s->name) == "math") ++depth;
        if (auto* e = std::get_if<EndTag>(&*t); e && local_name(e->name) == "math" && --depth == 0) break;
      }
      break;
    }
    auto t = lx.next();
    if (!t) break;
    if (auto* tx = std::get_if<Text>(&*t)) {
      if (!tx->text.empty()) stack.back().children.push_back(mathml::Node::of_text(std::move(tx->text)));
    } else if (auto* s = std::get_if<StartTag>(&*t)) {
      mathml::Node n{s->name, s->attrs, {}, {}, false};
      if (s->self_closing || stack.size() > kMaxMathDepth) {
        stack.back().children.emplace_back(std::move(n));
      } else {
        stack.push_back(std::move(n));
      }
    } else {
      std::string_view name = local_name(std::get<EndTag>(*t).name);
      for (size_t i = stack.size(); i-- > 0;) {
        if (local_name(stack[i].name) != name) continue;
        if (i == 0) {
          finished = true;
        } else {
          while (stack.size() > i) close_top();
        }
        break;
      }
    }
  }
  while (stack.size() > 1) close_top();
  return mathml::read(stack.front());
}

void text_token(Builder& b, std::string text) {
  if (b.any(Head)) {
    if (b.title_) *b.title_ += text;
    return;
  }
  if (text.empty()) return;
  for (size_t i = b.els_.size(); i-- > 0;) {
    uint8_t c = b.els_[i].cat;
    if (c == CellCat) break;
    if (c == Table || c == Row) {
      if (only_unicode_space(text)) return;
      break;
    }
  }
  Fmt fmt = b.inner_fmt();
  if (b.any(Pre)) {
    El* pre = nullptr;
    for (size_t i = b.els_.size(); i-- > 0;)
      if (b.els_[i].cat == Pre) {
        pre = &b.els_[i];
        break;
      }
    size_t start = 0;
    for (bool first = true;; first = false) {
      size_t nl = text.find('\n', start);
      if (!first) {
        bool empty = !b.para_ || b.para_->inlines.empty();
        if (!(empty && !pre->content)) {
          b.start_para();
          b.flush();
        }
      }
      std::string_view line =
          std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!line.empty()) {
        b.start_para().push_text(line, fmt);
        pre->content = true;
      }
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
    return;
  }
  bool fresh = !b.para_ || b.para_->inlines.empty();
  if (!b.els_.empty() && b.els_.back().pre) {
    if (fresh) b.leading_pre_ = true;
    b.trailing_pre_ = true;
    b.start_para().push_text(text, fmt);
    return;
  }
  bool seen_space = true;
  if (!fresh) {
    const auto& last = b.para_->inlines.back();
    const auto* t = last.as<model::Inline::Text>();
    seen_space = t && !t->text.empty() && (t->text.back() == ' ' || t->text.back() == '\n');
  }
  std::string out;
  for (char c : text) {
    if (ws(char32_t(c))) {
      if (!seen_space) out += ' ';
      seen_space = true;
    } else {
      out += c;
      seen_space = false;
    }
  }
  if (out.empty()) return;
  if (fresh) b.leading_pre_ = false;
  b.trailing_pre_ = false;
  b.start_para().push_text(out, fmt);
}

void end_tag(Builder& b, const std::string& name) {
  auto& els = b.els_;
  auto close_cat = [&](uint8_t cat) {
    for (size_t i = els.size(); i-- > 0;) {
      if (els[i].cat == cat) return b.pop_to(i);
      if (els[i].cat == Table) return;
    }
  };
  if (name == "td" || name == "th") return close_cat(CellCat);
  if (name == "tr") return close_cat(Row);
  if (name == "title") {
    if (b.title_) {
      std::string joined;
      size_t i = 0;
      std::string_view t = *b.title_;
      while (i < t.size()) {
        while (i < t.size() && ws(char32_t(t[i]))) ++i;
        size_t j = i;
        while (j < t.size() && !ws(char32_t(t[j]))) ++j;
        if (j > i) {
          if (!joined.empty()) joined += ' ';
          joined += t.substr(i, j - i);
        }
        i = j;
      }
      b.meta_.title = joined;
      b.title_.reset();
    }
    return;
  }
  for (size_t i = els.size(); i-- > 0;) {
    if (els[i].name == name) return b.pop_to(i);
    if (name != "table" && (els[i].cat == Table || els[i].cat == CellCat)) return;
  }
}

}  // namespace

model::Flow parse_with(std::string_view text, const PictureLoader& load) {
  Builder b(load);
  Lexer lx(text);
  for (size_t n = 0; n < kMaxTokens; ++n) {
    auto t = lx.next();
    if (!t) break;
    if (auto* tx = std::get_if<Text>(&*t)) {
      text_token(b, std::move(tx->text));
    } else if (auto* e = std::get_if<EndTag>(&*t)) {
      end_tag(b, e->name);
    } else {
      auto& s = std::get<StartTag>(*t);
      if (!in(s.name, {"html", "head", "base", "link", "meta", "style", "title", "script", "bgsound", "basefont",
                       "noframes", "noscript", "template"})) {
        for (size_t i = 0; i < b.els_.size(); ++i)
          if (b.els_[i].cat == Head) {
            b.pop_to(i);
            break;
          }
      }
      if (local_name(s.name) == "math" && !s.self_closing) {
        auto eq = read_math(lx, s);
        if (eq && !b.any(Head))
          b.start_para().inlines.push_back(model::Inline{model::Inline::Equation{eq->linear, eq->display}});
        continue;
      }
      if (!s.self_closing && in(s.name, {"style", "script", "textarea", "noscript", "template"})) {
        lx.skip_past("</" + s.name);
        lx.skip_past(">");
        continue;
      }
      b.start(s.name, s.attrs, s.self_closing);
    }
  }
  b.pop_to(0);
  b.flush();
  while (b.lists_.size() > 1) {
    auto inner = std::move(b.lists_.back());
    b.lists_.pop_back();
    b.lists_.back().insert(b.lists_.back().end(), std::make_move_iterator(inner.begin()),
                           std::make_move_iterator(inner.end()));
  }
  model::Flow flow;
  if (!b.lists_.empty()) flow.blocks = std::move(b.lists_.back());
  if (b.title_) b.meta_.title = *b.title_;
  flow.meta = b.meta_;
  return flow;
}

std::expected<doc::Document, std::string> import(std::string_view text) {
  return model::to_doc_in(parse_with(text, PictureLoader()), doc::SectionProps{});
}

std::expected<doc::Document, std::string> import_on(std::string_view text, const PictureLoader& load,
                                                    const doc::SectionProps& page) {
  return model::to_doc_in(parse_with(text, load), page);
}

}  // namespace folimo::formats::html
