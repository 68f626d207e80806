#include "engine/cmd/text.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <array>
#include <charconv>

#include "base/utf8.h"
#include "engine/cmd/autoformat.h"
#include "engine/cmd/editing.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/text_codes.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd::text {

using doc::Pos;

namespace {

constexpr std::array<std::string_view, 3> kRand = {
    "A blank page leaves room for a new idea.",
    "The morning light falls across a notebook on the desk.",
    "Small changes in spacing can give a story a different rhythm.",
};
constexpr std::array<std::string_view, 3> kLorem = {
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit.",
    "Sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.",
    "Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.",
};
constexpr uint64_t kMaxGenerated = 200;
constexpr uint8_t kMaxListLevel = 8;

CmdResult result_of(Session& s, std::expected<void, CmdError> r) {
  if (!r) return std::unexpected(r.error());
  return sel_result(s);
}

// Every fixed-character command types its character without typing's extras.
template <char32_t C>
CmdResult fixed_char(Session& s, const Json&) {
  std::string t;
  base::utf8::append(t, C);
  return result_of(s, insert_text(s, t, true));
}

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// Opening quote after a start, a white space or one of "([{<—–".
bool opens_quote(std::string_view text, size_t off) {
  if (off == 0) return true;
  size_t at = base::utf8::prev_char_start(text, off);
  auto d = base::utf8::decode(text, at);
  if (!d) return false;
  if (is_space(d->cp)) return true;
  return d->cp == '(' || d->cp == '[' || d->cp == '{' || d->cp == '<' || d->cp == U'\u2014' || d->cp == U'\u2013';
}

std::optional<uint64_t> count_of(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  uint64_t n = 0;
  if (t.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || p != t.data() + t.size() || n < 1 || n > kMaxGenerated) return std::nullopt;
  return n;
}

// The effective list reference of a paragraph, when it is a list item.
std::optional<doc::NumRef> list_of(const doc::Paragraph& p) {
  if (p.props.numbering && p.props.numbering->num != 0) return p.props.numbering;
  return std::nullopt;
}

bool in_table(const Pos& p) { return p.path.ix.size() > 3; }

doc::Path table_path(const doc::Path& p) {
  doc::Path t = p;
  t.ix.resize(p.ix.size() - 3);
  return t;
}

// The last paragraph of the story whose path starts with `prefix`.
std::optional<doc::Path> last_para_under(const doc::Document& d, doc::StoryRef story, const doc::Path& prefix) {
  std::optional<doc::Path> out;
  for (const auto& path : d.para_paths(story))
    if (path.ix.size() >= prefix.ix.size() && std::equal(prefix.ix.begin(), prefix.ix.end(), path.ix.begin()))
      out = path;
  return out;
}

CmdResult deleted_then_restored(Session& s) {
  if (auto r = controls::restore_placeholder(s); !r) return std::unexpected(r.error());
  return sel_result(s);
}

// Backspace and Delete end typing's run; a range selection is simply deleted.
std::optional<CmdResult> delete_key_start(Session& s) {
  s.goal_x.reset();
  s.typing.reset();
  if (s.sel.is_collapsed()) return std::nullopt;
  if (auto r = delete_selection(s); !r) return CmdResult(std::unexpected(r.error()));
  return deleted_then_restored(s);
}

CmdResult delete_between(Session& s, const Pos& a, const Pos& b) {
  s.sel = Selection{a, b};
  auto r = delete_selection(s);
  if (!r) return std::unexpected(r.error());
  return deleted_then_restored(s);
}

// Joining across a paragraph end with tracking off; locked controls still refuse.
CmdResult join_untracked(Session& s, const Pos& a, const Pos& b) {
  if (auto ok = controls::check_deletions(s, a, b); !ok) return std::unexpected(ok.error());
  auto r = s.doc.delete_range(a, b);
  if (!r) return std::unexpected(CmdError(r.error()));
  s.sel = Selection::caret(*r);
  return deleted_then_restored(s);
}

// The AutoFormat step after a word-ending keystroke. Its changes form an
// undo step of their own; a failing step is dropped and the keystroke stays.
void autoformat_after(Session& s, bool space) {
  const doc::Document typed = s.doc;
  const Selection typed_sel = s.sel;
  const Pos at = s.sel.focus;
  auto steps = [&]() -> std::expected<void, CmdError> {
    if (!space || !autocorrect_on(s, "enabled")) return {};
    auto listed = list_autoformat(s);
    if (!listed) return std::unexpected(listed.error());
    if (*listed || !autocorrect_on(s, "dashes")) return {};
    return dash_autoformat(s);
  };
  if (!steps()) {
    s.doc = typed;
    s.sel = typed_sel;
    return;
  }
  const doc::Paragraph* before = typed.para(at.story, at.path);
  const doc::Paragraph* now = s.doc.para(at.story, at.path);
  if (before && (!now || !(*now == *before))) s.push_undo("AutoFormat", typed, typed_sel);
}

}  // namespace

std::optional<std::string> generated_text(std::string_view t) {
  const std::array<std::string_view, 3>* sentences = nullptr;
  std::string_view args;
  if (t.size() < 6 || t.back() != ')') return std::nullopt;
  if (t.starts_with("=rand(")) {
    sentences = &kRand;
    args = t.substr(6, t.size() - 7);
  } else if (t.size() > 6 && t.starts_with("=lorem(")) {
    sentences = &kLorem;
    args = t.substr(7, t.size() - 8);
  } else {
    return std::nullopt;
  }
  if (args.find_first_of("()") != std::string_view::npos) return std::nullopt;
  uint64_t paras = 5, count = 3;
  size_t comma = args.find(',');
  if (comma == std::string_view::npos) {
    paras = count_of(args).value_or(5);
  } else {
    auto a = count_of(args.substr(0, comma));
    auto b = count_of(args.substr(comma + 1));
    if (a && b) paras = *a, count = *b;
  }
  std::string out;
  for (uint64_t p = 0; p < paras; ++p) {
    for (uint64_t k = 0; k < count; ++k) {
      if (k > 0) out += ' ';
      out += (*sentences)[k % sentences->size()];
    }
    out += '\r';
  }
  return out;
}

CmdResult insert(Session& s, const Json& params) {
  auto text = p::req_str(params, "text");
  if (!text) return std::unexpected(text.error());
  bool autoformat = !p::is_true(params, "raw");
  std::string t = std::move(*text);

  if (s.sel.is_collapsed() && s.prefs.overtype && t.find_first_of("\r\n\x0B") == std::string::npos &&
      t.find("\xE2\x80\xA9") == std::string::npos) {
    const Pos caret = s.sel.focus;
    const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
    if (para && caret.off <= para->text.size() && base::utf8::decode(para->text, caret.off).has_value()) {
      size_t n = base::utf8::char_count(t), end = caret.off;
      for (size_t i = 0; i < n && end < para->text.size(); ++i) {
        if (para->text.compare(end, doc::kAnchorLen, doc::kAnchor) == 0) break;
        auto d = base::utf8::decode(para->text, end);
        if (!d) break;
        end += d->len;
      }
      if (end > caret.off) s.sel.anchor = Pos{caret.story, caret.path, end};
    }
  }
  if (!s.sel.is_collapsed() && !s.prefs.typingReplacesSelection) s.sel = Selection::caret(s.sel.ordered().first);

  if (autoformat && (t == "\"" || t == "'") && autocorrect_on(s, "enabled") && autocorrect_on(s, "smartQuotes")) {
    auto [a, b] = s.sel.ordered();
    if (const doc::Paragraph* para = s.doc.para(a.story, a.path)) {
      bool open = opens_quote(para->text, std::min<size_t>(a.off, para->text.size()));
      t = t == "\"" ? (open ? "\u201C" : "\u201D") : (open ? "\u2018" : "\u2019");
    }
  }
  if (auto r = insert_text(s, t, true); !r) return std::unexpected(r.error());
  if (autoformat && t.size() == 1 && std::string_view(" ,.;:!?").find(t[0]) != std::string_view::npos)
    autoformat_after(s, t[0] == ' ');
  return sel_result(s);
}

CmdResult new_paragraph(Session& s, const Json&) {
  if (controls::refuses_paragraph(s)) return sel_result(s);
  if (auto r = controls::prepare_edit(s); !r) return std::unexpected(r.error());
  if (s.sel.is_collapsed()) {
    const Pos caret = s.sel.focus;
    const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
    if (para && caret.off == para->text.size())
      if (auto gen = generated_text(para->text)) {
        s.sel = Selection{Pos{caret.story, caret.path, 0}, caret};
        return result_of(s, insert_text(s, *gen, true));
      }
  }
  auto del = delete_selection(s);
  if (!del) return std::unexpected(del.error());
  auto border = border_line(s);
  auto ruler = border ? std::nullopt : table_line(s);
  if (border || ruler) {
    const doc::Document before = s.doc;
    const Selection before_sel = s.sel;
    auto split = split_para_as(s, s.sel.focus, true);
    if (!split) return std::unexpected(split.error());
    s.sel = Selection::caret(*split);
    doc::Document plain = std::exchange(s.doc, before);
    Selection plain_sel = std::exchange(s.sel, before_sel);
    auto r = border ? apply_border_line(s, before_sel.focus, *border) : apply_table_line(s, before_sel.focus, *ruler);
    if (!r) return std::unexpected(r.error());
    s.goal_x.reset();
    s.push_undo("AutoFormat", std::move(plain), plain_sel);
    return sel_result(s);
  }
  auto at = split_para_as(s, s.sel.focus, true);
  if (!at) return std::unexpected(at.error());
  s.sel = Selection::caret(*at);
  s.goal_x.reset();
  return sel_result(s);
}

CmdResult backspace(Session& s, const Json&) {
  if (auto done = delete_key_start(s)) return *done;
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!para) return sel_result(s);
  if (caret.off > 0) return delete_between(s, Pos{caret.story, caret.path, para->backspace_from(caret.off)}, caret);

  auto edit_para = [&](auto&& change) -> CmdResult {
    auto pm = s.doc.para_mut(caret.story, caret.path);
    if (!pm) return std::unexpected(CmdError(pm.error()));
    change(**pm);
    (*pm)->restamp();
    return deleted_then_restored(s);
  };
  if (auto list = list_of(*para)) {
    auto level = s.doc.numbering.level(list->num, list->level);
    return edit_para([&](doc::Paragraph& p) {
      if (p.props.style == "ListParagraph") {
        if (!p.props.indentLeft && p.props.indentLeftChars.value_or(0) == 0 && level)
          p.props.indentLeft = level->indent;
        if (!p.props.indentFirst && p.props.indentFirstChars.value_or(0) == 0) p.props.indentFirst = 0.0f;
      }
      p.props.numbering = doc::NumRef{0, 0};
    });
  }
  if (para->props.style == "ListParagraph") return edit_para([](doc::Paragraph& p) { leave_list(p); });
  if (para->props.indentFirst.value_or(0) > 0 || para->props.indentFirstChars.value_or(0) > 0)
    return edit_para([](doc::Paragraph& p) {
      p.props.indentFirst = 0.0f;
      p.props.indentFirstChars = 0.0f;
    });
  if (caret.path.ix.back() == 0) return sel_result(s);
  doc::Path prev = caret.path;
  --prev.ix.back();
  if (const doc::Paragraph* pp = s.doc.para(caret.story, prev)) {
    Pos from{caret.story, prev, pp->text.size()};
    if (s.doc.settings.trackChanges) return delete_between(s, from, caret);
    return join_untracked(s, from, caret);
  }
  if (s.doc.table(caret.story, prev)) {
    const doc::Blocks* box = s.doc.container(caret.story, caret.path);
    if (para->text.empty() && box && caret.path.ix.back() + 1 < box->size()) {
      auto r = s.doc.remove_block(caret.story, caret.path);
      if (!r) return std::unexpected(CmdError(r.error()));
    }
    if (auto last = last_para_under(s.doc, caret.story, prev)) {
      const doc::Paragraph* lp = s.doc.para(caret.story, *last);
      s.sel = Selection::caret(Pos{caret.story, *last, lp ? lp->text.size() : 0});
    }
  }
  return deleted_then_restored(s);
}

CmdResult delete_(Session& s, const Json&) {
  if (auto done = delete_key_start(s)) return *done;
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!para) return sel_result(s);
  if (caret.off < para->text.size())
    return delete_between(s, caret, Pos{caret.story, caret.path, para->next_boundary(caret.off)});
  doc::Path next = caret.path;
  ++next.ix.back();
  if (s.doc.para(caret.story, next)) {
    Pos to{caret.story, next, 0};
    if (!s.doc.settings.trackChanges) return join_untracked(s, caret, to);
    const doc::Blocks* box = s.doc.container(caret.story, caret.path);
    size_t before = box ? box->size() : 0;
    auto r = delete_between(s, caret, to);
    if (!r) return r;
    box = s.doc.container(caret.story, caret.path);
    const doc::Paragraph* now = s.doc.para(caret.story, caret.path);
    if (box && box->size() == before && now && now->mark.del) s.sel = Selection::caret(to);
    return sel_result(s);
  }
  if (s.doc.table(caret.story, next)) {
    if (para->text.empty() && caret.path.ix.back() > 0) {
      auto r = s.doc.remove_block(caret.story, caret.path);
      if (!r) return std::unexpected(CmdError(r.error()));
      doc::Path cell = caret.path;
      for (int i = 0; i < 3; ++i) cell.ix.push_back(0);
      s.sel = Selection::caret(Pos{caret.story, cell, 0});
    }
  }
  return deleted_then_restored(s);
}

CmdResult delete_word_back(Session& s, const Json& params) {
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!s.sel.is_collapsed() || caret.off == 0) return backspace(s, params);
  if (!para) return sel_result(s);
  s.goal_x.reset();
  return delete_between(s, Pos{caret.story, caret.path, para->word_start(caret.off)}, caret);
}

CmdResult delete_word_fwd(Session& s, const Json& params) {
  const Pos caret = s.sel.focus;
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  if (!para) return s.sel.is_collapsed() ? sel_result(s) : delete_(s, params);
  if (!s.sel.is_collapsed() || caret.off >= para->text.size()) return delete_(s, params);
  s.goal_x.reset();
  return delete_between(s, caret, Pos{caret.story, caret.path, para->word_end(caret.off)});
}

CmdResult tab(Session& s, const Json& params) {
  const Pos focus = s.sel.focus;
  if (in_table(focus)) {
    doc::Path tp = table_path(focus.path);
    size_t n = focus.path.ix.size();
    uint32_t row = focus.path.ix[n - 3], cell = focus.path.ix[n - 2];
    auto tm = s.doc.table_mut(focus.story, tp);
    if (!tm) return result_of(s, insert_text(s, "\t", true));
    doc::Table& t = **tm;
    if (row >= t.rows.size()) return sel_result(s);
    if (cell + 1 < t.rows[row].cells.size()) {
      ++cell;
    } else {
      if (row + 1 >= t.rows.size()) t.insert_row(row + 1, row);
      ++row, cell = 0;
    }
    doc::Path cp = tp;
    cp.ix.push_back(row);
    cp.ix.push_back(cell);
    doc::Path first = cp;
    first.ix.push_back(0);
    Pos anchor{focus.story, first, 0};
    Pos end = anchor;
    if (auto last = last_para_under(s.doc, focus.story, cp)) {
      const doc::Paragraph* lp = s.doc.para(focus.story, *last);
      end = Pos{focus.story, *last, lp ? lp->text.size() : 0};
    }
    s.sel = Selection{anchor, end};
    return sel_result(s);
  }
  (void)params;
  const doc::Paragraph* para = s.doc.para(focus.story, focus.path);
  if (s.sel.is_collapsed() && focus.off == 0 && para && list_of(*para)) {
    auto pm = s.doc.para_mut(focus.story, focus.path);
    if (!pm) return std::unexpected(CmdError(pm.error()));
    auto& lvl = (*pm)->props.numbering->level;
    lvl = std::min<uint8_t>(lvl + 1, kMaxListLevel);
    (*pm)->restamp();
    return sel_result(s);
  }
  if (s.sel.anchor.story == focus.story && s.sel.anchor.path == focus.path)
    return result_of(s, insert_text(s, "\t", true));
  return s.run("para.indent", Json());
}

CmdResult back_tab(Session& s, const Json&) {
  const Pos focus = s.sel.focus;
  if (in_table(focus)) {
    doc::Path tp = table_path(focus.path);
    size_t n = focus.path.ix.size();
    uint32_t row = focus.path.ix[n - 3], cell = focus.path.ix[n - 2];
    const doc::Table* t = s.doc.table(focus.story, tp);
    if (!t) return sel_result(s);
    if (cell > 0) {
      --cell;
    } else if (row > 0 && row - 1 < t->rows.size() && !t->rows[row - 1].cells.empty()) {
      --row;
      cell = static_cast<uint32_t>(t->rows[row].cells.size() - 1);
    } else {
      return sel_result(s);
    }
    doc::Path first = tp;
    first.ix.push_back(row);
    first.ix.push_back(cell);
    first.ix.push_back(0);
    s.sel = Selection::caret(Pos{focus.story, first, 0});
    return sel_result(s);
  }
  const doc::Paragraph* para = s.doc.para(focus.story, focus.path);
  if (para && list_of(*para)) {
    auto pm = s.doc.para_mut(focus.story, focus.path);
    if (!pm) return std::unexpected(CmdError(pm.error()));
    auto& lvl = (*pm)->props.numbering->level;
    if (lvl > 0) --lvl;
    (*pm)->restamp();
    return sel_result(s);
  }
  return s.run("para.outdent", Json());
}

std::vector<CommandSpec> specs() {
  const char* none = "{}";
  return {
      {"text.insert", "Type Text", "Editing", "", "{\"text\": string}", always, insert, true},
      {"text.newParagraph", "New Paragraph", "Editing", "Enter", none, always, new_paragraph, true},
      {"text.lineBreak", "Line Break", "Editing", "Shift+Enter", none, always, fixed_char<U'\n'>, true},
      {"text.pageBreak", "Page Break", "Insert › Pages", "Mod+Enter", none, always, fixed_char<U'\f'>, true},
      {"text.columnBreak", "Column Break", "Layout › Breaks", "Mod+Shift+Enter", none, always, fixed_char<U'\x0E'>,
       true},
      {"text.tab", "Tab", "Editing", "Tab", none, always, tab, true},
      {"text.backTab", "Shift+Tab", "Editing", "Shift+Tab", none, always, back_tab, true},
      {"text.backspace", "Backspace", "Editing", "Backspace", none, always, backspace, true},
      {"text.delete", "Delete", "Editing", "Delete", none, always, delete_, true},
      {"text.deleteWordBack", "Delete Previous Word", "Editing", "Mod+Backspace / Alt+Backspace", none, always,
       delete_word_back, true},
      {"text.deleteWordForward", "Delete Next Word", "Editing", "Mod+Delete / Alt+Delete", none, always,
       delete_word_fwd, true},
      {"text.nbsp", "Nonbreaking Space", "Insert › Symbols", "Mod+Shift+Space", none, always, fixed_char<U'\u00A0'>,
       true},
      {"text.nbHyphen", "Nonbreaking Hyphen", "Insert › Symbols", "Mod+Shift+-", none, always, fixed_char<U'\u2011'>,
       true},
      {"text.optionalHyphen", "Optional Hyphen", "Insert › Symbols", "Mod+-", none, always, fixed_char<U'\u00AD'>,
       true},
      {"text.toggleUnicode", "Toggle Unicode Character", "Editing", "", none, always, toggle_unicode, true},
      {"text.typeCode", "Type Character Code", "Editing", "",
       "{\"code\": string (decimal digits as typed on the keypad, e.g. \"0233\"), \"ansi\"?: 874 | 1250–1258 (the "
       "leading-0 code page, default 1252), \"oem\"?: 437 | 737 | 850 | 852 | 857 | 866 (default from the locale)}",
       always, type_code, true},
      {"text.emDash", "Em Dash", "Insert › Symbols", "Mod+Alt+-", none, always, fixed_char<U'\u2014'>, true},
      {"text.copyright", "Copyright Sign", "Insert › Symbols", "", none, always, fixed_char<U'\u00A9'>, true},
      {"text.registered", "Registered Sign", "Insert › Symbols", "", none, always, fixed_char<U'\u00AE'>, true},
      {"text.trademark", "Trademark Sign", "Insert › Symbols", "", none, always, fixed_char<U'\u2122'>, true},
      {"text.ellipsis", "Ellipsis", "Insert › Symbols", "", none, always, fixed_char<U'\u2026'>, true},
  };
}

}  // namespace folimo::engine::cmd::text
