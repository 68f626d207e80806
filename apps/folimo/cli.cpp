#include "folimo/cli.h"

#include <fmt/format.h>

#include "base/utf8.h"
#include "folimo/build_info.h"

namespace folimo::app {
namespace {

namespace utf8 = base::utf8;

constexpr const char* kControlError = "nuwrite: --control needs a port number from 1 to 65535{}\n";
constexpr const char* kUnicodeError = "nuwrite: argument {} is not valid Unicode: {}\n";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A port: an optional "+", then decimal digits, fitting 16 bits, not 0.
std::optional<uint16_t> parse_port(const std::string& s) {
  std::string_view v = s;
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  uint32_t n = 0;
  for (char c : v) {
    if (!is_ascii_digit(c)) return std::nullopt;
    n = n * 10 + static_cast<uint32_t>(c - '0');
    if (n > 65535) return std::nullopt;
  }
  if (n == 0) return std::nullopt;
  return static_cast<uint16_t>(n);
}

// Whether the argument after "--control" is taken as its value: not "-" alone
// and not "-" followed by something other than a digit.
bool takes_as_value(const std::string& next) {
  if (next == "-") return false;
  if (next.size() >= 2 && next[0] == '-' && !is_ascii_digit(next[1])) return false;
  return true;
}

// The value between double quotes with backslash escapes.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  size_t i = 0;
  while (i < s.size()) {
    auto d = utf8::decode(s, i);
    char32_t cp = d ? d->cp : 0xFFFD;
    size_t len = d ? d->len : 1;
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
          out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(cp));
        else
          utf8::append(out, cp);
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace

std::string usage_text() {
  return "nuwrite \u2014 the Nuvex Viduv desktop app\n"
         "\n"
         "USAGE:\n"
         "  nuwrite [--sample] [--control PORT] [FILE\u2026]\n"
         "\n"
         "OPTIONS:\n"
         "  --sample            open the sample document\n"
         "  --control PORT      start the localhost control server on PORT, for agents and scripts\n"
         "                      (protocol: docs/control-protocol.md)\n"
         "  --version           print the version\n"
         "  -h, --help          print this help\n";
}

std::string version_line() { return fmt::format("{} {}\n", kProductName, kVersionText); }

CliOutcome parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;

  // First pass: text arguments and raw paths. A raw argument is an error
  // only right after "--control".
  struct TextArg {
    std::string text;
  };
  std::vector<TextArg> text_args;
  for (size_t i = 0; i < args.size(); ++i) {
    if (utf8::is_valid(args[i])) {
      text_args.push_back({args[i]});
      continue;
    }
    bool after_control = i > 0 && utf8::is_valid(args[i - 1]) && args[i - 1] == "--control";
    if (after_control)
      return CliExit{2, "", fmt::format(fmt::runtime(kUnicodeError), i + 1, utf8::to_valid_lossy(args[i]))};
    cl.raw_paths.push_back(args[i]);
  }

  // Second pass: options act as soon as they are met.
  std::optional<std::optional<std::string>> control_failure;  // set: failed; inner: the bad value
  for (size_t i = 0; i < text_args.size(); ++i) {
    const std::string& a = text_args[i].text;
    if (a == "-h" || a == "--help") return CliExit{0, usage_text(), ""};
    if (a == "--version") return CliExit{0, version_line(), ""};
    if (a == "--sample") {
      cl.sample = true;
    } else if (a == "--control") {
      if (i + 1 < text_args.size() && takes_as_value(text_args[i + 1].text)) {
        const std::string& value = text_args[++i].text;
        if (auto port = parse_port(value))
          cl.control_port = *port;
        else
          control_failure = std::optional<std::string>(value);
      } else {
        control_failure = std::optional<std::string>();
      }
    } else {
      cl.files.push_back(a);
    }
  }

  if (control_failure) {
    std::string suffix = *control_failure ? ", got " + quoted(**control_failure) : "";
    return CliExit{2, "", fmt::format(fmt::runtime(kControlError), suffix)};
  }
  return cl;
}

}  // namespace folimo::app
