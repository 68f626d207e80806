// The work and memory of one read are bounded whatever the input: blank
// paragraphs share one block, and a document with more blocks than any real
// one is refused with a clear error.

#include <gtest/gtest.h>

#include <string>

#include "docx/read.h"
#include "docx/read/reader.h"
#include "read_fixture.h"

using namespace folimo;

namespace {
std::string repeated(std::string_view piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}
}  // namespace

TEST(ReadLimits, EqualBlankParagraphsShareOneBlock) {
  auto d = readfix::read_body(repeated("<w:p/>", 1000) + R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr></w:p>)" +
                              repeated(R"(<w:p/><w:p><w:pPr><w:jc w:val="center"/></w:pPr></w:p>)", 500) +
                              "<w:p><w:r><w:t>text</w:t></w:r></w:p><w:p/>");
  ASSERT_EQ(d.body.size(), 2003u);
  EXPECT_TRUE(d.body[0].ptr_eq(d.body[999]));
  EXPECT_TRUE(d.body[1000].ptr_eq(d.body[2000]));
  EXPECT_FALSE(d.body[0].ptr_eq(d.body[1000]));
  EXPECT_EQ(readfix::para(d, 2001).text, "text");
  EXPECT_TRUE(d.body[2002].ptr_eq(d.body[0]));

  // Editing one shared paragraph leaves the others as they were.
  doc::Paragraph& p = *doc::block_mut(d.body[5]).para();
  ASSERT_TRUE(p.insert_text(0, "x", p.mark).has_value());
  EXPECT_EQ(readfix::para(d, 5).text, "x");
  EXPECT_EQ(readfix::para(d, 6).text, "");
  EXPECT_NE(readfix::para(d, 5).stamp, readfix::para(d, 6).stamp);
}

TEST(ReadLimits, TooManyBlocksIsRefused) {
  const size_t n = docx::read::kMaxBlocks;
  auto at_limit = docx::read::read(readfix::package(repeated("<w:p/>", n)));
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message();
  EXPECT_EQ(at_limit->body.size(), n);

  auto over =
      docx::read::read(readfix::package(repeated("<w:p/>", n) + "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"));
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().kind, docx::DocxError::Kind::LimitExceeded);
  EXPECT_EQ(over.error().message(), "limit exceeded: more than 1000000 paragraphs and tables");
}
