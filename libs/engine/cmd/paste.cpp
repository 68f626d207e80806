#include "engine/cmd/paste.h"

#include "engine/cmd/editing.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd::paste {

namespace {

std::string lf_lines(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    out += t[i];
  }
  return out;
}

void each_run(doc::Fragment& f, const std::function<void(doc::Paragraph&)>& visit) {
  for (auto& slot : f.blocks) doc::edit::each_para_mut(slot, visit);
}

void mark_inserted(doc::Fragment& f, uint32_t rev) {
  each_run(f, [&](doc::Paragraph& p) {
    for (auto& r : p.runs) {
      r.props.ins = rev;
      r.props.del.reset();
    }
    p.mark.ins = rev;
    p.mark.del.reset();
    p.restamp();
  });
}

}  // namespace

std::expected<doc::Fragment, CmdError> paste_fragment(const Session& s, const Json& params) {
  auto text = p::str(params, "text");
  if (text && s.clipboard && lf_lines(*text) == s.clipboard->plain_text()) return *s.clipboard;
  // Importing HTML and RTF belongs to their readers, which have not landed.
  if (p::str(params, "html") && !(text && !text->empty()))
    return std::unexpected(CmdError::not_available("pasting HTML is not available yet"));
  if (p::str(params, "rtf") && !(text && !text->empty()))
    return std::unexpected(CmdError::not_available("pasting RTF is not available yet"));
  if (text && !text->empty()) return doc::Fragment::from_text(*text);
  bool none = !params.is_object() || params.empty();
  if (none && s.clipboard) return *s.clipboard;
  return std::unexpected(CmdError::failed("the clipboard is empty"));
}

std::expected<void, CmdError> insert(Session& s, const doc::Fragment& fragment) {
  auto prepared = controls::prepare_edit(s);
  if (!prepared) return std::unexpected(prepared.error());
  auto at = delete_selection(s);
  if (!at) return std::unexpected(at.error());
  doc::Fragment f = fragment;
  if (s.doc.settings.trackChanges) mark_inserted(f, new_revision(s, doc::RevisionKind::insert));
  auto end = s.doc.insert_fragment(*at, f);
  if (!end) return std::unexpected(CmdError(end.error()));
  s.sel = Selection::caret(*end);
  s.goal_x.reset();
  return {};
}

void merge_formatting(const Session& s, doc::Fragment& f) {
  auto [a, b] = s.sel.ordered();
  const doc::Paragraph* here = s.doc.para(a.story, a.path);
  doc::ParaProps pp = here ? here->props : doc::ParaProps{};
  doc::CharProps typing = s.typing_props();
  each_run(f, [&](doc::Paragraph& p) {
    p.props = pp;
    for (auto& r : p.runs) {
      doc::CharProps c = typing;
      if (r.props.bold == true) c.bold = true;
      if (r.props.italic == true) c.italic = true;
      if (r.props.strike == true) c.strike = true;
      if (r.props.underline) c.underline = r.props.underline;
      c.link = r.props.link;
      c.ins = r.props.ins;
      c.del = r.props.del;
      r.props = std::move(c);
    }
    p.restamp();
  });
}

}  // namespace folimo::engine::cmd::paste
