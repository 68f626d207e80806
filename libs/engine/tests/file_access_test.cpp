#include "engine/file_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <thread>

#include "temp_dir.h"

namespace folimo::engine::file_access {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct Roots : ::testing::Test {
  TempDir tmp;
  fs::path root = tmp / "Docs";
  AutomationRoots roots;
  void SetUp() override {
    fs::create_directories(root / "sub");
    fs::create_directories(tmp / "Doc");
    fs::create_directories(tmp / "outside");
    roots = *AutomationRoots::make(root, root);
  }
  std::string deny(const fs::path& p, bool write = true) {
    auto r = check(roots, p.string(), write);
    return r ? "" : r.error();
  }
};

TEST_F(Roots, GrantsPathsBeneathTheRootIncludingMissingFolders) {
  EXPECT_EQ(deny(root / "new/sub/file.docx"), "");
  EXPECT_EQ(deny(root), "");
  EXPECT_EQ(deny(root / "sub/../x.docx"), "");
}

TEST_F(Roots, RefusesEscapes) {
  std::string p = (root / "new/../../x.docx").string();
  EXPECT_EQ(deny(p), "automation path rejected: parent traversal below a folder that doesn't exist: " + p);
  p = (root / "sub/../../outside/x").string();
  EXPECT_EQ(deny(p), "automation path rejected: outside the write root " + root.string() + ": " + p);
  // A root of .../Doc does not grant .../Docs: components compare whole.
  AutomationRoots narrow = *AutomationRoots::make(tmp / "Doc", tmp / "Doc");
  EXPECT_FALSE(check(narrow, (root / "x").string(), true));
  EXPECT_EQ(deny(""), "automation path rejected: path is empty");
}

TEST_F(Roots, LinksAreFollowedBeforeTheComparison) {
  fs::create_directory_symlink(tmp / "outside", root / "out");
  std::string p = (root / "out/x.docx").string();
  EXPECT_EQ(deny(p), "automation path rejected: outside the write root " + root.string() + ": " + p);
  fs::create_symlink(tmp / "missing", root / "dangling");
  p = (root / "dangling").string();
  EXPECT_EQ(deny(p), "automation path rejected: a link that leads nowhere: " + p);
}

TEST_F(Roots, MissingAuthorityAndRelativePaths) {
  AutomationRoots read_only = *AutomationRoots::make(root, std::nullopt);
  auto r = check(read_only, "x", true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "automation filesystem access is not granted: write authority is absent: x");
  fs::path cwd = fs::current_path();
  fs::current_path(root);
  EXPECT_TRUE(check(roots, "sub/a.txt", false));
  EXPECT_FALSE(check(roots, "../outside/a.txt", false));
  fs::current_path(cwd);
}

TEST_F(Roots, ScopesNestAndLiftConfinementPerThread) {
  auto shared = std::make_shared<const AutomationRoots>(roots);
  EXPECT_EQ(current(), nullptr);
  with_scope(Scope{shared}, [&] {
    EXPECT_EQ(current(), shared);
    with_scope(Scope{nullptr}, [&] { EXPECT_EQ(current(), nullptr); });
    EXPECT_EQ(current(), shared);
    std::thread([&] { EXPECT_EQ(current(), nullptr); }).join();
    return 0;
  });
  EXPECT_EQ(current(), nullptr);
}

TEST_F(Roots, OpenCheckedOpensBeneathTheRoot) {
  test::put(root / "sub/a.txt", "hello");
  test::put(tmp / "outside/secret", "no");
  auto shared = std::make_shared<const AutomationRoots>(roots);
  with_scope(Scope{shared}, [&] {
    auto fd = open_checked((root / "sub/a.txt").string(), O_RDONLY, 0, false);
    EXPECT_TRUE(fd);
    auto bad = open_checked((root / "sub/../../outside/secret").string(), O_RDONLY, 0, false);
    EXPECT_TRUE(!bad && bad.error().refused);
    auto parent = open_parent_checked((root / "sub/new.txt").string(), true);
    EXPECT_TRUE(parent && parent->second == "new.txt");
    return 0;
  });
}

}  // namespace
}  // namespace folimo::engine::file_access
