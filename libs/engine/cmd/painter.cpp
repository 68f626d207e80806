#include "engine/cmd/painter.h"

#include "engine/session.h"

namespace folimo::engine::cmd::edit {

Painter painter_pick(const Session& s) {
  auto [start, end] = s.sel.ordered();
  Painter out;
  const doc::Paragraph* para = s.doc.para(start.story, start.path);
  if (!para) return out;
  const doc::CharProps* props = &para->mark;
  uint64_t at = 0;
  for (const auto& r : para->runs) {
    at += r.len;
    if (at > start.off) {
      props = &r.props;
      break;
    }
  }
  out.chr = *props;
  // Revision marks belong to the text they were made on, never to a pick.
  out.chr.ins.reset();
  out.chr.del.reset();
  out.chr.fmtChange = doc::FmtChange<doc::CharProps>();
  out.para = para->props;
  out.para.fmtChange = doc::FmtChange<doc::ParaProps>();
  return out;
}

std::expected<void, CmdError> paint(Session& s, const Painter& picked) {
  auto [a, b] = s.sel.ordered();
  auto replace_para = [&](const doc::Pos& x, const doc::Pos& y) -> std::expected<void, CmdError> {
    auto r = s.doc.format_paragraphs(x, y, [&](doc::ParaProps& p) { p = picked.para; });
    if (!r) return std::unexpected(CmdError(r.error()));
    return {};
  };
  if (a != b) {
    auto r = s.doc.format_range(a, b, [&](doc::CharProps& c) {
      auto link = c.link;
      doc::CharProps next = c.cleared();
      next.overlay(picked.chr);
      next.link = std::move(link);
      c = std::move(next);
    });
    if (!r) return std::unexpected(CmdError(r.error()));
    if (a.path == b.path && a.off != 0) return {};
    return replace_para(a, b);
  }
  const doc::Pos caret = s.sel.focus;
  if (const doc::Paragraph* para = s.doc.para(caret.story, caret.path)) {
    auto [w0, w1] = para->word_at(caret.off);
    if (w0 < w1) {
      auto r = s.doc.format_range(doc::Pos{caret.story, caret.path, w0}, doc::Pos{caret.story, caret.path, w1},
                                  [&](doc::CharProps& c) {
                                    doc::CharProps next = c.cleared();
                                    next.overlay(picked.chr);
                                    c = std::move(next);
                                  });
      if (!r) return std::unexpected(CmdError(r.error()));
    }
  }
  return replace_para(caret, caret);
}

std::optional<Painter>* painter_slot(Session& s) { return &s.format_painter; }

}  // namespace folimo::engine::cmd::edit
