// The LaTeX reader: tokens interpreted into flow blocks. Groups, command
// arguments and environments run as scoped runs that restore the format;
// nesting past the depth limit degrades to plain text.

#include <unicode/normalizer2.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <unordered_set>

#include "base/text.h"
#include "formats/latex.h"
#include "formats/latex/lexer.h"
#include "formats/model/build.h"
#include "formats/txt.h"

namespace folimo::formats::latex {
namespace {

using model::FBlock;
using model::Fmt;
using model::Inline;
using model::Para;
using model::ParaKind;
using K = Tok::Kind;
using Change = std::function<void(Fmt&)>;

constexpr size_t kMaxAnchorRun = 64;
constexpr uint8_t kMaxListLevel = 8;
constexpr float kMinSize = 1;
constexpr float kMaxSize = 1638;
constexpr size_t kMaxColumnsChars = 4096;
constexpr size_t kMaxRows = 32'767;
constexpr uint32_t kMaxColSpan = 63;
constexpr uint32_t kMaxRowSpan = 1000;
constexpr int kMaxHeading = 6;
constexpr model::CharSet kTrim = U" \t\r\n";

constexpr auto kIgnored = std::to_array<std::string_view>({
    "documentclass",
    "usepackage",
    "RequirePackage",
    "newcommand",
    "renewcommand",
    "providecommand",
    "newcommand*",
    "renewcommand*",
    "providecommand*",
    "newenvironment",
    "renewenvironment",
    "DeclareMathOperator",
    "DeclareMathOperator*",
    "def",
    "let",
    "setlength",
    "addtolength",
    "setcounter",
    "addtocounter",
    "stepcounter",
    "refstepcounter",
    "vspace",
    "vspace*",
    "hspace",
    "hspace*",
    "vskip",
    "hskip",
    "pagestyle",
    "thispagestyle",
    "pagenumbering",
    "bibliographystyle",
    "bibliography",
    "addbibresource",
    "printbibliography",
    "input",
    "include",
    "includeonly",
    "graphicspath",
    "hypersetup",
    "definecolor",
    "geometry",
    "numberwithin",
    "newtheorem",
    "newtheorem*",
    "theoremstyle",
    "phantom",
    "hphantom",
    "vphantom",
    "index",
    "nocite",
    "addcontentsline",
    "markboth",
    "markright",
    "linespread",
    "setstretch",
    "fancyhf",
    "fancyhead",
    "fancyfoot",
    "lstset",
    "captionsetup",
    "setmainfont",
    "setsansfont",
    "setmonofont",
    "newfontfamily",
    "date",
    "thanks",
    "maketitle*",
    "tableofcontents",
    "listoffigures",
    "listoftables",
    "appendix",
    "frontmatter",
    "mainmatter",
    "backmatter",
    "cline",
    "hline",
    "toprule",
    "midrule",
    "bottomrule",
    "cmidrule",
    "addlinespace",
    "endhead",
    "endfirsthead",
    "endfoot",
    "endlastfoot",
    "rowcolor",
    "arraystretch",
    "smallskip",
    "medskip",
    "bigskip",
    "today",
    "and",
});

bool ignored(std::string_view name) {
  static const std::unordered_set<std::string_view> set(kIgnored.begin(), kIgnored.end());
  return set.contains(name);
}

struct Accent {
  std::string_view cmd;
  char32_t mark;
  std::string_view bases;  // letters the pair composes for
};

constexpr auto kAccents = std::to_array<Accent>({
    {"`", 0x300, "aeiouAEIOU"},
    {"'", 0x301, "aeiouycnszAEIOUY"},
    {"^", 0x302, "aeiouAEIOU"},
    {"~", 0x303, "anoANO"},
    {"=", 0x304, "aeiou"},
    {"u", 0x306, "gG"},
    {".", 0x307, "zZ"},
    {"\"", 0x308, "aeiouyAEIOU"},
    {"r", 0x30A, "aAu"},
    {"H", 0x30B, "ouOU"},
    {"v", 0x30C, "cdenrstzCDENRSTZ"},
    {"d", 0x323, ""},
    {"c", 0x327, "cCsS"},
    {"k", 0x328, "aeAE"},
    {"b", 0x331, ""},
});

struct Heading {
  std::string_view a, b;
  int offset;  // added to the heading base; -1 for part, -2 for chapter
};
constexpr auto kHeadings = std::to_array<Heading>({
    {"part", "part*", -1},
    {"chapter", "chapter*", -2},
    {"section", "section*", 1},
    {"subsection", "subsection*", 2},
    {"subsubsection", "subsubsection*", 3},
    {"paragraph", "paragraph*", 4},
    {"subparagraph", "subparagraph*", 5},
});

bool in(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string compose(char32_t base, char32_t mark) {
  std::string out;
  for (const Accent& a : kAccents) {
    if (a.mark != mark) continue;
    char32_t b = base;
    // Dotless i takes the four marks as the plain i does.
    if (b == 0x131 && (mark == 0x300 || mark == 0x301 || mark == 0x302 || mark == 0x308)) b = 'i';
    if (b < 0x80 && a.bases.find(static_cast<char>(b)) != std::string_view::npos) {
      UErrorCode err = U_ZERO_ERROR;
      const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
      if (U_SUCCESS(err)) {
        UChar32 c = nfc->composePair(static_cast<UChar32>(b), static_cast<UChar32>(mark));
        if (c >= 0) {
          base::utf8::append(out, static_cast<char32_t>(c));
          return out;
        }
      }
    }
  }
  base::utf8::append(out, base);
  base::utf8::append(out, mark);
  return out;
}

std::string collapse_white(std::string_view s) {
  std::string out;
  for (std::string_view w : base::split_white(s)) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::optional<uint64_t> parse_uint(std::string_view s, bool allow_minus) {
  s = base::trim_white(s);
  if (!s.empty() && (s[0] == '+' || (allow_minus && s[0] == '-'))) s.remove_prefix(1);
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || p != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return UINT64_MAX;
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// The next argument inside a cell's tokens: a lone token or a braced group.
Toks next_arg(Toks t, size_t& i) {
  while (i < t.size() && blank_text(t[i])) ++i;
  if (i >= t.size()) return {};
  if (t[i].kind == K::Text || t[i].kind == K::Cmd) return t.subspan(i++, 1);
  if (t[i].kind != K::Open) return {};
  size_t depth = 0, start = i + 1;
  for (size_t j = i; j < t.size(); ++j) {
    if (t[j].kind == K::Open) ++depth;
    if (t[j].kind == K::Close && --depth == 0) {
      i = j + 1;
      return t.subspan(start, j - start);
    }
  }
  i = t.size();
  return t.subspan(start);
}

class Parser {
 public:
  Parser(Toks toks, size_t depth, uint8_t heading_base) : toks_(toks), depth_(depth), heading_base_(heading_base) {}

  model::Meta meta;

  void run(std::optional<std::string_view> env);

  model::Flow finish() {
    flush_pending();
    flush();
    return model::Flow{std::move(blocks_), std::move(meta)};
  }

  // The next argument as plain text, through a sub-parser.
  std::string arg_text() {
    Toks g = arg_tokens();
    if (depth_ >= kMaxDepth) return {};
    Parser sub(g, depth_ + 1, 0);
    sub.run(std::nullopt);
    std::string all;
    for (const FBlock& b : sub.finish().blocks)
      if (const Para* p = b.para()) {
        if (!all.empty()) all += ' ';
        all += p->text();
      }
    return collapse_white(all);
  }

  bool at_end() const { return pos_ >= toks_.size(); }
  const Tok& next() { return toks_[pos_++]; }

 private:
  struct Scope {
    ParaKind kind;
    uint8_t level;
    std::optional<doc::Align> align;
  };
  Scope scope() const { return {scope_kind_, scope_level_, align_}; }
  void set_scope(const Scope& s) {
    scope_kind_ = s.kind;
    scope_level_ = s.level;
    align_ = s.align;
  }

  void text(std::string_view s) {
    const Inline* last = nullptr;
    for (auto it = para_.inlines.rbegin(); it != para_.inlines.rend(); ++it)
      if (!it->as<Inline::Bookmark>()) {
        last = &*it;
        break;
      }
    const auto* t = last ? last->as<Inline::Text>() : nullptr;
    bool drop = !last || (t && (t->text.empty() || t->text.back() == ' ' || t->text.back() == '\n'));
    if (drop) s.remove_prefix(std::min(s.size(), s.find_first_not_of(' ')));
    para_.push_text(s, fmt_);
  }

  void flush() {
    Para p = std::move(para_);
    para_ = Para{};
    p.trim_with(kTrim, kTrim);
    bool empty = std::all_of(p.inlines.begin(), p.inlines.end(), [](const Inline& i) {
      auto* t = i.as<Inline::Text>();
      return t && t->text.empty();
    });
    if (empty && !p.list) return;
    if (p.kind == ParaKind::Normal) {
      p.kind = scope_kind_;
      if (scope_kind_ == ParaKind::Heading) p.heading = scope_level_;
    }
    if (!p.align) p.align = align_;
    if (page_break_) {
      p.page_break = true;
      page_break_ = false;
    }
    blocks_.push_back(FBlock{std::move(p)});
  }

  void flush_pending() {
    if (!pending_) return;
    std::string s = ligatures(*pending_);
    pending_.reset();
    text(s);
  }

  void anchor(std::string_view name) {
    size_t run = 0;
    for (auto it = para_.inlines.rbegin(); it != para_.inlines.rend() && it->as<Inline::Bookmark>(); ++it) ++run;
    if (run >= kMaxAnchorRun) return;
    para_.inlines.push_back(Inline{Inline::Bookmark{std::string(name)}});
  }

  void skip_blank() {
    while (pos_ < toks_.size() && blank_text(toks_[pos_])) ++pos_;
  }

  Toks arg_tokens() {
    skip_blank();
    if (pos_ >= toks_.size()) return {};
    const Tok& t = toks_[pos_];
    if (t.kind == K::Cmd || t.kind == K::Text) return toks_.subspan(pos_++, 1);
    if (t.kind != K::Open) return {};
    size_t depth = 0, start = pos_ + 1;
    for (size_t j = pos_; j < toks_.size(); ++j) {
      if (toks_[j].kind == K::Open) ++depth;
      if (toks_[j].kind == K::Close && --depth == 0) {
        pos_ = j + 1;
        return toks_.subspan(start, j - start);
      }
    }
    pos_ = toks_.size();
    return toks_.subspan(start);
  }

  std::optional<std::string> opt_arg() {
    size_t saved = pos_;
    skip_blank();
    if (pos_ >= toks_.size() || toks_[pos_].kind != K::Text || !toks_[pos_].text.starts_with("[")) {
      pos_ = saved;
      return std::nullopt;
    }
    std::string out;
    // Takes text up to "]"; true when the argument ended.
    auto take = [&](std::string_view s) {
      size_t close = s.find(']');
      if (close == std::string_view::npos) {
        out += s;
        return false;
      }
      out += s.substr(0, close);
      std::string_view rest = s.substr(close + 1);
      if (!base::trim_white(rest).empty()) pending_ = std::string(rest);
      return true;
    };
    if (take(std::string_view(toks_[pos_++].text).substr(1))) return out;
    while (pos_ < toks_.size()) {
      const Tok& t = toks_[pos_];
      if (t.kind == K::Par) break;
      ++pos_;
      if (t.kind == K::Cmd) out += "\\" + t.text;
      if (t.kind == K::Open) out += '{';
      if (t.kind == K::Close) out += '}';
      if (t.kind == K::Text && take(t.text)) break;
    }
    return out;
  }

  std::string arg_source() {
    std::string out;
    for (const Tok& t : arg_tokens()) {
      switch (t.kind) {
        case K::Cmd:
          out += "\\" + t.text;
          if (std::all_of(t.text.begin(), t.text.end(),
                          [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            out += ' ';
          break;
        case K::Open:
          out += '{';
          break;
        case K::Close:
          out += '}';
          break;
        case K::Text:
        case K::Verbatim:
        case K::Verb:
          out += t.text;
          break;
        case K::Par:
          out += ' ';
          break;
        case K::Amp:
          out += '&';
          break;
        case K::Tilde:
          out += '~';
          break;
        case K::Math:
          out += "$" + t.text + "$";
          break;
        case K::BeginEnv:
          out += "\\begin{" + t.text + "}";
          break;
        case K::EndEnv:
          out += "\\end{" + t.text + "}";
          break;
      }
    }
    return std::string(base::trim_white(out));
  }

  void scoped(Toks slice, const Change& change) {
    if (depth_ >= kMaxDepth) {
      text(raw_text(slice));
      return;
    }
    Fmt saved = fmt_;
    if (change) change(fmt_);
    Toks saved_toks = toks_;
    size_t saved_pos = pos_;
    toks_ = slice;
    pos_ = 0;
    ++depth_;
    run(std::nullopt);
    flush_pending();
    --depth_;
    toks_ = saved_toks;
    pos_ = saved_pos;
    fmt_ = std::move(saved);
  }

  void with_arg(const Change& change) { scoped(arg_tokens(), change); }

  void command(const std::string& name);
  void accent(char32_t mark);
  void heading(int level);
  void drop_args(const std::string& name);
  void environment(const std::string& name);
  void table(const std::string& name);

  std::vector<FBlock> blocks_;
  Para para_;
  std::vector<uint8_t> lists_;
  Fmt fmt_;
  std::optional<std::string> pending_;
  Toks toks_;
  size_t pos_ = 0;
  size_t depth_ = 0;
  bool page_break_ = false;
  ParaKind scope_kind_ = ParaKind::Normal;
  uint8_t scope_level_ = 0;
  std::optional<doc::Align> align_;
  uint8_t heading_base_ = 0;
};

void Parser::run(std::optional<std::string_view> env) {
  flush_pending();
  while (pos_ < toks_.size()) {
    const Tok& t = toks_[pos_++];
    switch (t.kind) {
      case K::Cmd:
        command(t.text);
        break;
      case K::Open: {
        --pos_;
        Toks g = arg_tokens();
        Scope s = scope();
        scoped(g, nullptr);
        set_scope(s);
        break;
      }
      case K::Close:
        break;
      case K::Text:
        text(ligatures(t.text));
        break;
      case K::Par:
        flush();
        break;
      case K::Amp:
        text(" ");
        break;
      case K::Tilde:
        text("\u00A0");
        break;
      case K::Math: {
        std::string lin = latex_to_linear(t.text);
        if (lin.empty()) break;
        if (t.display) flush();
        para_.inlines.push_back(Inline{Inline::Equation{std::move(lin), t.display}});
        if (t.display) flush();
        break;
      }
      case K::Verbatim: {
        flush();
        std::string_view body = t.text;
        if (body.starts_with("\r\n"))
          body.remove_prefix(2);
        else if (body.starts_with("\n"))
          body.remove_prefix(1);
        if (body.ends_with("\n")) body.remove_suffix(1);
        while (!body.empty()) {
          size_t nl = body.find('\n');
          std::string_view line = body.substr(0, nl);
          body = nl == std::string_view::npos ? std::string_view{} : body.substr(nl + 1);
          while (line.ends_with('\r')) line.remove_suffix(1);
          Para p;
          p.kind = ParaKind::Code;
          p.inlines.push_back(Inline{Inline::Text{std::string(line), Fmt{}}});
          blocks_.push_back(FBlock{std::move(p)});
          if (nl == std::string_view::npos) break;
        }
        break;
      }
      case K::Verb: {
        Fmt f = fmt_;
        f.mono = true;
        para_.push_text(t.text, f);
        break;
      }
      case K::BeginEnv:
        if (depth_ < kMaxDepth) environment(t.text);
        break;
      case K::EndEnv:
        if (env && t.text == *env) return;
        break;
    }
    flush_pending();
  }
}

void Parser::accent(char32_t mark) {
  skip_blank();
  std::string s;
  if (pos_ < toks_.size() && toks_[pos_].kind == K::Text) {
    std::string_view t = toks_[pos_++].text;
    auto d = base::char_at(t, 0);
    if (t.size() > d.len) pending_ = std::string(t.substr(d.len));
    text(compose(d.cp, mark));
    return;
  }
  std::string raw = raw_text(arg_tokens());
  if (raw.empty()) {
    base::utf8::append(s, mark);
    text(s);
    return;
  }
  auto d = base::char_at(raw, 0);
  text(compose(d.cp, mark) + raw.substr(d.len));
}

void Parser::heading(int level) {
  opt_arg();
  Toks title = arg_tokens();
  flush();
  para_ = Para{};
  para_.kind = ParaKind::Heading;
  para_.heading = static_cast<uint8_t>(std::clamp(level, 1, kMaxHeading));
  scoped(title, nullptr);
  flush();
}

void Parser::drop_args(const std::string& name) {
  auto skip_cmd = [&] {
    skip_blank();
    if (pos_ < toks_.size() && toks_[pos_].kind == K::Cmd) ++pos_;
  };
  if (in(name, {"newcommand", "renewcommand", "providecommand", "newcommand*", "renewcommand*", "providecommand*",
                "def", "let"}))
    skip_cmd();
  if (name == "let") skip_cmd();
  if (name == "def")
    while (pos_ < toks_.size() && toks_[pos_].kind == K::Text) ++pos_;
  while (true) {
    size_t saved = pos_;
    skip_blank();
    if (pos_ < toks_.size() && toks_[pos_].kind == K::Open) {
      arg_tokens();
    } else if (pos_ < toks_.size() && toks_[pos_].kind == K::Text &&
               base::trim_white(toks_[pos_].text).starts_with("[")) {
      size_t before = pos_;
      opt_arg();
      if (pending_) return;
      // Text that only looks like an optional argument (white space before
      // its "[") is not taken: stop rather than look at it again forever.
      if (pos_ == before) {
        pos_ = saved;
        return;
      }
    } else {
      pos_ = saved;
      return;
    }
  }
}

void Parser::command(const std::string& name) {
  if (auto sym = text_symbol(name)) {
    if (name == "item") {
      auto label = opt_arg();
      flush();
      para_ = Para{};
      if (!lists_.empty()) {
        para_.list = lists_.back() == 1;
        para_.level = static_cast<uint8_t>(std::min<size_t>(lists_.size() - 1, kMaxListLevel));
      }
      if (label) {
        Fmt f = fmt_;
        f.bold = true;
        para_.push_text(std::string(base::trim_white(*label)) + " ", f);
      }
    } else if (name == "centering") {
      align_ = doc::Align::center;
    } else if (name == "raggedright") {
      align_ = doc::Align::left;
    } else if (name == "raggedleft") {
      align_ = doc::Align::right;
    } else {
      text(*sym);
    }
    return;
  }
  for (const Accent& a : kAccents)
    if (a.cmd == name) return accent(a.mark);
  if (auto size = size_of(name)) {
    fmt_.size = *size > 0 ? std::optional<float>(*size) : std::nullopt;
    return;
  }
  for (const Heading& h : kHeadings) {
    if (name != h.a && name != h.b) continue;
    int level = h.offset == -1 ? 1 : h.offset == -2 ? std::max<int>(heading_base_, 1) : heading_base_ + h.offset;
    return heading(level);
  }
  auto raw_arg = [&] { return raw_text(arg_tokens()); };
  auto box = [&](std::string_view n) -> Change {
    if (n == "textmd") return [](Fmt& f) { f.bold = false; };
    if (n == "textup") return [](Fmt& f) { f.italic = false; };
    if (n == "textnormal")
      return [](Fmt& f) {
        Fmt d;
        d.link = f.link;
        f = d;
      };
    return nullptr;
  };
  if (in(name, {"\\", "newline", "linebreak", "break"})) {
    opt_arg();
    text("\n");
  } else if (name == "par") {
    flush();
  } else if (in(name, {"bf", "bfseries"})) {
    fmt_.bold = true;
  } else if (name == "mdseries") {
    fmt_.bold = false;
  } else if (in(name, {"it", "sl", "em", "itshape", "slshape"})) {
    fmt_.italic = true;
  } else if (name == "upshape") {
    fmt_.italic = false;
  } else if (in(name, {"tt", "ttfamily"})) {
    fmt_.mono = true;
  } else if (in(name, {"rm", "sf", "sc", "rmfamily", "sffamily", "scshape", "begin", "end"})) {
  } else if (name == "fontsize") {
    std::string src = arg_source();
    std::optional<float> v = length_pt(src);
    if (!v) {
      std::string_view t = base::trim_white(src);
      float x = 0;
      auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
      if (!t.empty() && ec == std::errc() && p == t.data() + t.size()) v = x;
    }
    fmt_.size = v && *v >= kMinSize && *v <= kMaxSize ? v : std::nullopt;
    arg_tokens();
  } else if (name == "color") {
    auto model = opt_arg();
    fmt_.color = parse_color(model, raw_arg());
  } else if (name == "textbf") {
    with_arg([](Fmt& f) { f.bold = true; });
  } else if (in(name, {"textit", "textsl"})) {
    with_arg([](Fmt& f) { f.italic = true; });
  } else if (name == "emph") {
    with_arg([](Fmt& f) { f.italic = !f.italic; });
  } else if (in(name, {"underline", "uline", "uuline", "ul"})) {
    with_arg([](Fmt& f) { f.underline = true; });
  } else if (in(name, {"sout", "xout", "st", "cancel"})) {
    with_arg([](Fmt& f) { f.strike = true; });
  } else if (in(name, {"texttt", "code", "path"})) {
    with_arg([](Fmt& f) { f.mono = true; });
  } else if (name == "textsuperscript") {
    with_arg([](Fmt& f) { f.sup = true; });
  } else if (name == "textsubscript") {
    with_arg([](Fmt& f) { f.sub = true; });
  } else if (in(name, {"text", "mbox", "fbox", "hbox", "textrm", "textsf", "textsc", "textls", "textmd", "textup",
                       "textnormal", "uppercase", "lowercase", "MakeUppercase", "MakeLowercase"})) {
    with_arg(box(name));
  } else if (in(name, {"makebox", "framebox"})) {
    opt_arg();
    opt_arg();
    with_arg(nullptr);
  } else if (name == "foreignlanguage") {
    arg_tokens();
    with_arg(nullptr);
  } else if (name == "enquote") {
    text("“");
    with_arg(nullptr);
    text("”");
  } else if (in(name, {"textcolor", "colorbox"})) {
    auto model = opt_arg();
    auto c = parse_color(model, raw_arg());
    bool fg = name == "textcolor";
    with_arg([c, fg](Fmt& f) {
      if (c) (fg ? f.color : f.background) = c;
    });
  } else if (in(name, {"hl", "highlight"})) {
    auto model = opt_arg();
    auto c = parse_color(model, "yellow");
    with_arg([c](Fmt& f) {
      if (c) f.background = c;
    });
  } else if (name == "cellcolor") {
    opt_arg();
    arg_tokens();
  } else if (name == "href") {
    std::string url = raw_arg();
    with_arg([url](Fmt& f) { f.link = url; });
  } else if (in(name, {"url", "nolinkurl"})) {
    std::string url = raw_arg();
    Fmt f = fmt_;
    if (name == "url") f.link = url;
    para_.push_text(url, f);
  } else if (name == "hyperlink") {
    std::string target = "#" + raw_arg();
    with_arg([target](Fmt& f) { f.link = target; });
  } else if (name == "hypertarget") {
    anchor(raw_arg());
    with_arg(nullptr);
  } else if (name == "label") {
    anchor(raw_arg());
  } else if (in(name, {"ref", "eqref", "pageref", "autoref", "nameref", "cref", "Cref"})) {
    std::string target = raw_arg();
    Fmt f = fmt_;
    f.link = "#" + target;
    para_.push_text(target, f);
  } else if (in(name, {"cite", "citep", "citet", "textcite", "autocite", "parencite"})) {
    opt_arg();
    opt_arg();
    std::string keys, raw = raw_arg();
    for (std::string_view rest = raw;;) {
      size_t comma = rest.find(',');
      std::string_view k = base::trim_white(rest.substr(0, comma));
      if (!k.empty()) keys += (keys.empty() ? "" : ", ") + std::string(k);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    text("[" + keys + "]");
  } else if (in(name, {"footnote", "footnotetext", "marginpar"})) {
    opt_arg();
    text(" (");
    with_arg(nullptr);
    text(")");
  } else if (in(name, {"caption", "caption*"})) {
    opt_arg();
    flush();
    para_.align = doc::Align::center;
    scoped(arg_tokens(), [](Fmt& f) { f.italic = true; });
    flush();
  } else if (name == "includegraphics") {
    opt_arg();
    Fmt f = fmt_;
    f.italic = true;
    para_.push_text("[Picture: " + raw_arg() + "]", f);
  } else if (name == "title") {
    meta.title = arg_text();
  } else if (name == "author") {
    meta.author = arg_text();
  } else if (name == "maketitle") {
    flush();
    if (!meta.title.empty()) {
      Para p;
      p.kind = ParaKind::Title;
      p.push_text(meta.title, Fmt{});
      blocks_.push_back(FBlock{std::move(p)});
    }
    if (!meta.author.empty()) {
      Para p;
      p.align = doc::Align::center;
      p.push_text(meta.author, Fmt{});
      blocks_.push_back(FBlock{std::move(p)});
    }
  } else if (in(name, {"newpage", "clearpage", "cleardoublepage", "pagebreak", "eject"})) {
    opt_arg();
    flush();
    page_break_ = true;
  } else if (in(name, {"hrule", "hrulefill", "rule"})) {
    opt_arg();
    if (name == "rule") {
      std::string width = arg_source();
      arg_tokens();
      if (width.find("linewidth") == std::string::npos && width.find("textwidth") == std::string::npos &&
          width.find("columnwidth") == std::string::npos)
        return;
    }
    flush();
    Para p;
    p.kind = ParaKind::Rule;
    blocks_.push_back(FBlock{std::move(p)});
  } else if (name == "bibitem") {
    auto label = opt_arg();
    std::string key = raw_arg();
    flush();
    text("[" + (label ? *label : key) + "] ");
  } else if (in(name, {"multicolumn", "multirow"})) {
    arg_tokens();
    opt_arg();
    arg_tokens();
    with_arg(nullptr);
  } else if (ignored(name)) {
    drop_args(name);
  } else {
    opt_arg();
  }
}

// Dropped at the start and end of a table cell.
bool trim_cell(const Tok& t) {
  if (blank_text(t)) return true;
  return t.kind == K::Cmd && in(t.text, {"hline", "toprule", "midrule", "bottomrule", "endhead", "endfoot",
                                         "endfirsthead", "endlastfoot", "noalign"});
}

void Parser::table(const std::string& name) {
  opt_arg();
  if (in(name, {"tabular*", "tabularx", "tabulary"})) arg_tokens();
  std::string cols = arg_source();
  if (cols.size() > kMaxColumnsChars) cols.resize(kMaxColumnsChars);
  size_t start = pos_, nest = 0, end = toks_.size();
  for (size_t j = pos_; j < toks_.size(); ++j) {
    if (toks_[j].is(K::BeginEnv, name)) ++nest;
    if (toks_[j].is(K::EndEnv, name)) {
      if (nest == 0) {
        end = j;
        break;
      }
      --nest;
    }
  }
  Toks body = toks_.subspan(start, end - start);
  pos_ = std::min(end + 1, toks_.size());
  flush();
  auto [declared, widths] = column_widths_at(cols, 0);

  // Rows of cells, split at "\\" and "&" outside groups and environments.
  std::vector<std::vector<Toks>> rows(1);
  size_t braces = 0, envs = 0, cell = 0, ended = 0;
  for (size_t j = 0; j < body.size() && ended < kMaxRows; ++j) {
    const Tok& t = body[j];
    if (t.kind == K::Open) ++braces;
    if (t.kind == K::Close && braces > 0) --braces;
    if (t.kind == K::BeginEnv) ++envs;
    if (t.kind == K::EndEnv && envs > 0) --envs;
    if (braces || envs) continue;
    bool row_end = t.kind == K::Cmd && (t.text == "\\" || t.text == "tabularnewline");
    if (!row_end && t.kind != K::Amp) continue;
    rows.back().push_back(body.subspan(cell, j - cell));
    cell = j + 1;
    if (row_end) {
      rows.emplace_back();
      ++ended;
    }
  }
  if (cell < body.size()) rows.back().push_back(body.subspan(cell));

  model::FTable t;
  std::vector<uint32_t> tracker;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    std::vector<model::Cell> out;
    size_t col = 0;
    for (Toks c : row) {
      size_t a = 0, b = c.size();
      while (a < b) {
        if (trim_cell(c[a])) {
          ++a;
        } else if (c[a].kind == K::Cmd && in(c[a].text, {"addlinespace", "cmidrule", "cline"})) {
          ++a;
          while (a < b && c[a].kind == K::Text) {
            std::string_view s = base::trim_white(c[a].text);
            if (!(s.empty() || s.starts_with("(") || s.starts_with("["))) break;
            ++a;
          }
          if (a < b && c[a].kind == K::Open) {
            while (a < b && c[a].kind != K::Close) ++a;
            if (a < b) ++a;
          }
        } else {
          break;
        }
      }
      while (b > a && trim_cell(c[b - 1])) --b;
      Toks toks = c.subspan(a, b - a);
      model::Cell cellv;
      for (size_t i = 0;;) {
        size_t k = i;
        while (k < toks.size() && blank_text(toks[k])) ++k;
        if (k >= toks.size() || toks[k].kind != K::Cmd) break;
        const std::string& cmd = toks[k].text;
        i = k + 1;
        if (cmd == "multicolumn") {
          auto n = parse_uint(raw_text(next_arg(toks, i)), false);
          cellv.colspan = !n || *n == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(*n, kMaxColSpan));
          next_arg(toks, i);
          toks = next_arg(toks, i);
          i = 0;
        } else if (cmd == "multirow" || cmd == "multirow*") {
          auto skip_opt = [&] {
            size_t q = i;
            while (q < toks.size() && blank_text(toks[q])) ++q;
            if (q < toks.size() && toks[q].kind == K::Text && toks[q].text.starts_with("[")) {
              while (q < toks.size() && !(toks[q].kind == K::Text && toks[q].text.find(']') != std::string::npos)) ++q;
              i = std::min(q + 1, toks.size());
            }
          };
          skip_opt();
          auto n = parse_uint(raw_text(next_arg(toks, i)), true);
          skip_opt();
          next_arg(toks, i);
          skip_opt();
          cellv.rowspan = !n || *n == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(*n, kMaxRowSpan));
          toks = next_arg(toks, i);
          i = 0;
        } else if (cmd == "cellcolor") {
          std::optional<std::string> model;
          size_t q = i;
          while (q < toks.size() && blank_text(toks[q])) ++q;
          if (q < toks.size() && toks[q].kind == K::Text && toks[q].text.starts_with("[")) {
            std::string_view s = toks[q].text;
            model = std::string(
                s.substr(1, s.find(']') == std::string_view::npos ? std::string_view::npos : s.find(']') - 1));
            i = q + 1;
          }
          cellv.shading = parse_color(model, raw_text(next_arg(toks, i)));
          toks = toks.subspan(i);
          i = 0;
        } else {
          break;
        }
      }
      bool covered = col < tracker.size() && tracker[col] > 0;
      if (covered) {
        cellv.covered = true;
      } else if (depth_ < kMaxDepth) {
        Parser sub(toks, depth_ + 1, 0);
        sub.run(std::nullopt);
        cellv.blocks = sub.finish().blocks;
      }
      uint32_t span = model::effective_colspan(cellv);
      if (tracker.size() < col + span) tracker.resize(col + span, 0);
      if (cellv.rowspan > 1 && !covered)
        for (size_t k = col; k < col + span; ++k) tracker[k] = cellv.rowspan;
      col += span;
      out.push_back(std::move(cellv));
    }
    for (auto& n : tracker)
      if (n > 0) --n;
    bool keep = out.size() >= 2 || std::any_of(out.begin(), out.end(),
                                               [](const model::Cell& c) { return c.covered || !c.blocks.empty(); });
    if (keep) t.rows.push_back(std::move(out));
  }
  if (t.rows.empty()) return;
  size_t grid = 0;
  for (const auto& r : t.rows) {
    size_t sum = 0;
    for (const auto& c : r) sum += std::min(model::effective_colspan(c), kMaxColSpan);
    grid = std::max(grid, sum);
  }
  if (declared != 0 && declared == grid && widths.size() == declared) t.widths = widths;
  blocks_.push_back(FBlock{std::move(t)});
}

void Parser::environment(const std::string& name) {
  ++depth_;
  struct Guard {
    size_t& d;
    ~Guard() { --d; }
  } guard{depth_};
  auto block = [&](auto&& setup) {
    flush();
    Fmt saved = fmt_;
    Scope s = scope();
    setup();
    run(name);
    flush();
    fmt_ = std::move(saved);
    set_scope(s);
  };
  if (name == "document") return run(name);
  if (in(name, {"itemize", "description", "compactitem", "list", "enumerate", "inparaenum", "compactenum"})) {
    opt_arg();
    if (name == "list") {
      arg_tokens();
      arg_tokens();
    }
    flush();
    lists_.push_back(in(name, {"enumerate", "inparaenum", "compactenum"}) ? 1 : 0);
    run(name);
    flush();
    lists_.pop_back();
    return;
  }
  if (in(name, {"quote", "quotation", "verse", "abstract"})) {
    if (name == "abstract") {
      flush();
      Para p;
      Fmt bold;
      bold.bold = true;
      p.push_text("Abstract", bold);
      p.align = doc::Align::center;
      blocks_.push_back(FBlock{std::move(p)});
    }
    return block([&] { scope_kind_ = ParaKind::Quote; });
  }
  if (in(name, {"center", "centering", "flushleft", "flushright"})) {
    doc::Align a = name == "flushleft"    ? doc::Align::left
                   : name == "flushright" ? doc::Align::right
                                          : doc::Align::center;
    return block([&] { align_ = a; });
  }
  if (name == "thebibliography") {
    arg_tokens();
    flush();
    Para p;
    p.kind = ParaKind::Heading;
    p.heading = static_cast<uint8_t>(std::clamp(heading_base_ + 1, 1, kMaxHeading));
    p.push_text("References", Fmt{});
    blocks_.push_back(FBlock{std::move(p)});
    run(name);
    flush();
    return;
  }
  if (in(name, {"tabular", "array", "tblr", "longtblr", "longtable", "longtable*", "tabular*", "tabularx", "tabulary"}))
    return table(name);
  if (in(name, {"theorem", "lemma", "corollary", "proposition", "definition", "remark", "example", "proof"})) {
    opt_arg();
    flush();
    Fmt f;
    (name == "proof" ? f.italic : f.bold) = true;
    std::string label = name;
    label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    para_.push_text(label + ". ", f);
    Fmt saved = fmt_;
    Scope s = scope();
    run(name);
    flush();
    fmt_ = std::move(saved);
    set_scope(s);
    return;
  }
  if (in(name, {"small", "large", "footnotesize"})) {
    opt_arg();
    return block([&] { fmt_.size = size_of(name); });
  }
  if (in(name, {"figure", "figure*", "table", "table*", "titlepage"})) {
    opt_arg();
    return block([] {});
  }
  if (in(name, {"minipage", "subfigure", "multicols", "multicols*", "wrapfigure"})) {
    opt_arg();
    arg_tokens();
    if (name == "wrapfigure") arg_tokens();
    return block([] {});
  }
  opt_arg();
  Fmt saved = fmt_;
  Scope s = scope();
  run(name);
  fmt_ = std::move(saved);
  set_scope(s);
}

}  // namespace

std::pair<size_t, std::vector<float>> column_widths_at(std::string_view cols, size_t depth) {
  std::u32string chars;
  for (size_t i = 0; i < cols.size();) {
    auto d = base::char_at(cols, i);
    chars += d.cp;
    i += d.len;
  }
  auto match = closers(chars, U'{', U'}');
  size_t count = 0;
  std::vector<float> widths;
  bool complete = true;
  auto group_text = [&](size_t open) {
    std::string s;
    for (size_t k = open + 1; k < *match[open]; ++k) base::utf8::append(s, chars[k]);
    return s;
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    bool group_next = i + 1 < chars.size() && chars[i + 1] == U'{' && match[i + 1];
    if (c == U'!' || c == U'<' || c == U'>' || c == U'@') {
      if (group_next) i = *match[i + 1];
    } else if (c == U'*') {
      if (!group_next) continue;
      size_t first = *match[i + 1];
      if (first + 1 >= chars.size() || chars[first + 1] != U'{' || !match[first + 1]) continue;
      auto n = parse_uint(group_text(i + 1), false);
      uint64_t reps = std::min<uint64_t>(n && *n > 0 ? *n : (n ? 0 : 1), 64);
      if (!n) reps = 1;
      if (depth >= kMaxDepth) {
        complete = false;
      } else {
        auto [inner_count, inner_widths] = column_widths_at(group_text(first + 1), depth + 1);
        count = count + reps * inner_count < count ? SIZE_MAX : count + reps * inner_count;
        if (inner_widths.size() != inner_count || (inner_count > 0 && inner_widths.empty()))
          complete = false;
        else
          for (uint64_t r = 0; r < reps; ++r)
            for (float w : inner_widths)
              if (widths.size() < kMaxColSpan) widths.push_back(w);
      }
      i = *match[first + 1];
    } else if (std::u32string_view(U"lcrXSLCRJ").find(c) != std::u32string_view::npos) {
      ++count;
      complete = false;
    } else if (c == U'p' || c == U'm' || c == U'b') {
      ++count;
      std::optional<float> w;
      if (group_next) {
        w = length_pt(group_text(i + 1));
        i = *match[i + 1];
      }
      if (w) {
        if (widths.size() < kMaxColSpan) widths.push_back(*w + 12);
      } else {
        complete = false;
      }
    }
  }
  if (complete && count == widths.size()) return {count, widths};
  return {count, {}};
}

model::Flow parse(std::string_view text) {
  std::vector<Tok> toks = tokenize(text);
  Toks all(toks);
  size_t doc = toks.size();
  for (size_t i = 0; i < toks.size(); ++i)
    if (toks[i].is(K::BeginEnv, "document")) {
      doc = i;
      break;
    }
  Toks preamble = doc < toks.size() ? all.first(doc) : Toks{};
  Toks body = doc < toks.size() ? all.subspan(doc + 1) : all;
  model::Meta meta;
  {
    Parser pre(preamble, 0, 0);
    while (!pre.at_end()) {
      const Tok& t = pre.next();
      if (t.is(K::Cmd, "title")) meta.title = pre.arg_text();
      if (t.is(K::Cmd, "author")) meta.author = pre.arg_text();
    }
  }
  auto has = [&](std::string_view a, std::string_view b) {
    return std::any_of(body.begin(), body.end(), [&](const Tok& t) { return t.is(K::Cmd, a) || t.is(K::Cmd, b); });
  };
  uint8_t base = static_cast<uint8_t>((has("part", "part*") ? 1 : 0) + (has("chapter", "chapter*") ? 1 : 0));
  Parser p(body, 0, base);
  p.meta = meta;
  p.run("document");
  return p.finish();
}

std::expected<doc::Document, std::string> import(std::string_view bytes) {
  std::string text = txt::decode(bytes.substr(0, kMaxSourceBytes));
  doc::Document d = model::to_doc_in(parse(text), doc::SectionProps{});
  d.ensure_nonempty();
  return d;
}

}  // namespace folimo::formats::latex
