#include "layout/display/balloons.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "layout/box.h"
#include "layout/caret.h"
#include "layout/display/markup.h"
#include "layout/floats.h"
#include "layout/wrap.h"

namespace folimo::layout::display::balloons {

namespace {

constexpr size_t kMaxChain = 64;
constexpr size_t kMaxReplies = 200;
constexpr size_t kMaxAnchors = 5000;
constexpr float kGap = 9;
constexpr float kPad = 5;
constexpr float kEdge = 12;
constexpr float kMinLimit = 30;
constexpr float kStack = 6;
constexpr float kMinRoom = 18;
constexpr float kLine = 0.5f;
constexpr uint32_t kNoParagraph = 4294967295u;
const doc::Rgb kWhite{0xFF, 0xFF, 0xFF};
const doc::Rgb kSeparator{0xC8, 0xC8, 0xC8};

doc::Rgb author_colour(const doc::Document& doc, const std::string& author) {
  std::vector<const std::string*> seen;
  for (const auto& [id, c] : doc.comments) {
    if (std::none_of(seen.begin(), seen.end(), [&](const std::string* s) { return *s == c.author; }))
      seen.push_back(&c.author);
  }
  for (size_t i = 0; i < seen.size(); ++i)
    if (*seen[i] == author) return author_color(i);
  return author_color(0);
}

Placed rule(float x0, float y0, float x1, float y1, float width, doc::Rgb color,
            doc::BorderStyle style = doc::BorderStyle::single) {
  doc::Border b;
  b.style = style;
  b.width = width;
  b.color = color;
  return Placed{Rule{x0, y0, x1, y1, b}};
}

// The card of one thread, its items in card coordinates.
Card card_of(Ctx& ctx, const std::vector<uint32_t>& thread, doc::Rgb color) {
  const doc::Document& doc = *ctx.doc;
  Card card;
  card.color = color;
  float y = kPad;
  for (size_t ordinal = 0; ordinal < thread.size(); ++ordinal) {
    auto it = doc.comments.find(thread[ordinal]);
    if (it == doc.comments.end()) continue;
    const doc::Comment& c = it->second;
    if (ordinal > 0) {
      card.items.push_back(rule(kContentX, y + 3, kContentX + kContentWidth, y + 3, 0.25f, kSeparator));
      y += 6;
    }
    doc::CharProps fmt;
    fmt.size = 9;
    fmt.bold = true;
    fmt.color = doc::TextColor::of(color);
    std::string author = base::trim_white(c.author).empty() ? std::string("Author") : c.author;
    auto para = doc::Paragraph::with_text(author, fmt);
    auto pl = ctx.para_labelled(para, nullptr, {}, std::nullopt, kContentWidth);
    float first = pl->lines.empty() ? 0 : std::max(pl->lines[0].top, 0.0f);
    if (!std::isfinite(first)) first = 0;
    push_para(card.items, doc::StoryRef::part(c.part), doc::Path{kNoParagraph}, pl, kContentX, y + first, kContentWidth,
              0, pl->lines.size());
    y += pl->height + 2;
    auto part = doc.parts.find(c.part);
    if (part != doc.parts.end()) {
      BoxLayout box = layout_box(ctx, doc::StoryRef::part(c.part), part->second.blocks, {}, kContentWidth, nullptr, 0,
                                 FloatFrame::none());
      for (Placed& p : box.items) {
        p.translate(kContentX, y);
        card.items.push_back(std::move(p));
      }
      y += box.height;
    }
  }
  card.height = y + kPad;
  return card;
}

void place_cards(Page& page, float w0, std::vector<Card>& cards) {
  std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) {
    if (a.y != b.y) return std::isless(a.y, b.y) || (std::isnan(b.y) && !std::isnan(a.y));
    return std::isless(a.x, b.x) || (std::isnan(b.x) && !std::isnan(a.x));
  });
  float limit = std::max(page.h - kEdge, kMinLimit);
  std::vector<float> tops(cards.size());
  float prev = kEdge;
  for (size_t i = 0; i < cards.size(); ++i) {
    tops[i] = std::max(cards[i].y - 10, prev);
    prev = tops[i] + cards[i].height + kStack;
  }
  float run = limit;
  for (size_t i = cards.size(); i-- > 0;) {
    if (tops[i] + cards[i].height > run) tops[i] = run - cards[i].height;
    run = tops[i] - kStack;
  }
  float card_x = std::isfinite(w0 + kGap) ? w0 + kGap : 0;
  float running = kEdge;
  for (size_t i = 0; i < cards.size(); ++i) {
    Card& c = cards[i];
    float top = std::max(tops[i], running);
    if (top + kMinRoom > limit + 0.5f) break;  // this card and the later ones find no room
    float room = limit - top;
    if (c.height > room) {
      c.items = fit_box(std::move(c.items), room - kPad);
      c.height = room;
    }
    running = top + c.height + kStack;
    float bottom = top + c.height;
    page.items.push_back(rule(c.x, c.y, w0, c.y, kLine, c.color, doc::BorderStyle::dashed));
    page.items.push_back(rule(w0, c.y, card_x, top + 8, kLine, c.color));
    page.items.push_back(Placed{Fill{{card_x, top, kCardWidth, c.height}, kWhite}});
    page.items.push_back(Placed{Fill{{card_x, top, 3, c.height}, c.color}});
    page.items.push_back(rule(card_x, top, card_x + kCardWidth, top, kLine, c.color));
    page.items.push_back(rule(card_x + kCardWidth, top, card_x + kCardWidth, bottom, kLine, c.color));
    page.items.push_back(rule(card_x, bottom, card_x + kCardWidth, bottom, kLine, c.color));
    page.items.push_back(rule(card_x, top, card_x, bottom, kLine, c.color));
    for (Placed& p : c.items) {
      p.translate(card_x, top);
      page.items.push_back(std::move(p));
    }
  }
}

}  // namespace

uint32_t thread_root(const doc::Document& doc, uint32_t id) {
  uint32_t cur = id;
  for (size_t step = 0; step < kMaxChain; ++step) {
    auto it = doc.comments.find(cur);
    if (it == doc.comments.end() || !it->second.parent) break;
    uint32_t parent = *it->second.parent;
    if (parent == cur || !doc.comments.contains(parent)) break;
    cur = parent;
  }
  return cur;
}

std::map<uint32_t, std::vector<uint32_t>> replies(const doc::Document& doc) {
  std::map<uint32_t, std::vector<uint32_t>> out;
  for (const auto& [id, c] : doc.comments) {
    uint32_t root = thread_root(doc, id);
    if (root == id) continue;
    auto& list = out[root];
    if (list.size() < kMaxReplies) list.push_back(id);
  }
  return out;
}

std::vector<std::pair<uint32_t, doc::Pos>> anchors(const doc::Document& doc) {
  std::vector<std::pair<uint32_t, doc::Pos>> out;
  if (doc.comments.empty()) return out;
  std::vector<uint32_t> seen;
  for (const doc::Path& path : doc.para_paths(doc::StoryRef::body())) {
    const doc::Paragraph* p = doc.para(doc::StoryRef::body(), path);
    if (!p) continue;
    size_t k = 0;
    for (size_t at = p->text.find(doc::kAnchor); at != std::string::npos && k < p->objects.size();
         at = p->text.find(doc::kAnchor, at + doc::kAnchorLen), ++k) {
      auto* start = p->objects[k].as<doc::obj::CommentStart>();
      if (!start || !doc.comments.contains(start->id) || thread_root(doc, start->id) != start->id) continue;
      if (std::find(seen.begin(), seen.end(), start->id) != seen.end()) continue;
      seen.push_back(start->id);
      out.emplace_back(start->id, doc::Pos{doc::StoryRef::body(), path, at});
      if (out.size() >= kMaxAnchors) return out;
    }
  }
  return out;
}

void add(Ctx& ctx, DocLayout& layout) {
  const doc::Document& doc = *ctx.doc;
  if (doc.comments.empty() || layout.pages.empty()) return;
  auto found = anchors(doc);
  if (found.empty()) return;
  auto threads = replies(doc);
  std::vector<Card> cards;
  for (const auto& [id, pos] : found) {
    auto caret = hit::caret_on(layout, pos, 0);
    if (!caret) continue;
    std::vector<uint32_t> thread{id};
    if (auto r = threads.find(id); r != threads.end()) thread.insert(thread.end(), r->second.begin(), r->second.end());
    Card card = card_of(ctx, thread, author_colour(doc, doc.comments.at(id).author));
    card.page = caret->page;
    card.x = caret->x;
    card.y = caret->y + caret->v_ext;
    cards.push_back(std::move(card));
  }
  std::vector<float> widths;
  for (Page& p : layout.pages) {
    widths.push_back(p.w);
    p.w += kMarginWidth;
    p.balloon_width = kMarginWidth;
  }
  std::map<size_t, std::vector<Card>> by_page;
  for (Card& c : cards)
    if (c.page < layout.pages.size()) by_page[c.page].push_back(std::move(c));
  for (auto& [page, list] : by_page) place_cards(layout.pages[page], widths[page], list);
}

}  // namespace folimo::layout::display::balloons
