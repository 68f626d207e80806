#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "folimo/cli.h"

int main(int argc, char** argv) {
  using namespace folimo::app;
  std::vector<std::string> args(argv + 1, argv + argc);
  CliOutcome outcome = parse_command_line(args);
  if (auto* exit = std::get_if<CliExit>(&outcome)) {
    std::fputs(exit->out.c_str(), stdout);
    std::fputs(exit->err.c_str(), stderr);
    return exit->status;
  }
  // Start-up beyond the command line comes with the window.
  std::fputs("nuwrite: the window is not built yet\n", stderr);
  return 0;
}
