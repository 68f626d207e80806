// Part numbers, story replacement, effective note settings and the
// conversion between footnotes and endnotes.
#include <algorithm>
#include <ranges>

#include "doc/anchors.h"
#include "doc/document.h"
#include "doc/media.h"

namespace folimo::doc {

namespace {

constexpr std::string_view kNoFreePartId = "no free part id";
constexpr uint32_t kMaxNoteStart = 32767;

std::string exchanged_style(const std::string& s) {
  static constexpr std::pair<std::string_view, std::string_view> swap[] = {
      {"FootnoteText", "EndnoteText"},
      {"EndnoteText", "FootnoteText"},
      {"FootnoteReference", "EndnoteReference"},
      {"EndnoteReference", "FootnoteReference"},
  };
  for (auto [from, to] : swap)
    if (s == from) return std::string(to);
  return s;
}

void exchange(std::optional<std::string>& style) {
  if (style) style = exchanged_style(*style);
}

NoteKind other_kind(NoteKind k) { return k == NoteKind::footnote ? NoteKind::endnote : NoteKind::footnote; }

bool refers_to(const Paragraph& p, const std::set<uint32_t>& chosen) {
  return std::any_of(p.objects.begin(), p.objects.end(), [&](const InlineObject& o) {
    auto* n = o.as<obj::NoteRef>();
    return n && chosen.count(n->id);
  });
}

bool block_refers_to(const Block& b, const std::set<uint32_t>& chosen) {
  bool any = false;
  edit::each_para(b, [&](const Paragraph& p) { any = any || refers_to(p, chosen); });
  return any;
}

// Flips the kind of every chosen reference and exchanges the style of the
// runs holding their anchors; false when the paragraph holds none.
bool convert_refs(Paragraph& p, const std::set<uint32_t>& chosen) {
  if (!refers_to(p, chosen)) return false;
  std::vector<size_t> anchors;
  each_anchor(p, [&](size_t off, const InlineObject& o) {
    if (auto* n = o.as<obj::NoteRef>(); n && chosen.count(n->id)) anchors.push_back(off);
  });
  for (auto& o : p.objects)
    if (auto* n = o.as<obj::NoteRef>(); n && chosen.count(n->id)) n->kind = other_kind(n->kind);
  size_t start = 0;
  for (auto& r : p.runs) {
    size_t end = start + size_t(r.len);
    if (std::any_of(anchors.begin(), anchors.end(), [&](size_t a) { return start <= a && a < end; }))
      exchange(r.props.style);
    start = end;
  }
  return true;
}

}  // namespace

std::expected<uint32_t, DocError> Document::try_add_part(PartKind kind, Blocks blocks) {
  std::optional<uint32_t> largest;
  if (!parts.empty()) largest = parts.rbegin()->first;
  auto n = free_id(largest, std::views::keys(parts), 1);
  if (!n) return std::unexpected(DocError::other(std::string(kNoFreePartId)));
  if (blocks.empty()) blocks.push_back(para_block(Paragraph()));
  parts[*n] = Part{kind, std::move(blocks), TextBody{}};
  return *n;
}

uint32_t Document::add_part(PartKind kind, Blocks blocks) { return try_add_part(kind, std::move(blocks)).value_or(0); }

std::expected<void, DocError> Document::set_story(StoryRef s, Blocks blocks) {
  Blocks* target = story_mut(s);
  if (!target) return std::unexpected(DocError::no_story(s));
  if (blocks.empty()) blocks.push_back(para_block(Paragraph()));
  *target = std::move(blocks);
  return {};
}

NoteOptions Document::note_options(const SectionProps& section, bool endnotes) const {
  const NoteProps& s = endnotes ? section.endnotePr : section.footnotePr;
  const NoteProps& d = endnotes ? settings.endnotePr : settings.footnotePr;
  NoteOptions o;
  std::optional<NotePos> pos = s.pos ? s.pos : d.pos;
  if (endnotes)
    o.pos = pos == NotePos::sectEnd ? NotePos::sectEnd : NotePos::docEnd;
  else
    o.pos = pos == NotePos::beneathText ? NotePos::beneathText : NotePos::pageBottom;
  o.numFmt = s.numFmt ? *s.numFmt : (endnotes ? settings.endnoteFormat : settings.footnoteFormat);
  if (auto start = s.numStart ? s.numStart : d.numStart) o.numStart = std::clamp<uint32_t>(*start, 1, kMaxNoteStart);
  o.numRestart = s.numRestart ? *s.numRestart : d.numRestart.value_or(NoteRestart::continuous);
  return o;
}

uint64_t Document::convert_notes(bool footnotes, bool endnotes) {
  std::set<uint32_t> chosen;
  for (const auto& [n, part] : parts)
    if ((footnotes && part.kind == PartKind::footnote) || (endnotes && part.kind == PartKind::endnote))
      chosen.insert(n);
  if (chosen.empty()) return 0;

  auto referring = [&](Blocks& list) {
    for (auto& slot : list)
      if (block_refers_to(*slot, chosen))
        edit::each_para_mut(block_mut(slot), [&](Paragraph& p) {
          if (!convert_refs(p, chosen)) return;
          p.normalize_runs_only();
          p.restamp();
        });
  };
  referring(body);
  for (auto& [n, part] : parts) {
    if (!chosen.count(n)) {
      referring(part.blocks);
      continue;
    }
    part.kind = part.kind == PartKind::footnote ? PartKind::endnote : PartKind::footnote;
    for (auto& slot : part.blocks)
      edit::each_para_mut(block_mut(slot), [&](Paragraph& p) {
        convert_refs(p, chosen);
        exchange(p.props.style);
        exchange(p.mark.style);
        p.normalize_runs_only();
        p.restamp();
      });
  }
  return chosen.size();
}

}  // namespace folimo::doc
