#pragma once
// The command line: "nuwrite [--sample] [--control PORT] [FILE…]".

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace folimo::app {

struct CommandLine {
  bool sample = false;
  std::optional<uint16_t> control_port;
  // Arguments that are valid UTF-8 and not options, in order.
  std::vector<std::string> files;
  // Arguments that are not valid UTF-8, opened through their bytes.
  std::vector<std::string> raw_paths;
};

// The program ends here: help, version or a bad argument.
struct CliExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

using CliOutcome = std::variant<CommandLine, CliExit>;

// Reads the arguments after the program name, as raw bytes.
CliOutcome parse_command_line(const std::vector<std::string>& args);

// The usage text, each line ended by a line feed.
std::string usage_text();

// "Nuvex Viduv {version}" and a line feed.
std::string version_line();

}  // namespace folimo::app
