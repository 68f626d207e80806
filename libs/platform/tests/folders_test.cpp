#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/folders.h"

namespace fs = std::filesystem;
namespace platform = folimo::platform;

namespace {

// Sets the given variables (nullopt unsets) and restores them afterwards.
class EnvGuard {
 public:
  explicit EnvGuard(std::map<std::string, std::optional<std::string>> vars) {
    for (auto& [name, value] : vars) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      set(name, value);
    }
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) set(name, value);
  }

 private:
  static void set(const std::string& name, const std::optional<std::string>& v) {
    if (v)
      setenv(name.c_str(), v->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

TEST(Folders, SettingsFolderFollowsHomeAndXdgConfig) {
  {
    EnvGuard env({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", std::nullopt}});
    EXPECT_EQ(platform::settings_dir(), fs::path("/home/u/.config/NuWrite"));
  }
  {
    EnvGuard env({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}});
    EXPECT_EQ(platform::settings_dir(), fs::path("/cfg/NuWrite"));
  }
  {
    // A relative XDG value is ignored, as the base-directory rules say.
    EnvGuard env({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "rel"}});
    EXPECT_EQ(platform::settings_dir(), fs::path("/home/u/.config/NuWrite"));
  }
  {
    EnvGuard env({{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", "/cfg"}});
    EXPECT_EQ(platform::settings_dir(), std::nullopt);
  }
  {
    EnvGuard env({{"HOME", std::optional<std::string>("")}});
    EXPECT_EQ(platform::settings_dir(), std::nullopt);
  }
}

TEST(Folders, UserDataFolderTakesTheFirstSetBase) {
  struct Case {
    std::optional<std::string> local, xdg, home, tmp;
    const char* expected;
  } cases[] = {
      {"/l", "/x", "/h", "/t", "/l/Nuvex/NuvexWrite"},
      {std::nullopt, "/x", "/h", "/t", "/x/Nuvex/NuvexWrite"},
      {"", "/x", "/h", "/t", "/x/Nuvex/NuvexWrite"},
      {std::nullopt, std::nullopt, "/h", "/t", "/h/Nuvex/NuvexWrite"},
      {std::nullopt, std::nullopt, std::nullopt, "/t", "/t/Nuvex/NuvexWrite"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/tmp/Nuvex/NuvexWrite"},
  };
  for (const auto& c : cases) {
    EnvGuard env({{"LOCALAPPDATA", c.local}, {"XDG_DATA_HOME", c.xdg}, {"HOME", c.home}, {"TMPDIR", c.tmp}});
    EXPECT_EQ(platform::user_data_dir(), fs::path(c.expected));
  }
}

TEST(Folders, FontFoldersSystemFirstThenUser) {
  {
    EnvGuard env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", std::nullopt}});
    std::vector<fs::path> want = {"/usr/share/fonts", "/usr/local/share/fonts", "/home/u/.local/share/fonts",
                                  "/home/u/.fonts"};
    EXPECT_EQ(platform::font_dirs(), want);
  }
  {
    EnvGuard env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}});
    std::vector<fs::path> want = {"/usr/share/fonts", "/usr/local/share/fonts", "/d/fonts", "/home/u/.fonts"};
    EXPECT_EQ(platform::font_dirs(), want);
  }
  {
    EnvGuard env({{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}});
    std::vector<fs::path> want = {"/usr/share/fonts", "/usr/local/share/fonts"};
    EXPECT_EQ(platform::font_dirs(), want);
  }
}

TEST(Folders, DataFolderIsFoundBesideTheExecutable) {
  auto exe = platform::executable_path();
  ASSERT_TRUE(exe.has_value());
  EXPECT_TRUE(fs::exists(*exe));
  auto data = platform::data_dir();
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(fs::canonical(*data), fs::canonical(FOLIMO_DATA_DIR));
}
