#include "engine/cmd/editing.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <chrono>

#include "base/utf8.h"
#include "doc/control_tree.h"
#include "engine/session.h"

namespace folimo::engine::cmd {

using doc::Pos;

namespace {

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return c > 0xA9 && u_isUAlphabetic(static_cast<UChar32>(c));
}

bool has_letter(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    if (!d) {
      ++i;
      continue;
    }
    if (is_letter(d->cp)) return true;
    i += d->len;
  }
  return false;
}

CmdError err(const doc::DocError& e) { return CmdError(e); }

// The languages typing tells apart by script.
enum class Script : uint8_t { English, Arabic, Persian, Other };

// The proofing language of a tag's primary subtag; no tag reads as English.
Script lang_of_tag(const std::optional<std::string>& tag) {
  if (!tag) return Script::English;
  std::string primary = tag->substr(0, tag->find_first_of("-_"));
  for (char& c : primary) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (primary == "en" || primary == "eng") return Script::English;
  if (primary == "ar" || primary == "ara") return Script::Arabic;
  if (primary == "fa" || primary == "fas" || primary == "per") return Script::Persian;
  return Script::Other;
}

bool is_arabic_script(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Letters only Persian writes among the Arabic-script letters typed here.
bool is_persian_letter(char32_t c) {
  return c == 0x067E || c == 0x0686 || c == 0x0698 || c == 0x06AF || c == 0x06A9 || c == 0x06CC;
}

struct Span {
  size_t a, b;
  Script lang;
  bool letters;
};

// The text cut where the script of its letters changes; other characters
// stay in the span they follow.
std::vector<Span> script_spans(std::string_view text, Script seed) {
  std::vector<Span> out;
  Span cur{0, 0, seed, false};
  for (size_t i = 0; i < text.size();) {
    auto d = base::utf8::decode(text, i);
    size_t len = d ? d->len : 1;
    if (d && is_letter(d->cp)) {
      Script l =
          is_arabic_script(d->cp) ? (is_persian_letter(d->cp) ? Script::Persian : Script::Arabic) : Script::English;
      // An Arabic-script letter continues a Persian span.
      if (l == Script::Arabic && cur.lang == Script::Persian) l = Script::Persian;
      if (l != cur.lang && cur.b > cur.a) {
        out.push_back(cur);
        cur = Span{i, i, l, false};
      }
      cur.lang = l;
      cur.letters = true;
    }
    i += len;
    cur.b = i;
  }
  if (cur.b > cur.a) out.push_back(cur);
  return out;
}

bool revision_by(const Session& s, const std::optional<uint32_t>& rev) {
  return rev && *rev < s.doc.revisions.size() && s.doc.revisions[*rev].author == s.author;
}

}  // namespace

// ---- Timestamps and revisions ----

std::string iso_of(int64_t secs) {
  if (secs < 0) secs = 0;
  int64_t days = secs / 86400;
  int64_t rem = secs % 86400;
  // Civil-from-days over 400-year eras; years start on 1 March.
  int64_t z = days + 719468;
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", y, m, d, rem / 3600, rem % 3600 / 60, rem % 60);
}

std::string now_iso() {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return iso_of(secs.count());
}

uint32_t new_revision(Session& s, doc::RevisionKind kind) {
  std::string date = now_iso();
  auto& revs = s.doc.revisions;
  for (size_t i = revs.size(); i-- > 0;) {
    const doc::Revision& r = revs[i];
    if (r.kind == kind && r.author == s.author && r.date == date && !r.move_name) return static_cast<uint32_t>(i);
  }
  revs.push_back(doc::Revision{kind, s.author, date, std::nullopt});
  return static_cast<uint32_t>(revs.size() - 1);
}

// ---- Languages and direction ----

std::optional<std::string> doc_lang(const doc::Document& d) {
  return d.styles.resolve_char_in(std::nullopt, nullptr, doc::CharProps{}).lang;
}

std::optional<std::string> para_lang(const doc::Document& d, const doc::Paragraph& p) {
  const doc::CharProps* direct = &p.mark;
  for (const auto& r : p.runs)
    if (r.len > 0) {
      direct = &r.props;
      break;
    }
  return d.styles.resolve_char_in(p.props.style, nullptr, *direct).lang;
}

std::optional<std::string> default_lang(const Session& s) {
  // The session keeps no editing language of its own yet.
  (void)s;
  return doc_lang(s.doc);
}

bool direction_unset(const Session& s, const Pos& p) {
  const doc::Paragraph* para = s.doc.para(p.story, p.path);
  if (!para || para->props.bidi || has_letter(para->text)) return false;
  if (s.doc.styles.defaultPara.bidi) return false;
  for (const doc::Style* st : s.doc.styles.chain(para->props.style.value_or("Normal")))
    if (st->para.bidi) return false;
  return true;
}

// ---- Content controls ----

namespace controls {

namespace {
bool overlaps(const doc::ControlRange& r, const Pos& a, const Pos& b) { return r.start < b && a < r.end; }
}  // namespace

std::expected<void, CmdError> check_against(const std::vector<doc::ControlRange>& controls, const Pos& a,
                                            const Pos& b) {
  if (!(a < b)) return {};
  for (const auto& r : controls) {
    if (!overlaps(r, a, b)) continue;
    bool covers_marks = a <= r.start || r.end <= b;
    doc::ControlLock lock = r.control.lock;
    if (!r.control.fillable() && !(covers_marks && lock == doc::ControlLock::contentLocked))
      return std::unexpected(CmdError::failed("the content control is locked against editing"));
    if (covers_marks && (lock == doc::ControlLock::sdtLocked || lock == doc::ControlLock::sdtContentLocked))
      return std::unexpected(CmdError::failed("the content control is locked against deletion"));
  }
  return {};
}

std::expected<void, CmdError> check_deletions(const Session& s, const Pos& a, const Pos& b) {
  if (!(a < b) || !s.doc.story_has_controls(a.story)) return {};
  return check_against(s.doc.control_ranges(a.story), a, b);
}

std::expected<void, CmdError> check_all_deletions(const Session& s, doc::StoryRef story,
                                                  const std::vector<std::pair<Pos, Pos>>& ranges) {
  if (ranges.empty() || !s.doc.story_has_controls(story)) return {};
  auto controls = s.doc.control_ranges(story);
  for (const auto& [a, b] : ranges)
    if (auto ok = check_against(controls, a, b); !ok) return ok;
  return {};
}

std::expected<std::optional<doc::CharProps>, CmdError> prepare_edit(Session& s) {
  auto [a, b] = s.sel.ordered();
  auto c = s.doc.control_at(a);
  if (!c) return std::optional<doc::CharProps>{};
  const doc::ContentControl& cc = c->control;
  if (std::holds_alternative<doc::control_kind::Picture>(cc.kind))
    return std::unexpected(CmdError::failed("This content control holds a picture."));
  if (std::holds_alternative<doc::control_kind::DropDown>(cc.kind))
    return std::unexpected(CmdError::failed("Choose an entry from the list."));
  if (std::holds_alternative<doc::control_kind::CheckBox>(cc.kind))
    return std::unexpected(CmdError::failed("Click the check box (or use Toggle Check Box) to change it."));
  if (!cc.fillable()) return std::unexpected(CmdError::failed("the content control is locked against editing"));
  if (!cc.showingPlaceholder) return std::optional<doc::CharProps>{};
  Pos start = c->content_start();
  Pos end = c->end;
  std::optional<doc::CharProps> fmt;
  if (const doc::Paragraph* p = s.doc.para(start.story, start.path))
    if (start.off < p->text.size()) fmt = p->props_at(start.off + 1).formatting();
  if (auto* m = s.doc.control_mut(c->start)) m->showingPlaceholder = false;
  s.sel = Selection{start, end};
  (void)b;
  return fmt;
}

bool refuses_paragraph(const Session& s) {
  auto c = s.doc.control_at(s.sel.focus);
  if (!c) return false;
  const auto& k = c->control.kind;
  if (auto* t = std::get_if<doc::control_kind::Text>(&k)) return !t->multiLine;
  return std::holds_alternative<doc::control_kind::ComboBox>(k) ||
         std::holds_alternative<doc::control_kind::DropDown>(k) || std::holds_alternative<doc::control_kind::Date>(k) ||
         std::holds_alternative<doc::control_kind::CheckBox>(k);
}

std::expected<void, CmdError> restore_placeholder(Session& s) {
  // Putting placeholder text back belongs to the control commands; an empty
  // control simply stays empty until they land.
  (void)s;
  return {};
}

}  // namespace controls

// ---- Deleting ----

bool has_next_para(const Session& s, doc::StoryRef story, const doc::Path& path) {
  if (path.ix.empty()) return false;
  doc::Path next = path;
  ++next.ix.back();
  const doc::Block* b = s.doc.block(story, next);
  return b && s.doc.para(story, next) != nullptr;
}

std::expected<Pos, CmdError> track_delete_as(Session& s, const Pos& a, const Pos& b, uint32_t rev) {
  auto paths = s.doc.paths_between(a, b);
  for (size_t k = paths.size(); k-- > 0;) {
    const doc::Path& path = paths[k];
    const doc::Paragraph* para = s.doc.para(a.story, path);
    if (!para) continue;
    bool first = path == a.path, last = path == b.path;
    size_t from = first ? a.off : 0;
    size_t to = last ? std::min<size_t>(b.off, para->text.size()) : para->text.size();
    struct Piece {
      size_t a, b;
      bool own;
    };
    std::vector<Piece> pieces;
    for (const auto& r : para->run_ranges()) {
      size_t x = std::max(r.start, from), y = std::min(r.end, to);
      if (x >= y || r.props->del) continue;
      pieces.push_back({x, y, revision_by(s, r.props->ins)});
    }
    auto pm = s.doc.para_mut(a.story, path);
    if (!pm) return std::unexpected(err(pm.error()));
    doc::Paragraph* p = *pm;
    for (size_t i = pieces.size(); i-- > 0;) {
      const Piece& pc = pieces[i];
      auto r = pc.own ? p->delete_(pc.a, pc.b) : p->format(pc.a, pc.b, [&](doc::CharProps& c) { c.del = rev; });
      if (!r) return std::unexpected(err(r.error()));
    }
    if (!last && has_next_para(s, a.story, path) && !p->mark.del) {
      if (revision_by(s, p->mark.ins)) {
        auto j = join_next_para(s, a.story, path);
        if (!j) return std::unexpected(j.error());
      } else {
        p->mark.del = rev;
        p->restamp();
      }
    }
  }
  return a;
}

std::expected<Pos, CmdError> delete_selection(Session& s) {
  auto [a, b] = s.sel.ordered();
  if (a == b) return a;
  if (auto ok = controls::check_deletions(s, a, b); !ok) return std::unexpected(ok.error());
  Pos at;
  if (s.doc.settings.trackChanges) {
    auto r = track_delete_as(s, a, b, new_revision(s, doc::RevisionKind::delete_));
    if (!r) return r;
    at = *r;
  } else {
    auto r = s.doc.delete_range(a, b);
    if (!r) return std::unexpected(err(r.error()));
    at = *r;
  }
  s.sel = Selection::caret(at);
  return at;
}

// ---- Splitting and joining ----

void leave_list(doc::Paragraph& p) {
  if (p.props.style == "ListParagraph") {
    p.props.style.reset();
    p.props.numbering.reset();
  } else {
    p.props.numbering = doc::NumRef{0, 0};
  }
  p.props.indentLeft.reset();
  p.props.indentFirst.reset();
  p.props.indentLeftChars.reset();
  p.props.indentFirstChars.reset();
  p.restamp();
}

std::expected<Pos, CmdError> split_para_as(Session& s, const Pos& at, bool list_exit) {
  const doc::Paragraph* para = s.doc.para(at.story, at.path);
  if (!para) return std::unexpected(CmdError::failed("no paragraph at caret"));
  bool in_list = para->props.numbering && para->props.numbering->num != 0;
  if (list_exit && in_list && para->text.empty()) {
    auto pm = s.doc.para_mut(at.story, at.path);
    if (!pm) return std::unexpected(err(pm.error()));
    doc::Paragraph* p = *pm;
    if (p->props.numbering->level > 0)
      --p->props.numbering->level;
    else
      leave_list(*p);
    p->restamp();
    return at;
  }
  auto old_ins = para->mark.ins;
  auto old_del = para->mark.del;
  bool at_end = at.off >= para->text.size();
  std::optional<std::string> style = para->props.style;
  auto np = s.doc.split_paragraph(at);
  if (!np) return std::unexpected(err(np.error()));
  if (at_end && style) {
    const doc::Style* st = s.doc.styles.get(*style);
    if (st && st->next && *st->next != *style) {
      auto pm = s.doc.para_mut(np->story, np->path);
      if (!pm) return std::unexpected(err(pm.error()));
      (*pm)->props.style = *st->next;
      (*pm)->props.numbering.reset();
      (*pm)->mark = doc::CharProps{};
      (*pm)->restamp();
    }
  }
  if (s.doc.settings.trackChanges) {
    uint32_t rev = new_revision(s, doc::RevisionKind::insert);
    auto first = s.doc.para_mut(at.story, at.path);
    if (!first) return std::unexpected(err(first.error()));
    (*first)->mark.ins = rev;
    (*first)->restamp();
    auto second = s.doc.para_mut(np->story, np->path);
    if (!second) return std::unexpected(err(second.error()));
    (*second)->mark.ins = old_ins;
    (*second)->mark.del = old_del;
    (*second)->restamp();
  }
  return *np;
}

std::expected<bool, CmdError> join_next_para(Session& s, doc::StoryRef story, const doc::Path& path) {
  if (!has_next_para(s, story, path)) return false;
  const doc::Paragraph* p = s.doc.para(story, path);
  size_t e = p ? p->text.size() : 0;
  doc::Path next = path;
  ++next.ix.back();
  const doc::Paragraph* n = s.doc.para(story, next);
  auto ins = n ? n->mark.ins : std::nullopt;
  auto del = n ? n->mark.del : std::nullopt;
  auto r = s.doc.delete_range(Pos{story, path, e}, Pos{story, next, 0});
  if (!r) return std::unexpected(err(r.error()));
  auto pm = s.doc.para_mut(story, path);
  if (!pm) return std::unexpected(err(pm.error()));
  (*pm)->mark.ins = ins;
  (*pm)->mark.del = del;
  (*pm)->restamp();
  return true;
}

std::expected<bool, CmdError> remove_empty_para(Session& s, doc::StoryRef story, const doc::Path& path) {
  const doc::Paragraph* p = s.doc.para(story, path);
  if (!p || !p->text.empty() || p->section || !has_next_para(s, story, path)) return false;
  auto r = s.doc.remove_block(story, path);
  if (!r) return std::unexpected(err(r.error()));
  return true;
}

std::vector<doc::Path> selected_paths(const Session& s) {
  if (s.cell_range())
    if (const auto* segs = s.column_segments()) {
      std::vector<doc::Path> out;
      for (const auto& [a, b] : *segs) out.push_back(a.path);
      return out;
    }
  auto [a, b] = s.sel.ordered();
  return s.doc.para_paths_in(a, b);
}

// ---- Inserting ----

namespace {

// Inserts one piece, tagging the language of its letters when detection is on.
std::expected<Pos, CmdError> insert_tagged(Session& s, const Pos& caret, std::string_view text, doc::CharProps& fmt) {
  const doc::Paragraph* para = s.doc.para(caret.story, caret.path);
  auto resolved = s.doc.styles.resolve_char_in(para ? para->props.style : std::nullopt, nullptr, fmt);
  Script current = lang_of_tag(resolved.lang);
  bool detect =
      s.prefs.detectLanguage && !resolved.noProof && (current == Script::English || current == Script::Arabic);
  if (!detect) {
    auto at = s.doc.insert_text(caret, text, fmt);
    if (!at) return std::unexpected(err(at.error()));
    return *at;
  }
  const std::optional<std::string> own = fmt.lang;
  Pos at = caret;
  for (const Span& sp : script_spans(text, current)) {
    if (sp.letters) {
      if (sp.lang == current)
        fmt.lang = own;
      else
        fmt.lang = sp.lang == Script::Arabic ? "ar-SA" : sp.lang == Script::Persian ? "fa-IR" : "en-US";
    }
    auto next = s.doc.insert_text(at, text.substr(sp.a, sp.b - sp.a), fmt);
    if (!next) return std::unexpected(err(next.error()));
    at = *next;
  }
  if (s.typing) s.typing->lang = fmt.lang;
  return at;
}

}  // namespace

std::expected<void, CmdError> insert_text(Session& s, std::string_view text, bool list_exit) {
  doc::CharProps fmt = s.typing_props();
  if (s.sel.is_collapsed()) s.sel = Selection::caret(s.doc.past_field_ends(s.sel.focus));
  auto prepared = controls::prepare_edit(s);
  if (!prepared) return std::unexpected(prepared.error());
  if (*prepared) fmt = **prepared;
  auto del = delete_selection(s);
  if (!del) return std::unexpected(del.error());
  Pos caret = *del;
  fmt.fmtChange = doc::FmtChange<doc::CharProps>();
  if (s.doc.settings.trackChanges)
    fmt.ins = new_revision(s, doc::RevisionKind::insert);
  else
    fmt.ins.reset();
  fmt.del.reset();

  size_t start = 0;
  bool first = true;
  while (true) {
    size_t cut = std::string_view::npos, cut_len = 0;
    for (size_t i = start; i < text.size(); ++i) {
      if (text[i] == '\r') {
        cut = i, cut_len = 1;
        break;
      }
      if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
        cut = i, cut_len = 3;
        break;
      }
    }
    std::string_view piece = text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    if (!first) {
      auto at = split_para_as(s, caret, list_exit);
      if (!at) return std::unexpected(at.error());
      caret = *at;
    }
    first = false;
    if (!piece.empty()) {
      std::string copy(piece);
      for (char& c : copy)
        if (c == '\x0B') c = '\n';
      auto at = insert_tagged(s, caret, copy, fmt);
      if (!at) return std::unexpected(at.error());
      caret = *at;
    }
    if (cut == std::string_view::npos) break;
    start = cut + cut_len;
  }
  s.sel = Selection::caret(caret);
  s.goal_x.reset();
  return {};
}

}  // namespace folimo::engine::cmd
