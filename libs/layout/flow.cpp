#include "layout/flow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "layout/box.h"
#include "layout/builder.h"
#include "layout/fields.h"
#include "layout/floats.h"
#include "layout/model.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

constexpr float kEps = 0.01f;
constexpr size_t kMaxRelayouts = 64;
// How many following paragraphs a keep-with-next chain counts whole at most;
// a chain taller than a page stops counting sooner.
constexpr size_t kMaxKeepDepth = 255;
constexpr float kTableKeepHeight = 24;
// A paragraph of up to this many lines moves whole under widow and orphan control.
constexpr size_t kWholeUnderWidowControl = 3;
constexpr float kLineLabelWidth = 60;
constexpr float kLineLabelSize = 10;
constexpr float kLineNumberDistance = 18;
constexpr float kDefaultLabelWidth = 10;
constexpr float kWidthSlack = 0.5f;

using Label = std::optional<std::pair<std::string, doc::Level>>;

const doc::Paragraph* body_para(const Ctx& ctx, size_t block) {
  if (!ctx.doc || block >= ctx.doc->body.size()) return nullptr;
  return ctx.doc->body[block]->para();
}

// The list reference of a paragraph: its own, else its style chain's.
std::optional<doc::NumRef> list_ref(const Ctx& ctx, const doc::Paragraph& p, const doc::ResolvedPara& rp) {
  auto ref = p.props.numbering ? p.props.numbering : rp.numbering;
  if (!ref || ref->num == 0) return std::nullopt;
  (void)ctx;
  return ref;
}

bool only_breaks(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == 0x0C || c == 0x0E; });
}

// A line holding nothing but page-break characters.
bool first_line_form_feeds(const doc::Paragraph& p, const para::Line& l) {
  std::string_view t = std::string_view(p.text).substr(0, std::min(l.stop, p.text.size()));
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c == 0x0C; });
}

// An empty line, or one holding only marker objects (no note references).
bool only_markers(const doc::Paragraph& p, const para::Line& l) {
  std::string_view t = std::string_view(p.text).substr(std::min(l.start, p.text.size()));
  t = t.substr(0, std::min(l.stop, p.text.size()) - std::min(l.start, p.text.size()));
  for (size_t i = 0; i < t.size();) {
    if (t.substr(i, doc::kAnchorLen) != doc::kAnchor) return false;
    const doc::InlineObject* o = p.object_at(l.start + i);
    if (!o) return false;
    bool marker = o->is<doc::obj::FieldStart>() || o->is<doc::obj::FieldEnd>() || o->is<doc::obj::ControlStart>() ||
                  o->is<doc::obj::ControlEnd>() || o->is<doc::obj::BookmarkStart>() || o->is<doc::obj::BookmarkEnd>() ||
                  o->is<doc::obj::CommentStart>() || o->is<doc::obj::CommentEnd>() || o->is<doc::obj::PermStart>() ||
                  o->is<doc::obj::PermEnd>();
    if (!marker) return false;
    i += doc::kAnchorLen;
  }
  return true;
}

bool has_page_field(const doc::Paragraph& p) {
  for (const auto& o : p.objects)
    if (const auto* f = o.as<doc::obj::Field>(); f && fields::field_name(f->instr) == "PAGE") return true;
  return false;
}

// The lowest bottom of the body's lines and cells on the page, at least its top.
float text_bottom(const PageBuilder& b) {
  float t = b.top;
  if (b.pages.empty()) return t;
  const auto& items = b.pages.back().items;
  for (size_t i = std::min(b.body_start, items.size()); i < items.size(); ++i) {
    const Placed& it = items[i];
    bool body = false;
    if (const auto* l = std::get_if<Lines>(&it.v)) body = l->story.is_body();
    if (const auto* c = std::get_if<Cell>(&it.v)) body = c->story.is_body();
    if (!body) continue;
    float bottom = v_span(it).second;
    if (std::isfinite(bottom)) t = std::max(t, bottom);
  }
  return t;
}

float sep_height(const PageBuilder& b, bool continued) {
  const auto& sep = b.note_seps.for_first(continued);
  return sep ? sep->height : kDefaultSepHeight;
}

float sum_heights(const std::vector<NoteBox>& notes) {
  float h = 0;
  for (const auto& n : notes) h += n.height;
  return h;
}

// The space after the paragraph's last line.
float space_after(Ctx& ctx, const para::ParaLayout& pl, size_t block, bool labelled) {
  float sa = pl.rp.spaceAfter > 0 ? pl.rp.spaceAfter : 0.0f;
  const doc::Paragraph* next = body_para(ctx, block + 1);
  if (!next || sa == 0) return sa;
  const doc::ResolvedPara& nrp = ctx.resolve_body_para(*next);
  if (nrp.style == pl.rp.style && pl.rp.contextualSpacing) return 0;
  if (labelled && pl.rp.afterAuto) {
    auto ref = next->props.numbering ? next->props.numbering : nrp.numbering;
    if (ref && ref->num != 0) {
      auto lv = ctx.doc->numbering.level(ref->num, std::min<uint8_t>(ref->level, 8));
      if (lv && lv->format != doc::NumFormat::none) return 0;
    }
  }
  return sa;
}

// One paragraph's walk through the flow.
class Flow {
 public:
  Flow(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t block, float body_top)
      : ctx_(ctx), b_(b), p_(p), block_(block), body_top_(body_top) {}

  void run();

 private:
  struct Ref {
    size_t cluster;
    uint32_t part;
  };

  void anchor(float y, float before);
  std::shared_ptr<const para::ParaLayout> relayout(const std::vector<para::Exclusion>& excl);
  std::vector<Ref> refs() const;
  const NoteBox* note_box(uint32_t part);
  void place_chunk(size_t l0, size_t l1, float y0, const std::vector<NoteBox>& notes, const std::vector<Ref>& refs,
                   bool split_last, float split_bottom, float t);
  void line_numbers(size_t l0, size_t l1, float y0, std::vector<Placed>& out);
  bool at_top() const { return b_.y <= b_.top + kEps; }

  Ctx& ctx_;
  PageBuilder& b_;
  const doc::Paragraph& p_;
  size_t block_;
  float body_top_;

  float width_ = 0;  // the entry width
  Label label_;
  uint32_t eq0_ = 0;
  size_t keep_ = 0;
  std::shared_ptr<const para::ParaLayout> layout_;
  std::vector<para::Exclusion> excl_;
  std::unordered_map<size_t, Rect> rects_;
  std::vector<std::pair<size_t, uint32_t>> starts_;
  uint32_t layout_page_ = 0;
  float layout_width_ = 0;
  float para_top_ = 0;
  std::unordered_map<uint32_t, std::optional<NoteBox>> note_boxes_;
  BorderJoin join_;
  float prev_box_bottom_ = 0;
  // Starts the border box at the current y: joins the box above when it
  // ends on this page and column, and reserves the borders' room above.
  void open_border_box(const std::optional<PrevPara>& prev);
};

void Flow::open_border_box(const std::optional<PrevPara>& prev) {
  if (!layout_->rp.borders) return;
  join_.prev = prev && prev->layout && !at_top() && prev->page + 1 == b_.pages.size() && prev->column == b_.column &&
               same_border_box(prev->layout->rp, layout_->rp);
  prev_box_bottom_ = join_.prev ? prev->box_bottom : 0.0f;
  const doc::Paragraph* next = body_para(ctx_, block_ + 1);
  join_.next = next && same_border_box(layout_->rp, ctx_.resolve_body_para(*next));
  b_.y += border_room(layout_->rp, join_).first;
}

void Flow::anchor(float y, float before) {
  ctx_.equations = eq0_;
  keep_ = std::min(keep_, b_.exclusions.size());
  Anchored a = anchor_floats(ctx_, b_, p_, keep_, label_, y, before);
  layout_ = std::move(a.layout);
  excl_ = std::move(a.exclusions);
  rects_ = std::move(a.rects);
  layout_page_ = b_.page_number;
  layout_width_ = b_.column_width();
}

std::shared_ptr<const para::ParaLayout> Flow::relayout(const std::vector<para::Exclusion>& excl) {
  uint32_t page = ctx_.fields.page;
  ctx_.fields.page = layout_page_;
  ctx_.fields.page_starts = starts_;
  ctx_.equations = eq0_;
  auto out = ctx_.para_labelled(p_, nullptr, excl, label_, layout_width_);
  ctx_.fields.page = page;
  ctx_.fields.page_starts.clear();
  return out;
}

std::vector<Flow::Ref> Flow::refs() const {
  std::vector<Ref> out;
  for (const auto& [c, part] : layout_->notes) out.push_back({c, part});
  const doc::Document& d = *ctx_.doc;
  bool boxes = std::any_of(p_.objects.begin(), p_.objects.end(), [](const auto& o) { return !o.text_boxes().empty(); });
  for (size_t c = 0; boxes && c < layout_->clusters.size(); ++c) {
    const para::Cluster& cl = layout_->clusters[c];
    if (!cl.kind.is(para::ClKindTag::Object) || cl.kind.object >= p_.objects.size()) continue;
    const doc::InlineObject& o = p_.objects[cl.kind.object];
    const doc::Float* f = o.float_of();
    if (!f || f->hidden) continue;
    for (uint32_t box : o.text_boxes()) {
      auto it = d.parts.find(box);
      if (it == d.parts.end() || it->second.kind != doc::PartKind::textBox) continue;
      doc::BoxBudget budget = ctx_.boxes;
      if (!budget.enter(box)) continue;
      for (uint32_t n : d.notes_in_text_box(box, budget)) out.push_back({c, n});
    }
  }
  return out;
}

const NoteBox* Flow::note_box(uint32_t part) {
  auto [it, fresh] = note_boxes_.try_emplace(part);
  if (fresh) {
    auto pit = ctx_.doc->parts.find(part);
    if (pit != ctx_.doc->parts.end() && pit->second.kind == doc::PartKind::footnote) {
      BoxLayout box = layout_box(ctx_, doc::StoryRef::part(part), pit->second.blocks, {}, b_.text_width(), nullptr, 0,
                                 FloatFrame::none());
      it->second = NoteBox{std::move(box.items), part, box.height, false};
    }
  }
  return it->second ? &*it->second : nullptr;
}

void Flow::line_numbers(size_t l0, size_t l1, float y0, std::vector<Placed>& out) {
  const doc::SectionProps* s = b_.section;
  const para::ParaLayout& pl = *layout_;
  if (!s || !s->lineNumbers || b_.endless || pl.rp.style == "Header" || pl.rp.suppressLineNumbers) return;
  const doc::LineNumbering& ln = *s->lineNumbers;
  float dist = ln.distance > 0 ? ln.distance : kLineNumberDistance;
  for (size_t i = l0; i < l1; ++i) {
    const para::Line& line = pl.lines[i];
    if (line.beside) continue;
    if (b_.line_number < UINT32_MAX) ++b_.line_number;
    uint64_t n64 = uint64_t(b_.line_number) + (ln.start > 0 ? ln.start - 1 : 0);
    uint32_t n = uint32_t(std::min<uint64_t>(n64, UINT32_MAX));
    if (ln.countBy >= 2 && n % ln.countBy != 0) continue;
    auto& label = ctx_.line_labels[n];
    if (!label) {
      doc::CharProps c;
      c.size = kLineLabelSize;
      label = std::make_shared<const para::ParaLayout>(
          ctx_.para_direct(doc::Paragraph::with_text(std::to_string(n), c), kLineLabelWidth));
    }
    if (label->lines.empty()) continue;
    const para::Line& first = label->lines[0];
    float w = first.xs.empty() ? kDefaultLabelWidth : first.xs.back();
    float base = y0 + (line.baseline - pl.lines[l0].top);
    float x = s->marginLeft + s->gutter - dist - w;
    out.push_back(Placed{Lines{doc::StoryRef::body(), doc::Path{uint32_t(block_)}, label, 0, 1, x,
                               base - (first.baseline - first.top), doc::TextDirection::horizontal}});
  }
}

void Flow::place_chunk(size_t l0, size_t l1, float y0, const std::vector<NoteBox>& notes, const std::vector<Ref>& refs,
                       bool split_last, float split_bottom, float t) {
  const para::ParaLayout& pl = *layout_;
  // Notes whose reference lies in the lines placed.
  const size_t c1 = pl.lines[l1 - 1].c1;
  float before = b_.notes_allowance();
  for (const NoteBox& n : notes) {
    bool here = std::any_of(refs.begin(), refs.end(), [&](const Ref& r) { return r.part == n.part && r.cluster < c1; });
    if (here) b_.page_notes.push_back(n);
  }
  if (b_.balance_target) {
    b_.bottom = b_.body_bottom - b_.notes_allowance();
    if (b_.balance_target->first + 1 == b_.pages.size())
      b_.bottom = std::min(b_.bottom, b_.top + b_.balance_target->second);
  } else {
    b_.bottom -= b_.notes_allowance() - before;
  }
  float x = b_.column_left();
  if (b_.page_number % 2 == 0 && !b_.endless && pl.rp.mirrorIndents)
    x += pl.rp.bidi ? pl.rp.indentLeft - pl.rp.indentRight : pl.rp.indentRight - pl.rp.indentLeft;
  if (split_last && split_bottom > b_.bottom + kEps) b_.bottom = std::min(b_.body_bottom, std::max(t, split_bottom));
  std::vector<Placed> items;
  const doc::Path path{uint32_t(block_)};
  BorderJoin join = join_;
  join.above = join.prev ? y0 - prev_box_bottom_ : 0.0f;
  push_para(items, doc::StoryRef::body(), path, layout_, x, y0, width_, l0, l1, join);
  AnchorFrame frame;
  frame.x0 = b_.column_left();
  frame.fw = width_;
  frame.y0 = b_.endless ? y0 : para_top_;
  frame.frame = FloatFrame{b_.section, 0, 0, b_.page_number, uint8_t(ctx_.mirror ? 1 : 0)};
  ObjectItems objs;
  if (!p_.objects.empty())
    objs = place_objects(ctx_, doc::StoryRef::body(), path, x, y0, p_, pl, l0, l1, frame, rects_, 0);
  line_numbers(l0, l1, y0, items);
  if (!b_.pages.empty()) {
    Page& page = b_.pages.back();
    if (!objs.behind.empty()) {
      size_t n = objs.behind.size();
      page.items.insert(page.items.begin() + ptrdiff_t(std::min(page.front_count, page.items.size())),
                        std::make_move_iterator(objs.behind.begin()), std::make_move_iterator(objs.behind.end()));
      page.front_count += n;
      if (!b_.front_counts.empty()) b_.front_counts.back() += n;
    }
    for (auto& it : items) page.items.push_back(std::move(it));
    for (auto& it : objs.front) page.items.push_back(std::move(it));
  }
  b_.y = y0 + (pl.lines[l1 - 1].top + pl.lines[l1 - 1].height - pl.lines[l0].top);
  b_.max_y = std::max(b_.max_y, b_.y);
}

void Flow::run() {
  const doc::Document& d = *ctx_.doc;
  width_ = b_.column_width();
  const doc::ResolvedPara& est = ctx_.resolve_body_para(p_);
  const float s_est = est.spaceBefore;
  if (auto ref = list_ref(ctx_, p_, est)) label_ = ctx_.counters.next_label(d.numbering, ref->num, ref->level);
  const bool labelled = label_.has_value();
  eq0_ = ctx_.equations;
  keep_ = b_.exclusions.size();
  para_top_ = b_.y;
  const float est_y = b_.y + s_est;
  anchor(est_y, s_est);
  size_t pages_at = b_.pages.size(), col_at = b_.column;

  bool moved = false;
  if (layout_->rp.pageBreakBefore && b_.y > b_.top + kEps && !b_.endless) {
    b_.new_page(block_, body_top_);
    moved = true;
  }
  const float space_b = layout_->rp.spaceBefore;
  std::optional<PrevPara> prev = std::exchange(b_.prev_para, std::nullopt);
  const bool after_break = std::exchange(b_.after_page_break, false);
  float applied = space_b;
  if (at_top()) {
    if (after_break)
      applied = 0;
    else if (prev)
      applied = std::max(space_b - std::max(prev->after, 0.0f), 0.0f);
    if (moved && d.settings.compatMode > 14) applied = 0;
  } else if (prev) {
    float prev_after = prev->after;
    if (prev->style == layout_->rp.style) {
      if (prev->contextual) {
        b_.y -= prev_after;
        applied = std::max(applied - prev_after, 0.0f);
        prev_after = 0;
      }
      if (layout_->rp.contextualSpacing) applied = 0;
    }
    if (prev->labelled && labelled) {
      if (prev->after_auto) {
        b_.y -= prev_after;
        prev_after = 0;
      }
      if (layout_->rp.beforeAuto) applied = 0;
    }
    if (applied > 0 && prev_after > 0 && !d.settings.sumParagraphSpacing)
      applied = std::max(applied - prev_after, 0.0f);
  }
  if (layout_->rp.beforeAuto && block_ == 0) applied = 0;
  para_top_ = b_.y;
  b_.y += applied;
  open_border_box(prev);

  // Keeping together and with the next paragraph.
  const float height = layout_->height;
  std::optional<float> unit;
  if (layout_->rp.keepLines && !layout_->rp.keepNext) {
    unit = height;
  } else if (layout_->rp.keepNext) {
    if (layout_->rp.keepLines || b_.y + height <= b_.bottom + kEps) {
      // The gap to the next paragraph counts too: this one's space after,
      // less the next one's space before when the larger of the two is the gap.
      const float sa = space_after(ctx_, *layout_, block_, labelled);
      float gap = sa;
      if (const doc::Paragraph* next = body_para(ctx_, block_ + 1); next && !d.settings.sumParagraphSpacing)
        gap = std::max(sa - std::max(ctx_.resolve_body_para(*next).spaceBefore, 0.0f), 0.0f);
      const float avail = b_.body_bottom - b_.notes_allowance() - b_.top;
      unit = height + gap + next_first_line(ctx_, block_, 0, width_, avail);
      // A chain taller than a page breaks where the page ends, each
      // paragraph of it still kept with the first lines of the next.
      if (*unit > avail) unit = height + gap + next_first_line(ctx_, block_, kMaxKeepDepth + 1, width_);
    }
  }
  if (unit && b_.y + *unit > b_.bottom && !at_top()) {
    float avail = b_.body_bottom - b_.notes_allowance() - b_.top;
    if (*unit <= avail) {
      b_.advance(block_, body_top_);
      applied = std::min(space_b, 0.0f);
      b_.y += applied;
      para_top_ = b_.y;
      open_border_box(std::nullopt);
    }
  }

  // Re-anchoring where the paragraph now stands.
  if (b_.pages.size() != pages_at || b_.column != col_at || (std::fabs(b_.y - est_y) > kEps && !b_.exclusions.empty()))
    anchor(b_.y, applied);

  size_t nlines = layout_->lines.size();
  size_t l0 = 0;
  size_t excl_relayouts = 0, page_relayouts = 0;
  bool placed_any = false;
  const float sa = space_after(ctx_, *layout_, block_, labelled);
  const float room_below = border_room(layout_->rp, join_).second;
  while (l0 < nlines) {
    const para::ParaLayout* pl = layout_.get();
    // A continuation meets the exclusions of its new place.
    if (l0 > 0 && !b_.endless && excl_relayouts < kMaxRelayouts) {
      float split = pl->lines[l0].top;
      auto rel = rel_exclusions(b_.exclusions, b_.column_left(), b_.y - split);
      auto cont = continued_exclusions(excl_, rel, split, layout_width_);
      bool same = cont.size() == excl_.size() &&
                  std::equal(cont.begin(), cont.end(), excl_.begin(), [](const auto& a, const auto& c) {
                    return a.top == c.top && a.bottom == c.bottom && a.left == c.left && a.right == c.right &&
                           a.top_bottom == c.top_bottom && a.contour == c.contour && a.side == c.side;
                  });
      if (!same) {
        ++excl_relayouts;
        auto nl = relayout(cont);
        size_t start = pl->lines[l0].start;
        for (size_t j = 0; j < nl->lines.size(); ++j) {
          if (nl->lines[j].start == start && std::fabs(nl->lines[j].top - split) < kEps) {
            layout_ = nl;
            excl_ = std::move(cont);
            l0 = j;
            break;
          }
        }
        pl = layout_.get();
        nlines = pl->lines.size();
      }
    }
    // Page-number fields show the page the rest lands on.
    if (l0 > 0 && !b_.endless && page_relayouts < kMaxRelayouts && pl->has_page_fields && l0 < nlines) {
      uint32_t shown = starts_.empty() ? layout_page_ : starts_.back().second;
      if (shown != b_.page_number && has_page_field(p_)) {
        ++page_relayouts;
        size_t start = pl->lines[l0].start;
        starts_.emplace_back(start, b_.page_number);
        auto nl = relayout(excl_);
        auto hit = std::find_if(nl->lines.begin(), nl->lines.end(), [&](const auto& l) { return l.start == start; });
        if (hit != nl->lines.end()) {
          l0 = size_t(hit - nl->lines.begin());
          layout_ = nl;
        } else {
          starts_.pop_back();
        }
        pl = layout_.get();
        nlines = pl->lines.size();
      }
    }
    ctx_.fields.page = b_.page_number;

    const std::vector<Ref> all_refs = refs();
    std::vector<NoteBox> chunk_notes;
    const float y0 = b_.y + (l0 == 0 ? std::max(0.0f, pl->lines[0].top) : 0.0f);
    size_t l1 = l0;
    bool overflow = false, col_break = false, page_break = false, ends_with_break = false, split_last = false;
    float split_bottom = 0, t = b_.top;
    for (size_t li = l0; li < nlines; ++li) {
      const para::Line& line = pl->lines[li];
      std::vector<const NoteBox*> fresh;
      for (const Ref& r : all_refs) {
        if (r.cluster < line.c0 || r.cluster >= line.c1) continue;
        auto has = [&](const auto& list) {
          return std::any_of(list.begin(), list.end(), [&](const NoteBox& n) { return n.part == r.part; });
        };
        if (has(b_.page_notes) || has(chunk_notes)) continue;
        if (std::any_of(fresh.begin(), fresh.end(), [&](const NoteBox* n) { return n->part == r.part; })) continue;
        if (const NoteBox* nb = note_box(r.part)) fresh.push_back(nb);
      }
      float fresh_h = 0;
      for (const NoteBox* n : fresh) fresh_h += n->height;
      float room = b_.bottom - sum_heights(chunk_notes) - fresh_h + kEps;
      if (b_.page_notes.empty() && (!chunk_notes.empty() || !fresh.empty())) room -= sep_height(b_, false);
      const float lb = y0 + (line.top + line.height - pl->lines[l0].top);
      const float after = li + 1 == nlines ? sa + room_below : 0.0f;
      bool fits = lb + after <= room;
      bool by_split = false;
      if (!fits && lb > room && !fresh.empty()) {
        const NoteBox& last = *fresh.back();
        auto cuts = last.cuts();
        float c = cuts.empty() ? last.height : std::min(cuts.front(), last.height);
        t = text_bottom(b_);
        float sep = b_.page_notes.empty() ? sep_height(b_, false) : sep_height(b_, b_.page_notes.front().continued);
        float others = fresh_h - last.height;
        const auto& notice = b_.note_seps.continuation_notice;
        float need = std::max(lb, t) + sep + sum_heights(b_.page_notes) + sum_heights(chunk_notes) + others + c +
                     (notice ? notice->height : 0.0f);
        by_split = need <= b_.body_bottom + kEps;
      }
      if (!fits && !by_split) {
        if (li > l0) {
          overflow = true;
          break;
        }
        bool breaks_only = (line.end == para::LineEnd::PageBreak || line.end == para::LineEnd::ColumnBreak) &&
                           only_breaks(std::string_view(p_.text).substr(
                               std::min(line.start, p_.text.size()),
                               std::min(line.stop, p_.text.size()) - std::min(line.start, p_.text.size())));
        bool section_end = p_.text.empty() && p_.section && b_.next_breaks_page;
        if (!at_top() && !breaks_only && !section_end) {
          overflow = true;
          break;
        }
      }
      for (const NoteBox* n : fresh) chunk_notes.push_back(*n);
      l1 = li + 1;
      if (by_split && !fits) {
        split_last = true;
        split_bottom = lb;
        overflow = true;
        break;
      }
      if (!b_.endless && line.end == para::LineEnd::ColumnBreak) {
        col_break = true;
        break;
      }
      if (!b_.endless && line.end == para::LineEnd::PageBreak) {
        page_break = true;
        if (li + 2 == nlines && only_markers(p_, pl->lines[li + 1])) {
          l1 = nlines;
          ends_with_break = true;
        }
        break;
      }
    }
    const size_t reached = l1;
    // Widows and orphans.
    if (overflow && !split_last && l1 < nlines && nlines >= 2 && pl->rp.widowControl) {
      size_t n = l1 - l0, r = nlines - l1;
      if (l0 == 0 && n == 1) {
        if (!at_top()) l1 = l0;
      } else if (r == 1) {
        if (n >= 3 || (l0 > 0 && n == 2))
          --l1;
        else if (l0 == 0 && n == 2 && !at_top())
          l1 = l0;
      }
    }
    // A band beside a float stays together.
    while (l1 > l0 && l1 < nlines && pl->lines[l1].beside) --l1;
    if (l1 == l0) {
      if (at_top()) {
        l1 = l0 + 1;
      } else {
        b_.advance(block_, body_top_);
        if (!placed_any) {
          para_top_ = b_.y;
          open_border_box(std::nullopt);
          anchor(b_.y, 0);
          nlines = layout_->lines.size();
          l0 = 0;
        }
        continue;
      }
    }
    if (l1 != reached) col_break = page_break = ends_with_break = split_last = false;
    const bool finished = l1 >= nlines;
    place_chunk(l0, l1, y0, chunk_notes, all_refs, split_last, split_bottom, t);
    placed_any = true;
    if (col_break) {
      b_.column_break_page = b_.pages.empty() ? 0 : b_.pages.size() - 1;
      b_.advance(block_, body_top_);
      if (!finished && std::fabs(b_.column_width() - width_) > kWidthSlack) {
        size_t start = layout_->lines[l1].start;
        auto old = layout_;
        auto old_excl = excl_;
        starts_.clear();
        para_top_ = b_.y;
        anchor(b_.y, 0);
        auto hit =
            std::find_if(layout_->lines.begin(), layout_->lines.end(), [&](const auto& l) { return l.start == start; });
        if (hit != layout_->lines.end()) {
          l1 = size_t(hit - layout_->lines.begin());
        } else {
          layout_ = old;
          excl_ = std::move(old_excl);
        }
        nlines = layout_->lines.size();
      }
    } else if (page_break) {
      if (ends_with_break) {
        b_.new_page(block_, body_top_);
        b_.after_page_break = true;
      } else if (l0 == 0 && l1 == 1 && first_line_form_feeds(p_, layout_->lines[0])) {
        b_.new_page(block_, body_top_);
        b_.y += std::max(space_b, 0.0f);
      } else {
        b_.new_page(block_, body_top_);
      }
    } else if (!finished) {
      b_.advance(block_, body_top_);
    }
    l0 = l1;
  }
  const float box_bottom = b_.y;
  if (!b_.after_page_break) b_.y += room_below;
  float added = b_.after_page_break ? 0.0f : std::max(layout_->rp.spaceAfter, 0.0f);
  b_.y += added;
  b_.prev_para = PrevPara{layout_->rp.style, added, layout_->rp.contextualSpacing, layout_->rp.afterAuto, labelled};
  if (layout_->rp.borders) {
    b_.prev_para->layout = layout_;
    b_.prev_para->page = b_.pages.empty() ? 0 : b_.pages.size() - 1;
    b_.prev_para->column = b_.column;
    b_.prev_para->box_bottom = box_bottom;
  }
}

}  // namespace

void place_para(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t block, float body_top) {
  if (!b.endless && std::binary_search(ctx.skip.begin(), ctx.skip.end(), block)) {
    float y = b.y, max_y = b.max_y, bottom = b.bottom;
    auto prev = b.prev_para;
    size_t pages = b.pages.size(), column = b.column;
    b.bottom = kEndlessPageH;
    place_para_in_flow(ctx, b, p, block, body_top);
    b.bottom = bottom;
    if (b.pages.size() == pages && b.column == column) {
      b.y = y;
      b.prev_para = std::move(prev);
      b.max_y = max_y;
    }
    return;
  }
  place_para_in_flow(ctx, b, p, block, body_top);
}

void place_para_in_flow(Ctx& ctx, PageBuilder& b, const doc::Paragraph& p, size_t block, float body_top) {
  if (!ctx.doc) return;
  Flow(ctx, b, p, block, body_top).run();
}

namespace {

// The keep-with-next heights of the paragraph of block `b`, measured once.
const KeepHeight& keep_height(Ctx& ctx, size_t b, const doc::Paragraph& p, float width) {
  uint64_t key = uint64_t(b) << 32 | std::bit_cast<uint32_t>(width);
  auto [it, fresh] = ctx.keep_heights.try_emplace(key);
  if (!fresh) return it->second;
  para::ParaLayout pl = ctx.para_direct(p, width);
  const doc::ResolvedPara& rp = pl.rp;
  KeepHeight& k = it->second;
  k.keep = rp.keepNext;
  k.whole = rp.spaceBefore + pl.height + rp.spaceAfter;
  // What the flow will ask to place first: the whole paragraph, with its
  // space after (the fit test of its last line counts it), when it is kept
  // together, is one line, or has three lines or fewer under widow and
  // orphan control (two and one would leave a widow); else its first lines.
  const size_t n = pl.lines.size();
  if (n == 0)
    k.first = rp.spaceBefore;
  else if (rp.keepLines || n == 1 || (rp.widowControl && n <= kWholeUnderWidowControl))
    k.first = rp.spaceBefore + pl.height + std::max(rp.spaceAfter, 0.0f);
  else if (rp.widowControl)
    k.first = rp.spaceBefore + pl.lines[1].top + pl.lines[1].height - pl.lines[0].top;
  else
    k.first = rp.spaceBefore + pl.lines[0].height;
  return k;
}

}  // namespace

float next_first_line(Ctx& ctx, size_t block, size_t depth, float width, float limit) {
  float sum = 0;
  for (size_t b = block, d = depth;; ++b, ++d) {
    if (!ctx.doc || b + 1 >= ctx.doc->body.size()) return sum;
    const doc::Paragraph* next = ctx.doc->body[b + 1]->para();
    if (!next) return sum + kTableKeepHeight;
    const KeepHeight& k = keep_height(ctx, b + 1, *next, width);
    // A paragraph that keeps with its next counts whole, until the chain
    // is known to be taller than `limit`.
    if (d <= kMaxKeepDepth && k.keep && sum <= limit) {
      sum += k.whole;
      continue;
    }
    return sum + k.first;
  }
}

}  // namespace folimo::layout
