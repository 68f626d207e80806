// Damaged input of every kind must fail cleanly: these tests flip bytes in
// valid files and feed the results to the readers (the sanitizers watch).
// A failure must say what is wrong.

#include <gtest/gtest.h>

#include <expected>
#include <random>
#include <string>

#include "capture_log.h"
#include "docx/cfb.h"
#include "docx/crypt.h"
#include "docx/entry.h"
#include "docx/flat.h"
#include "docx/package.h"
#include "docx/wordml2003.h"
#include "docx/xml.h"

using namespace folimo::docx;

namespace {
// Feeds damaged copies of `good`, some of them cut short.
template <typename F>
void mutate(const std::string& good, int rounds, F&& feed) {
  Warnings quiet;  // the readers' warnings about the damage are expected
  std::mt19937 rng(12345);
  for (int i = 0; i < rounds; ++i) {
    std::string bad = good;
    int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    if (rng() % 4 == 0) bad.resize(rng() % bad.size());
    feed(bad);
  }
}

// A failure is reported with a message, never as an empty error.
template <typename T, typename E>
void expect_clear(const std::expected<T, E>& r) {
  if (!r) {
    EXPECT_FALSE(r.error().message().empty());
  }
}
}  // namespace

TEST(Robustness, CompoundFilesAndEncryption) {
  std::string pkg = *package::zip_entries({{"word/document.xml", std::string(6000, 'x')}});
  std::string enc = *crypt::encrypt_with_spin_count(pkg, "pw", 1);
  mutate(enc, 1500, [](const std::string& bad) {
    auto r = cfb::Reader::open(bad);
    if (!r) {
      EXPECT_FALSE(r.error().empty());
    }
    if (r)
      for (const std::string& s : r->streams()) (void)r->read(s, 1 << 20);
    (void)crypt::is_encrypted(bad);
    expect_clear(crypt::decrypt(bad, "pw"));
  });
}

TEST(Robustness, ZipPackages) {
  std::string pkg = *package::zip_entries(
      {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", std::string(3000, 'y')}, {"a.png", "png"}});
  mutate(pkg, 1500, [](const std::string& bad) {
    auto p = package::Package::open(bad);
    expect_clear(p);
    if (p) (void)p->rels("word/document.xml");
  });
}

TEST(Robustness, XmlForms) {
  std::string flat = flat::write_parts({{"word/document.xml", "<w:document xmlns:w=\"" + std::string(xml::ns::kW) +
                                                                  "\"><w:body><w:p/></w:body></w:document>"},
                                        {"media/x.bin", std::string(200, 'z')}});
  mutate(flat, 1500, [](const std::string& bad) {
    auto pkg = open_xml(bad);
    auto tree = xml::parse_ns(bad);
    expect_clear(pkg);
    expect_clear(tree);
  });
  std::string w2003 = "<w:wordDocument xmlns:w=\"" + std::string(xml::ns::kWordMl2003) + "\" xmlns:aml=\"" +
                      std::string(xml::ns::kAml) +
                      "\"><w:body><w:p><aml:annotation aml:id=\"1\" w:type=\"Word.Comment\"><aml:content><w:p/>"
                      "</aml:content></aml:annotation><w:r><w:footnote><w:p/></w:footnote></w:r></w:p>"
                      "<w:sectPr><w:hdr><w:p/></w:hdr></w:sectPr></w:body></w:wordDocument>";
  mutate(w2003, 1500, [](const std::string& bad) {
    auto parts = wordml2003::convert(bad);
    expect_clear(parts);
  });
}
