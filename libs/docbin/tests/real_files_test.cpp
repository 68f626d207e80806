#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "docbin/read.h"

namespace folimo::docbin {
namespace {

std::string load(const std::string& name) {
  std::ifstream in(std::string(FOLIMO_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void dump(const doc::Blocks& blocks, std::string& out, int depth = 0) {
  for (const auto& b : blocks) {
    if (const auto* p = b->para()) {
      out += std::string(2 * depth, ' ') + "P[" + p->props.style.value_or("") + "] " + p->text + "\n";
    } else {
      for (const auto& row : b->table()->rows) {
        out += std::string(2 * depth, ' ') + "ROW\n";
        for (const auto& c : row.cells) dump(c.blocks, out, depth + 1);
      }
    }
  }
}

TEST(DocbinRealFiles, LibreOfficeWriterDocument) {
  auto bytes = load("libreoffice_basic.doc");
  ASSERT_FALSE(bytes.empty());
  EXPECT_FALSE(is_encrypted(bytes));
  auto d = read_with_password(bytes, std::nullopt);
  ASSERT_TRUE(d) << d.error().message();
  std::string text;
  dump(d->body, text);
  EXPECT_EQ(text,
            "P[Heading 1] Heading one\n"
            "P[Normal] Plain and bold text\uFFFC.\n"
            "ROW\n  P[Normal] a1\n  P[Normal] b1\n"
            "ROW\n  P[Normal] a2\n  P[Normal] b2\n"
            "P[Normal] a link\n"
            "P[Normal] \u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645\n"
            "P[Normal] \u0627\u0644\u0623\u0648\u0644\n"
            "P[Normal] \u0627\u0644\u062B\u0627\u0646\u064A\n");
  auto para = [&](size_t i) { return d->body.at(i)->para(); };
  EXPECT_EQ(para(1)->runs.at(1).props.bold, true);
  ASSERT_TRUE(para(1)->objects.at(0).is<doc::obj::NoteRef>());
  uint32_t note = para(1)->objects[0].as<doc::obj::NoteRef>()->id;
  ASSERT_TRUE(d->parts.contains(note));
  EXPECT_EQ(d->parts.at(note).kind, doc::PartKind::footnote);
  EXPECT_EQ(para(3)->runs.at(0).props.link, "https://example.org/");
  // Right-to-left paragraphs with Arabic runs and Arabic list numbering.
  EXPECT_EQ(para(4)->props.bidi, true);
  EXPECT_EQ(para(4)->runs.at(0).props.rtl, true);
  ASSERT_TRUE(para(5)->props.numbering);
  auto level = d->numbering.level(para(5)->props.numbering->num, para(5)->props.numbering->level);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->format, doc::NumFormat::arabicAlpha);
  EXPECT_EQ(level->text, "%1.");
  EXPECT_EQ(d->core.title, "Fixture title");
  EXPECT_EQ(d->core.creator, "Fixture author");
}

}  // namespace
}  // namespace folimo::docbin
