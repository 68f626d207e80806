#pragma once
// Where the program keeps and finds things on this system. Every per-user
// folder hangs off HOME (or the XDG variables that refine it); with HOME unset
// there is no settings folder at all.

#include <filesystem>
#include <optional>
#include <vector>

namespace folimo::platform {

// Name of the settings folder inside the configuration base.
inline constexpr const char* kSettingsFolderName = "NuWrite";

// HOME, when set and not empty.
std::optional<std::filesystem::path> home_dir();

// The settings folder: $XDG_CONFIG_HOME/NuWrite when that is an absolute path,
// else $HOME/.config/NuWrite; none when HOME is unset.
std::optional<std::filesystem::path> settings_dir();

// The per-user data folder: the first of LOCALAPPDATA, XDG_DATA_HOME and HOME
// that is set and not empty, else the temporary folder, joined with
// "Nuvex/NuvexWrite".
std::filesystem::path user_data_dir();

// The system's temporary folder (TMPDIR, else /tmp).
std::filesystem::path temp_dir();

// The folders searched for installed fonts, system ones first:
// /usr/share/fonts, /usr/local/share/fonts, then the user's
// $XDG_DATA_HOME/fonts (default ~/.local/share/fonts) and ~/.fonts.
std::vector<std::filesystem::path> font_dirs();

// The installed program data folder: <prefix>/share/nuwrite beside the
// executable's bin folder when it exists, else the build tree's data folder.
std::optional<std::filesystem::path> data_dir();

// The running executable's path.
std::optional<std::filesystem::path> executable_path();

}  // namespace folimo::platform
