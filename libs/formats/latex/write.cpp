// The LaTeX writer: the flow of a document as a source file whose preamble
// loads only what the body uses.

#include <unicode/uscript.h>
#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/text.h"
#include "doc/link.h"
#include "formats/latex.h"
#include "formats/markdown/text.h"
#include "formats/model/export.h"

namespace folimo::formats::latex {
namespace {

using model::Cell;
using model::FBlock;
using model::Fmt;
using model::Inline;
using model::Para;
using model::ParaKind;

constexpr std::string_view kProduct = "Nuvex Viduv";
// The product's web address is a setting of the product; none is configured,
// so the header names the product alone.
constexpr std::string_view kProductAddress = "";
// The fonts tried, in order, for Arabic text; all ship in Debian.
constexpr std::string_view kArabicFonts = "Amiri";
constexpr float kTextWidth = 345;
constexpr float kCellPadding = 12;
constexpr uint32_t kMaxSpan = 63;
constexpr uint32_t kMaxRowSpan = 1000;
constexpr size_t kMaxListDepth = 4;
constexpr size_t kMaxCellDepth = 7;
constexpr float kMinSize = 1;
constexpr float kMaxSize = 1638;
constexpr float kLineFactor = 1.2f;

// A number to the nearest hundredth, without exponent.
std::string num(double v) {
  double r = std::round(v * 100) / 100;
  if (r == std::floor(r)) return fmt::format("{}", static_cast<long long>(r));
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
  return std::string(buf, ec == std::errc() ? p : buf);
}

std::string hex(const doc::Rgb& c) { return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string trim(std::string_view s) { return std::string(base::trim_white(s)); }

using markup::replace_all;

bool has_arabic(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto d = base::char_at(s, i);
    i += d.len;
    if (d.cp < 0x600) continue;
    UErrorCode err = U_ZERO_ERROR;
    if (uscript_getScript(static_cast<UChar32>(d.cp), &err) == USCRIPT_ARABIC) return true;
  }
  return false;
}

struct Writer {
  std::optional<size_t> title_at;
  std::string out;
  size_t depth = 0;
  bool uses_ulem = false;
  bool uses_xcolor = false;
  bool uses_multirow = false;
  bool uses_math = false;
  bool uses_arabic = false;
  bool in_cell = false;
  std::vector<bool> lists;  // ordered per open list

  std::string inlines(const std::vector<Inline>& items);
  void blocks(const std::vector<FBlock>& bs);
  void close_list();
  void table(const model::FTable& t);
  std::string para_text(const Para& p) {
    std::string s = trim(inlines(p.inlines));
    // Right-to-left text runs in its own direction and font.
    if (!s.empty() && has_arabic(p.text())) {
      uses_arabic = true;
      return "\\textarabic{" + s + "}";
    }
    return s;
  }
};

std::string Writer::inlines(const std::vector<Inline>& items) {
  std::string r;
  for (const Inline& it : items) {
    if (auto* t = it.as<Inline::Text>()) {
      const Fmt& f = t->fmt;
      std::string s = escape_text(f.mono ? replace_all(t->text, " ", "\u00A0") : t->text);
      if (s.empty()) continue;
      if (f.mono) s = "\\texttt{" + s + "}";
      if (f.sup)
        s = "\\textsuperscript{" + s + "}";
      else if (f.sub)
        s = "\\textsubscript{" + s + "}";
      if (f.bold) s = "\\textbf{" + s + "}";
      if (f.italic) s = "\\textit{" + s + "}";
      if (f.underline) {
        s = "\\uline{" + s + "}";
        uses_ulem = true;
      }
      if (f.strike) {
        s = "\\sout{" + s + "}";
        uses_ulem = true;
      }
      if (f.color && !(f.color->r == 0 && f.color->g == 0 && f.color->b == 0)) {
        uses_xcolor = true;
        s = fmt::format("\\textcolor[HTML]{{{}}}{{{}}}", hex(*f.color), s);
      }
      if (f.size && *f.size >= kMinSize && *f.size <= kMaxSize)
        s = fmt::format("{{\\fontsize{{{}}}{{{}}}\\selectfont {}}}", num(*f.size), num(*f.size * kLineFactor), s);
      if (f.link && !f.link->empty()) {
        if (f.link->starts_with("#"))
          s = fmt::format("\\hyperlink{{{}}}{{{}}}", escape_url(f.link->substr(1)), s);
        else if (doc::link::is_safe_href(*f.link))
          s = fmt::format("\\href{{{}}}{{{}}}", escape_url(*f.link), s);
      }
      r += s;
    } else if (auto* img = it.as<Inline::Image>()) {
      std::string alt = trim(img->alt);
      r += "\\textit{[" + escape_text(alt.empty() ? "Picture" : "Picture: " + alt) + "]}";
    } else if (auto* b = it.as<Inline::Bookmark>()) {
      r += "\\hypertarget{" + escape_url(b->name) + "}{}";
    } else if (auto* e = it.as<Inline::Equation>()) {
      uses_math = true;
      std::string m = linear_to_latex_at(e->linear, 0);
      r += e->display && !in_cell ? "\n\\[ " + m + " \\]\n" : "$" + m + "$";
    }
  }
  return r;
}

void Writer::close_list() {
  bool ordered = lists.back();
  lists.pop_back();
  out += std::string(2 * lists.size(), ' ') + (ordered ? "\\end{enumerate}\n" : "\\end{itemize}\n");
  if (lists.empty() && !in_cell) out += "\n";
}

void Writer::blocks(const std::vector<FBlock>& bs) {
  const std::string_view par_end = in_cell ? "\\par\n" : "\n\n";
  auto clearpage = [&](const Para& p) {
    if (p.page_break && !in_cell) out += "\\clearpage\n\n";
  };
  for (size_t i = 0; i < bs.size(); ++i) {
    const Para* p = bs[i].para();
    if (!p || !p->list)
      while (!lists.empty()) close_list();
    if (!p) {
      table(*bs[i].table());
      continue;
    }
    if (p->list) {
      size_t target = std::min<size_t>(p->level, kMaxListDepth - 1) + 1;
      while (lists.size() > target) close_list();
      while (lists.size() == target && lists.back() != *p->list) close_list();
      while (lists.size() < target) {
        out += std::string(2 * lists.size(), ' ') + (*p->list ? "\\begin{enumerate}\n" : "\\begin{itemize}\n");
        lists.push_back(*p->list);
      }
      clearpage(*p);
      out += std::string(2 * lists.size(), ' ') + "\\item " + para_text(*p) + "\n";
      continue;
    }
    if (p->kind == ParaKind::Quote) {
      clearpage(*p);
      std::vector<std::string> parts;
      for (; i < bs.size(); ++i) {
        const Para* q = bs[i].para();
        if (!q || q->kind != ParaKind::Quote || q->list) break;
        std::string s = para_text(*q);
        if (!s.empty()) parts.push_back(std::move(s));
      }
      --i;
      std::string joined;
      for (size_t k = 0; k < parts.size(); ++k) joined += (k ? (in_cell ? "\\par\n" : "\n\n") : "") + parts[k];
      out += "\\begin{quote}\n" + joined + "\n\\end{quote}\n\n";
      continue;
    }
    if (p->kind == ParaKind::Code) {
      clearpage(*p);
      std::vector<std::string> lines;
      for (; i < bs.size(); ++i) {
        const Para* q = bs[i].para();
        if (!q || q->kind != ParaKind::Code || q->list) break;
        lines.push_back(q->text());
      }
      --i;
      if (in_cell) {
        for (size_t k = 0; k < lines.size(); ++k)
          out += (k ? "\\\\\n" : "") + ("\\texttt{" + escape_text(replace_all(lines[k], " ", "\u00A0")) + "}");
        out += "\\par\n";
      } else {
        out += "\\begin{verbatim}\n";
        for (const std::string& l : lines) {
          std::string clean;
          for (size_t k = 0; k < l.size();) {
            auto d = base::char_at(l, k);
            if (!control(d.cp) || d.cp == '\t') clean += l.substr(k, d.len);
            k += d.len;
          }
          out += replace_all(clean, "\\end{verbatim}", "\\end {verbatim}") + "\n";
        }
        out += "\\end{verbatim}\n\n";
      }
      continue;
    }
    clearpage(*p);
    if (p->kind == ParaKind::Rule) {
      out += "\\noindent\\rule{\\linewidth}{0.4pt}\n\n";
      continue;
    }
    if (title_at && *title_at == i) {
      out += "\\maketitle\n\n";
      continue;
    }
    std::string s = para_text(*p);
    if (s.empty()) continue;
    if (p->kind == ParaKind::Heading) {
      if (in_cell) {
        out += "\\textbf{" + s + "}\\par\n";
      } else {
        static constexpr std::array<std::string_view, 5> cmds{"section", "subsection", "subsubsection", "paragraph",
                                                              "subparagraph"};
        size_t level = std::clamp<size_t>(p->heading, 1, 5);
        out += fmt::format("\\{}*{{{}}}\n\n", cmds[level - 1], replace_all(s, "\\\\\n", " "));
      }
    } else if (p->kind == ParaKind::Title) {
      out += "\\begin{center}\n{\\LARGE " + s + "\\par}\n\\end{center}\n\n";
    } else if (p->align == doc::Align::center) {
      out += "\\begin{center}\n" + s + "\n\\end{center}\n\n";
    } else if (p->align == doc::Align::right) {
      out += "\\begin{flushright}\n" + s + "\n\\end{flushright}\n\n";
    } else {
      out += s;
      out += par_end;
    }
  }
  while (!lists.empty()) close_list();
}

void Writer::table(const model::FTable& t) {
  size_t cols = 1;
  for (const auto& r : t.rows) {
    size_t sum = 0;
    for (const Cell& c : r) sum += std::min(model::effective_colspan(c), kMaxSpan);
    cols = std::max(cols, sum);
  }
  cols = std::min<size_t>(cols, kMaxSpan);
  std::vector<double> w(cols, kTextWidth / static_cast<double>(cols));
  if (t.widths.size() == cols &&
      std::all_of(t.widths.begin(), t.widths.end(), [](float x) { return std::isfinite(x) && x > 1; })) {
    double sum = 0;
    for (float x : t.widths) sum += x;
    double scale = sum > kTextWidth ? kTextWidth / sum : 1;
    for (size_t k = 0; k < cols; ++k) w[k] = t.widths[k] * scale;
  }
  auto col_spec = [](double width) { return "p{" + num(std::max<double>(width - kCellPadding, kCellPadding)) + "pt}"; };
  out += "\\noindent\\begin{tabular}{|";
  for (double x : w) out += col_spec(x) + "|";
  out += "}\n\\hline\n";
  for (const auto& row : t.rows) {
    if (row.empty()) continue;
    std::vector<std::string> texts;
    size_t c = 0;
    for (const Cell& cell : row) {
      size_t left = c < cols ? cols - c : 1;
      size_t span = std::max<size_t>(1, std::min<size_t>(std::min(model::effective_colspan(cell), kMaxSpan), left));
      std::string text;
      if (!cell.covered) {
        Writer sub;
        sub.depth = depth + 1;
        sub.in_cell = true;
        if (depth > kMaxCellDepth)
          sub.out = escape_text(cell.text());
        else
          sub.blocks(cell.blocks);
        uses_ulem |= sub.uses_ulem;
        uses_xcolor |= sub.uses_xcolor;
        uses_multirow |= sub.uses_multirow;
        uses_math |= sub.uses_math;
        uses_arabic |= sub.uses_arabic;
        std::string s = trim(sub.out);
        while (s.ends_with("\\par")) s = std::string(base::trim_white(s.substr(0, s.size() - 4)));
        std::string joined;
        for (std::string_view rest = s;;) {
          size_t nl = rest.find('\n');
          std::string_view line = rest.substr(0, nl);
          if (!base::trim_white(line).empty()) {
            if (!joined.empty()) joined += '\n';
            joined += line;
          }
          if (nl == std::string_view::npos) break;
          rest = rest.substr(nl + 1);
        }
        text = std::move(joined);
      }
      if (cell.rowspan > 1 && !cell.covered) {
        uses_multirow = true;
        text = fmt::format("\\multirow{{{}}}{{=}}{{{}}}", std::min(cell.rowspan, kMaxRowSpan), text);
      }
      if (cell.shading) {
        uses_xcolor = true;
        text = fmt::format("\\cellcolor[HTML]{{{}}}{}", hex(*cell.shading), text);
      }
      if (span > 1) {
        double width = 0;
        std::string spec;
        if (c >= cols) {
          spec = "p{60pt}";
        } else {
          for (size_t k = c; k < std::min(c + span, cols); ++k) width += w[k];
          spec = col_spec(width);
        }
        text = fmt::format("\\multicolumn{{{}}}{{{}{}|}}{{{}}}", span, c == 0 ? "|" : "", spec, text);
      }
      c += span;
      texts.push_back(std::move(text));
    }
    for (size_t k = 0; k < texts.size(); ++k) out += (k ? " & " : "") + texts[k];
    out += " \\\\\n\\hline\n";
  }
  out += "\\end{tabular}\n";
  out += in_cell ? "\\par\n" : "\n";
}

}  // namespace

std::string escape_text(std::string_view text) {
  std::string out;
  bool content = false;
  char32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    auto d = base::char_at(text, i);
    char32_t c = d.cp;
    i += d.len;
    switch (c) {
      case '\t':
        out += "\\quad{}";
        break;
      case '\n':
      case '\v':
        out += content ? "\\\\\n" : "\\mbox{}\\\\\n";
        break;
      case '#':
      case '$':
      case '%':
      case '&':
      case '_':
        out += '\\';
        out += static_cast<char>(c);
        break;
      case '\'':
        out += prev == '\'' ? "{}'" : "'";
        break;
      case '-':
        out += prev == '-' ? "{}-" : "-";
        break;
      case '<':
        out += "\\textless{}";
        break;
      case '>':
        out += "\\textgreater{}";
        break;
      case '[':
        out += content ? "[" : "{[}";
        break;
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '`':
        out += "\\textasciigrave{}";
        break;
      case '{':
        out += "\\{";
        break;
      case '|':
        out += "\\textbar{}";
        break;
      case '}':
        out += "\\}";
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case 0xA0:
        out += '~';
        break;
      default:
        if (!(c <= 0x08 || c == 0x0C || c == 0x0D || (c >= 0x7F && c <= 0x9F))) out += text.substr(i - d.len, d.len);
    }
    if (c == '\n' || c == '\v')
      content = false;
    else if (!base::is_white_space(c))
      content = true;
    prev = c;
  }
  return out;
}

std::string escape_url(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    auto d = base::char_at(text, i);
    i += d.len;
    if (control(d.cp)) continue;
    if (d.cp == '^' && out.ends_with('^')) continue;
    if (std::u32string_view(U"#%\\{}").find(d.cp) != std::u32string_view::npos) out += '\\';
    out += text.substr(i - d.len, d.len);
  }
  return out;
}

std::string write(const model::Flow& flow) {
  Writer w;
  std::string title;
  for (size_t i = 0; i < flow.blocks.size(); ++i) {
    const Para* p = flow.blocks[i].para();
    if (!p || p->kind != ParaKind::Title) continue;
    bool any = std::any_of(p->inlines.begin(), p->inlines.end(), [](const Inline& it) {
      auto* t = it.as<Inline::Text>();
      return !t || !t->text.empty();
    });
    if (!any) continue;
    title = w.para_text(*p);
    w.title_at = i;
    break;
  }
  w.blocks(flow.blocks);

  std::string head = kProductAddress.empty() ? fmt::format("% Written by {}.\n", kProduct)
                                             : fmt::format("% Written by {} ({}).\n", kProduct, kProductAddress);
  head += "\\documentclass{article}\n";
  if (w.uses_arabic) {
    // Arabic needs a Unicode engine (xelatex or lualatex) and a font with
    // Arabic letters; Latin text keeps the default font.
    head +=
        "\\usepackage{fontspec}\n\\usepackage{polyglossia}\n\\setdefaultlanguage{english}\n"
        "\\setotherlanguage{arabic}\n";
    head += fmt::format("\\newfontfamily\\arabicfont[Script=Arabic]{{{}}}\n", kArabicFonts);
  } else {
    head += "\\usepackage[T1]{fontenc}\n";
  }
  if (w.uses_ulem) head += "\\usepackage[normalem]{ulem}\n";
  if (w.uses_xcolor) head += "\\usepackage[table]{xcolor}\n";
  if (w.uses_multirow) head += "\\usepackage{multirow}\n";
  if (w.uses_math) head += "\\usepackage{amsmath}\n\\usepackage{amssymb}\n";
  head += "\\usepackage{hyperref}\n";
  std::string meta;
  for (auto [key, value] :
       {std::pair{"pdftitle", &flow.meta.title}, std::pair{"pdfauthor", &flow.meta.author},
        std::pair{"pdfsubject", &flow.meta.subject}, std::pair{"pdfkeywords", &flow.meta.keywords}}) {
    std::string v = trim(*value);
    if (v.empty()) continue;
    meta += (meta.empty() ? "" : ", ") + fmt::format("{}={{{}}}", key, escape_text(v));
  }
  if (!meta.empty()) head += "\\hypersetup{" + meta + "}\n";
  if (w.title_at) head += "\\title{" + title + "}\n\\author{}\n\\date{}\n";
  std::string body = w.out;
  while (!body.empty() && base::is_white_space(static_cast<unsigned char>(body.back()))) body.pop_back();
  return head + "\n\\begin{document}\n\n" + body + "\n\n\\end{document}\n";
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d) {
  std::string s = write(model::flow_of(d, false));
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace folimo::formats::latex
