#pragma once
// File operations with guarantees the standard library does not give.

#include <filesystem>
#include <system_error>

namespace folimo::platform {

// Moves `from` to `to` only when nothing exists at `to` (never replacing a
// file); errc::file_exists when something does.
std::error_code rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace folimo::platform
