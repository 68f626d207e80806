// Tables, sections with their header and footer parts, block content
// controls and ruby.

#include <algorithm>
#include <charconv>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/read/reader.h"
#include "docx/units.h"

namespace folimo::docx::read {

using doc::CharProps;
using doc::InlineObject;

// ---- Tables ----

std::optional<doc::Table> Reader::read_table(StoryCtx& ctx, const El& tbl, const Rels& rels, size_t depth) {
  doc::Table t;
  if (const El* pr = tbl.child("w:tblPr")) {
    t.props = props.tblpr(*pr);
    if (const El* ch = pr->child("w:tblPrChange")) {
      doc::TableProps old;
      if (const El* inner = ch->child("w:tblPr")) old = props.tblpr(*inner);
      t.props.fmtChange = doc::PropChange<doc::TableProps>{revision_named(doc::RevisionKind::format, *ch), old};
    }
  }
  if (const El* grid = tbl.child("w:tblGrid"))
    for (const El* col : grid->children_named("w:gridCol")) {
      if (t.grid.size() >= doc::kMaxGridCols) break;
      auto w = col->attr("w:w");
      auto v = w ? units::measure(*w, 20) : std::nullopt;
      t.grid.push_back(std::clamp(v.value_or(0), 0.0f, 14400.0f));
    }
  story::Collected rows;
  std::vector<doc::ContentControl> stack;
  story::collect(tbl, "w:tr", rows, stack, 0);
  for (auto& [tr, row_open, row_close] : rows) {
    if (t.rows.size() >= doc::kMaxRows) break;
    doc::Row row;
    const El* trpr = tr->child("w:trPr");
    if (trpr) row.props = props::trpr(*trpr);
    if (const El* ex = tr->child("w:tblPrEx")) row.props.exceptions = props.tblpr(*ex);
    if (trpr)
      if (const El* ch = trpr->child("w:trPrChange")) {
        doc::RowProps old;
        if (const El* inner = ch->child("w:trPr")) old = props::trpr(*inner);
        row.props.fmtChange = doc::PropChange<doc::RowProps>{revision_named(doc::RevisionKind::format, *ch), old};
      }
    story::Collected cells;
    std::vector<doc::ContentControl> cstack;
    story::collect(*tr, "w:tc", cells, cstack, 0);
    size_t taken = 0;
    for (auto& [tc, cell_open, cell_close] : cells) {
      if (taken++ >= doc::kMaxGridCols) break;
      doc::Cell cell;
      bool hmerge = false;
      const El* tcpr = tc->child("w:tcPr");
      if (tcpr) {
        std::tie(cell.props, hmerge) = props.tcpr(*tcpr);
        if (const El* ch = tcpr->child("w:tcPrChange")) {
          doc::CellProps old;
          if (const El* inner = ch->child("w:tcPr")) old = props.tcpr(*inner).first;
          cell.props.fmtChange = doc::PropChange<doc::CellProps>{revision_named(doc::RevisionKind::format, *ch), old};
        }
      }
      if (hmerge && !row.cells.empty()) {
        auto& last = row.cells.back().props.span;
        uint32_t a = std::max<uint32_t>(last, 1), b = std::max<uint32_t>(cell.props.span, 1);
        last = std::min<uint32_t>(a + b, 63);
        continue;
      }
      read_blocks(ctx, *tc, rels, cell.blocks, depth + 4);
      flush_pending(ctx, cell.blocks);
      cell.controls.open = std::move(cell_open);
      cell.controls.close = cell_close;
      row.cells.push_back(std::move(cell));
    }
    if (row.cells.empty()) continue;
    row.controls.open = std::move(row_open);
    row.controls.close = row_close;
    t.rows.push_back(std::move(row));
  }
  if (t.rows.empty()) return std::nullopt;
  if (t.grid.empty()) {
    size_t cols = 1;
    for (const auto& r : t.rows) {
      size_t sum = 0;
      for (const auto& c : r.cells) sum += std::clamp<uint32_t>(c.props.span, 1, 63);
      cols = std::max(cols, sum);
    }
    t.grid.assign(std::min<size_t>(cols, doc::kMaxGridCols), doc::kDefaultColWidth);
  }
  return t;
}

// ---- Sections ----

doc::SectionProps Reader::read_section(const El& sect, const Rels& rels) {
  auto [s, refs] = props::sectpr(sect);
  if (const El* ch = sect.child("w:sectPrChange")) {
    doc::SectionProps old;
    if (const El* inner = ch->child("w:sectPr")) old = props::sectpr(*inner).first;
    s.fmtChange = doc::PropChange<doc::SectionProps>{revision_named(doc::RevisionKind::format, *ch), old};
  }
  for (const auto& ref : refs) {
    const auto* rel = rels.by_id(ref.id);
    if (!rel || rel->external) continue;
    std::optional<uint32_t> id;
    if (auto it = hf_parts.find(rel->target); it != hf_parts.end()) {
      id = it->second;
    } else {
      if (doc.parts.size() > kMaxParts - 1 || section_depth > 3) continue;
      auto added = doc.try_add_part(ref.footer ? doc::PartKind::footer : doc::PartKind::header, {});
      if (!added) continue;
      id = *added;
      hf_parts.emplace(rel->target, *id);
      if (auto parsed = pkg->xml(rel->target); parsed && *parsed) {
        Rels part_rels = pkg->rels(rel->target);
        ++section_depth;
        doc::Blocks blocks = read_story(**parsed, part_rels, true);
        if (section_depth > 0) --section_depth;
        if (!blocks.empty()) doc.parts[*id].blocks = std::move(blocks);
      }
    }
    doc::HeaderSet& set = ref.footer ? s.footers : s.headers;
    if (ref.kind == "even")
      set.even = id;
    else if (ref.kind == "first")
      set.first = id;
    else
      set.default_ = id;
  }
  return s;
}

// ---- Content controls ----

namespace {

constexpr size_t kMaxControlText = 1024;
constexpr size_t kMaxListItems = 1000;
constexpr size_t kMaxExtraBytes = 65'536;

std::string clean_attr(std::optional<std::string_view> v) {
  std::string out;
  if (!v) return out;
  std::string_view s = *v;
  size_t i = 0, n = 0;
  while (i < s.size() && n < kMaxControlText) {
    auto d = base::utf8::decode(s, i);
    size_t len = d ? d->len : 1;
    char32_t c = d ? d->cp : 0xFFFD;
    if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC)) {
      if (d)
        out.append(s.substr(i, len));
      else
        base::utf8::append(out, 0xFFFD);
      ++n;
    }
    i += len;
  }
  return out;
}

std::string child_val(const El& el, std::string_view name) { return clean_attr(el.child_val(name)); }

std::pair<char32_t, std::string> symbol(const El* el, char32_t def) {
  if (!el) return {def, std::string()};
  std::string font = clean_attr(el->attr("w14:font"));
  auto v = el->attr("w14:val");
  if (!v) return {def, font};
  std::string_view t = base::trim_white(*v);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  uint32_t code = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), code, 16);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size() || code < 0x20 || code == 0xFFFC || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF))
    return {def, font};
  return {static_cast<char32_t>(code), font};
}

std::vector<doc::ListItem> list_items(const El& el) {
  std::vector<doc::ListItem> items;
  for (const El* li : el.children_named("w:listItem")) {
    if (items.size() >= kMaxListItems) break;
    items.push_back(doc::ListItem{clean_attr(li->attr("w:displayText")), clean_attr(li->attr("w:value"))});
  }
  return items;
}

std::optional<int64_t> control_id(std::optional<std::string_view> v) {
  if (!v) return std::nullopt;
  std::string_view t = base::trim_white(*v);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  int64_t id = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return id;
}

}  // namespace

namespace sdt {

bool on(const El& el) {
  auto v = el.attr("w:val");
  if (!v) v = el.attr("w14:val");
  if (!v) v = el.attr("w15:val");
  if (!v) return true;
  return !(*v == "false" || *v == "off" || *v == "0");
}

std::string sdt_end_pr(const El* el) {
  if (!el) return {};
  std::string x = el->to_xml();
  return x.size() <= kMaxFormBytes ? x : std::string();
}

doc::ContentControl sdt_pr(const El* pr, bool block) {
  doc::ContentControl c;
  c.block = block;
  if (!pr) return c;
  size_t extra_bytes = 0;
  for (const El* e : pr->els()) {
    const std::string& n = e->name;
    if (n == "w:id")
      c.id = control_id(e->attr("w:val"));
    else if (n == "w:tag")
      c.tag = clean_attr(e->attr("w:val"));
    else if (n == "w:alias")
      c.title = clean_attr(e->attr("w:val"));
    else if (n == "w:lock") {
      auto v = e->attr("w:val").value_or("");
      c.lock = v == "sdtLocked"          ? doc::ControlLock::sdtLocked
               : v == "contentLocked"    ? doc::ControlLock::contentLocked
               : v == "sdtContentLocked" ? doc::ControlLock::sdtContentLocked
                                         : doc::ControlLock::unlocked;
    } else if (n == "w:placeholder") {
      const El* dp = e->child("w:docPart");
      c.placeholder = dp ? clean_attr(dp->attr("w:val")) : std::string();
    } else if (n == "w:showingPlcHdr")
      c.showingPlaceholder = units::on_off(*e);
    else if (n == "w:temporary")
      c.temporary = units::on_off(*e);
    else if (n == "w:rPr")
      c.rprXml = e->to_xml();
    else if (n == "w:richText")
      c.kind = doc::control_kind::RichText{};
    else if (n == "w:text") {
      auto m = e->attr("w:multiLine");
      c.kind = doc::control_kind::Text{m && !(*m == "false" || *m == "off" || *m == "0")};
    } else if (n == "w14:checkbox") {
      doc::control_kind::CheckBox b;
      const El* ch = e->child("w14:checked");
      b.checked = ch ? on(*ch) : false;
      std::tie(b.checkedChar, b.checkedFont) = symbol(e->child("w14:checkedState"), U'\u2612');
      std::tie(b.uncheckedChar, b.uncheckedFont) = symbol(e->child("w14:uncheckedState"), U'\u2610');
      c.kind = std::move(b);
    } else if (n == "w:comboBox")
      c.kind = doc::control_kind::ComboBox{list_items(*e), clean_attr(e->attr("w:lastValue"))};
    else if (n == "w:dropDownList")
      c.kind = doc::control_kind::DropDown{list_items(*e), clean_attr(e->attr("w:lastValue"))};
    else if (n == "w:date")
      c.kind = doc::control_kind::Date{clean_attr(e->attr("w:fullDate")), child_val(*e, "w:dateFormat"),
                                       child_val(*e, "w:lid"), child_val(*e, "w:calendar"),
                                       child_val(*e, "w:storeMappedDataAs")};
    else if (n == "w:picture")
      c.kind = doc::control_kind::Picture{};
    else if (n == "w:docPartObj" || n == "w:docPartList") {
      const El* u = e->child("w:docPartUnique");
      c.kind = doc::control_kind::Gallery{n == "w:docPartList", child_val(*e, "w:docPartGallery"),
                                          child_val(*e, "w:docPartCategory"), u ? on(*u) : false};
    } else if (n == "w15:repeatingSection") {
      doc::control_kind::RepeatingSection r;
      if (const El* t = e->child("w15:sectionTitle")) {
        auto v = t->attr("w:val");
        r.title = clean_attr(v ? v : t->attr("w15:val"));
      }
      const El* nd = e->child("w15:doNotAllowInsertDeleteSection");
      r.noInsertDelete = nd ? on(*nd) : false;
      c.kind = std::move(r);
    } else if (n == "w15:repeatingSectionItem")
      c.kind = doc::control_kind::RepeatingSectionItem{};
    else {
      std::string x = e->to_xml();
      if (!x.empty() && extra_bytes + x.size() <= kMaxExtraBytes) {
        extra_bytes += x.size();
        c.extra.push_back(std::move(x));
      }
    }
  }
  return c;
}

}  // namespace sdt

void Reader::read_block_sdt(StoryCtx& ctx, const El& el, const Rels& rels, doc::Blocks& out, size_t depth) {
  const El* content = el.child("w:sdtContent");
  if (!content) return;
  doc::ContentControl c = sdt::sdt_pr(el.child("w:sdtPr"), true);
  c.endPrXml = sdt::sdt_end_pr(el.child("w:sdtEndPr"));
  doc::Blocks blocks;
  read_blocks(ctx, *content, rels, blocks, depth + 1);
  if (auto* g = std::get_if<doc::control_kind::Gallery>(&c.kind); g && !g->list && g->gallery == "Table of Contents") {
    for (auto& b : blocks) out.push_back(std::move(b));
    return;
  }
  if (blocks.empty()) return;
  if (c.showingPlaceholder)
    if (const doc::Paragraph* p = blocks.front()->para()) c.placeholderText = story::placeholder_of(p->plain_text());
  {
    doc::Block& first = doc::block_mut(blocks.front());
    if (auto* t = first.table()) {
      t->controls.open.insert(t->controls.open.begin(), c);
    } else if (auto* p = first.para()) {
      CharProps fmt = p->mark;
      for (const auto& r : p->runs)
        if (r.len > 0) {
          fmt = r.props;
          break;
        }
      p->text.insert(0, doc::kAnchor);
      p->objects.insert(p->objects.begin(), InlineObject{doc::obj::ControlStart{c}});
      p->runs.insert(p->runs.begin(), doc::Run{doc::kAnchorLen, fmt});
      p->normalize();
    }
  }
  {
    doc::Block& last = doc::block_mut(blocks.back());
    if (auto* t = last.table()) {
      if (t->controls.close < 4294967295u) ++t->controls.close;
    } else if (auto* p = last.para()) {
      CharProps fmt = p->runs.empty() ? p->mark : p->runs.back().props;
      p->text += doc::kAnchor;
      p->objects.push_back(InlineObject{doc::obj::ControlEnd{}});
      p->runs.push_back(doc::Run{doc::kAnchorLen, fmt});
      p->normalize();
    }
  }
  for (auto& b : blocks) out.push_back(std::move(b));
}

// ---- Ruby ----

void Reader::read_ruby(StoryCtx& ctx, PB& pb, const El& el, const CharProps& run_fmt) {
  auto extract = [&](std::string_view name) -> std::pair<std::string, CharProps> {
    const El* part = el.child(name);
    if (!part) return {};
    std::string text;
    CharProps fmt;
    bool first = true;
    for (const El* r : part->children_named("w:r")) {
      if (first) {
        if (const El* rpr = r->child("w:rPr")) fmt = props.rpr(*rpr);
        first = false;
      }
      for (const El* t : r->els())
        if (t->name == "w:t" || t->name == "w:delText") {
          std::string s = story::clean_text(t->text());
          std::replace(s.begin(), s.end(), '\t', ' ');
          text += s;
        }
    }
    size_t i = 0, k = 0;
    while (i < text.size() && k < 4096) {
      i = base::utf8::next_char_start(text, i);
      ++k;
    }
    text.resize(i);
    return {std::move(text), std::move(fmt)};
  };
  auto [base_text, base_fmt] = extract("w:rubyBase");
  auto [guide, guide_fmt] = extract("w:rt");
  base_fmt.link = run_fmt.link;
  base_fmt.ins = run_fmt.ins;
  base_fmt.del = run_fmt.del;
  if (base_text.empty()) return;
  if (guide.empty()) {
    emit_text(ctx.fields, pb, base_text, base_fmt);
    return;
  }
  const El* pr = el.child("w:rubyPr");
  auto len = [&](std::string_view name) -> std::optional<float> {
    if (!pr) return std::nullopt;
    auto v = pr->child_val(name);
    if (!v) return std::nullopt;
    return units::measure(*v, 2);
  };
  doc::obj::Ruby r;
  r.base = base_text;
  r.ruby = guide;
  auto hb = len("w:hpsBaseText");
  float base_size = hb && *hb > 0 ? *hb : base_fmt.size.value_or(0);
  r.base_size = std::min(base_size, 1584.0f);
  auto hs = len("w:hps");
  float size = hs && *hs > 0 ? *hs : guide_fmt.size ? *guide_fmt.size : r.base_size > 0 ? r.base_size / 2 : 5;
  r.size = std::clamp(size, 1.0f, 1584.0f);
  auto hr = len("w:hpsRaise");
  float raise = hr && *hr >= 0 ? *hr : 0.8f * std::max(r.base_size, r.size) + 0.2f * r.size;
  r.raise = std::min(raise, 1584.0f);
  guide_fmt.size.reset();
  guide_fmt.sizeCs.reset();
  r.props = CharProps::minus(guide_fmt, base_fmt);
  auto al = pr ? pr->child_val("w:rubyAlign") : std::nullopt;
  r.align = al ? doc::ruby_align_from_ooxml(*al).value_or(doc::RubyAlign::center) : doc::RubyAlign::center;
  std::string lang(pr ? pr->child_val("w:lid").value_or("") : "");
  size_t i = 0, k = 0;
  while (i < lang.size() && k < 32) {
    i = base::utf8::next_char_start(lang, i);
    ++k;
  }
  r.lang = lang.substr(0, i);
  emit_obj(ctx.fields, pb, InlineObject{std::move(r)}, base_fmt);
}

}  // namespace folimo::docx::read
