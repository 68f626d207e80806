#include <gtest/gtest.h>

#include "pdf/lib.h"

namespace folimo::pdf {
namespace {

TEST(Structure, ErrorTexts) {
  EXPECT_EQ(PdfError{PdfError::NoPages{}}.message(), "the document has no pages to export");
  EXPECT_EQ(PdfError{PdfError::PageOutOfRange{8}}.message(), "page 8 does not exist");
  EXPECT_EQ(PdfError{PdfError::Viduv{"boom"}}.message(), "PDF writing failed: boom");
}

TEST(Structure, CreatedDates) {
  using D = writer::DateTime;
  struct Case {
    const char* text;
    std::optional<D> want;
  } cases[] = {
      {"2023-04-05T06:07:08Z", D{2023, 4, 5, 6, 7, 8}},
      {"2023-04-05", D{2023, 4, 5, 0, 0, 0}},
      {"2023-04-05T25:61:99", D{2023, 4, 5, 23, 59, 59}},
      {"+999-01-02T-1:05", D{999, 1, 2, 0, 5, 0}},
      {"-001-01-02", D{0, 1, 2, 0, 0, 0}},
      {"2023-13-05", std::nullopt},
      {"2023-04-00", std::nullopt},
      {"", std::nullopt},
      {"2023-04-5", std::nullopt},
      {"20\xC3\xA9-04-05", std::nullopt},  // a boundary inside a character
  };
  for (const auto& c : cases) EXPECT_EQ(parse_created(c.text), c.want) << c.text;
}

TEST(Structure, Metadata) {
  auto doc = doc::Document::make();
  doc.core.title = "   ";
  doc.core.subject = "";
  doc.core.description = "About";
  doc.core.creator = "Ann";
  doc.core.keywords = "one, two;; three ;";
  doc.core.created = "2023-04-05T06:07:08Z";
  doc.styles.defaultChr.lang = "ar-SA";
  PdfOptions o;
  auto m = metadata(doc, o);
  EXPECT_FALSE(m.title);
  EXPECT_EQ(m.subject, "About");
  EXPECT_EQ(m.authors, std::vector<std::string>{"Ann"});
  EXPECT_EQ(m.keywords, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(m.creator, "Nuvex Viduv");
  EXPECT_EQ(m.producer, "Nuvex Viduv");
  EXPECT_EQ(m.language, "ar-SA");
  EXPECT_EQ(m.created, (writer::DateTime{2023, 4, 5, 6, 7, 8}));
  o.title = " Word ";
  o.author = "Bob";
  doc.styles.defaultChr.lang = "\xC3\xA9n";
  m = metadata(doc, o);
  EXPECT_EQ(m.title, " Word ");
  EXPECT_EQ(m.authors, std::vector<std::string>{"Bob"});
  EXPECT_FALSE(m.language);
}

TEST(Structure, FitOfAPageWithAMarkupPane) {
  auto f = Fit::of(792, 792, 180);
  EXPECT_FLOAT_EQ(f.paper_width, 612);
  EXPECT_FLOAT_EQ(f.scale, 612.0f / 792.0f);
  EXPECT_FLOAT_EQ(f.offset, (1 - 612.0f / 792.0f) * 792 * 0.5f);
  auto plain = Fit::of(612, 792, 0);
  EXPECT_EQ(plain.scale, 1);
  EXPECT_EQ(plain.paper_width, 612);
  EXPECT_EQ(Fit::of(100, 100, 99.5f).scale, 1);  // less than a point would be left
}

TEST(Structure, OutlineNesting) {
  auto titles = [](const std::vector<writer::OutlineNode>& nodes) {
    std::string s;
    std::function<void(const std::vector<writer::OutlineNode>&)> walk = [&](const auto& ns) {
      for (const auto& n : ns) {
        s += n.title;
        if (!n.children.empty()) {
          s += "(";
          walk(n.children);
          s += ")";
        }
        s += " ";
      }
    };
    walk(nodes);
    return s;
  };
  auto entries = [](std::initializer_list<uint8_t> levels) {
    std::vector<HeadingEntry> e;
    for (uint8_t l : levels) e.push_back({std::to_string(e.size()) + "L" + std::to_string(l), 0, 0, 0, l});
    return e;
  };
  EXPECT_EQ(titles(outline::build_all(entries({0, 2, 1, 0}))), "0L0(1L2 2L1 ) 3L0 ");
  EXPECT_EQ(titles(outline::build_all(entries({1, 3, 2, 1}))), "0L1(1L3 2L2 ) 3L1 ");
  EXPECT_EQ(titles(outline::build_all(entries({2, 1}))), "0L2 1L1 ");
}

TEST(Structure, LinkAddresses) {
  EXPECT_EQ(link_uri("  https://example.com/a b  "), "https://example.com/a%20b");
  EXPECT_EQ(link_uri("HTTP://x.org/(a)\\"), "HTTP://x.org/(a)\\");
  EXPECT_EQ(link_uri("mailto:ann@example.com"), "mailto:ann@example.com");
  EXPECT_EQ(link_uri("http://\xC3\xA9.org"), "http://%C3%A9.org");
  EXPECT_FALSE(link_uri("javascript:alert(1)"));
  EXPECT_FALSE(link_uri("file:///etc/passwd"));
  EXPECT_FALSE(link_uri("   "));
  EXPECT_FALSE(link_uri("no scheme"));
}

TEST(Structure, Titles) {
  EXPECT_EQ(clean_title("  A \t\n title  ", 200), "A title");
  EXPECT_EQ(cut_chars("\xD8\xA7\xD8\xA8\xD8\xAA", 2), "\xD8\xA7\xD8\xA8");
  EXPECT_EQ(clean_title(std::string(300, 'x'), 200).size(), 200u);
}

}  // namespace
}  // namespace folimo::pdf
