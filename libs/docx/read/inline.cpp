#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/read/math.h"
#include "docx/read/reader.h"
#include "docx/units.h"

namespace folimo::docx::read {

using doc::CharProps;
using doc::InlineObject;

namespace {

bool in_instruction(const StoryCtx& ctx) {
  return std::any_of(ctx.fields.begin(), ctx.fields.end(), [](const FieldState& f) { return !f.separated; });
}

// Depth-first search for the first w:rPr below an element.
const El* first_rpr(const El& el, size_t depth) {
  if (depth > kMaxDepth) return nullptr;
  for (const El* c : el.els()) {
    if (c->name == "w:rPr") return c;
    if (const El* r = first_rpr(*c, depth + 1)) return r;
  }
  return nullptr;
}

std::optional<std::string> hyperlink_target(const El& el, const Rels& rels, const std::optional<std::string>& outer) {
  std::optional<std::string> target;
  if (auto id = el.attr("r:id"))
    if (const auto* rel = rels.by_id(*id)) {
      std::string_view t = base::trim_white(rel->target);
      if (!t.empty()) target = std::string(t);
    }
  std::optional<std::string> anchor;
  if (auto a = el.attr("w:anchor"); a && !a->empty()) anchor = std::string(*a);
  if (target && anchor) return *target + "#" + *anchor;
  if (target) return target;
  if (anchor) return "#" + *anchor;
  return outer;
}

}  // namespace

doc::CharProps Reader::run_props(const El* rpr, const InlineCtx& ic) {
  if (!rpr) return run_props_none(ic);
  CharProps c = props.rpr(*rpr);
  c.link = ic.link;
  c.ins = ic.ins;
  c.del = ic.del;
  c.fmtChange = rpr_change(*rpr);
  return c;
}

doc::CharProps Reader::run_props_none(const InlineCtx& ic) const {
  CharProps c;
  c.link = ic.link;
  c.ins = ic.ins;
  c.del = ic.del;
  return c;
}

void Reader::read_inline_children(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const InlineCtx& ic,
                                  size_t depth) {
  if (depth > kMaxDepth) return;
  for (const El* c : el.els()) read_inline(ctx, pb, *c, rels, ic, depth);
}

void Reader::read_inline(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const InlineCtx& ic, size_t depth) {
  const std::string& n = el.name;
  auto wrap = [&](const InlineCtx& inner) {
    if (depth + 1 <= kMaxDepth) read_inline_children(ctx, pb, el, rels, inner, depth + 1);
  };
  if (n == "w:r") {
    CharProps fmt = run_props(el.child("w:rPr"), ic);
    std::optional<PendingNote> note;
    for (const El* c : el.els()) read_run_child(ctx, pb, *c, fmt, rels, note, depth + 1);
    if (note) {
      emit_obj(ctx.fields, pb, InlineObject{doc::obj::NoteRef{note->kind, note->part, note->custom.value_or("")}}, fmt);
    }
  } else if (n == "w:br" || n == "w:cr") {
    std::optional<PendingNote> none;
    read_run_child(ctx, pb, el, run_props_none(ic), rels, none, depth + 1);
  } else if (n == "w:ins") {
    InlineCtx in = ic;
    in.ins = revision_named(doc::RevisionKind::insert, el);
    wrap(in);
  } else if (n == "w:moveTo") {
    InlineCtx in = ic;
    in.ins = move_revision(false, el, false);
    wrap(in);
  } else if (n == "w:del") {
    InlineCtx in = ic;
    in.del = revision_named(doc::RevisionKind::delete_, el);
    wrap(in);
  } else if (n == "w:moveFrom") {
    InlineCtx in = ic;
    in.del = move_revision(true, el, false);
    wrap(in);
  } else if (n == "w:hyperlink") {
    InlineCtx in = ic;
    in.link = hyperlink_target(el, rels, ic.link);
    wrap(in);
  } else if (n == "w:fldSimple") {
    read_simple_field(ctx, pb, el, rels, ic, depth);
  } else if (n == "w:sdt") {
    const El* content = el.child("w:sdtContent");
    if (!content) return;
    doc::ContentControl ctl = sdt::sdt_pr(el.child("w:sdtPr"), false);
    ctl.endPrXml = sdt::sdt_end_pr(el.child("w:sdtEndPr"));
    CharProps start = run_props(first_rpr(*content, 0), ic);
    size_t text_len = pb.text.size();
    bool showing = ctl.showingPlaceholder;
    pb.push_obj(InlineObject{doc::obj::ControlStart{std::move(ctl)}}, start);
    size_t start_obj = pb.objects.size() - 1;
    size_t after_start = pb.text.size();
    read_inline_children(ctx, pb, *content, rels, ic, depth + 1);
    if (showing) {
      std::string added;
      if (base::utf8::is_char_boundary(pb.text, after_start)) {
        added = pb.text.substr(after_start);
        for (size_t p; (p = added.find(doc::kAnchor)) != std::string::npos;) added.erase(p, doc::kAnchorLen);
      }
      if (auto* cs = pb.objects[start_obj].as<doc::obj::ControlStart>())
        cs->control.placeholderText = story::placeholder_of(added);
    }
    (void)text_len;
    CharProps last = pb.runs.empty() ? CharProps{} : pb.runs.back().props;
    pb.push_obj(InlineObject{doc::obj::ControlEnd{}}, last);
  } else if (n == "w:smartTag" || n == "w:customXml" || n == "w:dir" || n == "w:bdo") {
    wrap(ic);
  } else if (n == "m:oMath") {
    CharProps fmt = run_props_none(ic);
    doc::math::Math m = math::read_omath(el, doc::math::MathJc::centerGroup);
    if (auto c = math::lift_color(m)) fmt.color = doc::TextColor::of(*c);
    std::string linear;
    math::lin_arg(m.nodes, linear);
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::Equation{std::move(linear), false, std::move(m)}}, fmt);
  } else if (n == "m:oMathPara") {
    auto jc = math::para_jc(el);
    for (const El* c : el.children_named("m:oMath")) {
      CharProps fmt = run_props_none(ic);
      doc::math::Math m = math::read_omath(*c, jc);
      if (auto col = math::lift_color(m)) fmt.color = doc::TextColor::of(*col);
      std::string linear = math::to_linear(m.nodes);
      emit_obj(ctx.fields, pb, InlineObject{doc::obj::Equation{std::move(linear), true, std::move(m)}}, fmt);
    }
  } else if (n == "w:bookmarkStart" || n == "w:bookmarkEnd" || n == "w:commentRangeStart" || n == "w:commentRangeEnd" ||
             n == "w:permStart" || n == "w:permEnd") {
    if (auto m = marker(el)) pb.push_obj(std::move(*m), run_props_none(ic));
  } else if (n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd" || n == "w:moveToRangeStart" ||
             n == "w:moveToRangeEnd") {
    move_range(el);
  } else if (n == "mc:AlternateContent") {
    if (auto o = read_alternate_object(ctx, el, rels))
      emit_obj(ctx.fields, pb, std::move(*o), run_props_none(ic));
    else if (const El* ch = story::children_of_choice(el))
      read_inline_children(ctx, pb, *ch, rels, ic, depth + 1);
  }
}

// ---- Run content ----

namespace {

std::optional<char32_t> sym_char(std::string_view v) {
  std::string_view t = base::trim_white(v);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.size() > 8) return std::nullopt;
  uint32_t code = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), code, 16);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(code);
}

}  // namespace

void Reader::read_run_child(StoryCtx& ctx, PB& pb, const El& el, const CharProps& fmt, const Rels& rels,
                            std::optional<PendingNote>& note, size_t depth) {
  if (depth >= 257) return;
  const std::string& n = el.name;
  if (note && note->custom && n == "w:t") {
    *note->custom += story::clean_text(el.text());
    return;
  }
  if (n == "w:rPr") return;
  if (note) {
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::NoteRef{note->kind, note->part, note->custom.value_or("")}}, fmt);
    note.reset();
  }
  if (n == "w:t" || n == "w:delText") {
    emit_text(ctx.fields, pb, story::clean_text(el.text()), fmt);
  } else if (n == "w:tab" || n == "w:ptab") {
    emit_text(ctx.fields, pb, "\t", fmt);
  } else if (n == "w:br") {
    if (in_instruction(ctx)) return;
    auto t = el.attr("w:type");
    std::string_view ch = t && *t == "page" ? "\f" : t && *t == "column" ? "\x0E" : "\n";
    emit_text(ctx.fields, pb, ch, fmt);
  } else if (n == "w:cr") {
    if (in_instruction(ctx)) return;
    emit_text(ctx.fields, pb, "\n", fmt);
  } else if (n == "w:softHyphen") {
    emit_text(ctx.fields, pb, "\u00AD", fmt);
  } else if (n == "w:noBreakHyphen") {
    emit_text(ctx.fields, pb, "\u2011", fmt);
  } else if (n == "w:sym") {
    auto code = sym_char(el.attr("w:char").value_or(""));
    if (!code) return;
    CharProps f = fmt;
    if (auto font = el.attr("w:font"); font && !font->empty()) f.font = std::string(*font);
    std::string s;
    base::utf8::append(s, *code);
    emit_text(ctx.fields, pb, s, f);
  } else if (n == "w:pgNum") {
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::Field{"PAGE", "", false, false, false, ""}}, fmt);
  } else if (n == "w:fldChar") {
    auto type = el.attr("w:fldCharType").value_or("");
    if (type == "begin") {
      FieldState f;
      f.props = fmt;
      f.locked = story::on_off_attr(el, "w:fldLock");
      f.dirty = story::on_off_attr(el, "w:dirty");
      if (const El* ff = el.child("w:ffData")) {
        std::string x = ff->to_xml();
        if (x.size() <= kMaxFormBytes) f.form = std::move(x);
      }
      field_begin(ctx, std::move(f));
    } else if (type == "separate") {
      field_separate(ctx, pb);
    } else if (type == "end") {
      field_end(ctx, pb);
    }
  } else if (n == "w:instrText" || n == "w:delInstrText") {
    field_instr(ctx, el.text(), fmt);
  } else if (n == "w:drawing") {
    if (auto o = read_drawing(ctx.depth, el, rels)) emit_obj(ctx.fields, pb, std::move(*o), fmt);
  } else if (n == "w:pict") {
    if (auto o = read_vml(ctx.depth, ctx.header_footer, el, rels)) emit_obj(ctx.fields, pb, std::move(*o), fmt);
  } else if (n == "w:object") {
    if (auto o = read_object(ctx.depth, ctx.header_footer, el, rels)) emit_obj(ctx.fields, pb, std::move(*o), fmt);
  } else if (n == "w:contentPart") {
    if (auto o = read_ink_content_part(el, rels)) emit_obj(ctx.fields, pb, std::move(*o), fmt);
  } else if (n == "mc:AlternateContent") {
    if (auto o = read_alternate_object(ctx, el, rels))
      emit_obj(ctx.fields, pb, std::move(*o), fmt);
    else if (const El* ch = story::children_of_choice(el))
      for (const El* c : ch->els()) read_run_child(ctx, pb, *c, fmt, rels, note, depth + 1);
  } else if (n == "w:footnoteReference" || n == "w:endnoteReference") {
    auto id = units::int_(el.attr("w:id").value_or(""));
    if (!id) return;
    bool foot = n == "w:footnoteReference";
    auto& ids = foot ? footnote_ids : endnote_ids;
    auto it = ids.find(*id);
    if (it == ids.end()) return;
    PendingNote pn{it->second, foot ? doc::NoteKind::footnote : doc::NoteKind::endnote, std::nullopt};
    if (story::on_off_attr(el, "w:customMarkFollows")) pn.custom = std::string();
    note = std::move(pn);
  } else if (n == "w:footnoteRef" || n == "w:endnoteRef") {
    NoteSide side = n == "w:footnoteRef" ? NoteSide::footnote : NoteSide::endnote;
    if (this->note.first == side)
      note = PendingNote{this->note.second,
                         side == NoteSide::footnote ? doc::NoteKind::footnote : doc::NoteKind::endnote, std::nullopt};
  } else if (n == "w:commentReference") {
    auto it = comment_ids.find(std::string(el.attr("w:id").value_or("")));
    if (it != comment_ids.end() && comment_ends.insert(it->second).second)
      pb.push_obj(InlineObject{doc::obj::CommentEnd{it->second}}, fmt);
  } else if (n == "w:separator" || n == "w:continuationSeparator") {
    if (in_separator) emit_obj(ctx.fields, pb, InlineObject::note_separator(n == "w:continuationSeparator"), fmt);
  } else if (n == "w:ruby") {
    read_ruby(ctx, pb, el, fmt);
  }
}

// ---- Fields ----

namespace {

std::string trimmed(std::string_view s) { return std::string(base::trim_white(s)); }

constexpr std::string_view kEnlargeSwitch = "\\* enlarge";

bool same_marks(const CharProps& a, const CharProps& b) { return a.ins == b.ins && a.del == b.del; }

bool is_drawn(const InlineObject& o) {
  return o.is<doc::obj::Image>() || o.is<doc::obj::Graphic>() || o.is<doc::obj::Shape>() || o.is<doc::obj::Group>();
}

// Whether the innermost field sits inside its parent's instruction.
bool nested_in_instr(const StoryCtx& ctx) {
  if (ctx.fields.size() < 2) return false;
  const FieldState& parent = ctx.fields[ctx.fields.size() - 2];
  return !parent.spilled && !parent.ranged && !parent.separated;
}

}  // namespace

namespace story {
bool is_toc(std::string_view instr) {
  std::string_view t = base::trim_white(instr);
  size_t e = 0;
  while (e < t.size() && !base::is_white_space(static_cast<unsigned char>(t[e]))) ++e;
  return base::eq_ignore_ascii_case(t.substr(0, e), "TOC");
}

namespace {
// The size the instruction has at a byte offset: that of the last piece
// starting at or before it.
std::optional<float> size_at(const FieldState& f, size_t pos) {
  std::optional<float> size;
  for (const auto& [off, s] : f.sizes)
    if (off <= pos) size = s;
  return size;
}
}  // namespace

bool enlarged(const FieldState& f, size_t symbol_pos, size_t text_pos) {
  constexpr float kEps = 0.01f;
  auto sym = size_at(f, symbol_pos);
  if (!sym) return false;
  auto text = size_at(f, text_pos);
  const std::optional<float>& field = f.props.size;
  if (text) return *sym > *text + kEps && (!field || *text >= *field - kEps);
  return !field || *sym > *field + kEps;
}

std::optional<doc::eq::Enclosure> enclosure(const FieldState& f) {
  auto enc = doc::eq::Enclosure::parse(f.instr);
  if (!enc) return std::nullopt;
  const std::string& in = f.instr;
  std::optional<size_t> symbol;
  for (size_t i = 0; i < in.size(); i = base::utf8::next_char_start(in, i)) {
    size_t e = base::utf8::next_char_start(in, i);
    if (doc::eq::enclose_shape_from_symbol(std::string_view(in).substr(i, e - i)) == enc->shape) {
      symbol = i;
      break;
    }
  }
  if (!symbol) return std::nullopt;
  size_t text_pos = *symbol;
  if (!enc->text.empty()) {
    size_t len = base::utf8::next_char_start(enc->text, 0);
    if (size_t p = in.find(std::string_view(enc->text).substr(0, len), *symbol); p != std::string::npos) text_pos = p;
  }
  enc->enlarge = enlarged(f, *symbol, text_pos);
  return enc;
}

bool merges_format(std::string_view instr) {
  for (size_t i = instr.find("\\*"); i != std::string_view::npos; i = instr.find("\\*", i + 2)) {
    std::string_view rest = base::trim_white(instr.substr(i + 2));
    if (rest.size() >= 11 && base::eq_ignore_ascii_case(rest.substr(0, 11), "MERGEFORMAT")) return true;
  }
  return false;
}

bool is_range_instr(std::string_view instr) {
  if (is_toc(instr)) return true;
  std::string_view t = base::trim_white(instr);
  return t.size() >= 5 && base::eq_ignore_ascii_case(t.substr(0, 5), "ADDIN");
}
}  // namespace story

void Reader::field_begin(StoryCtx& ctx, FieldState f) {
  if (ctx.fields.size() >= kMaxOpenFields || ctx.skipped > 0) {
    ++ctx.skipped;
    return;
  }
  ctx.fields.push_back(std::move(f));
}

void Reader::field_instr(StoryCtx& ctx, std::string_view text, const CharProps& fmt) {
  if (ctx.skipped > 0 || ctx.fields.empty()) return;
  FieldState& f = ctx.fields.back();
  if (f.separated || f.spilled) return;
  if (f.instr.size() > kMaxInstrBytes) return;
  if (f.sizes.size() < kMaxFieldSizes) f.sizes.emplace_back(f.instr.size(), fmt.size);
  f.instr += text;
}

void Reader::field_separate(StoryCtx& ctx, PB& pb) {
  if (ctx.skipped > 0 || ctx.fields.empty()) return;
  FieldState& f = ctx.fields.back();
  if (f.ranged) return;
  f.separated = true;
  if (nested_in_instr(ctx) || f.spilled) return;
  if (story::is_range_instr(f.instr)) {
    f.ranged = true;
    InlineObject start{doc::obj::FieldStart{trimmed(f.instr), f.locked, f.dirty}};
    CharProps props = f.props;
    emit_obj(ctx.fields, pb, std::move(start), props);
  }
}

void Reader::field_end(StoryCtx& ctx, PB& pb) {
  if (ctx.skipped > 0) {
    --ctx.skipped;
    return;
  }
  if (ctx.fields.empty()) return;
  bool nested = nested_in_instr(ctx);
  FieldState f = std::move(ctx.fields.back());
  ctx.fields.pop_back();
  if (f.ranged) {
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::FieldEnd{}}, f.props);
    return;
  }
  if (f.spilled) return;
  if (!nested && !f.separated && story::is_range_instr(f.instr)) {
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::FieldStart{trimmed(f.instr), f.locked, f.dirty}}, f.props);
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::FieldEnd{}}, f.props);
    return;
  }
  bool range = false;
  if (!nested)
    for (const auto& [item, props] : f.items) {
      if (!same_marks(props, f.props)) range = true;
      if (auto* o = std::get_if<InlineObject>(&item.v); o && is_drawn(*o)) range = true;
    }
  if (range) {
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::FieldStart{trimmed(f.instr), f.locked, f.dirty}}, f.props);
    for (auto& [item, props] : f.items) {
      if (auto* s = std::get_if<std::string>(&item.v))
        emit_text(ctx.fields, pb, *s, props);
      else
        emit_obj(ctx.fields, pb, std::move(std::get<InlineObject>(item.v)), props);
    }
    emit_obj(ctx.fields, pb, InlineObject{doc::obj::FieldEnd{}}, f.props);
    return;
  }
  std::string result;
  for (const auto& [item, props] : f.items) {
    if (auto* s = std::get_if<std::string>(&item.v))
      result += *s;
    else
      result += std::get<InlineObject>(item.v).plain_text();
  }
  std::string instr;
  if (auto enc = story::enclosure(f)) {
    instr = enc->word_instr();
    if (enc->enlarge) instr = fmt::format("{} {}", instr, kEnlargeSwitch);
    if (result.empty()) result = enc->text;
  } else {
    instr = trimmed(f.instr);
  }
  // The switch \* MERGEFORMAT keeps the result's own formatting, whatever the code runs had.
  const CharProps* shown = &f.props;
  if (story::merges_format(f.instr))
    for (const auto& [item, props] : f.items)
      if (const auto* s = std::get_if<std::string>(&item.v); s && !s->empty()) {
        shown = &props;
        break;
      }
  CharProps props = *shown;
  doc::obj::Field field{std::move(instr), std::move(result), f.locked, f.dirty, false, std::move(f.form)};
  if (nested) {
    ctx.fields.back().instr += field.result;
    return;
  }
  emit_obj(ctx.fields, pb, InlineObject{std::move(field)}, props);
}

void Reader::fields_at_para_end(StoryCtx& ctx, PB& pb) {
  for (auto& f : ctx.fields) {
    if (f.spilled || f.ranged) continue;
    f.spilled = true;
    pb.push_obj(InlineObject{doc::obj::Field{trimmed(f.instr), "", f.locked, f.dirty, false, std::move(f.form)}},
                f.props);
    f.form.clear();
    for (auto& [item, props] : f.items) {
      if (auto* s = std::get_if<std::string>(&item.v)) {
        if (!s->empty()) {
          pb.text += *s;
          pb.push_run(s->size(), props);
        }
      } else {
        pb.push_obj(std::move(std::get<InlineObject>(item.v)), props);
      }
    }
    f.items.clear();
  }
}

void Reader::read_simple_field(StoryCtx& ctx, PB& pb, const El& el, const Rels& rels, const InlineCtx& ic,
                               size_t depth) {
  FieldState f;
  f.instr = std::string(el.attr("w:instr").value_or(""));
  const El* r = el.child("w:r");
  f.props = run_props(r ? r->child("w:rPr") : nullptr, ic);
  f.locked = story::on_off_attr(el, "w:fldLock");
  f.dirty = story::on_off_attr(el, "w:dirty");
  field_begin(ctx, std::move(f));
  field_separate(ctx, pb);
  read_inline_children(ctx, pb, el, rels, ic, depth + 1);
  field_end(ctx, pb);
}

// ---- Revisions, moves and markers ----

namespace {
std::string first_chars(std::string_view s, size_t n) {
  size_t i = 0, k = 0;
  while (i < s.size() && k < n) {
    i = base::utf8::next_char_start(s, i);
    ++k;
  }
  return std::string(s.substr(0, i));
}
}  // namespace

uint32_t Reader::revision_named(doc::RevisionKind kind, const El& el, std::optional<std::string> move_name) {
  std::string author = first_chars(el.attr("w:author").value_or(""), 256);
  std::string date = first_chars(el.attr("w:date").value_or(""), 64);
  auto key = std::make_tuple(kind, author, date, move_name);
  if (auto it = revision_keys.find(key); it != revision_keys.end()) return it->second;
  auto idx = static_cast<uint32_t>(doc.revisions.size());
  doc.revisions.push_back(doc::Revision{kind, std::move(author), std::move(date), std::move(move_name)});
  revision_keys.emplace(std::move(key), idx);
  return idx;
}

uint32_t Reader::move_revision(bool from_side, const El& el, bool fallback) {
  auto& open = from_side ? moves.from : moves.to;
  std::optional<std::string> name;
  if (!open.empty())
    name = open.back().second;
  else if (fallback)
    name = from_side ? moves.from_last : moves.to_last;
  return revision_named(from_side ? doc::RevisionKind::delete_ : doc::RevisionKind::insert, el, std::move(name));
}

void Reader::move_range(const El& el) {
  const std::string& n = el.name;
  bool from = n == "w:moveFromRangeStart" || n == "w:moveFromRangeEnd";
  bool start = n == "w:moveFromRangeStart" || n == "w:moveToRangeStart";
  auto& open = from ? moves.from : moves.to;
  std::string id = first_chars(el.attr("w:id").value_or(""), 64);
  if (start) {
    std::string name = first_chars(el.attr("w:name").value_or(""), 256);
    if (name.empty() || open.size() >= 64) return;
    auto it = moves.names.find(name);
    if (it == moves.names.end() && moves.names.size() >= 100'000) return;
    moves.names[name] |= from ? 1 : 4;
    open.emplace_back(std::move(id), std::move(name));
    return;
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->first != id) continue;
    std::string name = it->second;
    open.erase(std::next(it).base());
    moves.names[name] |= from ? 2 : 8;
    (from ? moves.from_last : moves.to_last) = std::move(name);
    return;
  }
}

doc::FmtChange<CharProps> Reader::rpr_change(const El& rpr) {
  const El* ch = rpr.child("w:rPrChange");
  if (!ch) return {};
  CharProps old;
  if (const El* inner = ch->child("w:rPr")) old = props.rpr(*inner).formatting();
  return doc::PropChange<CharProps>{revision_named(doc::RevisionKind::format, *ch), std::move(old)};
}

void Reader::finish_moves() {
  std::unordered_map<std::string, uint8_t> seen;
  for (const auto& r : doc.revisions)
    if (r.move_name) seen[*r.move_name] |= r.kind == doc::RevisionKind::delete_ ? 1 : 2;
  for (auto& r : doc.revisions) {
    if (!r.move_name) continue;
    auto it = moves.names.find(*r.move_name);
    bool complete = seen[*r.move_name] == 3 && it != moves.names.end() && it->second == 15;
    if (!complete) r.move_name.reset();
  }
}

std::optional<InlineObject> Reader::marker(const El& el) {
  std::string id(el.attr("w:id").value_or(""));
  const std::string& n = el.name;
  if (n == "w:bookmarkStart") {
    std::string_view name = el.attr("w:name").value_or("");
    if (name.empty() || name.size() > 256) return std::nullopt;
    bookmark_names[id] = std::string(name);
    return InlineObject{doc::obj::BookmarkStart{std::string(name)}};
  }
  if (n == "w:bookmarkEnd") {
    auto it = bookmark_names.find(id);
    if (it == bookmark_names.end()) return std::nullopt;
    return InlineObject{doc::obj::BookmarkEnd{it->second}};
  }
  if (n == "w:commentRangeStart" || n == "w:commentRangeEnd") {
    auto it = comment_ids.find(id);
    if (it == comment_ids.end()) return std::nullopt;
    if (n == "w:commentRangeStart") return InlineObject{doc::obj::CommentStart{it->second}};
    comment_ends.insert(it->second);
    return InlineObject{doc::obj::CommentEnd{it->second}};
  }
  if (n == "w:permStart") {
    if (permission_ids.size() >= 100'000) return std::nullopt;
    auto [it, fresh] = permission_ids.emplace(id, static_cast<uint32_t>(permission_ids.size()));
    (void)fresh;
    auto keep = [](std::optional<std::string_view> v) {
      return v && !v->empty() && v->size() <= 256 ? std::string(*v) : std::string();
    };
    std::string group = keep(el.attr("w:edGrp"));
    std::string editor = keep(el.attr("w:ed"));
    if (group.empty() && editor.empty()) return std::nullopt;
    return InlineObject{doc::obj::PermStart{it->second, std::move(group), std::move(editor)}};
  }
  if (n == "w:permEnd") {
    auto it = permission_ids.find(id);
    if (it == permission_ids.end()) return std::nullopt;
    return InlineObject{doc::obj::PermEnd{it->second}};
  }
  return std::nullopt;
}

}  // namespace folimo::docx::read
