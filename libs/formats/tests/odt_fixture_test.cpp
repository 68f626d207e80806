#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "formats/formats.h"
#include "formats/model.h"
#include "formats/odt.h"
#include "formats/txt.h"

namespace folimo::formats::odt {
namespace {

using model::Inline;
using model::Para;

std::string fixture(std::string_view name) {
  std::ifstream f(std::string(FOLIMO_TEST_DATA) + "/" + std::string(name), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A report written by LibreOffice Writer from src/report.fodt.
TEST(OdtFixture, LibreOfficeReport) {
  auto r = parse_tracked(fixture("libreoffice-report.odt"));
  ASSERT_TRUE(r) << r.error();
  const auto& b = r->flow.blocks;
  ASSERT_EQ(b.size(), 11u);
  auto para = [&](size_t i) -> const Para& { return *b.at(i).para(); };
  EXPECT_EQ(para(0).kind, model::ParaKind::Heading);
  EXPECT_EQ(para(0).heading, 1);
  EXPECT_EQ(para(0).text(), "Summary");

  EXPECT_EQ(para(1).text(), "Sales were strong and steady; see the site.");
  EXPECT_TRUE(para(1).inlines[1].as<Inline::Text>()->fmt.bold);
  EXPECT_TRUE(para(1).inlines[3].as<Inline::Text>()->fmt.italic);
  EXPECT_EQ(para(1).inlines[5].as<Inline::Text>()->fmt.link, "https://example.com/report");

  EXPECT_EQ(para(2).text(),
            "\u062A\u0642\u0631\u064A\u0631 \u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A "
            "\u0627\u0644\u0641\u0635\u0644\u064A");
  EXPECT_EQ(para(2).rtl, true);
  EXPECT_EQ(para(2).align, doc::Align::right);

  const Para& tracked = para(3);
  EXPECT_EQ(tracked.text(), "We really met the old target.");
  const auto* ins = tracked.inlines[1].as<Inline::Text>();
  ASSERT_TRUE(ins && ins->fmt.ins);
  EXPECT_EQ(ins->text, "really ");
  EXPECT_EQ(ins->fmt.ins->author, "Bob Reviewer");
  const auto* del = tracked.inlines[3].as<Inline::Text>();
  ASSERT_TRUE(del && del->fmt.del);
  EXPECT_EQ(del->text, "old ");
  EXPECT_TRUE(tracked.inlines.back().as<Inline::Bookmark>());

  EXPECT_EQ(para(4).text(), "First point");
  EXPECT_EQ(para(4).list, true);
  EXPECT_EQ(para(5).text(), "Detail");
  EXPECT_EQ(para(5).level, 1);
  EXPECT_EQ(para(6).list, true);
  EXPECT_EQ(para(7).list, false);

  const model::FTable& t = *b[8].table();
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0][0].colspan, 2u);
  EXPECT_TRUE(t.rows[0][0].header);
  EXPECT_FALSE(t.rows[1][0].header);
  EXPECT_EQ(t.rows[1][2].shading, doc::rgb("FFFF00"));
  EXPECT_EQ(t.rows[1][2].text(), "12");

  EXPECT_EQ(para(9).kind, model::ParaKind::Quote);
  EXPECT_TRUE(para(10).page_break);

  EXPECT_EQ(r->flow.meta.title, "Quarterly report");
  EXPECT_EQ(r->flow.meta.author, "Ann Example");
  EXPECT_EQ(r->flow.meta.keywords, "budget");
  EXPECT_EQ(r->flow.meta.created, "2024-05-01T10:20:30Z");
  EXPECT_NEAR(r->last_section.pageW, 595.28, 0.05);  // LibreOffice writes 21.001cm
  EXPECT_NEAR(r->last_section.marginLeft, 56.69, 0.05);
  EXPECT_EQ(r->track_changes, true);
}

TEST(OdtFixture, ReportSurvivesOurOwnRoundTripAndText) {
  auto d = import(fixture("libreoffice-report.odt"));
  ASSERT_TRUE(d) << d.error();
  std::vector<uint8_t> bytes = *export_(*d);
  auto back = import(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(back);
  EXPECT_EQ(txt::export_(*d), txt::export_(*back));
  std::string text = txt::export_(*d);
  EXPECT_NE(text.find("1.\tFirst point"), std::string::npos);
  EXPECT_NE(text.find("\ta.\tDetail"), std::string::npos);
  EXPECT_NE(text.find("Region\tTotal"), std::string::npos);
  // Plain text keeps insertions and leaves deletions out.
  EXPECT_NE(text.find("We really met the target."), std::string::npos);
  EXPECT_EQ(back->revisions.size(), d->revisions.size());
}

}  // namespace
}  // namespace folimo::formats::odt
