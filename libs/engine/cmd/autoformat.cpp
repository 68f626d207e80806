#include "engine/cmd/autoformat.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "base/utf8.h"
#include "doc/numbering.h"
#include "doc/table.h"
#include "engine/cmd/editing.h"
#include "engine/session.h"

namespace folimo::engine::cmd::text {

using doc::Pos;

namespace {

constexpr size_t kMaxRulerColumns = 63;
constexpr float kMinTextWidth = 36;
constexpr float kMinColumnWidth = 6;
constexpr float kBorderSpace = 1.0f;

struct Marker {
  std::string_view text;
  doc::ListKind kind;
  bool bullet;
};

const Marker kMarkers[] = {
    {"* ", {doc::ListKind::Tag::Bullets, 0}, true},          {"- ", {doc::ListKind::Tag::Char, U'-'}, true},
    {"> ", {doc::ListKind::Tag::Char, U'\u27A2'}, true},     {"-> ", {doc::ListKind::Tag::Char, U'\u2794'}, true},
    {"=> ", {doc::ListKind::Tag::Char, U'\u21E8'}, true},    {"1. ", {doc::ListKind::Tag::Numbered, 0}, false},
    {"1) ", {doc::ListKind::Tag::NumberedParen, 0}, false},  {"I. ", {doc::ListKind::Tag::Outline, 0}, false},
    {"A. ", {doc::ListKind::Tag::UpperLetter, 0}, false},    {"a) ", {doc::ListKind::Tag::LowerLetter, 0}, false},
    {"a. ", {doc::ListKind::Tag::LowerLetterDot, 0}, false}, {"i. ", {doc::ListKind::Tag::LowerRoman, 0}, false},
};

struct BorderChar {
  char ch;
  doc::BorderStyle style;
  float width;
};
const BorderChar kBorderChars[] = {
    {'-', doc::BorderStyle::single, 0.75f}, {'=', doc::BorderStyle::double_, 0.75f},
    {'_', doc::BorderStyle::thick, 1.5f},   {'*', doc::BorderStyle::dotted, 2.25f},
    {'#', doc::BorderStyle::triple, 0.75f}, {'~', doc::BorderStyle::wave, 0.75f},
};

bool is_list_item(const doc::Paragraph& p) { return p.props.numbering && p.props.numbering->num != 0; }

CmdError err(const doc::DocError& e) { return CmdError(e); }

// Removes trailing Unicode white space.
std::string_view trim_end(std::string_view t) {
  while (!t.empty()) {
    size_t at = base::utf8::prev_char_start(t, t.size());
    auto d = base::utf8::decode(t, at);
    if (!d || !u_isUWhiteSpace(static_cast<UChar32>(d->cp))) break;
    t = t.substr(0, at);
  }
  return t;
}

std::expected<void, CmdError> swap_in_dash(Session& s, const Pos& caret, size_t at, size_t len, std::string_view dash,
                                           uint64_t new_off) {
  auto pm = s.doc.para_mut(caret.story, caret.path);
  if (!pm) return std::unexpected(err(pm.error()));
  doc::Paragraph& p = **pm;
  doc::CharProps props = p.props_at(at + 1);
  if (auto r = p.delete_(at, at + len); !r) return std::unexpected(err(r.error()));
  if (auto r = p.insert_text(at, dash, props); !r) return std::unexpected(err(r.error()));
  p.restamp();
  s.sel = Selection::caret(Pos{caret.story, caret.path, new_off});
  return {};
}

}  // namespace

bool autocorrect_on(const Session& s, std::string_view key) {
  const Json& ac = s.prefs.autocorrect;
  if (!ac.is_object()) return true;
  auto it = ac.find(key);
  return it == ac.end() || !it->is_boolean() || it->get<bool>();
}

std::expected<void, CmdError> dash_autoformat(Session& s) {
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  size_t c = caret.off;
  if (!para || c == 0 || c > para->text.size() || para->text[c - 1] != ' ') return {};
  if (c < para->text.size() && !base::utf8::decode(para->text, c)) return {};
  std::string_view t = trim_end(std::string_view(para->text).substr(0, c));
  if (size_t i = t.rfind(" -- "); i != std::string_view::npos && t.substr(i + 4).find(' ') == std::string_view::npos)
    return swap_in_dash(s, caret, i + 1, 2, "\u2013", c + 1);
  if (size_t i = t.rfind(" - "); i != std::string_view::npos && t.substr(i + 3).find(' ') == std::string_view::npos)
    return swap_in_dash(s, caret, i + 1, 1, "\u2013", c + 2);
  if (size_t i = t.rfind("--"); i != std::string_view::npos && i > 0 && t[i - 1] != ' ')
    return swap_in_dash(s, caret, i, 2, "\u2014", c + 1);
  return {};
}

std::expected<bool, CmdError> list_autoformat(Session& s) {
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!para || is_list_item(*para) || caret.off != para->text.size()) return false;
  const Marker* m = nullptr;
  for (const Marker& k : kMarkers)
    if (k.text == para->text) m = &k;
  if (!m || !autocorrect_on(s, m->bullet ? "bullets" : "numbering")) return false;
  std::optional<uint32_t> id = m->bullet ? s.doc.numbering.find_kind(m->kind) : std::nullopt;
  if (!id) {
    auto made = s.doc.numbering.try_add_levels(std::nullopt, doc::levels_for(m->kind));
    if (!made) return std::unexpected(err(made.error()));
    id = *made;
  }
  auto pm = s.doc.para_mut(caret.story, caret.path);
  if (!pm) return std::unexpected(err(pm.error()));
  doc::Paragraph& p = **pm;
  if (auto r = p.delete_(0, p.text.size()); !r) return std::unexpected(err(r.error()));
  p.props.numbering = doc::NumRef{*id, 0};
  p.props.style = "ListParagraph";
  p.restamp();
  s.sel = Selection::caret(Pos{caret.story, caret.path, 0});
  return true;
}

std::optional<doc::Border> border_line(const Session& s) {
  if (!autocorrect_on(s, "enabled") || !autocorrect_on(s, "borderLines")) return std::nullopt;
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!para || para->text.size() < 3 || caret.off != para->text.size() || is_list_item(*para)) return std::nullopt;
  char first = para->text[0];
  if (!std::all_of(para->text.begin(), para->text.end(), [&](char c) { return c == first; })) return std::nullopt;
  for (const BorderChar& b : kBorderChars)
    if (b.ch == first) return doc::Border{b.style, b.width, std::nullopt, kBorderSpace};
  return std::nullopt;
}

std::optional<std::vector<uint32_t>> table_line(const Session& s) {
  if (!autocorrect_on(s, "enabled")) return std::nullopt;
  const Pos caret = s.sel.focus;
  if (!caret.story.is_body() || caret.path.ix.size() != 1) return std::nullopt;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!para || caret.off != para->text.size() || is_list_item(*para)) return std::nullopt;
  std::string_view t = para->text;
  if (t.size() < 2 || t.front() != '+' || t.back() != '+') return std::nullopt;
  std::vector<uint32_t> cols;
  std::string_view inner = t.substr(1, t.size() - 2);
  size_t from = 0;
  while (true) {
    size_t plus = inner.find('+', from);
    std::string_view piece = inner.substr(from, plus == std::string_view::npos ? std::string_view::npos : plus - from);
    if (piece.empty() || piece.find_first_not_of('-') != std::string_view::npos) return std::nullopt;
    cols.push_back(static_cast<uint32_t>(piece.size()));
    if (cols.size() > kMaxRulerColumns) return std::nullopt;
    if (plus == std::string_view::npos) break;
    from = plus + 1;
  }
  return cols;
}

std::expected<void, CmdError> apply_border_line(Session& s, const Pos& at, const doc::Border& border) {
  auto pm = s.doc.para_mut(at.story, at.path);
  if (!pm) return std::unexpected(err(pm.error()));
  if (auto r = (*pm)->delete_(0, (*pm)->text.size()); !r) return std::unexpected(err(r.error()));
  (*pm)->restamp();
  if (at.path.ix.back() > 0) {
    doc::Path prev = at.path;
    --prev.ix.back();
    if (s.doc.para(at.story, prev)) {
      auto pp = s.doc.para_mut(at.story, prev);
      if (!pp) return std::unexpected(err(pp.error()));
      if (!(*pp)->props.borders) (*pp)->props.borders = doc::Borders{};
      (*pp)->props.borders->bottom = border;
      (*pp)->restamp();
      s.sel = Selection::caret(Pos{at.story, at.path, 0});
      return {};
    }
  }
  auto self = s.doc.para_mut(at.story, at.path);
  if (!self) return std::unexpected(err(self.error()));
  if (!(*self)->props.borders) (*self)->props.borders = doc::Borders{};
  (*self)->props.borders->bottom = border;
  (*self)->restamp();
  auto next = split_para_as(s, Pos{at.story, at.path, 0}, false);
  if (!next) return std::unexpected(next.error());
  auto np = s.doc.para_mut(next->story, next->path);
  if (!np) return std::unexpected(err(np.error()));
  (*np)->props.borders.reset();
  (*np)->restamp();
  s.sel = Selection::caret(*next);
  return {};
}

std::expected<void, CmdError> apply_table_line(Session& s, const Pos& at, const std::vector<uint32_t>& columns) {
  uint64_t total = 0;
  for (uint32_t c : columns) total += c;
  if (total == 0) total = 1;
  float width = kMinTextWidth;
  size_t block = at.path.ix.empty() ? 0 : at.path.ix[0];
  for (const auto& [last, sect] : s.doc.sections())
    if (last >= block) {
      width = std::max(kMinTextWidth, sect->pageW - sect->marginLeft - sect->marginRight - sect->gutter);
      break;
    }
  doc::Table t = doc::Table::make(1, columns.size(), width);
  for (size_t k = 0; k < columns.size(); ++k) {
    float w = std::max(kMinColumnWidth, static_cast<float>(columns[k]) * width / static_cast<float>(total));
    if (k < t.grid.size()) t.grid[k] = w;
    if (k < t.rows[0].cells.size()) t.rows[0].cells[k].props.width = w;
  }
  auto pm = s.doc.para_mut(at.story, at.path);
  if (!pm) return std::unexpected(err(pm.error()));
  if (auto r = (*pm)->delete_(0, (*pm)->text.size()); !r) return std::unexpected(err(r.error()));
  (*pm)->restamp();
  if (auto r = s.doc.insert_block(at.story, at.path, doc::Block{std::move(t)}); !r)
    return std::unexpected(err(r.error()));
  doc::Path cell = at.path;
  for (int i = 0; i < 3; ++i) cell.ix.push_back(0);
  s.sel = Selection::caret(Pos{at.story, cell, 0});
  return {};
}

}  // namespace folimo::engine::cmd::text
