// Walking stories: paragraph paths, plain text, word counts, reachable
// stories and inline objects in reading order.
#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <set>

#include "base/utf8.h"
#include "doc/document.h"
#include "doc/resolve.h"

namespace folimo::doc {

bool BoxBudget::enter(uint32_t n) {
  if (std::find(stack.begin(), stack.end(), n) != stack.end()) return false;
  if (stack.size() >= kMaxStack) return false;
  if (stack.empty())
    nested = 0;
  else if (nested >= kMaxNested)
    return false;
  else
    ++nested;
  stack.push_back(n);
  return true;
}

void walk(const Blocks& blocks, std::vector<uint32_t>& prefix, std::vector<Path>& out, size_t depth) {
  if (depth > kMaxNesting) return;
  for (uint32_t i = 0; i < blocks.size(); ++i) {
    prefix.push_back(i);
    if (blocks[i]->para()) {
      out.emplace_back(prefix);
    } else {
      const Table& t = *blocks[i]->table();
      for (uint32_t r = 0; r < t.rows.size(); ++r)
        for (uint32_t c = 0; c < t.rows[r].cells.size(); ++c) {
          prefix.push_back(r);
          prefix.push_back(c);
          walk(t.rows[r].cells[c].blocks, prefix, out, depth + 1);
          prefix.pop_back();
          prefix.pop_back();
        }
    }
    prefix.pop_back();
  }
}

namespace {
std::string para_text(const Paragraph& p, TextView view) {
  switch (view) {
    case TextView::Plain:
      return p.plain_text();
    case TextView::Shown:
      return p.shown_text();
    case TextView::NoDeletions:
      return p.text_without(p.deleted_ranges());
  }
  return {};
}
}  // namespace

void text_of(const Blocks& blocks, std::string& out, size_t depth, TextView view) {
  if (depth > kMaxNesting) return;
  for (const auto& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out += para_text(*p, view);
      out += '\n';
      continue;
    }
    for (const auto& row : b->table()->rows) {
      bool first = true;
      for (const auto& cell : row.cells) {
        std::string t;
        text_of(cell.blocks, t, depth + 1, view);
        while (!t.empty() && t.back() == '\n') t.pop_back();
        std::replace(t.begin(), t.end(), '\n', ' ');
        if (!first) out += '\t';
        out += t;
        first = false;
      }
      out += '\n';
    }
  }
}

std::string Document::story_text(StoryRef s, TextView view) const {
  std::string out;
  if (const Blocks* b = story(s)) text_of(*b, out, 0, view);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

uint64_t count_words(std::string_view text) {
  uint64_t n = 0;
  bool in_piece = false, counted = false;
  for (size_t i = 0; i < text.size();) {
    uint8_t b = uint8_t(text[i]);
    char32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else {
      auto d = base::utf8::decode(text, i);
      c = d ? d->cp : U'\uFFFD';
      len = d ? d->len : 1;
    }
    i += len;
    bool sep, alnum;
    if (c < 0x80) {
      sep = c == ' ' || (c >= 0x09 && c <= 0x0D);
      alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    } else {
      sep = c == U'\uFFFC' || u_isUWhiteSpace(UChar32(c));
      int8_t cat = u_charType(UChar32(c));
      alnum = !sep && (u_isUAlphabetic(UChar32(c)) || cat == U_DECIMAL_DIGIT_NUMBER || cat == U_LETTER_NUMBER ||
                       cat == U_OTHER_NUMBER);
    }
    if (sep) {
      in_piece = counted = false;
      continue;
    }
    in_piece = true;
    if (alnum && !counted) {
      ++n;
      counted = true;
    }
  }
  (void)in_piece;
  return n;
}

namespace {
uint64_t sat_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}
}  // namespace

uint64_t story_word_count_of(const Blocks& blocks, const Numbering& numbering, const StyleSheet& styles,
                             Counters& counters, size_t depth) {
  if (depth > kMaxNesting) return 0;
  uint64_t n = 0;
  for (const auto& b : blocks) {
    if (const Table* t = b->table()) {
      for (const auto& row : t->rows)
        for (const auto& cell : row.cells)
          n = sat_add(n, story_word_count_of(cell.blocks, numbering, styles, counters, depth + 1));
      continue;
    }
    const Paragraph& p = *b->para();
    std::optional<NumRef> ref = p.props.numbering;
    if (!ref && !numbering.nums.empty()) ref = styles.resolve_para_in(p.props, nullptr).numbering;
    if (ref && ref->num != 0)
      if (auto label = counters.next_label(numbering, ref->num, ref->level))
        if (label->second.format != NumFormat::bullet && label->second.format != NumFormat::none)
          n = sat_add(n, count_words(label->first));
    n = sat_add(n, count_words(p.plain_text()));
  }
  return n;
}

uint64_t Document::story_word_count(StoryRef s) const {
  const Blocks* b = story(s);
  if (!b) return 0;
  Counters counters;
  return story_word_count_of(*b, numbering, styles, counters, 0);
}

uint64_t Document::paragraph_count() const {
  std::vector<Path> out;
  std::vector<uint32_t> prefix;
  walk(body, prefix, out, 0);
  return out.size();
}

std::vector<StoryRef> Document::reachable(const std::vector<StoryRef>& roots, const RefRule& rule) const {
  std::vector<StoryRef> result = roots;
  std::set<StoryRef> seen(roots.begin(), roots.end());
  for (size_t i = 0; i < result.size(); ++i) {
    const Blocks* blocks = story(result[i]);
    if (!blocks) continue;
    for (const auto& b : *blocks)
      edit::each_para(*b, [&](const Paragraph& p) {
        for (const auto& o : p.objects)
          for (const auto& [num, kinds] : rule(o)) {
            auto it = parts.find(num);
            if (it == parts.end() || std::find(kinds.begin(), kinds.end(), it->second.kind) == kinds.end()) continue;
            if (seen.insert(StoryRef::part(num)).second) result.push_back(StoryRef::part(num));
          }
      });
  }
  return result;
}

uint64_t Document::word_count_including_notes() const {
  RefRule counted = [](const InlineObject& o) {
    std::vector<std::pair<uint32_t, std::vector<PartKind>>> out;
    if (auto* n = o.as<obj::NoteRef>()) out.push_back({n->id, {PartKind::footnote, PartKind::endnote}});
    for (uint32_t tb : o.text_boxes()) out.push_back({tb, {PartKind::textBox}});
    return out;
  };
  uint64_t n = 0;
  for (auto s : reachable({StoryRef::body()}, counted)) n = sat_add(n, story_word_count(s));
  return n;
}

void Document::walk_objects(const Paragraph& p, BoxBudget& budget, const ObjectVisit& visit) const {
  for (size_t k = 0; k < p.objects.size(); ++k) {
    if (!visit(p, k)) continue;
    for (uint32_t n : p.objects[k].text_boxes()) {
      auto it = parts.find(n);
      if (it == parts.end() || it->second.kind != PartKind::textBox) continue;
      if (!budget.enter(n)) continue;
      for (const auto& b : it->second.blocks)
        edit::each_para(*b, [&](const Paragraph& inner) { walk_objects(inner, budget, visit); });
      budget.stack.pop_back();
    }
  }
}

void Document::objects_in_reading_order_by_block(
    StoryRef s, const std::function<bool(size_t, const Paragraph&, size_t)>& visit) const {
  const Blocks* blocks = story(s);
  if (!blocks) return;
  BoxBudget budget;
  for (size_t i = 0; i < blocks->size(); ++i)
    edit::each_para(*(*blocks)[i], [&](const Paragraph& p) {
      walk_objects(p, budget, [&](const Paragraph& q, size_t k) { return visit(i, q, k); });
    });
}

void Document::objects_mut(const std::function<bool(const InlineObject&)>& test,
                           const std::function<void(InlineObject&)>& change) {
  auto run = [&](Blocks& list) {
    for (auto& b : list) {
      bool any = false;
      edit::each_para(*b, [&](const Paragraph& p) {
        for (const auto& o : p.objects) any = any || test(o);
      });
      if (!any) continue;
      edit::each_para_mut(block_mut(b), [&](Paragraph& p) {
        bool hit = false;
        for (auto& o : p.objects)
          if (test(o)) {
            change(o);
            hit = true;
          }
        if (hit) p.restamp();
      });
    }
  };
  run(body);
  for (auto& [n, part] : parts) run(part.blocks);
}

}  // namespace folimo::doc
