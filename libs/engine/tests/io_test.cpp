#include "engine/io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "docx/crypt.h"
#include "engine/file_access.h"
#include "engine/io/safe_save.h"
#include "temp_dir.h"

namespace folimo::engine::io {
namespace {

namespace fs = std::filesystem;
using test::get;
using test::put;
using test::TempDir;

const std::string kOle("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The Word reader's own fixture.
std::string report_docx() {
  return get(fs::path(FOLIMO_TEST_DATA).parent_path().parent_path().parent_path() /
             "docx/tests/data/libreoffice-report.docx");
}

std::string err(const std::expected<Opened, std::string>& r) { return r ? "" : r.error(); }

TEST(Extension, LastComponentLoweredInAscii) {
  EXPECT_EQ(extension("a/b/Report.DOCX"), "docx");
  EXPECT_EQ(extension("x.tar.gz"), "gz");
  EXPECT_EQ(extension("noext"), "");
  EXPECT_EQ(extension("ends."), "");
  EXPECT_EQ(extension("dir.v2\\file"), "");
  EXPECT_EQ(extension("dir.v2/file"), "");
}

TEST(OpenBytes, ContentBeatsExtensionBothWays) {
  // A compound file named .docx goes the legacy road, wrapped with the name.
  std::string ole = kOle + std::string(600, '\0');
  EXPECT_TRUE(err(open_bytes_in("report.docx", ole, std::nullopt, default_region()))
                  .starts_with("report.docx: not a document Nuvex Viduv can open ("));
  // A Word package named .doc opens as a Word package.
  auto doc = open_bytes_in("letter.doc", report_docx(), std::nullopt, default_region());
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_FALSE(doc->encrypted);
  EXPECT_GT(doc->doc.paragraph_count(), 0u);
  // .txt is text whatever the bytes: it never reaches the package reader.
  auto text = open_bytes_in("notes.TXT", "PK\x03\x04 plain words", std::nullopt, default_region());
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->doc.paragraph_count(), 1u);
  // Bytes that are neither a document nor text are refused by name.
  const std::string binary("\x00\x01\x02\x03", 4);
  EXPECT_EQ(err(open_bytes_in("noext", binary, std::nullopt, default_region())),
            "noext: not a document or text file Nuvex Viduv can open");
  EXPECT_EQ(err(open_bytes_in("x.bin", binary, std::nullopt, default_region())),
            "x.bin: unsupported format `.bin` (not a document or text file)");
  // A zip that is no Word package is wrapped on the content road.
  EXPECT_TRUE(err(open_bytes_in("x", std::string("PK\x03\x04", 4) + "junk", std::nullopt, default_region()))
                  .starts_with("x: not a document Nuvex Viduv can open ("));
}

TEST(OpenBytes, JsonRoundTripAndParseErrors) {
  doc::Document d = doc::Document::from_text("one\ntwo");
  auto text = save_bytes_opts("a.json", d, {});
  ASSERT_TRUE(text);
  auto back = open_bytes("a.json", *text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->paragraph_count(), 2u);
  auto bad = open_bytes("b.json", "{\"body\": 3}");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("b.json: ")) << bad.error();
}

TEST(OpenBytes, PasswordRoad) {
  std::string pkg = report_docx();
  auto enc = docx::crypt::encrypt_with_spin_count(pkg, "secret", 1000);
  ASSERT_TRUE(enc);
  EXPECT_EQ(err(open_bytes_in("s.docx", *enc, std::nullopt, default_region())), kPasswordRequired);
  EXPECT_EQ(err(open_bytes_in("s.docx", *enc, "nope", default_region())), kWrongPassword);
  auto ok = open_bytes_in("s.docx", *enc, "secret", default_region());
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_TRUE(ok->encrypted);
  // Without an extension the content road finds the encrypted package too.
  EXPECT_EQ(err(open_bytes_in("s", *enc, std::nullopt, default_region())), kPasswordRequired);
}

TEST(Encryption, RoundTripSizesAndDamage) {
  for (size_t n : {0, 1, 15, 16, 4095, 4096, 4097}) {
    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(i * 7 + 3);
    auto enc = docx::crypt::encrypt_with_spin_count(data, "pw", 10);
    ASSERT_TRUE(enc) << n;
    auto dec = docx::crypt::decrypt(*enc, "pw");
    ASSERT_TRUE(dec) << n;
    EXPECT_EQ(dec->str(), data) << n;
  }
  std::string data(5000, 'x');
  auto enc = docx::crypt::encrypt_with_spin_count(data, "pw", 10);
  ASSERT_TRUE(enc);
  // A flipped byte is either reported as damage or lands in unused space:
  // it never yields different contents.
  size_t refused = 0;
  for (size_t at = 0; at < enc->size(); at += 61) {
    std::string damaged = *enc;
    damaged[at] ^= 1;
    auto dec = docx::crypt::decrypt(damaged, "pw");
    if (!dec)
      ++refused;
    else
      EXPECT_EQ(dec->str(), data) << at;
  }
  EXPECT_GT(refused, 0u);
}

TEST(Save, EncoderChoiceAndMessages) {
  doc::Document d = doc::Document::make();
  EXPECT_EQ(save_bytes_opts("x.pages", d, {}).error(), "x.pages: can't save as `.pages`");
  EXPECT_EQ(save_bytes_opts("noext", d, {}).error(), "noext: can't save as `.`");
  EXPECT_TRUE(can_encrypt("a.DOTM"));
  EXPECT_FALSE(can_encrypt("a.odt"));
  // A Word package is encrypted with the password; other formats ignore it.
  auto enc = save_bytes_with("a.DOTM", d, "pw", {});
  ASSERT_TRUE(enc) << enc.error();
  EXPECT_TRUE(docx::crypt::is_encrypted(*enc));
  auto back = open_bytes_in("a.dotm", *enc, "pw", default_region());
  ASSERT_TRUE(back) << back.error();
  EXPECT_TRUE(back->encrypted);
  auto plain = save_bytes_with("a.txt", d, "pw", {});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(docx::crypt::is_encrypted(*plain));
  auto pdf = save_bytes_opts("a.pdf", d, {});
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_TRUE(pdf->starts_with("%PDF-"));
}

TEST(Save, PageImageIsTwoPixelsPerPoint) {
  doc::Document d = doc::Document::make();
  d.lastSection.pageW = 612;
  d.lastSection.pageH = 792;
  auto png = save_bytes_opts("p.png", d, {});
  ASSERT_TRUE(png) << png.error();
  ASSERT_GT(png->size(), 24u);
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t((*png)[at])) << 24) | (uint32_t(uint8_t((*png)[at + 1])) << 16) |
           (uint32_t(uint8_t((*png)[at + 2])) << 8) | uint32_t(uint8_t((*png)[at + 3]));
  };
  EXPECT_EQ(be32(16), 1224u);
  EXPECT_EQ(be32(20), 1584u);
}

struct Files : ::testing::Test {
  TempDir tmp;
};

TEST_F(Files, SafeWriteKeepsPermissionsAndReplacesLinks) {
  fs::path t = tmp / "a.json";
  put(t, "old");
  ::chmod(t.c_str(), 0640);
  ASSERT_TRUE(write_file(t.string(), "new"));
  struct stat st {};
  ::stat(t.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(get(t), "new");
  // A new file gets 0666 less the creation mask.
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(write_file((tmp / "n.txt").string(), "x"));
  ::stat((tmp / "n.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
  // A link is replaced by a regular file with the linked file's permissions.
  put(tmp / "target", "t");
  ::chmod((tmp / "target").c_str(), 0604);
  fs::create_symlink(tmp / "target", tmp / "link");
  ASSERT_TRUE(write_file((tmp / "link").string(), "via link"));
  EXPECT_FALSE(fs::is_symlink(tmp / "link"));
  ::stat((tmp / "link").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_EQ(get(tmp / "target"), "t");
  // No temporary is left behind.
  for (auto& e : fs::directory_iterator(tmp.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".folimo-save-"));
}

TEST_F(Files, WriteNewNeverReplacesAndNamesAreChecked) {
  fs::path t = tmp / "a.json";
  put(t, "old");
  auto r = save_path_new_with(t.string(), doc::Document::make(), std::nullopt, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), t.string() + ": File exists");
  EXPECT_EQ(get(t), "old");
  auto dir = write_file((tmp.path() / "").string(), "x");
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error(), (tmp.path() / "").string() + ": save destination needs a file name");
}

TEST_F(Files, StaleTemporariesExhaustTheAttempts) {
  uint64_t next = safe_save::peek_next();
  for (uint64_t i = 0; i < safe_save::kMaxAttempts; ++i) put(tmp / safe_save::temporary_name(next + i), "");
  auto r = safe_save::write(tmp / "x.txt", "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "could not create a save temporary file");
}

TEST_F(Files, KilledMidSaveLeavesOldOrNewWhole) {
  fs::path t = tmp / "big.json";
  const size_t n = 4 << 20;
  put(t, std::string(n, 'A'));
  for (int round = 0; round < 6; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string a(n, 'A'), b(n, 'B');
      for (int i = 0;; ++i) (void)safe_save::write(t, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 11 * round));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::string now = get(t);
    ASSERT_EQ(now.size(), n);
    EXPECT_TRUE(now == std::string(n, 'A') || now == std::string(n, 'B'));
  }
}

TEST_F(Files, RenameNeverReplaces) {
  put(tmp / "a.docx", "a");
  put(tmp / "b.docx", "b");
  auto r = rename_file((tmp / "a.docx").string(), (tmp / "b.docx").string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Could not rename document: File exists");
  EXPECT_EQ(get(tmp / "a.docx"), "a");
  EXPECT_EQ(get(tmp / "b.docx"), "b");
  ASSERT_TRUE(rename_file((tmp / "a.docx").string(), (tmp / "c.docx").string()));
  EXPECT_FALSE(fs::exists(tmp / "a.docx"));
  EXPECT_EQ(get(tmp / "c.docx"), "a");
  EXPECT_TRUE(only_case_differs(tmp / "c.docx", tmp / "C.docx"));
  EXPECT_FALSE(only_case_differs(tmp / "c.docx", tmp / "b.docx"));
}

TEST_F(Files, SmallReadersAndRoots) {
  put(tmp / "big.ttf", std::string(3 * 1'048'576, 'f'));
  auto r = read_file_capped((tmp / "big.ttf").string(), 2 * 1'048'576, "font file");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().ends_with(": the font file is larger than 2 MB"));
  EXPECT_EQ(read_file_capped(tmp.path().string(), 10, "x").error(), tmp.path().string() + ": not a file");
  EXPECT_EQ(*read_file_head((tmp / "big.ttf").string(), 4), "ffff");
  put(tmp / "empty", "");
  EXPECT_TRUE(is_empty_file((tmp / "empty").string()));
  EXPECT_FALSE(is_empty_file((tmp / "big.ttf").string()));
  fs::create_directories(tmp / "root");
  auto roots = std::make_shared<const file_access::AutomationRoots>(
      *file_access::AutomationRoots::make(tmp / "root", tmp / "root"));
  file_access::with_scope(file_access::Scope{roots}, [&] {
    EXPECT_FALSE(is_empty_file((tmp / "empty").string()));
    auto o = open_path((tmp / "empty").string());
    EXPECT_TRUE(!o && o.error().starts_with("automation path rejected: outside the read root"));
    auto w = write_file((tmp / "x.txt").string(), "x");
    EXPECT_TRUE(!w && w.error().starts_with("automation path rejected: outside the write root"));
    EXPECT_TRUE(write_file((tmp / "root/x.txt").string(), "x"));
  });
}

TEST(Pictures, FitToTheNarrowestTextWidth) {
  doc::Document d = doc::Document::make();
  d.lastSection.pageW = 612;
  doc::Paragraph p;
  doc::obj::Image img;
  img.w = 8000;
  img.h = 4000;
  doc::obj::Image floating = img;
  floating.float_.wrap = doc::Wrap::square;
  p.text = std::string(doc::kAnchor) + std::string(doc::kAnchor);
  p.runs = {doc::Run{p.text.size(), {}}};
  p.objects = {doc::InlineObject{img}, doc::InlineObject{floating}};
  uint64_t stamp = p.stamp;
  d.body = {doc::para_block(std::move(p))};
  fit_pictures(d);
  const doc::Paragraph* q = d.para(doc::StoryRef::body(), doc::Path{0});
  ASSERT_NE(q, nullptr);
  auto& fitted = std::get<doc::obj::Image>(q->objects[0].v);
  EXPECT_FLOAT_EQ(fitted.w, 468);
  EXPECT_FLOAT_EQ(fitted.h, 234);
  EXPECT_FLOAT_EQ(std::get<doc::obj::Image>(q->objects[1].v).w, 8000);
  EXPECT_NE(q->stamp, stamp);
  d.lastSection.pageW = 100;  // text width below 36 still fits to 36
  fit_pictures(d);
  EXPECT_FLOAT_EQ(std::get<doc::obj::Image>(d.para(doc::StoryRef::body(), doc::Path{0})->objects[0].v).w, 36);
}

TEST_F(Files, LinkedPicturesStayInTheFolder) {
  fs::create_directories(tmp / "page/images");
  fs::create_directories(tmp / "page/sub");
  put(tmp / "page/images/a b.png", "png!");
  put(tmp / "secret.png", "no");
  LocalImages images(tmp / "page");
  auto got = images.resolve("images/a%20b.png?x=1#frag");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "png!");
  EXPECT_TRUE(images.resolve("sub/../images/a%20b.png"));
  for (std::string src : {(tmp / "secret.png").string(), std::string("//host/x.png"), std::string("http://x/y.png"),
                          std::string("data:image/png;base64,AA"), std::string("../secret.png"), std::string("#only")})
    EXPECT_FALSE(images.resolve(src)) << src;
  EXPECT_EQ(images.budget(), kPictureBudget - 8);
}

}  // namespace
}  // namespace folimo::engine::io
