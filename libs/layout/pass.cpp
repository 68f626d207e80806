// The layout pass: the body poured into pages section by section, then the
// pages finished with headers, footers, page counts and the index.
#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/json/document_json.h"
#include "doc/json/math_json.h"
#include "json/codec.h"
#include "layout/balance.h"
#include "layout/box.h"
#include "layout/builder.h"
#include "layout/display/balloons.h"
#include "layout/fields.h"
#include "layout/floats.h"
#include "layout/flow.h"
#include "layout/notes.h"
#include "layout/outline_view.h"
#include "layout/place_table.h"
#include "layout/snapshot.h"
#include "layout/styleref.h"
#include "layout/vertical.h"
#include "layout/wrap.h"

namespace folimo::layout {

namespace {

constexpr float kMinWidth = 144, kMaxWidth = 20000;
constexpr float kDefaultViewWidth = 300, kDefaultReadHeight = 500;
constexpr float kViewMargin = 18;
constexpr float kEndlessPad = 36;
constexpr float kOutlineStep = 21.6f;
constexpr float kOutlineGutter = 16;
constexpr float kMinOutlineWidth = 72;
constexpr uint8_t kBodyLevel = 10;
constexpr size_t kMaxNotePages = 10000;
constexpr size_t kEvictFactor = 4;
constexpr size_t kMinEvictBase = 1024;
// Page sizes closer than this (points) are the same size.
constexpr float kSamePageSize = 0.5f;

template <class T>
void write_json(json::Writer& w, const T& v) {
  json::Codec<T>::write(w, v);
}

uint64_t format_print(const doc::Document& doc, const LayoutOptions& o) {
  Hasher h;
  if (o.view == ViewMode::plain) {
    h.u64(1);
    h.f32(o.plain_margin);
    h.u8(o.plain ? 1 : 0);
  } else {
    h.u64(0);
  }
  json::Writer w;
  w.begin_array();
  write_json(w, doc.styles);
  write_json(w, doc.numbering);
  if (std::isfinite(doc.settings.defaultTab))
    w.f32(doc.settings.defaultTab);
  else
    w.null();
  write_json(w, doc.settings.footnoteFormat);
  w.end_array();
  h.str(w.take());
  h.boolean(o.show_hidden);
  h.boolean(o.remove_deletions);
  h.boolean(o.remove_body_deletions);
  h.put(o.numerals);
  h.boolean(o.field_codes);
  const doc::Settings& s = doc.settings;
  h.boolean(s.autoHyphenation);
  h.f32(s.hyphenationZone);
  h.boolean(s.hyphenateCaps);
  h.u32(s.consecutiveHyphenLimit);
  if (o.view == ViewMode::outline && o.outline) {
    h.u64(1);
    h.boolean(o.outline->hide_formatting);
  } else {
    h.u64(0);
  }
  // Further settings paragraph layout reads: the default endnote mark format,
  // the fonts kept for Latin text and the equation settings.
  json::Writer extra;
  extra.begin_array();
  write_json(extra, s.endnoteFormat);
  write_json(extra, s.romanFonts);
  write_json(extra, s.math);
  extra.end_array();
  h.str(extra.take());
  return h.finish();
}

uint32_t sat_u32(size_t n) { return n > UINT32_MAX ? UINT32_MAX : uint32_t(n); }

float text_width_of(const doc::SectionProps& s) {
  return std::max(doc::kMinTextExtent, s.pageW - s.marginLeft - s.marginRight - s.gutter);
}

enum class HfKind : uint8_t { header, footer };

const doc::HeaderSet& set_of(const doc::SectionProps& s, HfKind k) {
  return k == HfKind::header ? s.headers : s.footers;
}

bool defines_any(const doc::HeaderSet& h) { return h.default_ || h.first || h.even; }

// The section's header (or footer) set with undefined kinds inherited.
doc::HeaderSet inherited(const std::vector<const doc::SectionProps*>& own, size_t k, HfKind kind) {
  doc::HeaderSet out = set_of(*own[k], kind);
  for (size_t j = k; j-- > 0 && !(out.default_ && out.first && out.even);) {
    const doc::HeaderSet& s = set_of(*own[j], kind);
    if (!out.default_) out.default_ = s.default_;
    if (!out.first) out.first = s.first;
    if (!out.even) out.even = s.even;
  }
  return out;
}

// The header shift of section k when it takes its stories from an earlier section.
std::pair<bool, float> shift_for(const std::vector<const doc::SectionProps*>& own, size_t k, HfKind kind,
                                 std::optional<uint32_t> part) {
  auto holds = [&](const doc::HeaderSet& h) {
    return part ? (h.default_ == part || h.first == part || h.even == part) : defines_any(h);
  };
  if (holds(set_of(*own[k], kind))) return {false, 0};
  for (size_t j = k; j-- > 0;) {
    if (!holds(set_of(*own[j], kind))) continue;
    float w = text_width_of(*own[j]);
    if (std::fabs(w - text_width_of(*own[k])) > 0.01f) return {true, std::max(w, doc::kMinTextExtent)};
    return {false, 0};
  }
  return {false, 0};
}

// Restores the context's header shift when it goes out of scope.
struct ShiftScope {
  Ctx& ctx;
  std::pair<bool, float> saved;
  ShiftScope(Ctx& c, std::pair<bool, float> v) : ctx(c), saved(std::exchange(c.hf_shift, v)) {}
  ~ShiftScope() { ctx.hf_shift = saved; }
};

doc::SectionProps synthetic(const doc::SectionProps& first, const LayoutOptions& o) {
  doc::SectionProps s = first;
  s.pageW = std::isnan(o.view_width) ? kDefaultViewWidth : std::clamp(o.view_width, kMinWidth, kMaxWidth);
  if (o.view == ViewMode::read) {
    s.pageH = std::isnan(o.read_height) ? kDefaultReadHeight : std::clamp(o.read_height, kMinWidth, kMaxWidth);
    s.marginBottom = kViewMargin;
    s.pageBorders.reset();
    s.lineNumbers.reset();
  }
  s.marginTop = s.marginLeft = s.marginRight = kViewMargin;
  if (o.view == ViewMode::plain && std::isfinite(o.plain_margin) && o.plain_margin > 0)
    s.marginLeft = s.marginRight = std::min(o.plain_margin, std::max(s.pageW - 72, 0.0f) * 0.5f);
  s.gutter = 0;
  s.columns = doc::Columns{};
  s.columns.count = 1;
  s.columns.space = 36;
  s.columns.separator = false;
  s.valign = doc::PageVAlign::top;
  return s;
}

doc::SectionProps turned_copy(Ctx& ctx, const doc::SectionProps& s, std::optional<uint32_t> header) {
  doc::SectionProps t = s;
  std::swap(t.pageW, t.pageH);
  t.gutter = 0;
  float body_top = body_top_for(ctx, s, header);
  if (s.textDirection == doc::TextDirection::down) {
    t.marginTop = s.marginRight;
    t.marginBottom = s.marginLeft + s.gutter;
    t.marginLeft = body_top;
    t.marginRight = s.marginBottom;
    if (s.pageBorders) {
      const doc::Borders& b = *s.pageBorders;
      t.pageBorders->top = b.right;
      t.pageBorders->bottom = b.left;
      t.pageBorders->left = b.top;
      t.pageBorders->right = b.bottom;
    }
  } else {
    t.marginTop = s.marginLeft + s.gutter;
    t.marginBottom = s.marginRight;
    t.marginLeft = s.marginBottom;
    t.marginRight = body_top;
    if (s.pageBorders) {
      const doc::Borders& b = *s.pageBorders;
      t.pageBorders->top = b.left;
      t.pageBorders->bottom = b.right;
      t.pageBorders->left = b.bottom;
      t.pageBorders->right = b.top;
    }
  }
  return t;
}

// The outline state of a pass in outline view.
struct OutlinePass {
  std::vector<uint8_t> levels;
  std::vector<bool> hidden;
  OutlineView view;
};

uint8_t outline_level(const doc::Document& doc, const doc::Block& b) {
  const doc::Paragraph* p = b.para();
  if (!p) return kBodyLevel;
  auto rp = doc.styles.resolve_para_in(p->props, nullptr);
  return rp.outlineLevel && *rp.outlineLevel < 9 ? uint8_t(*rp.outlineLevel + 1) : kBodyLevel;
}

// The bottom of a Lines item relative to its top.
float lines_extent(const Lines& l) {
  if (!l.para || l.l0 >= l.l1 || l.l1 > l.para->lines.size()) return -1;
  const auto& ls = l.para->lines;
  return ls[l.l1 - 1].top + ls[l.l1 - 1].height - ls[l.l0].top;
}

// The byte offset of each anchored object of a paragraph.
std::vector<size_t> anchor_offsets(const doc::Paragraph& p) {
  std::vector<size_t> out;
  for (size_t at = p.text.find(doc::kAnchor); at != std::string::npos;
       at = p.text.find(doc::kAnchor, at + doc::kAnchorLen))
    out.push_back(at);
  return out;
}

bool parts_use_pageref(const doc::Document& doc) {
  for (const auto& [n, part] : doc.parts) {
    if (part.kind != doc::PartKind::header && part.kind != doc::PartKind::footer && part.kind != doc::PartKind::textBox)
      continue;
    bool found = false;
    for (const auto& b : part.blocks) {
      doc::edit::each_para(*b, [&](const doc::Paragraph& p) {
        for (const auto& o : p.objects)
          if (const auto* f = o.as<doc::obj::Field>(); f && fields::field_name(f->instr) == "PAGEREF") found = true;
      });
      if (found) return true;
    }
  }
  return false;
}

// The page and page-number format of every bookmark of the body.
void bookmark_pages(const doc::Document& doc, const std::vector<Page>& pages,
                    const std::vector<const doc::SectionProps*>& props, FieldCtx& fc) {
  std::map<doc::Path, std::vector<std::pair<std::string, size_t>>> pending;
  std::set<std::string> seen;
  std::vector<doc::Path> paths;
  std::vector<uint32_t> prefix;
  doc::walk(doc.body, prefix, paths, 0);
  for (const auto& path : paths) {
    const doc::Paragraph* p = doc.para(doc::StoryRef::body(), path);
    if (!p) continue;
    auto offs = anchor_offsets(*p);
    for (size_t i = 0; i < p->objects.size() && i < offs.size(); ++i) {
      const auto* bm = p->objects[i].as<doc::obj::BookmarkStart>();
      if (!bm || bm->name.empty() || !seen.insert(bm->name).second) continue;
      pending[path].emplace_back(bm->name, offs[i]);
    }
  }
  auto out = std::make_shared<fields::BookmarkPages>();
  for (const Page& page : pages) {
    if (pending.empty()) break;
    for (const Placed& it : page.items) {
      const auto* l = std::get_if<Lines>(&it.v);
      if (!l || !l->story.is_body() || !l->para) continue;
      auto pit = pending.find(l->path);
      if (pit == pending.end()) continue;
      const auto& ls = l->para->lines;
      auto& list = pit->second;
      std::erase_if(list, [&](const auto& bm) {
        size_t line = 0;
        for (size_t j = 0; j < ls.size() && ls[j].start <= bm.second; ++j) line = j;
        if (ls.empty() || line < l->l0 || line >= l->l1) return false;
        doc::NumFormat f = page.section < props.size() ? props[page.section]->pageNumFormat : doc::NumFormat::decimal;
        out->emplace(bm.first, std::pair{page.number, f});
        return true;
      });
      if (list.empty()) pending.erase(pit);
    }
  }
  std::vector<std::pair<std::string, std::pair<uint32_t, doc::NumFormat>>> sorted(out->begin(), out->end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Hasher h;
  h.len(sorted.size());
  for (const auto& [name, v] : sorted) {
    h.str(name);
    h.u32(v.first);
    h.put(v.second);
  }
  fc.bookmarks = std::move(out);
  fc.bookmarks_print = h.finish();
}

class Pass {
 public:
  Pass(const doc::Document& doc, LayoutCache& cache, const LayoutOptions& o, const NotePages& note_pages,
       const PageCounts& counts, bool retry)
      : doc_(doc), cache_(cache), o_(o), note_pages_(note_pages), counts_(counts), retry_(retry) {}

  std::variant<DocLayout, PageCounts> run();

 private:
  void prepare();
  void flow_sections();
  void start_section(size_t k, size_t first);
  void place_blocks(size_t k, size_t first, size_t last, bool balancing);
  void place_outline(size_t i, const doc::Paragraph& p);
  std::optional<PageCounts> check_counts();
  void headers_and_footers();
  void mirror_pages();
  void evict();
  DocLayout result();

  const doc::Document& doc_;
  LayoutCache& cache_;
  const LayoutOptions& o_;
  const NotePages& note_pages_;
  const PageCounts& counts_;
  bool retry_;

  Ctx ctx_;
  PageBuilder b_;
  bool continuous_ = false, endless_ = false;
  std::vector<std::pair<size_t, const doc::SectionProps*>> sections_;
  // Whether section k starts continuous on the page of the section before.
  bool continues(size_t k) const;
  std::vector<const doc::SectionProps*> own_;    // the sections' own properties
  std::vector<const doc::SectionProps*> props_;  // the properties pages are laid out with
  std::vector<doc::SectionProps> store_;         // synthetic and turned copies
  std::vector<std::pair<float, float>> tops_;    // (body top, first-page body top)
  std::vector<std::pair<float, float>> foots_;   // (foot top, first-page foot top)
  std::vector<std::pair<uint32_t, size_t>> endnotes_;
  std::optional<OutlinePass> outline_;
  size_t blocks_done_ = 0;
  std::optional<doc::StyleResolver> resolver_;
};

void Pass::prepare() {
  uint64_t print = format_print(doc_, o_);
  if (print != cache_.format) {
    cache_.paras.clear();
    cache_.proof = proof_refresh::State{};
    cache_.sizes.clear();
    cache_.tables.clear();
    cache_.boxes.clear();
    cache_.resolved.clear();
    cache_.format = print;
  }
  ++cache_.pass;
  cache_.used = 0;
  continuous_ = is_continuous(o_.view);
  endless_ = is_endless(o_.view);
  ctx_.doc = &doc_;
  resolver_.emplace(doc_.styles);
  ctx_.resolver = &*resolver_;
  ctx_.cache = &cache_;
  ctx_.options = &o_;
  ctx_.plain_view = o_.view == ViewMode::plain;
  ctx_.leave_out = o_.remove_deletions || o_.remove_body_deletions;

  sections_ = doc_.sections();
  // Note numbers and the endnote order.
  NoteNumbering numbering(doc_, sections_, &note_pages_, o_.remove_deletions);
  for (size_t i = 0; i < doc_.body.size(); ++i) {
    auto visit = [&](const doc::Paragraph& p) {
      for (size_t k = 0; k < p.objects.size(); ++k) numbering.visit(i, p, k);
    };
    if (const doc::Paragraph* p = doc_.body[i]->para())
      visit(*p);
    else
      doc::edit::each_para(*doc_.body[i], visit);
  }
  auto notes = std::make_shared<const fields::NoteNums>(numbering.numbers());
  std::vector<std::tuple<uint32_t, uint32_t, doc::NumFormat>> sorted;
  for (const auto& [part, n] : *notes) sorted.emplace_back(part, n.number, n.format);
  std::sort(sorted.begin(), sorted.end());
  Hasher h;
  h.len(sorted.size());
  for (const auto& [part, number, fmt] : sorted) {
    h.u32(part);
    h.u32(number);
    h.put(fmt);
  }
  ctx_.notes_print = h.finish();
  std::vector<std::tuple<uint32_t, uint32_t, size_t>> order;
  for (const auto& [part, n] : *notes) {
    auto it = doc_.parts.find(part);
    if (it != doc_.parts.end() && it->second.kind == doc::PartKind::endnote)
      order.emplace_back(n.sequence, part, n.section);
  }
  std::sort(order.begin(), order.end());
  for (const auto& [seq, part, sect] : order) endnotes_.emplace_back(part, sect);

  FieldCtx& f = ctx_.fields;
  f.notes = std::move(notes);
  f.title = std::make_shared<const std::string>(doc_.core.title);
  f.author = std::make_shared<const std::string>(doc_.core.creator);
  f.page = 1;
  f.num_pages = counts_.total;
  f.section_pages = counts_.sections.empty() ? 1 : counts_.sections[0];
  f.section = 1;
  ctx_.counts_watch = true;
  ctx_.counts_seen = false;
  ctx_.equations = 0;
  ctx_.mirror = doc_.settings.mirrorMargins && !continuous_;

  // Blocks placed without height.
  for (size_t k = 0; k + 1 < sections_.size(); ++k) {
    if (!continues(k + 1)) continue;
    size_t last = sections_[k].first;
    if (last < doc_.body.size())
      if (const doc::Paragraph* p = doc_.body[last]->para(); p && p->text.empty()) ctx_.skip.push_back(last);
  }
  if (!o_.show_hidden)
    for (size_t i = 0; i < doc_.body.size(); ++i)
      if (const doc::Paragraph* p = doc_.body[i]->para();
          p && p->mark.hidden.value_or(false) && p->plain_text().empty())
        ctx_.skip.push_back(i);
  std::sort(ctx_.skip.begin(), ctx_.skip.end());
  ctx_.skip.erase(std::unique(ctx_.skip.begin(), ctx_.skip.end()), ctx_.skip.end());

  if (o_.view == ViewMode::outline) {
    OutlinePass op;
    op.view = o_.outline.value_or(OutlineView{});
    for (const auto& b : doc_.body) op.levels.push_back(outline_level(doc_, *b));
    op.hidden = outline::hidden(op.levels, op.view);
    outline_ = std::move(op);
  }

  // Section properties.
  store_.reserve(sections_.size() + 1);
  for (const auto& [last, s] : sections_) own_.push_back(s);
  if (continuous_) {
    store_.push_back(synthetic(*own_[0], o_));
    props_.assign(own_.size(), &store_.back());
  } else {
    for (size_t k = 0; k < own_.size(); ++k) {
      if (own_[k]->textDirection == doc::TextDirection::horizontal) {
        props_.push_back(own_[k]);
        continue;
      }
      store_.push_back(turned_copy(ctx_, *own_[k], inherited(own_, k, HfKind::header).default_));
      props_.push_back(&store_.back());
    }
  }
  b_.endless = endless_;
  b_.foot_top = kNoFooter;
}

// A continuous break whose section changes the page size or orientation
// starts a new page, as Word does: the page cannot change under its text.
bool Pass::continues(size_t k) const {
  if (k == 0 || k >= sections_.size()) return false;
  const doc::SectionProps& s = *sections_[k].second;
  if (s.start != doc::SectionStart::continuous) return false;
  if (continuous_) return true;
  const doc::SectionProps& prev = *sections_[k - 1].second;
  return std::fabs(s.pageW - prev.pageW) < kSamePageSize && std::fabs(s.pageH - prev.pageH) < kSamePageSize;
}

void Pass::start_section(size_t k, size_t first) {
  const doc::SectionProps& s = *props_[k];
  const doc::SectionProps& own = *own_[k];
  b_.section = &s;
  b_.section_index = k;
  ctx_.fields.section = sat_u32(k + 1 == 0 ? SIZE_MAX : k + 1);
  ctx_.fields.section_pages = k < counts_.sections.size() ? counts_.sections[k] : 1;
  // PAGE fields in the body show numbers in the section's format too.
  ctx_.fields.page_format = own.pageNumFormat;
  if (!endless_ && (doc_.footnoteSeparators.separator || doc_.footnoteSeparators.continuationSeparator ||
                    doc_.footnoteSeparators.continuationNotice)) {
    float w = text_width_of(s);
    const auto& seps = doc_.footnoteSeparators;
    b_.note_seps = NoteSeps{};
    if (seps.separator) b_.note_seps.separator = sep_box(ctx_, *seps.separator, w);
    if (seps.continuationSeparator) b_.note_seps.continuation_separator = sep_box(ctx_, *seps.continuationSeparator, w);
    if (seps.continuationNotice) b_.note_seps.continuation_notice = sep_box(ctx_, *seps.continuationNotice, w);
  }
  doc::HeaderSet hs = inherited(own_, k, HfKind::header), fs = inherited(own_, k, HfKind::footer);
  const bool turned = !continuous_ && own.textDirection != doc::TextDirection::horizontal;
  if (continuous_ || turned) {
    tops_[k] = {s.marginTop, s.marginTop};
    foots_[k] = {kNoFooter, kNoFooter};
  } else {
    ShiftScope hshift(ctx_, shift_for(own_, k, HfKind::header, std::nullopt));
    float top = body_top_for(ctx_, s, hs.default_);
    float first_top = s.titlePage ? body_top_for(ctx_, s, hs.first) : top;
    ShiftScope fshift(ctx_, shift_for(own_, k, HfKind::footer, std::nullopt));
    float foot = foot_top_for(ctx_, s, fs.default_);
    float first_foot = s.titlePage ? foot_top_for(ctx_, s, fs.first) : foot;
    tops_[k] = {top, first_top};
    foots_[k] = {foot, first_foot};
  }
  ctx_.grid = para::Grid::of(doc_, s);
  if (s.lineNumbers && s.lineNumbers->restart == doc::LineNumberRestart::section) b_.line_number = 0;
  b_.notes_beneath = doc_.note_options(own, false).pos == doc::NotePos::beneathText;

  // The start of the section.
  const size_t n = b_.pages.size();
  const doc::SectionStart start = k == 0 ? doc::SectionStart::nextPage : own.start;
  const bool same_direction = k > 0 && own_[k - 1]->textDirection == own.textDirection;
  if ((continues(k) && n > 0 && same_direction) || (continuous_ && k > 0 && n > 0)) {
    b_.section_started = true;
    b_.columns = s.column_boxes();
    b_.column = 0;
    float y = std::max(b_.y, b_.columns_bottom);
    b_.y = b_.top = b_.columns_bottom = y;
    return;
  }
  if (b_.after_page_break && n >= 2) {
    const Page& last = b_.pages.back();
    size_t front = b_.front_counts.empty() ? 0 : b_.front_counts.back();
    bool empty = b_.y <= b_.top + 0.01f && b_.page_notes.empty() && last.items.size() <= b_.body_start + front;
    if (empty) {
      b_.pages.pop_back();
      b_.front_counts.pop_back();
      b_.page_number = b_.page_number > 0 ? b_.page_number - 1 : 0;
      b_.after_page_break = false;
    }
  }
  const size_t pages = b_.pages.size();
  std::optional<uint32_t> restart = own.pageNumStart;
  bool blank = false;
  const auto& set = doc_.settings;
  if (k > 0 && pages > 0) {
    if (start == doc::SectionStart::nextPage) {
      blank = restart && set.evenOddHeaders && ((pages % 2 == 0) == (*restart % 2 == 0));
    } else if (start == doc::SectionStart::evenPage || start == doc::SectionStart::oddPage) {
      bool even = start == doc::SectionStart::evenPage;
      if (restart && ((even && *restart % 2 == 1) || (!even && *restart % 2 == 0)) && *restart < UINT32_MAX)
        *restart += 1;
      uint32_t next = b_.page_number == UINT32_MAX ? UINT32_MAX : b_.page_number + 1;
      bool wrong = even ? next % 2 == 1 : next % 2 == 0;
      blank = (!restart || set.evenOddHeaders || set.mirrorMargins) && wrong;
    }
  }
  if (blank) {
    const size_t pk = k - 1;
    b_.section = props_[pk];
    b_.section_index = pk;
    float top = body_top_for(ctx_, *props_[pk], inherited(own_, pk, HfKind::header).default_);
    b_.foot_top = foot_top_for(ctx_, *props_[pk], inherited(own_, pk, HfKind::footer).default_);
    b_.new_page(first, top);
    b_.section = &s;
    b_.section_index = k;
  }
  if (restart) {
    b_.restart_pending = true;
    b_.restart_number = *restart;
  }
  b_.foot_top = foots_[k].second;
  b_.section_started = false;
  b_.new_page(first, tops_[k].second);
  b_.foot_top = foots_[k].first;
}

void Pass::place_outline(size_t i, const doc::Paragraph& p) {
  const OutlinePass& op = *outline_;
  auto rp = ctx_.resolve_para(p.props, nullptr);
  auto ref = p.props.numbering ? p.props.numbering : rp.numbering;
  std::optional<std::pair<std::string, doc::Level>> label;
  if (ref && ref->num != 0) label = ctx_.counters.next_label(doc_.numbering, ref->num, ref->level);
  if (i < op.hidden.size() && op.hidden[i]) return;
  ctx_.fields.page = b_.page_number;
  uint8_t level = i < op.levels.size() ? op.levels[i] : kBodyLevel;
  size_t steps = 0;
  if (level < kBodyLevel) {
    steps = level > 0 ? level - 1 : 0;
  } else {
    for (size_t j = i; j-- > 0;)
      if (op.levels[j] < kBodyLevel) {
        steps = op.levels[j];
        break;
      }
  }
  float indent = float(steps) * kOutlineStep;
  const doc::SectionProps& s = *b_.section;
  float width = std::max(b_.column_width() - indent - kOutlineGutter, kMinOutlineWidth);
  doc::Paragraph shown = outline::outline_para(doc_.styles, p, op.view.hide_formatting);
  auto pl = ctx_.para_labelled(shown, nullptr, {}, std::move(label), width);
  float x = s.marginLeft + s.gutter + (b_.column < b_.columns.size() ? b_.columns[b_.column].first : 0) + indent +
            kOutlineGutter;
  float y = b_.y + std::max(pl->rp.spaceBefore, 0.0f);
  size_t l1 = op.view.first_line_only && level >= kBodyLevel ? std::min<size_t>(1, pl->lines.size()) : pl->lines.size();
  std::vector<Placed> items;
  const doc::Path path{uint32_t(i)};
  push_para(items, doc::StoryRef::body(), path, pl, x, y, width, 0, l1);
  AnchorFrame frame{b_.column_left(), b_.column_width(), y, FloatFrame{b_.section, 0, 0, b_.page_number, 0}};
  ObjectItems objs = place_objects(ctx_, doc::StoryRef::body(), path, x, y, shown, *pl, 0, l1, frame, {}, 0);
  bool children = false, collapsed = false;
  if (level < kBodyLevel && i + 1 < op.levels.size() && op.levels[i + 1] > level) {
    children = true;
    collapsed = op.hidden[i + 1];
  }
  for (auto& it : outline::symbol_items(pl, level, children, collapsed, x, y)) items.push_back(std::move(it));
  if (!b_.pages.empty()) {
    Page& page = b_.pages.back();
    size_t nb = objs.behind.size();
    page.items.insert(page.items.begin() + ptrdiff_t(std::min(page.front_count, page.items.size())),
                      std::make_move_iterator(objs.behind.begin()), std::make_move_iterator(objs.behind.end()));
    page.front_count += nb;
    if (!b_.front_counts.empty()) b_.front_counts.back() += nb;
    for (auto& it : items) page.items.push_back(std::move(it));
    for (auto& it : objs.front) page.items.push_back(std::move(it));
  }
  if (l1 > 0) b_.y = y + pl->lines[l1 - 1].top + pl->lines[l1 - 1].height - pl->lines[0].top;
  b_.y += std::max(pl->rp.spaceAfter, 0.0f);
  b_.max_y = std::max(b_.max_y, b_.y);
}

void Pass::place_blocks(size_t k, size_t first, size_t last, bool balancing) {
  const BlockPlacer place = [this](Ctx& ctx, PageBuilder& b, size_t i, float top) {
    if (const doc::Paragraph* p = doc_.body[i]->para()) {
      if (outline_)
        place_outline(i, *p);
      else
        place_para(ctx, b, *p, i, top);
    } else if (const doc::Table* t = doc_.body[i]->table()) {
      if (!outline_ || i >= outline_->hidden.size() || !outline_->hidden[i]) place_table(ctx, b, *t, i, top);
    }
  };
  std::optional<std::pair<Snap, size_t>> kept;
  if (balancing) kept.emplace(Snap::take(b_, ctx_), first);
  for (size_t i = first; i <= last && i < doc_.body.size(); ++i) {
    std::optional<Snap> before;
    if (balancing) before = Snap::take(b_, ctx_);
    if (!b_.pages.empty()) {
      const Page& p = b_.pages.back();
      size_t front = b_.front_counts.empty() ? 0 : b_.front_counts.back();
      b_.para_starts.push_back(p.items.size() > front ? p.items.size() - front : 0);
    }
    place(ctx_, b_, i, tops_[k].first);
    blocks_done_ = i + 1;
    if (before && b_.pages.size() != before->pages) kept.emplace(std::move(*before), i);
  }
  if (kept && kept->first.pages >= 1 && b_.column_break_page != (b_.pages.empty() ? 0 : b_.pages.size() - 1))
    balance_columns(ctx_, b_, kept->first, kept->second, last + 1, tops_[k].first, place);
}

void Pass::flow_sections() {
  tops_.assign(sections_.size(), {0, 0});
  foots_.assign(sections_.size(), {kNoFooter, kNoFooter});
  size_t first = 0;
  for (size_t k = 0; k < sections_.size(); ++k) {
    size_t last = std::min(sections_[k].first, doc_.body.empty() ? 0 : doc_.body.size() - 1);
    if (endless_ && k > 0) {
      b_.section_index = k;
      tops_[k] = tops_[0];
    } else {
      start_section(k, first);
    }
    const doc::SectionProps& s = *props_[k];
    bool balancing = !endless_ && s.column_boxes().size() >= 2 && s.valign == doc::PageVAlign::top &&
                     k + 1 < sections_.size() && continues(k + 1);
    b_.next_breaks_page = !endless_ && k + 1 < sections_.size() && !continues(k + 1);
    b_.column_break_page.reset();
    if (first < doc_.body.size() && first <= last) place_blocks(k, first, last, balancing);
    // Endnotes placed at the end of their section.
    if (!endless_ && doc_.note_options(*own_[k], true).pos == doc::NotePos::sectEnd && !b_.pages.empty()) {
      std::vector<uint32_t> ids;
      std::erase_if(endnotes_, [&](const auto& e) {
        if (e.second > k) return false;
        ids.push_back(e.first);
        return true;
      });
      if (!ids.empty()) place_endnotes(ctx_, b_, ids, last);
    }
    first = last + 1;
  }
  if (b_.pages.empty()) {
    b_.section = props_[0];
    b_.section_index = 0;
    b_.new_page(0, props_[0]->marginTop);
  }
  std::vector<uint32_t> rest;
  for (const auto& e : endnotes_) rest.push_back(e.first);
  if (!rest.empty()) place_endnotes(ctx_, b_, rest, blocks_done_);
  b_.apply_valign();
  b_.flush_notes();
  for (size_t n = 0; n < kMaxNotePages && !b_.carried_notes.empty(); ++n) {
    b_.new_page(blocks_done_ > 0 ? blocks_done_ - 1 : 0, b_.top);
    b_.flush_notes();
  }
  b_.carried_notes.clear();
}

std::optional<PageCounts> Pass::check_counts() {
  if (!ctx_.counts_seen || !retry_ || continuous_) return std::nullopt;
  PageCounts c;
  c.sections.assign(sections_.size(), 0);
  for (const Page& p : b_.pages)
    if (p.section < c.sections.size() && c.sections[p.section] < UINT32_MAX) ++c.sections[p.section];
  for (auto& n : c.sections) n = std::max<uint32_t>(n, 1);
  c.total = std::max<uint32_t>(sat_u32(b_.pages.size()), 1);
  if (c == counts_) return std::nullopt;
  return c;
}

void Pass::headers_and_footers() {
  ctx_.counts_watch = false;
  std::vector<Page>& pages = b_.pages;
  if (parts_use_pageref(doc_)) bookmark_pages(doc_, pages, props_, ctx_.fields);
  std::unordered_map<size_t, uint32_t> per_section;
  for (const Page& p : pages) ++per_section[p.section];
  std::shared_ptr<const StyleIndex> index;
  if (styleref::headers_use_styleref(doc_)) {
    auto& st = cache_.styles;
    bool same = st && std::get<1>(*st) == cache_.format && std::get<0>(*st).size() == doc_.body.size();
    for (size_t i = 0; same && i < doc_.body.size(); ++i) same = std::get<0>(*st)[i].ptr_eq(doc_.body[i]);
    if (!same) st.emplace(doc_.body, cache_.format, std::make_shared<const StyleIndex>(StyleIndex::build(doc_)));
    index = std::get<2>(*st);
  }
  std::set<size_t> seen;
  for (Page& page : pages) {
    const size_t k = page.section;
    if (k >= props_.size()) continue;
    const bool first_of_section = seen.insert(k).second;
    const doc::SectionProps& s = *props_[k];
    doc::HeaderSet hs = inherited(own_, k, HfKind::header), fs = inherited(own_, k, HfKind::footer);
    std::optional<uint32_t> header, footer;
    if (own_[k]->titlePage && first_of_section) {
      header = hs.first;
      footer = fs.first;
      page.header_kind = 1;
    } else if (doc_.settings.evenOddHeaders && page.number % 2 == 0) {
      header = hs.even ? hs.even : hs.default_;
      footer = fs.even ? fs.even : fs.default_;
      page.header_kind = 2;
    } else {
      header = hs.default_;
      footer = fs.default_;
      page.header_kind = 0;
    }
    FieldCtx& f = ctx_.fields;
    f.page = page.number;
    f.page_starts.clear();
    f.num_pages = sat_u32(pages.size());
    auto ps = per_section.find(k);
    f.section_pages = ps != per_section.end() ? ps->second : 1;
    f.section = sat_u32(k + 1);
    f.page_format = s.pageNumFormat;
    if (index)
      f.styleref.emplace(index, index->page_at(page.items, page.first_block));
    else
      f.styleref.reset();
    const float w = text_width_of(s);
    const float left = s.marginLeft + s.gutter;
    const uint8_t mode = ctx_.mirror ? 1 : 0;
    auto part_of = [&](std::optional<uint32_t> n) -> const doc::Part* {
      if (!n) return nullptr;
      auto it = doc_.parts.find(*n);
      return it == doc_.parts.end() ? nullptr : &it->second;
    };
    if (const doc::Part* part = part_of(header)) {
      ShiftScope shift(ctx_, shift_for(own_, k, HfKind::header, header));
      auto box = ctx_.part_box(*header, part->blocks, w, FloatFrame{&s, left, s.header, page.number, mode});
      page.header_items = box->items;
      for (auto& it : page.header_items) it.translate(left, s.header);
      page.header = header;
    }
    if (const doc::Part* part = part_of(footer)) {
      ShiftScope shift(ctx_, shift_for(own_, k, HfKind::footer, footer));
      auto measure = ctx_.part_box(*footer, part->blocks, w, FloatFrame::none());
      float top = s.pageH - s.footer - measure->height;
      auto box = ctx_.part_box(*footer, part->blocks, w, FloatFrame{&s, left, top, page.number, mode});
      page.footer_items = box->items;
      for (auto& it : page.footer_items) it.translate(left, top);
      page.footer = footer;
    }
  }
  ctx_.fields.styleref.reset();
}

void Pass::mirror_pages() {
  if (!doc_.settings.mirrorMargins) return;
  for (Page& page : b_.pages) {
    if (page.number % 2 != 0 || page.section >= props_.size()) continue;
    const doc::SectionProps& s = *props_[page.section];
    float shift = s.marginRight - s.marginLeft - s.gutter;
    if (!std::isfinite(shift) || std::fabs(shift) < 0.001f) continue;
    bool keep_borders = s.pgOffsetFrom == doc::PageBorderOffset::page;
    for (size_t i = 0; i < page.items.size(); ++i) {
      if (keep_borders && i >= page.front_count && i < page.front_count + page.border_count) continue;
      page.items[i].translate(shift, 0);
    }
    for (auto& it : page.header_items) it.translate(shift, 0);
    for (auto& it : page.footer_items) it.translate(shift, 0);
    page.body.x += shift;
  }
}

void Pass::evict() {
  const uint64_t now = cache_.pass;
  // Tables no longer laid out would keep old versions of their blocks.
  std::erase_if(cache_.tables, [&](const auto& e) { return e.second.pass != now; });
  for (auto& [id, memo] : cache_.boxes) std::erase_if(memo.made, [&](const auto& e) { return e.second.pass != now; });
  std::erase_if(cache_.boxes, [](const auto& e) { return e.second.made.empty(); });
  std::erase_if(cache_.resolved, [&](const auto& e) { return e.second.second != now; });
  const size_t base = std::max(cache_.used, kMinEvictBase);
  if (cache_.paras.size() + cache_.sizes.size() <= kEvictFactor * base) return;
  // The paragraphs of kept tables count as used.
  std::unordered_set<Key, KeyHash> kept;
  for (const auto& [id, memo] : cache_.tables) kept.insert(memo.keys.begin(), memo.keys.end());
  for (const auto& [id, memo] : cache_.boxes)
    for (const auto& [deps, made] : memo.made) kept.insert(made.keys.begin(), made.keys.end());
  std::erase_if(cache_.paras, [&](const auto& e) { return e.second.pass != now && !kept.contains(e.first); });
  std::erase_if(cache_.sizes, [&](const auto& e) { return e.second.second != now && !kept.contains(e.first); });
  cache_.proof.retain([&](const Key& k) { return cache_.paras.contains(k); });
}

DocLayout Pass::result() {
  DocLayout out;
  out.pages = std::move(b_.pages);
  out.index.build(out.pages);
  const ViewMode view = ctx_.opts().view;
  if (ctx_.opts().balloons && view != ViewMode::outline && view != ViewMode::plain) display::balloons::add(ctx_, out);
  return out;
}

std::variant<DocLayout, PageCounts> Pass::run() {
  prepare();
  flow_sections();
  // Pages of vertical sections were laid out turned; continuous views lay
  // every section out upright, so nothing turns there.
  if (!continuous_)
    for (Page& page : b_.pages)
      if (page.section < own_.size()) vertical::turn_page(page, own_[page.section]->textDirection, *own_[page.section]);
  if (endless_ && !b_.pages.empty()) {
    float bottom = 0;
    for (const Placed& it : b_.pages[0].items) {
      const auto* l = std::get_if<Lines>(&it.v);
      if (!l) continue;
      float e = lines_extent(*l);
      if (e >= 0) bottom = std::max(bottom, l->y + e);
    }
    b_.pages[0].h = kEndlessPad + bottom;
  }
  if (auto c = check_counts()) return *c;
  if (!continuous_) {
    headers_and_footers();
    mirror_pages();
  }
  evict();
  return result();
}

}  // namespace

std::variant<DocLayout, PageCounts> layout_pass(const doc::Document& doc, LayoutCache& cache,
                                                const LayoutOptions& options, const NotePages& note_pages,
                                                const PageCounts& counts, bool retry) {
  return Pass(doc, cache, options, note_pages, counts, retry).run();
}

}  // namespace folimo::layout
