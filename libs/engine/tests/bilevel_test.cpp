#include "engine/io/nu_bilevel_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "temp_dir.h"

namespace folimo::engine::io::nu_bilevel_export {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen((cmd + " 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

doc::Document pages(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "Page " + std::to_string(i + 1) + "\n";
  doc::Document d = doc::Document::from_text(text);
  for (size_t i = 1; i < d.body.size(); ++i) doc::block_mut(d.body[i]).para()->props.pageBreakBefore = true;
  return d;
}

TEST(Bilevel, ThresholdAndPacking) {
  EXPECT_TRUE(is_black(127, 127, 127, 255));
  EXPECT_FALSE(is_black(128, 128, 128, 255));
  EXPECT_FALSE(is_black(0, 0, 0, 0));  // transparent: white whatever the colour
  std::vector<uint8_t> rgba(9 * 4, 0);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // opaque black
  auto rows = pack_bits(rgba, 9, 1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], 0xFF);
  EXPECT_EQ(rows[1], 0x80);
}

TEST(Bilevel, StreamFraming) {
  std::string good(67, '\0');
  auto set32 = [&](std::string& s, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = char(v >> (24 - 8 * k));
  };
  good[4] = 0x30, good[6] = 1, set32(good, 7, 19), set32(good, 11, 9), set32(good, 15, 5);
  set32(good, 30, 1), good[34] = 0x26, good[36] = 1, set32(good, 37, 67 - 41), set32(good, 41, 9), set32(good, 45, 5);
  EXPECT_EQ(check_stream(good, 9, 5), std::nullopt);
  EXPECT_EQ(check_stream(good.substr(0, 26), 9, 5), "The JBIG2 encoder returned a truncated page stream.");
  EXPECT_EQ(check_stream("\x97JB2\r\n\x1A\n" + good, 9, 5),
            "The JBIG2 encoder returned unexpected page framing or dimensions.");
  EXPECT_EQ(check_stream(good, 10, 5), "The JBIG2 encoder returned unexpected page framing or dimensions.");
  EXPECT_EQ(check_stream(good.substr(0, 60), 9, 5), "The JBIG2 generic region is truncated.");
  // An end-of-page segment after the region.
  EXPECT_EQ(check_stream(good + std::string("\0\0\0\2\x31\0\1\0\0\0\0", 11), 9, 5),
            "The encoder did not return a single lossless generic JBIG2 region.");
}

TEST(Bilevel, EncoderMustBeAnAbsoluteExecutableFile) {
  TempDir tmp;
  test::put(tmp / "plain", "x");
  for (fs::path p : {fs::path(), fs::path("nuwrite-jbig2"), tmp.path(), tmp / "missing", tmp / "plain"})
    EXPECT_EQ(export_(pages(1), false, false, p).error(), "The JBIG2 encoder is not configured or is unavailable.")
        << p;
}

TEST(Bilevel, EncoderRoundTripsThroughTheReferenceDecoder) {
  TempDir tmp;
  std::mt19937 rng(7);
  std::string pbm = "P4\n45 31\n";
  for (int y = 0; y < 31; ++y)
    for (int b = 0; b < 6; ++b) pbm.push_back(char(y % 4 ? rng() & (b == 5 ? 0xF8 : 0xFF) : 0));
  test::put(tmp / "in.pbm", pbm);
  std::string cmd =
      std::string(FOLIMO_JBIG2_ENCODER) + " -p " + (tmp / "in.pbm").string() + " > " + (tmp / "page.jb2").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  run("jbig2dec -e -t pbm -o " + (tmp / "out.pbm").string() + " " + (tmp / "page.jb2").string());
  std::string out = test::get(tmp / "out.pbm");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.substr(out.size() - 6 * 31), pbm.substr(pbm.size() - 6 * 31));
}

TEST(Bilevel, ExportsACheckedPdfOfJbig2Pages) {
  TempDir tmp;
  ::setenv("AI_TEMP", tmp.path().c_str(), 1);
  auto pdf = export_(pages(2), false, false, FOLIMO_JBIG2_ENCODER);
  ::unsetenv("AI_TEMP");
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_TRUE(fs::is_empty(tmp.path()));  // the scratch folder is gone
  test::put(tmp / "bw.pdf", *pdf);
  std::string check = run("qpdf --check " + (tmp / "bw.pdf").string());
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  std::string list = run("pdfimages -list " + (tmp / "bw.pdf").string());
  EXPECT_NE(list.find("jbig2"), std::string::npos) << list;
  EXPECT_NE(list.find("2550  3300"), std::string::npos) << list;
  EXPECT_NE(pdf->find("<<  /Length "), std::string::npos);
}

TEST(Bilevel, LimitsEndTheExport) {
  TempDir tmp;
  Limits one;
  one.max_pages = 1;
  EXPECT_EQ(export_(pages(2), false, false, FOLIMO_JBIG2_ENCODER, one).error(),
            "Black-and-white export supports 1\u2013100 pages per copy.");
  Limits pixels;
  pixels.max_total_pixels = 2550 * 3300;
  EXPECT_EQ(export_(pages(2), false, false, FOLIMO_JBIG2_ENCODER, pixels).error(),
            "Black-and-white export exceeds the total pixel limit.");
  // A stalled encoder is killed, and its scratch folder removed.
  test::put(tmp / "slow.sh", "#!/bin/sh\nexec sleep 30\n");
  ::chmod((tmp / "slow.sh").c_str(), 0755);
  fs::create_directories(tmp / "scratch");
  ::setenv("AI_TEMP", (tmp / "scratch").c_str(), 1);
  Limits quick;
  quick.encoder_time = std::chrono::milliseconds(200);
  auto r = export_(pages(1), false, false, tmp / "slow.sh", quick);
  EXPECT_EQ(r.error(), "JBIG2 encoding exceeded its output or time limit.");
  test::put(tmp / "bad.sh", "#!/bin/sh\nexit 3\n");
  ::chmod((tmp / "bad.sh").c_str(), 0755);
  EXPECT_EQ(export_(pages(1), false, false, tmp / "bad.sh").error(),
            "The JBIG2 encoder did not complete successfully.");
  ::unsetenv("AI_TEMP");
  EXPECT_TRUE(fs::is_empty(tmp / "scratch"));
}

}  // namespace
}  // namespace folimo::engine::io::nu_bilevel_export
