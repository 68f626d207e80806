#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/read/reader.h"

namespace folimo::docx::read {

using doc::CharProps;
using doc::InlineObject;

// ---- Paragraph builder and content sink ----

void PB::push_run(size_t len, const CharProps& fmt) {
  if (!runs.empty() && runs.back().props == fmt)
    runs.back().len += len;
  else
    runs.push_back(doc::Run{len, fmt});
}

void PB::push_obj(InlineObject obj, const CharProps& fmt) {
  text += doc::kAnchor;
  objects.push_back(std::move(obj));
  push_run(doc::kAnchorLen, fmt);
}

namespace {
// The first open field that is not a range, innermost first.
FieldState* routing_field(std::vector<FieldState>& fields) {
  for (auto it = fields.rbegin(); it != fields.rend(); ++it)
    if (!it->ranged) return &*it;
  return nullptr;
}
}  // namespace

doc::StyleLookup Reader::style_lookup() {
  const auto& styles = doc.styles.styles;
  if (style_index_base != styles.data() || style_index_size != styles.size()) {
    style_index.clear();
    for (const auto& st : styles) style_index.emplace(st.id, &st);
    style_index_base = styles.data();
    style_index_size = styles.size();
  }
  return [this](std::string_view k) -> const doc::Style* {
    auto it = style_index.find(k);
    return it == style_index.end() ? nullptr : it->second;
  };
}

void Reader::emit_text(std::vector<FieldState>& fields, PB& pb, std::string_view text, const CharProps& fmt) {
  if (FieldState* f = routing_field(fields); f && !f->spilled) {
    if (f->separated && f->items.size() < kMaxFieldItems) f->items.push_back({Item{std::string(text)}, fmt});
    return;
  }
  if (text.empty()) return;
  pb.text += text;
  pb.push_run(text.size(), fmt);
}

void Reader::emit_obj(std::vector<FieldState>& fields, PB& pb, InlineObject obj, const CharProps& fmt) {
  if (FieldState* f = routing_field(fields); f && !f->spilled) {
    if (f->separated && f->items.size() < kMaxFieldItems) f->items.push_back({Item{std::move(obj)}, fmt});
    return;
  }
  pb.push_obj(std::move(obj), fmt);
}

void Reader::flush_pending(StoryCtx& ctx, doc::Blocks& out) {
  if (ctx.pending.empty()) return;
  if (doc::Paragraph* p = story::last_para_mut(out, 0)) {
    for (auto& obj : ctx.pending) {
      CharProps fmt = p->runs.empty() ? CharProps{} : p->runs.back().props;
      p->text += doc::kAnchor;
      p->objects.push_back(std::move(obj));
      p->runs.push_back(doc::Run{doc::kAnchorLen, fmt});
    }
    p->normalize();
  }
  ctx.pending.clear();
}

doc::Blocks Reader::read_story(const El& el, const Rels& rels, bool header_footer) {
  StoryCtx ctx;
  ctx.header_footer = header_footer;
  doc::Blocks out;
  read_blocks(ctx, el, rels, out, 0);
  flush_pending(ctx, out);
  return out;
}

doc::Blocks Reader::read_body(El& body, const Rels& rels) {
  // One block at a time through the same block reader, so the body's
  // element tree shrinks while the document grows and the two never peak
  // together.
  StoryCtx ctx;
  doc::Blocks out;
  El one(body.name);
  // Blocks before the last are final: later elements only ever touch the last.
  size_t settled = 0;
  for (auto& node : body.children) {
    El* c = node.el();
    if (!c || c->name == "w:sectPr") continue;
    one.children.push_back(std::move(node));
    read_blocks(ctx, one, rels, out, 0);
    one.children.clear();
    if (too_many_blocks) break;
    for (; settled + 1 < out.size(); ++settled) share_empty(out[settled]);
  }
  flush_pending(ctx, out);
  for (; settled < out.size(); ++settled) share_empty(out[settled]);
  return out;
}

bool Reader::take_block() {
  if (block_budget == 0) {
    too_many_blocks = true;
    return false;
  }
  --block_budget;
  return true;
}

void Reader::share_empty(doc::BlockRef& slot) {
  const doc::Paragraph* p = slot->para();
  if (!p || !p->text.empty() || !p->objects.empty() || p->section) return;
  for (const doc::BlockRef& seen : empty_paras)
    if (*seen->para() == *p) {
      slot = seen;
      return;
    }
  if (empty_paras.size() == kSharedEmptyParas) empty_paras.erase(empty_paras.begin());
  empty_paras.push_back(slot);
}

// ---- Shared helpers ----

namespace story {

doc::Paragraph* last_para_mut(doc::Blocks& blocks, size_t depth) {
  doc::Blocks* list = &blocks;
  size_t levels = depth < 25 ? 25 - depth : 1;
  for (size_t i = 0; i < levels; ++i) {
    if (list->empty()) return nullptr;
    doc::Block& b = doc::block_mut(list->back());
    if (auto* p = b.para()) return p;
    doc::Table* t = b.table();
    if (!t || t->rows.empty() || t->rows.back().cells.empty()) return nullptr;
    list = &t->rows.back().cells.back().blocks;
  }
  return nullptr;
}

const El* children_of_choice(const El& el) {
  static constexpr std::string_view kKnown[] = {"v",   "wps", "wpg",  "wpc",   "wpi",    "w14",    "w15",
                                                "a14", "w16", "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh"};
  const El* fallback = nullptr;
  const El* any_choice = nullptr;
  for (const El* c : el.els()) {
    if (c->name == "mc:Choice") {
      if (!any_choice) any_choice = c;
      std::string_view req = c->attr("Requires").value_or("");
      bool ok = true;
      size_t i = 0;
      while (i < req.size()) {
        while (i < req.size() && base::is_white_space(static_cast<unsigned char>(req[i]))) ++i;
        size_t j = i;
        while (j < req.size() && !base::is_white_space(static_cast<unsigned char>(req[j]))) ++j;
        if (j > i) {
          std::string_view p = req.substr(i, j - i);
          if (std::find(std::begin(kKnown), std::end(kKnown), p) == std::end(kKnown)) ok = false;
        }
        i = j;
      }
      if (ok) return c;
    } else if (c->name == "mc:Fallback" && !fallback)
      fallback = c;
  }
  return fallback ? fallback : any_choice;
}

bool on_off_attr(const El& el, std::string_view name) {
  auto v = el.attr(name);
  if (!v) return false;
  return !(*v == "0" || *v == "off" || *v == "false");
}

std::string clean_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      out += '\t';
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else if (c < 0x20) {
      continue;
    } else if (c == 0xEF && text.substr(i, 3) == doc::kAnchor) {
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string placeholder_of(std::string_view text) {
  std::string out;
  size_t i = 0, n = 0;
  while (i < text.size() && n < 1024) {
    size_t j = base::utf8::next_char_start(text, i);
    auto d = base::utf8::decode(text, i);
    char32_t c = d ? d->cp : 0xFFFD;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      out += ' ';
    else
      out.append(text.substr(i, j - i));
    i = j;
    ++n;
  }
  return std::string(base::trim_white(out));
}

void collect(const El& el, std::string_view name, Collected& out, std::vector<doc::ContentControl>& stack,
             size_t depth) {
  if (depth >= 9) return;
  for (const El* c : el.els()) {
    if (c->name == name) {
      out.emplace_back(c, std::move(stack), 0);
      stack.clear();
    } else if (c->name == "w:sdt") {
      const El* content = c->child("w:sdtContent");
      if (!content) continue;
      doc::ContentControl ctl = sdt::sdt_pr(c->child("w:sdtPr"), true);
      ctl.endPrXml = sdt::sdt_end_pr(c->child("w:sdtEndPr"));
      stack.push_back(std::move(ctl));
      size_t before = out.size();
      size_t stack_size = stack.size();
      collect(*content, name, out, stack, depth + 1);
      if (out.size() > before) {
        auto& closes = std::get<2>(out.back());
        if (closes < 4294967295u) ++closes;
      } else if (stack.size() == stack_size) {
        stack.pop_back();
      }
    } else if (c->name == "w:customXml") {
      collect(*c, name, out, stack, depth + 1);
    }
  }
}

}  // namespace story

// ---- Blocks and paragraphs ----

namespace {

// Text of a table too deep to read as a table, cleaned as run text.
doc::Paragraph flattened(const El& el) {
  doc::Paragraph p;
  std::string text = story::clean_text(el.deep_text());
  if (!text.empty()) {
    p.text = std::move(text);
    p.runs.push_back(doc::Run{p.text.size(), CharProps{}});
  }
  return p;
}

// The list id of the nearest style of the chain that names a real list.
std::optional<uint32_t> chain_list(const doc::StyleLookup& get, std::string_view style) {
  auto chain = doc::StyleSheet::chain_with(get, style);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->para.numbering && (*it)->para.numbering->num != kLevelOnlyList) return (*it)->para.numbering->num;
  return std::nullopt;
}

void resolve_level_only(const doc::StyleLookup& get, doc::ParaProps& p) {
  if (!p.numbering || p.numbering->num != kLevelOnlyList) return;
  auto id = chain_list(get, p.style ? std::string_view(*p.style) : std::string_view("Normal"));
  if (id)
    p.numbering->num = *id;
  else
    p.numbering.reset();
}

}  // namespace

void Reader::read_blocks(StoryCtx& ctx, const El& el, const Rels& rels, doc::Blocks& out, size_t depth) {
  if (depth > kMaxDepth) return;
  for (const El* c : el.els()) {
    const std::string& n = c->name;
    if ((n == "w:p" || n == "w:tbl") && !take_block()) return;
    if (n == "w:p") {
      doc::Paragraph p = read_para(ctx, *c, rels, depth);
      if (!out.empty() && !p.props.dropCap) {
        const doc::Paragraph* last = out.back()->para();
        if (last && last->props.dropCap && last->text.size() <= 16 && !last->section) {
          doc::Paragraph& prev = *doc::block_mut(out.back()).para();
          auto cap = prev.props.dropCap;
          doc::ParaProps props = p.props;
          prev.append(std::move(p));
          prev.props = std::move(props);
          prev.props.dropCap = cap;
          continue;
        }
      }
      out.push_back(doc::para_block(std::move(p)));
    } else if (n == "w:tbl") {
      if (depth < kMaxTableDepth) {
        if (auto t = read_table(ctx, *c, rels, depth)) out.push_back(doc::BlockRef(doc::Block{std::move(*t)}));
      } else {
        out.push_back(doc::para_block(flattened(*c)));
      }
    } else if (n == "w:sdt") {
      read_block_sdt(ctx, *c, rels, out, depth);
    } else if (n == "w:ins" || n == "w:moveTo" || n == "w:customXml" || n == "w:smartTag") {
      read_blocks(ctx, *c, rels, out, depth + 1);
    } else if (n == "mc:AlternateContent") {
      if (const El* ch = story::children_of_choice(*c)) read_blocks(ctx, *ch, rels, out, depth + 1);
    } else if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:commentRangeStart" ||
               n == "w:commentRangeEnd" || n == "w:permStart" || n == "w:permEnd") {
      if (auto m = marker(*c)) ctx.pending.push_back(std::move(*m));
    } else if (n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd" || n == "w:moveToRangeStart" ||
               n == "w:moveToRangeEnd") {
      move_range(*c);
    }
  }
}

doc::Paragraph Reader::read_para(StoryCtx& ctx, const El& el, const Rels& rels, size_t depth) {
  doc::Paragraph p;
  PB pb;
  moves.from_last.reset();
  moves.to_last.reset();
  for (auto& obj : ctx.pending) pb.push_obj(std::move(obj), CharProps{});
  ctx.pending.clear();

  const El* move_from = nullptr;
  const El* move_to = nullptr;
  if (const El* ppr = el.child("w:pPr")) {
    auto [pp, mark] = props.ppr(*ppr);
    resolve_level_only(style_lookup(), pp);
    p.props = std::move(pp);
    p.mark = std::move(mark);
    if (const El* rpr = ppr->child("w:rPr")) {
      for (const El* c : rpr->els()) {
        if (c->name == "w:ins") p.mark.ins = revision_named(doc::RevisionKind::insert, *c);
        if (c->name == "w:del") p.mark.del = revision_named(doc::RevisionKind::delete_, *c);
        if (c->name == "w:moveFrom") move_from = c;
        if (c->name == "w:moveTo") move_to = c;
      }
      p.mark.fmtChange = rpr_change(*rpr);
    }
    if (const El* ch = ppr->child("w:pPrChange")) {
      doc::ParaProps old;
      if (const El* inner = ch->child("w:pPr")) {
        old = props.ppr(*inner).first;
        resolve_level_only(style_lookup(), old);
        old = old.formatting();
      }
      p.props.fmtChange = doc::PropChange<doc::ParaProps>{revision_named(doc::RevisionKind::format, *ch), old};
    }
    if (p.props.numbering)
      if (const El* np = ppr->child("w:numPr"))
        if (const El* nc = np->child("w:numberingChange")) {
          std::string original = std::string(nc->attr("w:original").value_or(""));
          std::string cut;
          size_t i = 0, k = 0;
          while (i < original.size() && k < 256) {
            i = base::utf8::next_char_start(original, i);
            ++k;
          }
          cut = original.substr(0, i);
          p.props.numChange = doc::NumChange{revision_named(doc::RevisionKind::format, *nc), cut};
        }
    if (const El* sect = ppr->child("w:sectPr")) p.section = read_section(*sect, rels);
  }
  if (depth < kMaxDepth)
    for (const El* c : el.els()) read_inline(ctx, pb, *c, rels, InlineCtx{}, depth + 1);
  fields_at_para_end(ctx, pb);
  if (move_from) p.mark.del = move_revision(true, *move_from, true);
  if (move_to) p.mark.ins = move_revision(false, *move_to, true);
  p.text = std::move(pb.text);
  p.runs = std::move(pb.runs);
  p.objects = std::move(pb.objects);
  bool in_instr = std::any_of(ctx.fields.begin(), ctx.fields.end(), [](const FieldState& f) { return !f.separated; });
  if (in_instr && p.plain_text().empty()) p.mark.hidden = true;
  p.normalize();
  return p;
}

}  // namespace folimo::docx::read
