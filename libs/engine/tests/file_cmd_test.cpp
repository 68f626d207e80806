#include "engine/cmd/file.h"

#include <gtest/gtest.h>

#include "engine/session.h"
#include "temp_dir.h"

namespace folimo::engine::cmd::file {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string err(const CmdResult& r) { return r ? "" : r.error().message(); }

struct FileCmd : ::testing::Test {
  TempDir tmp;
  Session s{doc::Document::from_text("hello world\nsecond")};
};

TEST(Specs, TheFamilyInOrderAlwaysAvailable) {
  auto list = specs();
  ASSERT_EQ(list.size(), 24u);
  EXPECT_EQ(list.front().name, "file.rename");
  EXPECT_EQ(list[10].name, "file.printPdf");
  EXPECT_EQ(list.back().name, "document.setText");
  for (const CommandSpec& c : list) EXPECT_EQ(c.enabled, &always) << c.name;
}

TEST_F(FileCmd, ExportOptionsRule) {
  EXPECT_FALSE(export_options(s, Json{{"format", "flatopc"}}).wordml2003);
  EXPECT_FALSE(export_options(s, Json{{"format", 7}}).wordml2003);
  EXPECT_TRUE(export_options(s, Json{{"format", "wordml2003"}}).wordml2003);
  s.prefs.markup.comments = false;
  io::ExportOptions o = export_options(s, Json{{"markup", true}});
  EXPECT_TRUE(o.markup);
  EXPECT_FALSE(o.comments);
  s.prefs.printMarkup = true;
  EXPECT_TRUE(export_options(s, Json{{"markup", "yes"}}).markup);
}

TEST_F(FileCmd, OpenRequestsAndData) {
  ASSERT_TRUE(open(s, Json::object()));
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0], (Json{{"open", "openFile"}}));
  EXPECT_EQ(err(open(s, Json{{"path", "a.docx"}, {"data", "@@"}})), "bad parameters: bad base64");
  auto r = open(s, Json{{"path", "new.docx"}, {"data", ""}});
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["encrypted"], false);
  EXPECT_EQ(s.path, "new.docx");
  test::put(tmp / "empty.docx", "");
  ASSERT_TRUE(open(s, Json{{"path", (tmp / "empty.docx").string()}}));
  EXPECT_EQ(s.path, (tmp / "empty.docx").string());
}

TEST_F(FileCmd, SaveOwnsDocumentFormatsOnly) {
  EXPECT_EQ(*save(s, Json::object()), (Json{{"saved", false}}));
  EXPECT_EQ(s.ui_requests.back(), (Json{{"open", "saveAs"}}));
  s.changed = true;
  auto pdf = save(s, Json{{"path", (tmp / "copy.pdf").string()}});
  ASSERT_TRUE(pdf) << err(pdf);
  EXPECT_FALSE(s.path);
  EXPECT_TRUE(s.changed);
  auto json = save(s, Json{{"path", (tmp / "doc.json").string()}});
  ASSERT_TRUE(json) << err(json);
  EXPECT_EQ(s.path, (tmp / "doc.json").string());
  EXPECT_FALSE(s.changed);
  // And it opens again.
  auto back = open(s, Json{{"path", (tmp / "doc.json").string()}});
  ASSERT_TRUE(back) << err(back);
  EXPECT_EQ((*back)["paragraphs"], 2);
}

TEST_F(FileCmd, SavePasswordAndFormatChecks) {
  std::string txt = (tmp / "a.txt").string();
  EXPECT_EQ(err(save(s, Json{{"path", txt}, {"password", ""}})),
            "bad parameters: `password` must be a non-empty string (file.encrypt removes a password)");
  EXPECT_EQ(err(save(s, Json{{"path", txt}, {"password", "pw"}})),
            "only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password");
  std::string docx = (tmp / "a.docx").string();
  EXPECT_EQ(err(save(s, Json{{"path", docx}, {"password", std::string(256, 'p')}})),
            "bad parameters: passwords are at most 255 characters");
  EXPECT_EQ(err(save(s, Json{{"path", docx}, {"format", "flatopc"}})),
            "bad parameters: `format` is \"wordml2003\" or \"flatopc\", and only for an .xml file");
  // A save that fails with a new password keeps the old one.
  s.password = "old";
  EXPECT_FALSE(save(s, Json{{"path", (tmp / "missing/a.docx").string()}, {"password", std::string(255, 'p')}}));
  EXPECT_EQ(s.password, "old");
}

TEST_F(FileCmd, EncryptRules) {
  EXPECT_EQ(err(encrypt(s, Json::object())),
            "bad parameters: `password` must be a string, or null to remove the password");
  EXPECT_EQ(err(encrypt(s, Json{{"password", 5}})),
            "bad parameters: `password` must be a string, or null to remove the password");
  s.changed = false;
  EXPECT_EQ(*encrypt(s, Json{{"password", nullptr}}), (Json{{"encrypted", false}}));
  EXPECT_FALSE(s.changed);
  EXPECT_EQ(*encrypt(s, Json{{"password", "pw"}}), (Json{{"encrypted", true}}));
  EXPECT_TRUE(s.changed);
  s.changed = false;
  ASSERT_TRUE(encrypt(s, Json{{"password", "pw"}}));
  EXPECT_FALSE(s.changed);
  ASSERT_TRUE(encrypt(s, Json{{"password", ""}}));
  EXPECT_FALSE(s.password);
  // Opening a plain file clears any save password.
  s.password = "pw";
  ASSERT_TRUE(new_(s, Json::object()));
  EXPECT_FALSE(s.password);
}

TEST_F(FileCmd, ExportsPdfAndPng) {
  auto pdf = export_pdf(s, Json{{"path", (tmp / "report").string()}});
  ASSERT_TRUE(pdf) << err(pdf);
  EXPECT_EQ((*pdf)["path"], (tmp / "report.pdf").string());
  EXPECT_TRUE(fs::exists(tmp / "report.pdf"));
  ASSERT_TRUE(export_pdf(s, Json{{"path", (tmp / "r.PDF").string()}}));
  EXPECT_TRUE(fs::exists(tmp / "r.PDF"));
  s.doc.lastSection.pageW = 612;
  s.doc.lastSection.pageH = 792;
  auto png = export_png(s, Json{{"path", (tmp / "p.png").string()}, {"page", 0}});
  ASSERT_TRUE(png) << err(png);
  EXPECT_EQ((*png)["width"], 1224);
  EXPECT_EQ((*png)["height"], 1584);
  EXPECT_EQ(err(export_png(s, Json{{"path", (tmp / "q.png").string()}, {"page", 2}})), "bad parameters: no page 2");
  EXPECT_FALSE(fs::exists(tmp / "q.png"));
  auto small = export_png(s, Json{{"path", (tmp / "s.png").string()}, {"scale", 0}});
  ASSERT_TRUE(small);
  EXPECT_EQ((*small)["width"], 62);
}

TEST_F(FileCmd, RenameNamesAndFiles) {
  EXPECT_EQ(*rename(s, Json{{"name", "  Draft  "}}), (Json{{"name", "Draft"}, {"path", nullptr}}));
  EXPECT_EQ(s.display_name, "Draft");
  for (std::string bad : std::vector<std::string>{"a/b", "a:b", "dot.", "", std::string(201, 'x')})
    EXPECT_EQ(err(rename(s, Json{{"name", bad}})),
              "bad parameters: Enter a valid document name (up to 200 characters, without path separators).")
        << bad;
  test::put(tmp / "Old.docx", "x");
  s.path = (tmp / "Old.docx").string();
  auto r = rename(s, Json{{"name", "New.docx"}});
  ASSERT_TRUE(r) << err(r);
  EXPECT_EQ(s.path, (tmp / "New.docx.docx").string());
  EXPECT_TRUE(fs::exists(tmp / "New.docx.docx"));
  ASSERT_TRUE(rename(s, Json{{"name", "New.docx"}}));  // same name: nothing happens
  EXPECT_EQ(err(rename(s, Json::object())), "bad parameters: `name` (string) is required");
}

TEST_F(FileCmd, PropertiesAuthorAndPreferences) {
  auto r = properties(s, Json{{"author", "A"}, {"title", 3}});
  ASSERT_TRUE(r);
  EXPECT_EQ(s.doc.core.creator, "A");
  EXPECT_EQ(s.doc.core.title, "");
  EXPECT_EQ(err(properties(s, Json{{"custom", Json{{" ", "x"}}}})),
            "bad parameters: custom property names are 1–255 characters");
  EXPECT_EQ(err(properties(s, Json{{"custom", Json::array()}})),
            "bad parameters: `custom` must be an object of name → string or null");
  EXPECT_EQ(err(properties(s, Json{{"custom", Json{{"m", 5}, {"n", "v"}}}})),
            "bad parameters: custom property `m` must be a string (≤ 1048576 bytes) or null");
  EXPECT_TRUE(s.doc.customProps.empty());
  ASSERT_TRUE(properties(s, Json{{"custom", Json{{"n", "v"}}}}));
  EXPECT_EQ(s.doc.customProps.size(), 1u);
  ASSERT_TRUE(properties(s, Json{{"custom", Json{{"n", nullptr}}}}));
  EXPECT_TRUE(s.doc.customProps.empty());
  EXPECT_EQ(err(set_author(s, Json{{"name", "  \x01 "}})), "bad parameters: `name` must not be blank");
  auto a = set_author(s, Json{{"name", std::string(300, 'a')}});
  ASSERT_TRUE(a);
  EXPECT_EQ(s.author.size(), 255u);
  bool before = s.prefs.printMarkup;
  auto spec = specs();
  auto run = [&](std::string_view name, const Json& p) {
    for (auto& c : spec)
      if (c.name == name) return c.run(s, p);
    return CmdResult(std::unexpected(CmdError::unknown(std::string(name))));
  };
  ASSERT_TRUE(run("file.printMarkup", Json::object()));
  ASSERT_TRUE(run("file.printMarkup", Json{{"value", "on"}}));
  EXPECT_EQ(s.prefs.printMarkup, before);
  EXPECT_EQ(*run("file.privacyOptions", Json{{"removeDateTime", true}}),
            (Json{{"removeDateTime", true}, {"removePersonalInfo", false}}));
  EXPECT_EQ(err(run("file.privacyOptions", Json{{"removePersonalInfo", 1}})),
            "bad parameters: give removePersonalInfo or removeDateTime (file.privacy reads them)");
  auto info_r = info(s, Json::object());
  ASSERT_TRUE(info_r);
  EXPECT_EQ((*info_r)["path"], nullptr);
  EXPECT_EQ((*info_r)["encrypted"], false);
}

TEST_F(FileCmd, InspectionForAutomation) {
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "p\n";
  ASSERT_TRUE(set_text(s, Json{{"text", text}}));
  auto r = inspect(s, Json{{"text", false}});
  ASSERT_TRUE(r);
  ASSERT_EQ((*r)["blocks"].size(), 2000u);
  EXPECT_EQ((*r)["blocks"][1999]["index"], 1999);
  EXPECT_FALSE((*r)["blocks"][0].contains("text"));
  EXPECT_EQ((*r)["truncated"], true);
  ASSERT_TRUE(set_text(s, Json{{"text", "one\ntwo"}}));
  auto small = inspect(s, Json{{"text", "no"}});
  ASSERT_TRUE(small);
  EXPECT_EQ((*small)["blocks"][0],
            (Json{{"index", 0}, {"type", "paragraph"}, {"style", "Normal"}, {"len", 3}, {"text", "one"}}));
  EXPECT_FALSE(small->contains("truncated"));
  auto para = paragraph(s, Json::object());
  ASSERT_TRUE(para);
  EXPECT_TRUE(para->contains("resolved"));
  EXPECT_EQ(err(paragraph(s, Json{{"path", Json::array({99})}})), "bad parameters: no paragraph there");
  EXPECT_TRUE(err(paragraph(s, Json{{"path", "x"}})).starts_with("bad parameters: invalid type"));
  auto lay = layout_summary(s, Json::object());
  ASSERT_TRUE(lay);
  EXPECT_GE((*lay)["pages"].size(), 1u);
}

}  // namespace
}  // namespace folimo::engine::cmd::file
