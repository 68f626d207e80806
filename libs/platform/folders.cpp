#include "platform/folders.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace folimo::platform {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

std::optional<fs::path> home_dir() {
  auto h = env("HOME");
  if (!h) return std::nullopt;
  return fs::path(*h);
}

std::optional<fs::path> settings_dir() {
  auto home = home_dir();
  if (!home) return std::nullopt;
  if (auto x = env("XDG_CONFIG_HOME"); x && fs::path(*x).is_absolute()) return fs::path(*x) / kSettingsFolderName;
  return *home / ".config" / kSettingsFolderName;
}

fs::path temp_dir() {
  if (auto t = env("TMPDIR")) return fs::path(*t);
  return fs::path("/tmp");
}

fs::path user_data_dir() {
  fs::path base;
  if (auto v = env("LOCALAPPDATA")) {
    base = *v;
  } else if (auto x = env("XDG_DATA_HOME")) {
    base = *x;
  } else if (auto h = env("HOME")) {
    base = *h;
  } else {
    base = temp_dir();
  }
  return base / "Nuvex" / "NuvexWrite";
}

std::vector<fs::path> font_dirs() {
  std::vector<fs::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
  auto home = home_dir();
  if (auto x = env("XDG_DATA_HOME"); x && fs::path(*x).is_absolute()) {
    dirs.push_back(fs::path(*x) / "fonts");
  } else if (home) {
    dirs.push_back(*home / ".local" / "share" / "fonts");
  }
  if (home) dirs.push_back(*home / ".fonts");
  return dirs;
}

std::optional<fs::path> executable_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

std::optional<fs::path> data_dir() {
  auto exe = executable_path();
  if (!exe) return std::nullopt;
  fs::path prefix = exe->parent_path().parent_path();
  for (fs::path candidate : {prefix / "share" / "nuwrite", prefix / "data"})
    if (is_dir(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace folimo::platform
