#include "engine/sample.h"

#include <gtest/gtest.h>

#include "engine/io.h"
#include "layout/snapshot.h"

namespace folimo::engine::sample {
namespace {

const doc::Paragraph& para(const doc::Document& d, size_t i) { return *d.body.at(i)->para(); }

TEST(Samples, StructureOfTheTemplates) {
  doc::Document l = letter(), r = report(), c = resume();
  EXPECT_EQ(l.body.size(), 15u);
  EXPECT_EQ(para(l, 3).text, today_long());
  EXPECT_EQ(r.body.size(), 11u);
  EXPECT_EQ(para(r, 7).props.style, "Heading2");
  ASSERT_EQ(c.body.size(), 9u);
  const doc::Paragraph& job = para(c, 3);
  EXPECT_TRUE(job.text.ends_with("\t2021 \u2013 present"));
  ASSERT_EQ(job.runs.size(), 2u);
  EXPECT_EQ(job.runs[1].props.italic, true);
  const doc::Paragraph& skills = para(c, 8);
  EXPECT_EQ(skills.text.find('\t'), std::string::npos);
  ASSERT_TRUE(skills.props.tabs);
  EXPECT_FLOAT_EQ((*skills.props.tabs)[0].pos, 468);
}

TEST(Samples, TheHandbookShowsOffTheModel) {
  doc::Document d = sample_document();
  ASSERT_EQ(d.body.size(), 22u);
  EXPECT_EQ(d.core.title, "The Open Studio Handbook");
  const doc::Table* t = d.body[13]->table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows.size(), 5u);
  EXPECT_EQ(t->props.style, "GridTable4AccentBlue");
  EXPECT_EQ(para(d, 7).props.numbering->num, para(d, 10).props.numbering->num);
  EXPECT_NE(para(d, 7).props.numbering->num, para(d, 15).props.numbering->num);
  EXPECT_TRUE(d.lastSection.headers.default_ && d.lastSection.footers.default_);
  EXPECT_LT(*d.lastSection.footers.default_, *d.lastSection.headers.default_);
  // It lays out and round-trips through the JSON form like any document.
  layout::LayoutCache cache;
  EXPECT_GE(layout::layout_snapshot(d, cache, {})->pages.size(), 1u);
  auto json = io::save_bytes_opts("h.json", d, {});
  ASSERT_TRUE(json);
  auto back = io::open_bytes("h.json", *json);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->body.size(), 22u);
}

}  // namespace
}  // namespace folimo::engine::sample
