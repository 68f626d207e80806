#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "folimo/cli.h"

using folimo::app::CliExit;
using folimo::app::CommandLine;
using folimo::app::parse_command_line;

namespace {

const std::string kNeedsPort = "nuwrite: --control needs a port number from 1 to 65535";

CliExit exit_of(const std::vector<std::string>& args) {
  auto r = parse_command_line(args);
  EXPECT_TRUE(std::holds_alternative<CliExit>(r));
  return std::holds_alternative<CliExit>(r) ? std::get<CliExit>(r) : CliExit{};
}

CommandLine run_of(const std::vector<std::string>& args) {
  auto r = parse_command_line(args);
  EXPECT_TRUE(std::holds_alternative<CommandLine>(r));
  return std::holds_alternative<CommandLine>(r) ? std::get<CommandLine>(r) : CommandLine{};
}

struct Ran {
  int status;
  std::string out, err;
};

// Runs the real program with raw argument bytes.
Ran run_program(const std::vector<std::string>& args) {
  int out_pipe[2], err_pipe[2];
  EXPECT_EQ(pipe(out_pipe), 0);
  EXPECT_EQ(pipe(err_pipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    std::vector<char*> argv;
    std::string exe = NUWRITE_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  auto drain = [](int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
  };
  Ran r;
  r.out = drain(out_pipe[0]);
  r.err = drain(err_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(CommandLine, ControlPortErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--control"}, kNeedsPort + "\n"},
      {{"--control", "0"}, kNeedsPort + ", got \"0\"\n"},
      {{"--control", "65536"}, kNeedsPort + ", got \"65536\"\n"},
      {{"--control", "-5"}, kNeedsPort + ", got \"-5\"\n"},
      {{"--control", "abc"}, kNeedsPort + ", got \"abc\"\n"},
      {{"--control", "+"}, kNeedsPort + ", got \"+\"\n"},
      {{"--control", "--sample"}, kNeedsPort + "\n"},
      {{"--control", "-"}, kNeedsPort + "\n"},
      {{"--control", "a\"b\\c\n"}, kNeedsPort + ", got \"a\\\"b\\\\c\\n\"\n"},
      // A bad value is not cleared by a later good one.
      {{"--control", "x", "--control", "8080"}, kNeedsPort + ", got \"x\"\n"},
      // The last failure is the one reported.
      {{"--control", "x", "--control", "y"}, kNeedsPort + ", got \"y\"\n"},
  };
  for (const auto& c : cases) {
    CliExit e = exit_of(c.args);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.err, c.err);
    EXPECT_EQ(e.out, "");
  }
}

TEST(CommandLine, GoodArguments) {
  CommandLine a = run_of({"--control", "+8080"});
  EXPECT_EQ(a.control_port, 8080);

  CommandLine b = run_of({"--control", "8080", "--control", "9090", "--sample", "a.docx", "--foo", "b.odt"});
  EXPECT_EQ(b.control_port, 9090);
  EXPECT_TRUE(b.sample);
  EXPECT_EQ(b.files, (std::vector<std::string>{"a.docx", "--foo", "b.odt"}));

  CommandLine c =
      run_of({"bad\xFF"
              "name.txt",
              "ok.txt"});
  EXPECT_EQ(c.files, (std::vector<std::string>{"ok.txt"}));
  EXPECT_EQ(c.raw_paths, (std::vector<std::string>{"bad\xFF"
                                                   "name.txt"}));
  EXPECT_FALSE(c.sample);
  EXPECT_FALSE(c.control_port.has_value());
}

TEST(CommandLine, HelpAndVersionActWhereTheyStand) {
  CliExit help = exit_of({"--control", "x", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, folimo::app::usage_text());

  CliExit version = exit_of({"--version", "--help"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, folimo::app::version_line());

  // Not valid Unicode right after --control wins even over a later --help.
  CliExit uni = exit_of({"--sample", "--control", "p\xFFq", "--help"});
  EXPECT_EQ(uni.status, 2);
  EXPECT_EQ(uni.err, "nuwrite: argument 3 is not valid Unicode: p\uFFFDq\n");
}

TEST(Program, VersionHelpAndErrorsFromTheRealExecutable) {
  Ran v = run_program({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("Nuvex Viduv ", 0), 0u);
  EXPECT_EQ(v.out.back(), '\n');

  Ran h = run_program({"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("  nuwrite [--sample] [--control PORT] [FILE\u2026]\n"), std::string::npos);
  EXPECT_NE(h.out.find("\n                      (protocol: docs/control-protocol.md)\n"), std::string::npos);

  Ran bad = run_program({"--control", "0"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, kNeedsPort + ", got \"0\"\n");

  Ran raw = run_program({"--control", "\xC3"});
  EXPECT_EQ(raw.status, 2);
  EXPECT_EQ(raw.err, "nuwrite: argument 2 is not valid Unicode: \uFFFD\n");

  Ran none = run_program({});
  EXPECT_EQ(none.status, 0);
}
