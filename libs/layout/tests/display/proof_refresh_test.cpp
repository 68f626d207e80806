#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "fixture.h"
#include "layout/display/nu_direra_spelling.h"
#include "layout/display/proof_refresh.h"
#include "layout/model.h"
#include "layout/para/layout.h"
#include "proof/generation.h"

using namespace folimo::layout;
using namespace folimo::layout::proof_refresh;
namespace doc = folimo::doc;
using layout_test::fmt;

namespace {

Key key(uint64_t i) {
  Key k;
  k.revision = i + 1;
  return k;
}

// A document of `n` paragraphs laid out one per key, pages of `per_page`
// paragraphs, every entry recorded as not yet final.
struct Refresh {
  doc::Document d = layout_test::blank();
  LayoutCache cache;
  LayoutOptions options;
  std::shared_ptr<const DocLayout> layout;
  std::vector<std::shared_ptr<const para::ParaLayout>> layouts;
  double now = 0;
  double step = 0;  // ms the clock advances per reading
  Clock clock = [this] {
    double t = now;
    now += step;
    return t;
  };

  Refresh(size_t n, size_t per_page) {
    d.body.clear();
    auto out = std::make_shared<DocLayout>();
    for (size_t i = 0; i < n; ++i) {
      auto p = doc::Paragraph::with_text("paragraph " + std::to_string(i), fmt());
      d.body.push_back(doc::para_block(p));
      auto env = layout_test::env(300);
      env.doc = &d;
      auto pl = std::make_shared<const para::ParaLayout>(para::layout_para(p, env));
      layouts.push_back(pl);
      cache.paras[key(i)].layout = pl;
      cache.proof.record(key(i), p, std::nullopt, folimo::proof::DICTIONARY_GENERATION.load(), false);
      if (i % per_page == 0) out->pages.emplace_back();
      out->pages.back().items.push_back(
          Placed{Lines{doc::StoryRef::body(), doc::Path{uint32_t(i)}, pl, 0, pl->lines.size(), 72, 72}});
    }
    layout = out;
    cache.proof.index(*layout, cache.paras);
    policy_check(cache, options);
  }

  // A new dictionary generation makes every incomplete entry stale.
  void new_generation() { cache.proof.pending = cache.proof.generation + 1; }

  bool round(std::optional<size_t> caret = std::nullopt,
             std::optional<std::pair<doc::StoryRef, doc::Path>> review = std::nullopt) {
    doc::Pos at = doc::Pos::body(uint32_t(caret.value_or(999999)), 0);
    return refresh_snapshot(d, cache, options, layout, at, review, clock);
  }
  bool final_(size_t i) const { return cache.proof.entries.at(key(i)).complete; }
};

}  // namespace

TEST(ProofRefresh, IndexQueuesShownIncompleteParagraphs) {
  Refresh r(5, 2);
  EXPECT_EQ(r.cache.proof.page_keys.size(), 3u);
  EXPECT_EQ(r.cache.proof.page_keys[0].size(), 2u);
  EXPECT_EQ(r.cache.proof.queue.size(), 5u);
  EXPECT_EQ(r.cache.proof.remaining, 5u);
  auto loc = r.cache.proof.locations.at(key(3));
  ASSERT_EQ(loc.size(), 1u);
  EXPECT_EQ(loc[0].page, 1u);
  EXPECT_EQ(loc[0].path, (std::vector<size_t>{1}));
  EXPECT_EQ(r.cache.proof.by_paragraph.at({doc::StoryRef::body(), doc::Path{4}}), std::vector<Key>{key(4)});
}

TEST(ProofRefresh, NothingToDoReturnsAtOnce) {
  Refresh r(3, 3);
  r.cache.proof.remaining = 0;
  auto before = r.layout;
  EXPECT_FALSE(r.round(1));
  EXPECT_FALSE(r.final_(1));
  EXPECT_EQ(r.layout, before);
}

TEST(ProofRefresh, PriorityParagraphsFirstWithinTheBudget) {
  Refresh r(10, 10);
  r.step = 5;  // every clock reading costs 5 ms
  std::pair<doc::StoryRef, doc::Path> review{doc::StoryRef::body(), doc::Path{8}};
  r.new_generation();
  r.cache.proof.queue.clear();
  for (size_t i = 0; i < 10; ++i) r.cache.proof.queue.push_back(key(i));
  EXPECT_TRUE(r.round(7, review));
  // The review paragraph is taken; the caret's waits (4 ms spent). The queue
  // phase always takes its first paragraph, then stops: 8 ms have passed.
  auto finals = [&] {
    size_t n = 0;
    for (size_t i = 0; i < 10; ++i) n += r.final_(i);
    return n;
  };
  EXPECT_TRUE(r.final_(8));
  EXPECT_TRUE(r.final_(0));
  EXPECT_EQ(finals(), 2u);
  EXPECT_EQ(r.cache.proof.remaining, 9u);
  // Next round: the caret paragraph first, then the queue for 8 ms.
  EXPECT_TRUE(r.round(7));
  EXPECT_TRUE(r.final_(7));
  EXPECT_TRUE(r.final_(1));
  EXPECT_TRUE(r.final_(2));
  EXPECT_EQ(finals(), 5u);

  r.step = 0;
  while (r.round(7)) {
  }
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(r.final_(i)) << i;
  EXPECT_TRUE(r.cache.proof.queue.empty());
}

TEST(ProofRefresh, RoundTakesAtMostSixteenParagraphs) {
  Refresh r(40, 40);
  r.new_generation();
  EXPECT_TRUE(r.round());
  size_t done = 0;
  for (size_t i = 0; i < 40; ++i) done += r.final_(i);
  EXPECT_EQ(done, 16u);
  EXPECT_EQ(r.cache.proof.remaining, 24u);
}

TEST(ProofRefresh, InViewKeysRotateThroughThePage) {
  Refresh r(21, 20);  // page 0: 20 paragraphs, page 1: one
  for (size_t i = 0; i < 20; ++i) r.cache.proof.entries.at(key(i)).complete = true;
  r.cache.proof.in_view = {0};
  r.cache.proof.pending = 99;
  r.round();
  EXPECT_EQ(r.cache.proof.cursors[0], 16u);
  r.cache.proof.pending = 100;
  r.round();
  EXPECT_EQ(r.cache.proof.cursors[0], 32u);  // keys 16-19, then 0-11
}

TEST(ProofRefresh, SettingsChangeMarksEveryEntryStale) {
  Refresh r(4, 4);
  r.new_generation();
  while (r.round()) {
  }
  EXPECT_TRUE(r.final_(2));
  r.options.proof.ignore_uppercase = true;
  EXPECT_TRUE(r.round() || true);
  // The policy check invalidated everything, then the round re-checked.
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(r.cache.proof.entries.at(key(i)).dirty) << i;
  r.options.spell_check = !r.options.spell_check;
  policy_check(r.cache, r.options);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(r.cache.proof.entries.at(key(i)).dirty);
  EXPECT_EQ(r.cache.proof.queue.size(), 4u);
}

TEST(ProofRefresh, ChangedMarksSwapIntoACopyOfTheLayout) {
  Refresh r(3, 3);
  // The cached layout of paragraph 1 holds a mark the checkers no longer report.
  auto marked = std::make_shared<para::ParaLayout>(*r.layouts[1]);
  marked->issues.push_back({0, 4, false});
  r.cache.paras[key(1)].layout = marked;
  auto shown = std::make_shared<DocLayout>(*r.layout);
  std::get<Lines>(shown->pages[0].items[1].v).para = marked;
  r.layout = shown;
  auto held = r.layout;  // the canvas still holds it

  refresh_one(r.d, r.cache, r.options, r.layout, key(0), 0);
  EXPECT_EQ(r.layout, held);  // same marks: nothing swapped

  refresh_one(r.d, r.cache, r.options, r.layout, key(1), 0);
  ASSERT_NE(r.layout, held);
  auto now = std::get<Lines>(r.layout->pages[0].items[1].v).para;
  EXPECT_TRUE(now->issues.empty());
  EXPECT_EQ(r.cache.paras.at(key(1)).layout, now);
  EXPECT_EQ(std::get<Lines>(held->pages[0].items[1].v).para, marked);  // untouched

  // A location that no longer leads to a lines item is skipped.
  r.cache.proof.locations[key(2)] = {{{7, 3}, 0, 0}, {{0}, 5, 0}};
  auto again = std::make_shared<para::ParaLayout>(*r.layouts[2]);
  again->issues.push_back({0, 1, true});
  r.cache.paras[key(2)].layout = again;
  refresh_one(r.d, r.cache, r.options, r.layout, key(2), 0);
  EXPECT_TRUE(r.cache.paras.at(key(2)).layout->issues.empty());
}

TEST(ProofRefresh, CompletenessShortcuts) {
  Refresh r(1, 1);
  LayoutOptions o;
  o.spell_check = true;
  EXPECT_TRUE(complete(r.d, doc::Paragraph::with_text("   ", fmt()), std::nullopt, o));
  EXPECT_TRUE(complete(r.d, doc::Paragraph::with_text("a www.x.org b@c", fmt()), std::nullopt, o));
  // The English spelling worker owes its verdict at first; the snapshot is
  // complete once it has answered.
  bool done = false;
  for (int i = 0; i < 500 && !done; ++i) {
    done = snapshot(r.d, doc::Paragraph::with_text("words", fmt()), std::nullopt, o).complete;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(done);
}

TEST(ProofMarkStyle, KindsAndArabicWords) {
  using folimo::layout::display::nu_direra_spelling::style;
  std::string ar = "\u0643\u062A\u0628";
  EXPECT_EQ(style(1, std::nullopt, 0, 0).style, 3);
  EXPECT_EQ(style(2, std::nullopt, 0, 0).color, (doc::Rgb{0x8A, 0x6D, 0x3B}));
  EXPECT_EQ(style(0, "word", 0, 4).style, 4);
  auto a = style(0, ar, 0, ar.size());
  EXPECT_EQ(a.style, 1);
  EXPECT_EQ(a.color, (doc::Rgb{0x9A, 0x77, 0x77}));
  EXPECT_FLOAT_EQ(a.width, 0.55f);
  EXPECT_EQ(style(0, ar, 1, ar.size()).style, 4);  // starts inside a character
}
