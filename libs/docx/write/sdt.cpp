#include "docx/write/sdt.h"

#include <algorithm>

#include <fmt/core.h>

#include "base/utf8.h"
#include "doc/control_tree.h"

namespace folimo::docx::write::sdt {

using doc::ControlEvent;

std::vector<size_t> Plan::inline_in(size_t block) const {
  std::vector<size_t> out;
  for (auto it = inline_.lower_bound({block, 0}); it != inline_.end() && it->first == block; ++it)
    out.push_back(it->second);
  return out;
}

namespace {

// Whether the paragraph's marks of a pair stand alone at its edges: only
// control-start anchors before the start, only control-end anchors after the end.
bool marks_at_edges(const doc::Paragraph& p, size_t start, size_t end) {
  std::string_view s(p.text);
  auto object_at = [&](size_t off) { return p.object_at(off); };
  for (size_t i = 0; i < start;) {
    if (s.substr(i, doc::kAnchorLen) != doc::kAnchor) return false;
    const auto* o = object_at(i);
    if (!o || !o->is<doc::obj::ControlStart>()) return false;
    i += doc::kAnchorLen;
  }
  for (size_t i = end + doc::kAnchorLen; i < s.size();) {
    if (s.substr(i, doc::kAnchorLen) != doc::kAnchor) return false;
    const auto* o = object_at(i);
    if (!o || !o->is<doc::obj::ControlEnd>()) return false;
    i += doc::kAnchorLen;
  }
  return true;
}

}  // namespace

Plan plan(const doc::Blocks& blocks) {
  Plan out;
  auto events = doc::control_events(blocks);
  // Without controls the plan stays empty: most block lists (table cells above all) have none.
  if (events.empty()) return out;
  out.opens.resize(blocks.size());
  out.closes.assign(blocks.size(), 0);
  auto pairs = doc::pair_events(events).first;
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return std::tie(a.open, a.close) < std::tie(b.open, b.close); });
  const size_t n = pairs.size();
  std::vector<std::optional<size_t>> parent(n);
  std::vector<size_t> stack;
  for (size_t i = 0; i < n; ++i) {
    while (!stack.empty() && pairs[stack.back()].close < pairs[i].open) stack.pop_back();
    if (!stack.empty()) parent[i] = stack.back();
    stack.push_back(i);
  }
  std::vector<bool> block_level(n, false);
  for (size_t i = 0; i < n; ++i) {
    const ControlEvent& s = events[pairs[i].open];
    const ControlEvent& e = events[pairs[i].close];
    if (s.kind == ControlEvent::Kind::BlockOpen) {
      block_level[i] = true;
    } else if (e.off && e.block == s.block) {
      const doc::Paragraph* p = blocks[s.block]->para();
      block_level[i] = (!parent[i] || block_level[*parent[i]]) && s.control && s.control->block && p &&
                       base::utf8::is_char_boundary(p->text, *s.off) && marks_at_edges(*p, *s.off, *e.off);
    } else {
      block_level[i] = true;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const ControlEvent& s = events[pairs[i].open];
    const ControlEvent& e = events[pairs[i].close];
    if (!block_level[i]) {
      out.inline_.insert({s.block, *s.off});
      if (e.off) out.inline_.insert({e.block, *e.off});
      continue;
    }
    size_t first = s.block, last = e.block;
    for (size_t j = 0; j < n; ++j) {
      if (j == i || !block_level[j]) continue;
      if (pairs[j].close < pairs[i].open && events[pairs[j].close].block == first) {
        first = std::min(first + 1, last);
        break;
      }
    }
    out.opens[first].push_back(s.control);
    out.closes[last] += 1;
  }
  return out;
}

namespace {

bool is_early_extra(std::string_view x) {
  for (std::string_view name : {"<w:dataBinding", "<w:label", "<w:tabIndex"}) {
    if (!x.starts_with(name) || x.size() <= name.size()) continue;
    char c = x[name.size()];
    if (c == ' ' || c == '/' || c == '>') return true;
  }
  return false;
}

std::string code_point(char32_t c) { return fmt::format("{:04X}", static_cast<uint32_t>(c)); }

void list_items(xml::W& w, std::string_view name, const std::vector<doc::ListItem>& items, const std::string& last) {
  xml::Attrs a;
  if (!last.empty()) a.emplace_back("w:lastValue", last);
  w.open(name, a);
  for (const auto& it : items)
    w.empty("w:listItem", {{"w:displayText", it.display}, {"w:value", it.value.empty() ? it.display : it.value}});
  w.close(name);
}

void kind(xml::W& w, const doc::ControlKind& k) {
  namespace ck = doc::control_kind;
  if (const auto* t = std::get_if<ck::Text>(&k)) {
    if (t->multiLine)
      w.empty("w:text", {{"w:multiLine", "1"}});
    else
      w.empty("w:text");
  } else if (const auto* c = std::get_if<ck::CheckBox>(&k)) {
    w.open("w14:checkbox");
    w.empty("w14:checked", {{"w14:val", c->checked ? "1" : "0"}});
    xml::Attrs on{{"w14:val", code_point(c->checkedChar)}};
    if (!c->checkedFont.empty()) on.emplace_back("w14:font", c->checkedFont);
    w.empty("w14:checkedState", on);
    xml::Attrs off{{"w14:val", code_point(c->uncheckedChar)}};
    if (!c->uncheckedFont.empty()) off.emplace_back("w14:font", c->uncheckedFont);
    w.empty("w14:uncheckedState", off);
    w.close("w14:checkbox");
  } else if (const auto* cb = std::get_if<ck::ComboBox>(&k)) {
    list_items(w, "w:comboBox", cb->items, cb->lastValue);
  } else if (const auto* dd = std::get_if<ck::DropDown>(&k)) {
    list_items(w, "w:dropDownList", dd->items, dd->lastValue);
  } else if (const auto* d = std::get_if<ck::Date>(&k)) {
    xml::Attrs a;
    if (!d->fullDate.empty()) a.emplace_back("w:fullDate", d->fullDate);
    w.open("w:date", a);
    if (!d->format.empty()) w.val("w:dateFormat", d->format);
    if (!d->lid.empty()) w.val("w:lid", d->lid);
    if (!d->storeAs.empty()) w.val("w:storeMappedDataAs", d->storeAs);
    if (!d->calendar.empty()) w.val("w:calendar", d->calendar);
    w.close("w:date");
  } else if (std::holds_alternative<ck::Picture>(k)) {
    w.empty("w:picture");
  } else if (const auto* g = std::get_if<ck::Gallery>(&k)) {
    std::string_view name = g->list ? "w:docPartList" : "w:docPartObj";
    w.open(name);
    if (!g->gallery.empty()) w.val("w:docPartGallery", g->gallery);
    if (!g->category.empty()) w.val("w:docPartCategory", g->category);
    if (g->unique) w.empty("w:docPartUnique");
    w.close(name);
  } else if (const auto* r = std::get_if<ck::RepeatingSection>(&k)) {
    w.open("w15:repeatingSection");
    if (!r->title.empty()) w.val("w15:sectionTitle", r->title);
    if (r->noInsertDelete) w.empty("w15:doNotAllowInsertDeleteSection");
    w.close("w15:repeatingSection");
  } else if (std::holds_alternative<ck::RepeatingSectionItem>(k)) {
    w.empty("w15:repeatingSectionItem");
  }
}

}  // namespace

void open(xml::W& w, const doc::ContentControl& c) {
  w.open("w:sdt");
  w.open("w:sdtPr");
  w.raw(c.rprXml);
  if (!c.title.empty()) w.val("w:alias", c.title);
  if (!c.tag.empty()) w.val("w:tag", c.tag);
  if (c.id) w.val("w:id", std::to_string(*c.id));
  if (c.lock != doc::ControlLock::unlocked) w.val("w:lock", doc::enum_text(c.lock));
  if (!c.placeholder.empty()) {
    w.open("w:placeholder");
    w.val("w:docPart", c.placeholder);
    w.close("w:placeholder");
  }
  if (c.temporary) w.empty("w:temporary");
  if (c.showingPlaceholder) w.empty("w:showingPlcHdr");
  for (const auto& x : c.extra)
    if (is_early_extra(x)) w.raw(x);
  kind(w, c.kind);
  for (const auto& x : c.extra)
    if (!is_early_extra(x)) w.raw(x);
  w.close("w:sdtPr");
  w.raw(c.endPrXml);
  w.open("w:sdtContent");
}

}  // namespace folimo::docx::write::sdt
