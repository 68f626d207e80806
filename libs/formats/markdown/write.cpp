// The Markdown writer: the flow of a document as text that the reader takes
// back to the same structure.

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "doc/link.h"
#include "formats/markdown.h"
#include "formats/markdown/text.h"
#include "formats/model/export.h"
#include "formats/model/util.h"

namespace folimo::formats::markdown {
namespace {

using model::Cell;
using model::FBlock;
using model::Fmt;
using model::Inline;
using model::Para;
using model::ParaKind;

enum class Mark : uint8_t { Bold, Italic, Strike };

constexpr std::array<std::string_view, 3> kMarkText{"**", "*", "~~"};
constexpr size_t kMinFence = 3;
constexpr size_t kMaxFence = 64;
constexpr uint32_t kMaxSpan = 63;
constexpr int kMaxHeading = 6;
constexpr size_t kMaxLineIndent = 3;

using markup::replace_all;

bool reads_as_rule(std::string_view s) {
  char mark = 0;
  size_t n = 0;
  for (char c : s) {
    if (c == ' ' || c == '\t') continue;
    if ((c != '*' && c != '-' && c != '_') || (mark && c != mark)) return false;
    mark = c;
    ++n;
  }
  return n >= 3;
}

size_t longest_run(std::string_view s, char c) {
  size_t best = 0, cur = 0;
  for (char x : s) {
    cur = x == c ? cur + 1 : 0;
    best = std::max(best, cur);
  }
  return best;
}

// A piece of a paragraph: text in a format, or ready-made Markdown.
struct Piece {
  std::string text;
  Fmt fmt;
  bool ready = false;
};

std::string bookmark_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == ':' || c == '_') out += c;
  }
  return out;
}

void split_run(const Inline::Text& t, std::vector<Piece>& out) {
  if (!(t.fmt.bold || t.fmt.italic || t.fmt.strike) || t.fmt.mono) {
    out.push_back({t.text, t.fmt});
    return;
  }
  std::string_view s = t.text;
  size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string_view::npos) a = s.size();
  size_t b = s.find_last_not_of(" \t\n");
  b = b == std::string_view::npos ? a : b + 1;
  Fmt plain = t.fmt;
  plain.bold = plain.italic = plain.strike = false;
  if (a > 0) out.push_back({std::string(s.substr(0, a)), plain});
  if (b > a) out.push_back({std::string(s.substr(a, b - a)), t.fmt});
  if (s.size() > b) out.push_back({std::string(s.substr(b)), plain});
}

std::string para_md(const Para& p, bool in_cell) { return inlines_md(p.inlines, in_cell); }

std::vector<std::string> table_md(const std::vector<Cell>& row, size_t cols) {
  std::vector<std::string> out;
  for (const Cell& c : row) {
    std::string text;
    if (!c.covered) {
      std::vector<std::string> parts;
      for (const FBlock& b : c.blocks) {
        if (const Para* p = b.para()) {
          parts.push_back(replace_all(para_md(*p, true), "\\\n", "<br>"));
        } else if (const model::FTable* t = b.table()) {
          std::string all;
          for (const auto& r : t->rows)
            for (const Cell& x : r) {
              if (!all.empty()) all += ' ';
              all += x.text();
            }
          parts.push_back(escape(all));
        }
      }
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i) text += "<br>";
        text += parts[i];
      }
      std::replace(text.begin(), text.end(), '\n', ' ');
    }
    out.push_back(std::move(text));
    for (uint32_t k = 1; k < std::min(model::effective_colspan(c), kMaxSpan); ++k) out.emplace_back();
  }
  out.resize(cols);
  return out;
}

std::string row_line(const std::vector<std::string>& cells) {
  std::string out = "| ";
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += " | ";
    out += cells[i];
  }
  return out + " |";
}

void table_lines(const model::FTable& t, std::vector<std::string>& lines) {
  if (t.rows.empty()) return;
  size_t cols = 1;
  for (const auto& r : t.rows) {
    size_t sum = 0;
    for (const Cell& c : r) sum += std::min(model::effective_colspan(c), kMaxSpan);
    cols = std::max(cols, sum);
  }
  lines.push_back(row_line(table_md(t.rows[0], cols)));
  std::vector<std::string> align;
  for (const Cell& c : t.rows[0]) {
    std::optional<doc::Align> a;
    for (const FBlock& b : c.blocks)
      if (const Para* p = b.para()) {
        a = p->align;
        break;
      }
    align.push_back(a == doc::Align::center ? ":---:" : a == doc::Align::right ? "---:" : "---");
    for (uint32_t k = 1; k < std::min(model::effective_colspan(c), kMaxSpan); ++k) align.emplace_back("---");
  }
  align.resize(cols, "---");
  lines.push_back(row_line(align));
  for (size_t r = 1; r < t.rows.size(); ++r) lines.push_back(row_line(table_md(t.rows[r], cols)));
}

}  // namespace

std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\f' || c == '\x0E') continue;
    if (std::string_view("&*<>[\\]_`|~").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string escape_line_start(std::string_view line) {
  size_t cols = 0, i = 0;
  bool tab = false;
  for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
    cols += line[i] == ' ' ? 1 : 4;
    tab = tab || line[i] == '\t';
  }
  std::string indent(std::min(cols, kMaxLineIndent), ' ');
  std::string_view rest = line.substr(i);
  bool need = false;
  if (!rest.empty() && (rest[0] == '#' || rest[0] == '>')) need = true;
  if (rest == "+" || rest == "-" || rest == "=") need = true;
  if (rest.size() > 1 && (rest.starts_with("- ") || rest.starts_with("+ ") || rest[0] == '=')) need = true;
  if (reads_as_rule(rest)) need = true;
  size_t d = 0;
  while (d < rest.size() && rest[d] >= '0' && rest[d] <= '9') ++d;
  if (d > 0 && d < rest.size() && (rest[d] == '.' || rest[d] == ')') && (d + 1 == rest.size() || rest[d + 1] == ' '))
    need = true;
  if (need) {
    size_t p = rest.find_first_of(".)");
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9' && p != std::string_view::npos)
      return fmt::format("{}{}\\{}", indent, rest.substr(0, p), rest.substr(p));
    return fmt::format("{}\\{}", indent, rest);
  }
  if (cols <= kMaxLineIndent && !tab) return std::string(line);
  return indent + std::string(rest);
}

std::string code_span(std::string_view text) {
  if (text.empty()) return "``";
  std::string f(longest_run(text, '`') + 1, '`');
  bool pad = text.front() == '`' || text.back() == '`' ||
             (text.front() == ' ' && text.back() == ' ' && text.find_first_not_of(' ') != std::string_view::npos);
  std::string sp = pad ? " " : "";
  return fmt::format("{}{}{}{}{}", f, sp, text, sp, f);
}

std::string link_target(std::string_view target) {
  if (target.find_first_of("<>() ") == std::string_view::npos) return std::string(target);
  std::string out = "<";
  for (char c : target)
    if (c != '\n' && c != '<' && c != '>') out += c;
  return out + ">";
}

std::string inlines_md(const std::vector<Inline>& items, bool in_cell) {
  std::vector<Inline> storage;
  const auto& list = model::equations_as_text(items, storage);
  std::vector<Piece> pieces;
  for (const Inline& it : list) {
    if (auto* t = it.as<Inline::Text>()) {
      split_run(*t, pieces);
    } else if (auto* img = it.as<Inline::Image>()) {
      // The picture travels inside the text as a data URI, so the file
      // needs nothing beside it.
      std::string uri;
      if (img->data)
        uri = fmt::format("data:{};base64,{}", model::mime_of(img->format), model::base64_encode(*img->data));
      pieces.push_back({fmt::format("![{}]({})", escape(img->alt), uri), {}, true});
    } else if (auto* ph = it.as<Inline::Placeholder>()) {
      pieces.push_back({fmt::format("![{}]()", escape(ph->text)), {}, true});
    } else if (auto* bm = it.as<Inline::Bookmark>()) {
      pieces.push_back({fmt::format("<a id=\"{}\"></a>", bookmark_name(bm->name)), {}, true});
    }
  }
  std::string out;
  std::vector<Mark> open;
  std::optional<std::string> open_link;
  auto close_marks_from = [&](size_t k) {
    while (open.size() > k) {
      out += kMarkText[static_cast<size_t>(open.back())];
      open.pop_back();
    }
  };
  auto close_link = [&] {
    if (open_link) out += fmt::format("]({})", link_target(*open_link));
    open_link.reset();
  };
  for (const Piece& p : pieces) {
    std::optional<std::string> link;
    if (p.fmt.link && doc::link::is_safe_href(*p.fmt.link)) link = p.fmt.link;
    if (p.ready || link != open_link) {
      close_marks_from(0);
      close_link();
      if (p.ready) {
        out += p.text;
        continue;
      }
      if (link) {
        out += '[';
        open_link = link;
      }
    }
    std::array<bool, 3> want{p.fmt.bold, p.fmt.italic, p.fmt.strike};
    size_t keep = 0;
    while (keep < open.size() && want[static_cast<size_t>(open[keep])]) ++keep;
    close_marks_from(keep);
    for (size_t m = 0; m < 3; ++m) {
      if (!want[m] || std::find(open.begin(), open.end(), static_cast<Mark>(m)) != open.end()) continue;
      out += kMarkText[m];
      open.push_back(static_cast<Mark>(m));
    }
    if (p.fmt.mono) {
      out += code_span(in_cell ? replace_all(p.text, "|", "\\|") : p.text);
    } else {
      std::string e = escape(p.text);
      for (char c : e) {
        if (c == '\n')
          out += "\\\n";
        else if (c == '\t')
          out += "    ";
        else
          out += c;
      }
    }
  }
  close_marks_from(0);
  close_link();
  return out;
}

std::string write(const model::Flow& flow) {
  std::vector<std::string> lines;
  std::array<uint32_t, 9> counters{};
  std::optional<bool> last_top;
  bool prev_item = false;
  const auto& blocks = flow.blocks;
  auto is_item = [](const FBlock& b) {
    const Para* p = b.para();
    return p && p->list.has_value();
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (const model::FTable* t = blocks[i].table()) {
      table_lines(*t, lines);
      lines.emplace_back();
      prev_item = false;
      continue;
    }
    const Para& p = *blocks[i].para();
    if (p.kind == ParaKind::Code && !p.list) {
      std::vector<std::string> code;
      size_t longest = 0;
      for (; i < blocks.size(); ++i) {
        const Para* q = blocks[i].para();
        if (!q || q->kind != ParaKind::Code || q->list) break;
        code.push_back(q->text());
        longest = std::max(longest, longest_run(code.back(), '`'));
      }
      --i;
      size_t n = std::max(longest + 1, kMinFence);
      if (n > kMaxFence - 1) n = kMaxFence;
      std::string f(n, '`');
      lines.push_back(f);
      for (auto& c : code) lines.push_back(std::move(c));
      lines.push_back(f);
      lines.emplace_back();
      prev_item = false;
      continue;
    }
    if (p.list) {
      uint8_t level = std::min<uint8_t>(p.level, kMaxListLevel);
      if (!prev_item || (level == 0 && last_top && *last_top != *p.list)) counters.fill(0);
      if (level == 0) last_top = *p.list;
      ++counters[level];
      std::fill(counters.begin() + level + 1, counters.end(), 0);
      std::string marker = *p.list ? fmt::format("{}.", counters[level]) : "-";
      std::string indent(4 * size_t{level}, ' ');
      std::string cont(marker.size() + 1 + 4 * size_t{level}, ' ');
      std::string text;
      if (p.kind == ParaKind::Code) {
        text = code_span(p.text());
      } else {
        text = escape_line_start(replace_all(para_md(p, false), "\\\n", "\\\n" + cont));
        if (reads_as_rule(marker + " " + text)) text = "\\" + text;
      }
      std::string line = indent + marker + " " + text;
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
      lines.push_back(std::move(line));
      if (i + 1 == blocks.size() || !is_item(blocks[i + 1])) lines.emplace_back();
      prev_item = true;
      continue;
    }
    prev_item = false;
    std::string text = para_md(p, false);
    switch (p.kind) {
      case ParaKind::Heading:
        lines.push_back(std::string(std::clamp<int>(p.heading, 1, kMaxHeading), '#') + " " +
                        replace_all(text, "\\\n", " "));
        break;
      case ParaKind::Title:
        lines.push_back("# " + replace_all(text, "\\\n", " "));
        break;
      case ParaKind::Quote:
        lines.push_back("> " + escape_line_start(replace_all(text, "\\\n", "\\\n> ")));
        break;
      case ParaKind::Rule:
        lines.emplace_back("---");
        break;
      default:
        if (text.empty()) continue;
        lines.push_back(escape_line_start(text));
        break;
    }
    lines.emplace_back();
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  while (out.ends_with("\n\n")) out.pop_back();
  if (out.empty() || out.back() != '\n') out += '\n';
  return out;
}

std::expected<std::vector<uint8_t>, std::string> export_(const doc::Document& d) {
  std::string s = write(model::flow_of(d, false));
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace folimo::formats::markdown
