// The Markdown block structure: lines into paragraphs, headings, rules,
// code, quotes, lists and pipe tables.

#include <algorithm>
#include <charconv>

#include "base/text.h"
#include "formats/markdown.h"
#include "formats/markdown/read.h"
#include "formats/model/build.h"

namespace folimo::formats::markdown {
namespace {

using model::FBlock;
using model::Fmt;
using model::Para;
using model::ParaKind;
using Lines = std::vector<std::string>;

constexpr size_t kTabStop = 4;
constexpr size_t kCodeIndent = 4;
constexpr size_t kMaxMarkerIndent = 3;
constexpr size_t kMaxMarkerDigits = 9;
constexpr size_t kCodeStartSpaces = 5;

struct ListMarker {
  size_t offset = 1;
  char ch = '-';
  uint32_t start = 1;
  bool ordered = false;
};

struct Fence {
  char ch;
  size_t len;
};

std::string_view rtrim(std::string_view s) {
  while (!s.empty()) {
    auto d = base::char_before(s, s.size());
    if (!base::is_white_space(d.cp)) break;
    s.remove_suffix(d.len);
  }
  return s;
}

bool thematic_break(std::string_view st) {
  char mark = 0;
  size_t count = 0;
  for (char c : st) {
    if (c == ' ' || c == '\t') continue;
    if (c != '*' && c != '-' && c != '_') return false;
    if (mark && c != mark) return false;
    mark = c;
    ++count;
  }
  return count >= 3;
}

std::optional<std::pair<int, std::string_view>> atx_heading(std::string_view st) {
  size_t n = 0;
  while (n < st.size() && st[n] == '#') ++n;
  if (n == 0 || n > 6) return std::nullopt;
  if (n < st.size() && st[n] != ' ' && st[n] != '\t') return std::nullopt;
  std::string_view c = base::trim_white(st.substr(n));
  if (c.find_first_not_of('#') == std::string_view::npos) {
    c = {};
  } else {
    size_t h = c.size();
    while (h > 0 && c[h - 1] == '#') --h;
    if (h < c.size() && h > 0 && c[h - 1] == ' ') c = rtrim(c.substr(0, h));
  }
  return std::pair{static_cast<int>(n), c};
}

std::optional<Fence> fence(std::string_view st) {
  if (st.empty() || (st[0] != '`' && st[0] != '~')) return std::nullopt;
  size_t n = 0;
  while (n < st.size() && st[n] == st[0]) ++n;
  if (n < 3) return std::nullopt;
  if (st[0] == '`' && st.substr(n).find('`') != std::string_view::npos) return std::nullopt;
  return Fence{st[0], n};
}

std::optional<ListMarker> list_marker(std::string_view st) {
  ListMarker m;
  if (!st.empty() && (st[0] == '*' || st[0] == '+' || st[0] == '-')) {
    m.ch = st[0];
  } else {
    size_t d = 0;
    while (d < st.size() && st[d] >= '0' && st[d] <= '9') ++d;
    if (d == 0 || d > kMaxMarkerDigits || d >= st.size() || (st[d] != '.' && st[d] != ')')) return std::nullopt;
    std::from_chars(st.data(), st.data() + d, m.start);
    m.ch = st[d];
    m.offset = d + 1;
    m.ordered = true;
  }
  if (m.offset < st.size() && st[m.offset] != ' ') return std::nullopt;
  return m;
}

bool may_interrupt(const ListMarker& m, std::string_view st) {
  return (!m.ordered || m.start == 1) && !is_blank(st.substr(m.offset));
}

Para heading(std::string_view text, int level, size_t depth) {
  Para p;
  p.kind = ParaKind::Heading;
  p.heading = static_cast<uint8_t>(level);
  p.inlines = parse_inlines(text, Fmt{}, depth);
  return p;
}

Para code_para(std::string_view text) {
  Para p;
  p.kind = ParaKind::Code;
  p.push_text(text, Fmt{});
  return p;
}

std::string join_lines(const Lines& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view l = stripped(lines[i]);
    bool last = i + 1 == lines.size();
    if (last) {
      out += rtrim(l);
    } else if (l.size() >= 2 && l.ends_with("  ")) {
      out += rtrim(l);
      out += '\n';
    } else if (l.size() > 1 && l.back() == '\\' && l[l.size() - 2] != '\\') {
      out += l.substr(0, l.size() - 1);
      out += '\n';
    } else if (l == "\\") {
      out += '\n';
    } else {
      out += rtrim(l);
      out += ' ';
    }
  }
  return out;
}

std::string join_spaces(const Lines& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ' ';
    out += lines[i];
  }
  return out;
}

std::vector<FBlock> parse_blocks(const Lines& lines, size_t depth, uint8_t level);

void flush_para(Lines& pending, std::vector<FBlock>& out, size_t depth) {
  if (pending.empty()) return;
  Para p;
  p.inlines = parse_inlines(join_lines(pending), Fmt{}, depth);
  out.push_back(FBlock{std::move(p)});
  pending.clear();
}

size_t parse_list(const Lines& lines, size_t i, size_t depth, uint8_t level, std::vector<FBlock>& out) {
  const ListMarker first = *list_marker(stripped(lines[i]));
  const size_t n = lines.size();
  while (i < n) {
    const std::string& line = lines[i];
    size_t ind = indentation(line);
    if (ind > kMaxMarkerIndent) return i;
    std::string_view st = stripped(line);
    auto m = list_marker(st);
    if (!m || m->ch != first.ch || m->ordered != first.ordered) return i;
    std::string_view rest = st.substr(m->offset);
    size_t u = 0;
    while (u < rest.size() && rest[u] == ' ') ++u;
    bool rest_blank = is_blank(rest);
    Lines item;
    item.emplace_back(rest_blank ? std::string_view{} : u >= kCodeStartSpaces ? rest.substr(1) : rest.substr(u));
    size_t w = ind + m->offset + (u < kCodeStartSpaces && !rest_blank ? u : 1);
    size_t j = i + 1;
    for (; j < n; ++j) {
      const std::string& l = lines[j];
      if (is_blank(l)) {
        item.emplace_back();
        continue;
      }
      if (indentation(l) >= w) {
        item.push_back(l.substr(w));
        continue;
      }
      if (is_blank(item.back()) || interrupts(l) || list_marker(stripped(l))) break;
      item.emplace_back(stripped(l));
    }
    while (item.size() > 1 && item.back().empty()) item.pop_back();

    std::vector<FBlock> blocks;
    if (depth < kMaxDepth) {
      blocks = parse_blocks(item, depth + 1, static_cast<uint8_t>(std::min<int>(level, kMaxListLevel - 1) + 1));
    } else {
      Para p;
      p.push_text(join_spaces(item), Fmt{});
      blocks.push_back(FBlock{std::move(p)});
    }
    auto mark = [&](Para& p) {
      p.list = first.ordered;
      p.level = level;
    };
    if (blocks.empty()) {
      Para p;
      mark(p);
      out.push_back(FBlock{std::move(p)});
    }
    bool first_block = true;
    for (FBlock& b : blocks) {
      Para* p = b.para();
      if (!p) {
        out.push_back(std::move(b));
      } else if (!p->list) {
        Para* prev = out.empty() ? nullptr : out.back().para();
        if (!first_block && prev && prev->list && prev->level == level) {
          prev->push_text("\n", Fmt{});
          for (auto& it : p->inlines) {
            if (auto* t = it.as<model::Inline::Text>())
              prev->push_text(t->text, t->fmt);
            else
              prev->inlines.push_back(std::move(it));
          }
        } else {
          mark(*p);
          out.push_back(std::move(b));
        }
      } else {
        if (first_block) {
          Para e;
          mark(e);
          out.push_back(FBlock{std::move(e)});
        }
        out.push_back(std::move(b));
      }
      first_block = false;
    }
    i = j;
  }
  return i;
}

std::vector<FBlock> parse_blocks(const Lines& lines, size_t depth, uint8_t level) {
  std::vector<FBlock> out;
  Lines pending;
  const size_t n = lines.size();
  size_t i = 0;
  while (i < n) {
    const std::string& line = lines[i];
    if (is_blank(line)) {
      flush_para(pending, out, depth);
      ++i;
      continue;
    }
    size_t ind = indentation(line);
    if (ind >= kCodeIndent) {
      if (!pending.empty()) {
        pending.push_back(line);
        ++i;
        continue;
      }
      Lines code;
      while (i < n && (is_blank(lines[i]) || indentation(lines[i]) >= kCodeIndent)) {
        code.push_back(is_blank(lines[i]) ? std::string()
                                          : lines[i].substr(std::min(kCodeIndent, indentation(lines[i]))));
        ++i;
      }
      while (!code.empty() && code.back().empty()) code.pop_back();
      for (auto& c : code) out.push_back(FBlock{code_para(c)});
      continue;
    }
    std::string_view st = stripped(line);
    std::string_view st_r = rtrim(st);
    if (!pending.empty() && !st_r.empty() &&
        (st_r.find_first_not_of('=') == std::string_view::npos ||
         st_r.find_first_not_of('-') == std::string_view::npos)) {
      out.push_back(FBlock{heading(join_lines(pending), st_r[0] == '=' ? 1 : 2, depth)});
      pending.clear();
      ++i;
      continue;
    }
    if (auto h = atx_heading(st)) {
      flush_para(pending, out, depth);
      out.push_back(FBlock{heading(h->second, h->first, depth)});
      ++i;
      continue;
    }
    if (thematic_break(st)) {
      flush_para(pending, out, depth);
      Para p;
      p.kind = ParaKind::Rule;
      out.push_back(FBlock{std::move(p)});
      ++i;
      continue;
    }
    if (auto f = fence(st)) {
      flush_para(pending, out, depth);
      size_t t = ind;
      for (++i; i < n; ++i) {
        const std::string& l = lines[i];
        std::string_view ls = stripped(l);
        if (indentation(l) <= kMaxMarkerIndent && !ls.empty() && ls[0] == f->ch) {
          size_t r = ls.find_first_not_of(f->ch);
          size_t run = r == std::string_view::npos ? ls.size() : r;
          if (run >= f->len && is_blank(ls.substr(run))) {
            ++i;
            break;
          }
        }
        out.push_back(FBlock{code_para(std::string_view(l).substr(std::min(t, indentation(l))))});
      }
      continue;
    }
    if (st[0] == '>') {
      flush_para(pending, out, depth);
      Lines quote;
      for (; i < n; ++i) {
        const std::string& l = lines[i];
        std::string_view ls = stripped(l);
        if (indentation(l) <= kMaxMarkerIndent && !ls.empty() && ls[0] == '>') {
          ls.remove_prefix(1);
          if (!ls.empty() && ls[0] == ' ') ls.remove_prefix(1);
          quote.emplace_back(ls);
          continue;
        }
        if (is_blank(l) || interrupts(l) || is_blank(quote.back())) break;
        quote.push_back(l);
      }
      if (depth < kMaxDepth) {
        for (FBlock& b : parse_blocks(quote, depth + 1, level)) {
          if (Para* p = b.para(); p && p->kind == ParaKind::Normal) p->kind = ParaKind::Quote;
          out.push_back(std::move(b));
        }
      } else {
        Para p;
        p.kind = ParaKind::Quote;
        p.push_text(join_spaces(quote), Fmt{});
        out.push_back(FBlock{std::move(p)});
      }
      continue;
    }
    if (pending.empty() && i + 1 < n && st.find('|') != std::string_view::npos) {
      if (auto next = read_table(lines, i, depth, out)) {
        i = *next;
        continue;
      }
    }
    if (auto m = list_marker(st); m && (pending.empty() || may_interrupt(*m, st))) {
      flush_para(pending, out, depth);
      i = parse_list(lines, i, depth, level, out);
      continue;
    }
    pending.push_back(line);
    ++i;
  }
  flush_para(pending, out, depth);
  return out;
}

}  // namespace

size_t indentation(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

std::string_view stripped(std::string_view line) {
  size_t i = 0;
  while (i < line.size()) {
    auto d = base::char_at(line, i);
    if (!base::is_white_space(d.cp)) break;
    i += d.len;
  }
  return line.substr(i);
}

bool is_blank(std::string_view line) { return stripped(line).empty(); }

bool interrupts(std::string_view line) {
  if (indentation(line) > kMaxMarkerIndent) return false;
  std::string_view st = stripped(line);
  if (st.empty()) return false;
  if (atx_heading(st) || thematic_break(st) || fence(st) || st[0] == '>') return true;
  auto m = list_marker(st);
  return m && may_interrupt(*m, st);
}

std::string expand_tabs(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t') || line.find('\t') == std::string_view::npos)
    return std::string(line);
  std::string out;
  size_t col = 0, i = 0;
  for (; i < line.size() && (line[i] == ' ' || line[i] == '\t'); ++i) {
    size_t w = line[i] == ' ' ? 1 : kTabStop - col % kTabStop;
    out.append(w, ' ');
    col += w;
  }
  out += line.substr(i);
  return out;
}

model::Flow parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Lines lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view l = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    while (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(expand_tabs(l));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  model::Flow f;
  f.blocks = parse_blocks(lines, 0, 0);
  if (f.blocks.empty()) f.blocks.push_back(FBlock{Para{}});
  return f;
}

std::expected<doc::Document, std::string> import(std::string_view text) {
  return model::to_doc_in(parse(text), doc::SectionProps{});
}

std::expected<doc::Document, std::string> import_on(std::string_view text, const doc::SectionProps& page) {
  return model::to_doc_in(parse(text), page);
}

// Pipe tables.

std::vector<std::string> split_row(std::string_view line) {
  std::string_view s = base::trim_white(line);
  if (!s.empty() && s[0] == '|') s.remove_prefix(1);
  if (!s.empty() && s.back() == '|') {
    size_t bs = 0;
    while (bs + 1 < s.size() && s[s.size() - 2 - bs] == '\\') ++bs;
    if (bs % 2 == 0) s.remove_suffix(1);
  }
  std::vector<std::string> cells;
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '|') {
      cells.push_back(std::move(cur));
      cur.clear();
    } else if (c == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
      cur += '|';
      ++i;
    } else if (c == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      cur += "\\\\";
      ++i;
    } else {
      cur += c;
    }
  }
  cells.push_back(std::move(cur));
  for (auto& c : cells) c = std::string(base::trim_white(c));
  return cells;
}

std::optional<std::vector<std::optional<doc::Align>>> align_row(std::string_view line) {
  if (line.find('-') == std::string_view::npos) return std::nullopt;
  std::vector<std::optional<doc::Align>> out;
  for (const std::string& cell : split_row(line)) {
    std::string_view c = base::trim_white(cell);
    std::string_view dashes = c;
    while (!dashes.empty() && dashes[0] == ':') dashes.remove_prefix(1);
    while (!dashes.empty() && dashes.back() == ':') dashes.remove_suffix(1);
    if (dashes.empty() || dashes.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
    bool left = c.front() == ':', right = c.back() == ':';
    if (left && right)
      out.emplace_back(doc::Align::center);
    else if (right)
      out.emplace_back(doc::Align::right);
    else
      out.emplace_back(std::nullopt);
  }
  return out;
}

namespace {

model::Cell table_cell(std::string_view text, size_t depth, bool header, std::optional<doc::Align> align) {
  Para p;
  p.inlines = parse_inlines(text, Fmt{}, depth);
  p.align = align;
  model::Cell c;
  c.blocks.push_back(FBlock{std::move(p)});
  c.header = header;
  return c;
}

}  // namespace

std::optional<size_t> read_table(const std::vector<std::string>& lines, size_t i, size_t depth,
                                 std::vector<FBlock>& out) {
  auto aligns = align_row(lines[i + 1]);
  if (!aligns) return std::nullopt;
  auto head = split_row(lines[i]);
  if (head.size() != aligns->size()) return std::nullopt;
  model::FTable t;
  auto& hr = t.rows.emplace_back();
  for (size_t c = 0; c < head.size(); ++c) hr.push_back(table_cell(head[c], depth, true, (*aligns)[c]));
  size_t j = i + 2;
  for (; j < lines.size(); ++j) {
    const std::string& l = lines[j];
    if (is_blank(l) || l.find('|') == std::string::npos || interrupts(l)) break;
    auto cells = split_row(l);
    cells.resize(aligns->size());
    auto& row = t.rows.emplace_back();
    for (size_t c = 0; c < cells.size(); ++c) row.push_back(table_cell(cells[c], depth, false, (*aligns)[c]));
  }
  out.push_back(FBlock{std::move(t)});
  return j;
}

}  // namespace folimo::formats::markdown
