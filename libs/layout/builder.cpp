#include "layout/builder.h"

#include <algorithm>
#include <cmath>

#include "layout/box.h"
#include "layout/model.h"

namespace folimo::layout {

namespace {

float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

constexpr float kSideDistance = 24;
constexpr float kSeparatorWidth = 0.5f;
constexpr std::string_view kSeparatorXml = "<w:r><w:separator/></w:r>";
constexpr std::string_view kContinuationXml = "<w:r><w:continuationSeparator/></w:r>";

doc::Border thin_rule() {
  doc::Border b;
  b.style = doc::BorderStyle::single;
  b.width = kSeparatorWidth;
  return b;
}

float text_width_of(const doc::SectionProps& s) {
  return std::max(doc::kMinTextExtent, s.pageW - s.marginLeft - s.marginRight - s.gutter);
}

bool drawn(const std::optional<doc::Border>& b) { return b && b->visible(); }

void page_borders(const doc::SectionProps& s, bool started, float bb, std::vector<Placed>& out) {
  if (!s.pageBorders) return;
  using D = doc::PageBorderDisplay;
  if ((s.pgDisplay == D::firstPage && started) || (s.pgDisplay == D::notFirstPage && !started)) return;
  const doc::Borders& b = *s.pageBorders;
  auto d = [&](const std::optional<doc::Border>& side, float absent) { return drawn(side) ? side->space : absent; };
  float x0, y0, x1, y1;
  if (s.pgOffsetFrom == doc::PageBorderOffset::page) {
    x0 = d(b.left, kSideDistance);
    y0 = d(b.top, kSideDistance);
    x1 = s.pageW - d(b.right, kSideDistance);
    y1 = s.pageH - d(b.bottom, kSideDistance);
  } else {
    x0 = s.marginLeft + s.gutter - d(b.left, 0);
    y0 = s.marginTop - d(b.top, 0);
    x1 = s.pageW - s.marginRight + d(b.right, 0);
    y1 = bb + d(b.bottom, 0);
  }
  out.reserve(out.size() + 4);
  if (drawn(b.top)) out.push_back(Placed{Rule{x0, y0, x1, y0, *b.top}});
  if (drawn(b.bottom)) out.push_back(Placed{Rule{x0, y1, x1, y1, *b.bottom}});
  if (drawn(b.left)) out.push_back(Placed{Rule{x0, y0, x0, y1, *b.left}});
  if (drawn(b.right)) out.push_back(Placed{Rule{x1, y0, x1, y1, *b.right}});
}

void column_rules(const doc::SectionProps& s, float top, float bb, std::vector<Placed>& out) {
  if (!s.columns.separator || s.columns.count < 2) return;
  auto boxes = s.column_boxes();
  for (size_t i = 0; i + 1 < boxes.size(); ++i) {
    auto a = boxes[i], b = boxes[i + 1];
    if (b.first < a.first) std::swap(a, b);
    float x = s.marginLeft + s.gutter + (a.first + a.second + b.first) / 2;
    out.push_back(Placed{Rule{x, top, x, bb, thin_rule()}});
  }
}

// The height of a header or footer story laid out at the section's width.
std::optional<float> story_height(Ctx& ctx, const doc::SectionProps& s, std::optional<uint32_t> part,
                                  const FloatFrame& frame) {
  if (!part || !ctx.doc) return std::nullopt;
  auto it = ctx.doc->parts.find(*part);
  if (it == ctx.doc->parts.end()) return std::nullopt;
  bool watch = std::exchange(ctx.counts_watch, false);
  BoxLayout box =
      layout_box(ctx, doc::StoryRef::part(*part), it->second.blocks, {}, text_width_of(s), nullptr, 0, frame);
  ctx.counts_watch = watch;
  return box.height;
}

}  // namespace

float PageBuilder::text_width() const { return section ? text_width_of(*section) : doc::kMinTextExtent; }

float PageBuilder::column_width() const { return column < columns.size() ? columns[column].second : text_width(); }

float PageBuilder::column_left() const {
  float left = section ? section->marginLeft + section->gutter : 0.0f;
  return left + (column < columns.size() ? columns[column].first : 0.0f);
}

float PageBuilder::notes_allowance() const {
  if (page_notes.empty()) return 0;
  const auto& sep = note_seps.for_first(page_notes.front().continued);
  float h = sep ? sep->height : kDefaultSepHeight;
  for (const auto& n : page_notes) h += n.height;
  return h;
}

void PageBuilder::advance(size_t block, float body_top) {
  if (column + 1 < columns.size()) {
    columns_bottom = std::max(columns_bottom, y);
    ++column;
    y = top;
  } else {
    new_page(block, body_top);
  }
}

void PageBuilder::new_page(size_t block, float body_top) {
  static const doc::SectionProps kNoSection;
  const doc::SectionProps& s = section ? *section : kNoSection;
  apply_valign();
  flush_notes();
  page_notes_beneath = notes_beneath;
  exclusions.clear();
  float_tables.clear();
  if (s.lineNumbers && s.lineNumbers->restart == doc::LineNumberRestart::page) line_number = 0;
  if (restart_pending) {
    page_number = restart_number;
    restart_pending = false;
  } else if (page_number < UINT32_MAX) {
    ++page_number;
  }
  const float page_h = endless ? kEndlessPageH : s.pageH;
  const float bb = std::fmin(s.pageH - s.marginBottom, std::fmax(foot_top, body_top + kMinBodyHeight));
  Page page;
  if (!endless) {
    page_borders(s, section_started, bb, page.items);
    page.border_count = page.items.size();
    column_rules(s, body_top, bb, page.items);
  }
  page.section = section_index;
  page.body = Rect{fin(s.marginLeft + s.gutter), fin(body_top), fin(text_width_of(s)),
                   fin(std::max(kMinBodyHeight, bb - body_top))};
  page.first_block = block;
  page.w = s.pageW;
  page.h = page_h;
  page.number = page_number;
  body_start = page.items.size();
  pages.push_back(std::move(page));
  front_counts.push_back(0);
  para_starts.clear();
  valign = s.valign;
  section_started = true;
  column = 0;
  columns = s.column_boxes();
  top = y = body_top;
  body_bottom = bottom = endless ? kEndlessBottom : bb;
  if (!carried_notes.empty() && !endless) page_notes = std::exchange(carried_notes, {});
  columns_bottom = max_y = top;
  if (!page_notes.empty()) bottom = body_bottom - notes_allowance();
  if (balance_target && balance_target->first + 1 == pages.size())
    bottom = std::min(bottom, top + balance_target->second);
}

void PageBuilder::apply_valign() {
  if (endless || pages.empty() || valign == doc::PageVAlign::top) return;
  float free = body_bottom - notes_allowance() - y;
  if (valign == doc::PageVAlign::justify) {
    if (columns.size() <= 1) justify_page(free);
    return;
  }
  float by = std::max(free, 0.0f) * (valign == doc::PageVAlign::center ? 0.5f : 1.0f);
  if (!(by > 0)) return;
  Page& p = pages.back();
  size_t from = body_start + (front_counts.empty() ? 0 : front_counts.back());
  for (size_t i = from; i < p.items.size(); ++i) p.items[i].translate(0, by);
}

void PageBuilder::justify_page(float free) {
  if (pages.empty() || !(free > 0)) return;
  Page& p = pages.back();
  size_t front = front_counts.empty() ? 0 : front_counts.back();
  size_t n = p.items.size() >= front ? p.items.size() - front : 0;
  std::vector<size_t> gaps;
  for (size_t s : para_starts)
    if (s > body_start && s < n) gaps.push_back(s);
  std::sort(gaps.begin(), gaps.end());
  gaps.erase(std::unique(gaps.begin(), gaps.end()), gaps.end());
  if (gaps.empty()) return;
  float share = free / float(gaps.size());
  for (size_t i = body_start + front; i < p.items.size(); ++i) {
    size_t j = i - front;
    size_t k = size_t(std::upper_bound(gaps.begin(), gaps.end(), j) - gaps.begin());
    if (k) p.items[i].translate(0, share * float(k));
  }
}

float body_top_for(Ctx& ctx, const doc::SectionProps& s, std::optional<uint32_t> header) {
  FloatFrame frame{&s, s.marginLeft + s.gutter, s.header, 1, uint8_t(ctx.mirror ? 1 : 0)};
  auto h = story_height(ctx, s, header, frame);
  if (!h) return s.marginTop;
  float v = std::max(s.marginTop, s.header + *h);
  return std::isnan(s.header + *h) ? s.marginTop : v;
}

float foot_top_for(Ctx& ctx, const doc::SectionProps& s, std::optional<uint32_t> footer) {
  auto h = story_height(ctx, s, footer, FloatFrame::none());
  if (!h) return kNoFooter;
  return s.pageH - s.footer - *h;
}

SepBox sep_box(Ctx& ctx, const doc::Blocks& blocks, float width) {
  BoxLayout box =
      layout_box(ctx, doc::StoryRef::part(kSeparatorPart), blocks, {}, width, nullptr, 0, FloatFrame::none());
  std::vector<Placed> rules;
  for (const auto& item : box.items) {
    const auto* l = std::get_if<Lines>(&item.v);
    if (!l || !l->para || l->turn != doc::TextDirection::horizontal || l->path.size() != 1) continue;
    size_t bi = l->path.ix[0];
    const doc::Paragraph* p = bi < blocks.size() ? blocks[bi]->para() : nullptr;
    const auto& pl = *l->para;
    if (!p || l->l0 >= l->l1 || l->l1 > pl.lines.size()) continue;
    const float first_top = pl.lines[l->l0].top;
    for (size_t li = l->l0; li < l->l1; ++li) {
      const para::Line& line = pl.lines[li];
      for (size_t c = line.c0; c < line.c1 && c < pl.clusters.size(); ++c) {
        const para::Cluster& cl = pl.clusters[c];
        if (!cl.kind.is(para::ClKindTag::Object) || cl.kind.object >= p->objects.size()) continue;
        const auto* o = p->objects[cl.kind.object].as<doc::obj::Opaque>();
        if (!o || o->format != "docx" || (o->xml != kSeparatorXml && o->xml != kContinuationXml)) continue;
        auto spans = line.spans(c, c + 1);
        if (spans.empty()) continue;
        float y = l->y + (line.top - first_top) + line.height / 2;
        rules.push_back(Placed{Rule{l->x + spans.front().first, y, l->x + spans.back().second, y, thin_rule()}});
      }
    }
  }
  for (auto& r : rules) box.items.push_back(std::move(r));
  return SepBox{std::move(box.items), box.height};
}

}  // namespace folimo::layout
