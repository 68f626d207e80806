#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

#include "docx/crypt.h"
#include "docx/entry.h"
#include "docx/package.h"
#include "docx/xml.h"

using namespace folimo::docx;

namespace {
std::string package_bytes() { return *package::zip_entries({{"word/document.xml", "<w:document/>"}}); }
}  // namespace

TEST(Entry, OpenWithPassword) {
  std::string plain = package_bytes();
  auto p = open_with_password(plain, "ignored");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p->get("word/document.xml"), "<w:document/>");
  std::string enc = *crypt::encrypt_with_spin_count(plain, "pw", 100);
  EXPECT_EQ(open_with_password(enc, std::nullopt).error().message(), "this document is protected with a password");
  EXPECT_EQ(open_with_password(enc, "nope").error().message(), "the password is incorrect");
  auto q = open_with_password(enc, "pw");
  ASSERT_TRUE(q.has_value()) << q.error().message();
  EXPECT_EQ(q->parts(), p->parts());
}

TEST(Entry, OpenXml) {
  auto flat = open_xml("<pkg:package xmlns:pkg=\"" + std::string(xml::ns::kFlatOpc) +
                       "\"><pkg:part pkg:name=\"/a\"><pkg:binaryData>eA==</pkg:binaryData></pkg:part></pkg:package>");
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(*flat->get("a"), "x");
  auto w2003 =
      open_xml("<w:wordDocument xmlns:w=\"" + std::string(xml::ns::kWordMl2003) + "\"><w:body/></w:wordDocument>");
  ASSERT_TRUE(w2003.has_value());
  EXPECT_NE(w2003->get("word/document.xml"), nullptr);
  EXPECT_EQ(open_xml("<other/>").error().message(), "not a Word XML document");
}

TEST(Entry, XmlSizeLimit) {
  // Untouched anonymous pages cost no memory.
  constexpr size_t kSize = kMaxXmlFileBytes + 1;
  void* m = mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  std::string_view all(static_cast<const char*>(m), kSize);
  EXPECT_EQ(open_xml(all).error().message(), "limit exceeded: XML file of 1073741825 bytes");
  EXPECT_EQ(open_xml(all.substr(0, kMaxXmlFileBytes)).error().message(), "not a Word XML document");
  munmap(m, kSize);
}
