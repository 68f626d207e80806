// The HTML writer: a whole page, or a clipboard fragment, from the flow model.

#include <cmath>

#include <fmt/core.h>

#include "base/num.h"
#include "doc/link.h"
#include "formats/html.h"
#include "formats/model/export.h"
#include "formats/model/util.h"

namespace folimo::formats::html {

namespace {

using model::FBlock;
using model::Inline;
using model::Para;
using model::ParaKind;

constexpr size_t kMaxDepth = 8;

constexpr std::string_view kStyleAndBody =
    "<style>\n"
    "body{font-family:Aptos,Calibri,'Segoe UI',Arial,sans-serif;font-size:12pt;line-height:1.15;max-width:48em;"
    "margin:2em auto;padding:0 1em}\n"
    "table{border-collapse:collapse;margin:0.5em 0}\n"
    "blockquote{margin:0.5em 2em;font-style:italic;color:#404040}\n"
    "pre{background:#f5f5f5;padding:0.5em;font-family:'Courier New',monospace;font-size:10pt}\n"
    "</style>\n</head>\n<body>\n";

std::optional<std::string_view> align_decl(std::optional<doc::Align> a) {
  if (a == doc::Align::center) return "text-align:center";
  if (a == doc::Align::right) return "text-align:right";
  if (a == doc::Align::justify || a == doc::Align::distribute) return "text-align:justify";
  return std::nullopt;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// A font family as a CSS string, so no document text can end it early.
std::string css_string(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '\'') continue;
    if (c == '\\') {
      out += "\\\\";
    } else if (uint8_t(c) < 0x20 || c == 0x7F) {
      out += fmt::format("\\{:x} ", int(uint8_t(c)));
    } else {
      out += c;
    }
  }
  return out;
}

std::string size_text(float v) {
  std::string s = fmt::format("{:.2f}", v);
  while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
    bool dot = s.back() == '.';
    s.pop_back();
    if (dot) break;
  }
  return s;
}

int64_t px(float pt) { return base::sat_cast<int64_t>(std::round(pt / 0.75f)); }

void text_html(std::string_view t, std::string& out) {
  char prev = 0;
  for (char c : t) {
    if (c == '\t') {
      out += "<span style=\"white-space:pre\">\t</span>";
    } else if (c == '\n') {
      out += "<br>";
    } else if (c == ' ') {
      out += (prev == ' ' || prev == '\n') ? "&nbsp;" : " ";
    } else {
      out += esc(std::string_view(&c, 1));
    }
    prev = c;
  }
}

void run_html(const Inline::Text& t, std::string& out) {
  const model::Fmt& f = t.fmt;
  std::vector<std::string_view> closes;
  if (f.link && doc::link::is_safe_href(*f.link)) {
    out += "<a href=\"" + esc(*f.link) + "\">";
    closes.push_back("</a>");
  }
  auto tag = [&](bool on, std::string_view open, std::string_view close) {
    if (!on) return;
    out += open;
    closes.push_back(close);
  };
  tag(f.bold, "<strong>", "</strong>");
  tag(f.italic, "<em>", "</em>");
  tag(f.underline, "<u>", "</u>");
  tag(f.strike, "<s>", "</s>");
  tag(f.sup, "<sup>", "</sup>");
  tag(!f.sup && f.sub, "<sub>", "</sub>");
  tag(f.mono, "<code>", "</code>");
  std::vector<std::string> decls;
  if (f.color) decls.push_back("color:#" + f.color->hex());
  if (f.background) decls.push_back("background-color:#" + f.background->hex());
  if (f.size) decls.push_back("font-size:" + size_text(*f.size) + "pt");
  if (f.font) decls.push_back("font-family:'" + esc(css_string(*f.font)) + "'");
  if (!decls.empty()) {
    out += "<span style=\"" + join(decls, ";") + "\">";
    closes.push_back("</span>");
  }
  text_html(t.text, out);
  for (auto it = closes.rbegin(); it != closes.rend(); ++it) out += *it;
}

}  // namespace

std::string para_attrs(bool page_break, std::optional<doc::Align> align) {
  std::vector<std::string> decls;
  if (auto a = align_decl(align)) decls.emplace_back(*a);
  if (page_break) decls.emplace_back("break-before:page;page-break-before:always");
  return decls.empty() ? std::string() : " style=\"" + join(decls, ";") + "\"";
}

std::string inlines_html(const std::vector<Inline>& inlines) {
  std::string out;
  // Equations go as their linear text until MathML writing lands.
  std::vector<Inline> storage;
  for (const auto& in : model::equations_as_text(inlines, storage)) {
    if (const auto* t = in.as<Inline::Text>()) {
      run_html(*t, out);
    } else if (const auto* img = in.as<Inline::Image>()) {
      std::string data = img->data ? model::base64_encode(*img->data) : std::string();
      out += fmt::format("<img src=\"data:{};base64,{}\" alt=\"{}\" width=\"{}\" height=\"{}\">",
                         model::mime_of(img->format), data, esc(img->alt), px(img->width), px(img->height));
    } else if (const auto* b = in.as<Inline::Bookmark>()) {
      out += "<a id=\"" + esc(b->name) + "\"></a>";
    } else if (const auto* p = in.as<Inline::Placeholder>()) {
      out += "<img alt=\"" + esc(p->text) + "\">";
    }
  }
  return out;
}

std::string para_html(const Para& p) {
  std::string attrs = para_attrs(p.page_break, p.align);
  std::string content = inlines_html(p.inlines);
  switch (p.kind) {
    case ParaKind::Heading: {
      int l = std::clamp<int>(p.heading, 1, 6);
      return fmt::format("<h{0}{1}>{2}</h{0}>", l, attrs, content);
    }
    case ParaKind::Title:
      return "<h1" + attrs + ">" + content + "</h1>";
    case ParaKind::Rule:
      return "<hr>";
    default:
      return "<p" + attrs + ">" + (content.empty() ? "&nbsp;" : content) + "</p>";
  }
}

void blocks_html(const std::vector<FBlock>& blocks, std::string& out, size_t depth) {
  for (size_t i = 0; i < blocks.size();) {
    if (const auto* t = blocks[i].table()) {
      ++i;
      if (depth >= kMaxDepth) continue;
      out += "<table style=\"border-collapse:collapse\">\n";
      for (const auto& row : t->rows) {
        out += "<tr>";
        for (const auto& c : row) {
          if (c.covered) continue;
          std::string_view tag = c.header ? "th" : "td";
          std::string spans;
          if (model::effective_colspan(c) > 1) spans += fmt::format(" colspan=\"{}\"", model::effective_colspan(c));
          if (model::effective_rowspan(c) > 1) spans += fmt::format(" rowspan=\"{}\"", model::effective_rowspan(c));
          std::vector<std::string> decls;
          if (!t->plain) decls.emplace_back("border:1px solid #999");
          decls.emplace_back("padding:4px 6px");
          decls.emplace_back("vertical-align:top");
          if (c.shading) decls.push_back("background-color:#" + c.shading->hex());
          std::string content;
          const Para* only = c.blocks.size() == 1 ? c.blocks[0].para() : nullptr;
          if (only && only->kind == ParaKind::Normal && !only->list && !only->page_break) {
            if (auto a = align_decl(only->align)) decls.emplace_back(*a);
            content = inlines_html(only->inlines);
          } else {
            content = "\n";
            blocks_html(c.blocks, content, depth + 1);
          }
          out += fmt::format("<{}{} style=\"{}\">{}</{}>", tag, spans, join(decls, ";"), content, tag);
        }
        out += "</tr>\n";
      }
      out += "</table>\n";
      continue;
    }
    const Para& p = *blocks[i].para();
    if (p.list) {
      struct Open {
        bool numbered;
        bool item;
      };
      std::vector<Open> stack;
      auto close_top = [&] {
        if (stack.back().item) out += "</li>";
        out += stack.back().numbered ? "</ol>" : "</ul>";
        stack.pop_back();
      };
      for (; i < blocks.size() && blocks[i].para() && blocks[i].para()->list; ++i) {
        const Para& q = *blocks[i].para();
        bool numbered = *q.list;
        size_t target = std::min<size_t>(q.level, 8) + 1;
        while (stack.size() > target) close_top();
        if (stack.size() == target && stack.back().numbered != numbered) close_top();
        while (stack.size() < target) {
          if (!stack.empty() && !stack.back().item) {
            out += "<li>";
            stack.back().item = true;
          }
          out += numbered ? "<ol>" : "<ul>";
          stack.push_back(Open{numbered, false});
        }
        if (stack.back().item) out += "</li>\n";
        stack.back().item = true;
        out += "<li" + para_attrs(q.page_break, q.align) + ">" + inlines_html(q.inlines);
      }
      while (!stack.empty()) close_top();
      out += "\n";
      continue;
    }
    if (p.kind == ParaKind::Quote) {
      out += "<blockquote>\n";
      for (; i < blocks.size() && blocks[i].para() && !blocks[i].para()->list &&
             blocks[i].para()->kind == ParaKind::Quote;
           ++i) {
        Para q = *blocks[i].para();
        q.kind = ParaKind::Normal;
        out += para_html(q) + "\n";
      }
      out += "</blockquote>\n";
      continue;
    }
    if (p.kind == ParaKind::Code) {
      out += "<pre><code>";
      bool first = true;
      for (;
           i < blocks.size() && blocks[i].para() && !blocks[i].para()->list && blocks[i].para()->kind == ParaKind::Code;
           ++i) {
        if (!first) out += "\n";
        first = false;
        out += esc(blocks[i].para()->text());
      }
      out += "</code></pre>\n";
      continue;
    }
    out += para_html(p) + "\n";
    ++i;
  }
}

std::string export_flow(const model::Flow& flow, std::string_view lang) {
  std::string out = "<!DOCTYPE html>\n";
  out += "<html lang=\"" + esc(lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"generator\" content=\"Nuvex Viduv\">\n";
  out += "<title>" + esc(flow.meta.title) + "</title>\n";
  const std::pair<std::string_view, const std::string*> metas[] = {{"author", &flow.meta.author},
                                                                   {"description", &flow.meta.description},
                                                                   {"keywords", &flow.meta.keywords},
                                                                   {"subject", &flow.meta.subject}};
  for (const auto& [name, value] : metas)
    if (!value->empty()) out += fmt::format("<meta name=\"{}\" content=\"{}\">\n", name, esc(*value));
  out += kStyleAndBody;
  blocks_html(flow.blocks, out, 0);
  out += "</body>\n</html>\n";
  return out;
}

std::string export_page(const doc::Document& d) {
  return export_flow(model::flow_of(d, false), d.styles.defaultChr.lang.value_or("en"));
}

std::string export_fragment(const doc::Document& d) {
  std::string out = "<meta charset=\"utf-8\">";
  blocks_html(model::flow_of(d, false).blocks, out, 0);
  return out;
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d) {
  std::string page = export_page(d);
  return std::vector<uint8_t>(page.begin(), page.end());
}

}  // namespace folimo::formats::html
