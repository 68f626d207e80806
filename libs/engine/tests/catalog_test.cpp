#include "engine/catalog.h"

#include <gtest/gtest.h>

namespace folimo::engine::catalog {
namespace {

TEST(Catalog, Descriptions) {
  EXPECT_EQ(description("insert.table"), "Insert {action}.");
  EXPECT_EQ(description("format.bold"), "Change {action}.");
  EXPECT_EQ(description("layout.margins"), "Change {action}.");
  EXPECT_EQ(description("view.ruler"), "Set {action} for this document.");
  EXPECT_EQ(description("edit.clipboardPane"), "Open {action}.");
  EXPECT_EQ(description("styles.pane"), "Use {action}.");
  EXPECT_EQ(description("file.save"), "Use {action}.");
  EXPECT_EQ(description("ui.dialog"), "Open {action}.");
  EXPECT_EQ(description("format.fontDialog"), "Change {action}.");
  EXPECT_EQ(description("ui.colorTheme"), "Change {action}.");
  EXPECT_EQ(description("tools.dictate"), "Viduv text using your voice.");
  EXPECT_EQ(description("para.x"), "Change {action}.");
}

CmdResult none(Session&, const Json&) { return Json(); }

TEST(Catalog, ParityTabByTab) {
  Registry reg({CommandSpec{"file.save", "Save", "File", "", "{}", &always, &none, false}});
  std::string_view text =
      "View|Appearance|Colour theme|ui.colorTheme\nFile|Backstage|Save|file.save\nView|Zoom|Zoom|file.save\n"
      "bad line\n";
  Json r = parity_of(reg, text);
  EXPECT_EQ(r["live"], 2);
  EXPECT_EQ(r["total"], 3);
  EXPECT_DOUBLE_EQ(r["percent"].get<double>(), 66.7);
  ASSERT_EQ(r["tabs"].size(), 2u);
  EXPECT_EQ(r["tabs"][0]["tab"], "View");
  EXPECT_EQ(r["tabs"][0]["missing"][0], "Appearance › Colour theme (`ui.colorTheme`)");
  EXPECT_EQ(parity_of(Registry{}, "")["percent"], 0.0);
}

}  // namespace
}  // namespace folimo::engine::catalog
