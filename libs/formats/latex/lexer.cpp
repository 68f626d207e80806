// The LaTeX tokenizer: one pass over the source; environments whose bodies
// are not LaTeX text (verbatim, maths) are cut out whole.

#include "formats/latex/lexer.h"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "base/text.h"
#include "formats/latex.h"

namespace folimo::formats::latex {
namespace {

using K = Tok::Kind;

constexpr size_t kMaxEnvName = 64;

constexpr std::array<std::string_view, 7> kVerbatimEnvs{"verbatim", "verbatim*", "Verbatim", "lstlisting",
                                                        "minted",   "alltt",     "comment"};
constexpr std::array<std::string_view, 16> kMathEnvs{
    "equation", "equation*", "align",   "align*",   "alignat",  "alignat*",  "gather", "gather*",
    "multline", "multline*", "flalign", "flalign*", "eqnarray", "eqnarray*", "math",   "displaymath"};

bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

class Lexer {
 public:
  explicit Lexer(std::string_view src) : s_(src) {}

  std::vector<Tok> run() {
    const size_t n = s_.size();
    while (pos_ < n) {
      char c = s_[pos_];
      switch (c) {
        case '\\':
          backslash();
          break;
        case '{':
          push(K::Open);
          ++pos_;
          break;
        case '}':
          push(K::Close);
          ++pos_;
          break;
        case '~':
          push(K::Tilde);
          ++pos_;
          break;
        case '&':
          push(K::Amp);
          ++pos_;
          break;
        case '$':
          if (pos_ + 1 < n && s_[pos_ + 1] == '$') {
            pos_ += 2;
            push(K::Math, until("$$"), true);
          } else {
            ++pos_;
            push(K::Math, until("$"), false);
          }
          break;
        case '%': {
          size_t nl = s_.find('\n', pos_);
          pos_ = nl == std::string_view::npos ? n : nl + 1;
          while (pos_ < n && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
          break;
        }
        case ' ':
        case '\t':
        case '\r':
        case '\n':
          white();
          break;
        default: {
          size_t e = s_.find_first_of(" \t\n\r$%&\\{}~", pos_);
          if (e == std::string_view::npos) e = n;
          text(s_.substr(pos_, e - pos_));
          pos_ = e;
        }
      }
    }
    return std::move(toks_);
  }

 private:
  void push(K k, std::string t = {}, bool display = false) { toks_.push_back(Tok{k, std::move(t), display}); }

  void text(std::string_view t) {
    if (!toks_.empty() && toks_.back().kind == K::Text)
      toks_.back().text += t;
    else
      push(K::Text, std::string(t));
  }

  std::string until(std::string_view term) {
    size_t at = s_.find(term, pos_);
    std::string out(s_.substr(pos_, at == std::string_view::npos ? std::string_view::npos : at - pos_));
    pos_ = at == std::string_view::npos ? s_.size() : at + term.size();
    return out;
  }

  std::optional<std::string> env_name() {
    size_t p = pos_;
    while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
    if (p >= s_.size() || s_[p] != '{') return std::nullopt;
    size_t close = s_.find('}', p + 1);
    if (close == std::string_view::npos || close - p - 1 > kMaxEnvName) return std::nullopt;
    pos_ = close + 1;
    return std::string(base::trim_white(s_.substr(p + 1, close - p - 1)));
  }

  // A run of white space: a paragraph break with two line feeds, else one space.
  void white() {
    size_t lf = 0;
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) {
      lf += s_[pos_] == '\n';
      ++pos_;
    }
    if (lf >= 2)
      push(K::Par);
    else
      text(" ");
  }

  void backslash() {
    const size_t n = s_.size();
    ++pos_;
    if (pos_ < n && ascii_letter(s_[pos_])) {
      size_t e = pos_;
      while (e < n && ascii_letter(s_[e])) ++e;
      if (e < n && s_[e] == '*') ++e;
      std::string name(s_.substr(pos_, e - pos_));
      pos_ = e;
      if (name == "begin") {
        auto env = env_name();
        if (!env) return push(K::Cmd, name);
        if (among(kVerbatimEnvs, *env)) {
          size_t nl = s_.find('\n', pos_);
          pos_ = nl == std::string_view::npos ? n : nl + 1;
          std::string body = until("\\end{" + *env + "}");
          if (*env != "comment") push(K::Verbatim, std::move(body));
        } else if (among(kMathEnvs, *env)) {
          push(K::Math, until("\\end{" + *env + "}"), *env != "math");
        } else {
          push(K::BeginEnv, *env);
        }
        return;
      }
      if (name == "end") {
        auto env = env_name();
        return env ? push(K::EndEnv, *env) : push(K::Cmd, name);
      }
      if (name == "verb" || name == "verb*") {
        if (pos_ >= n) return;
        auto d = base::char_at(s_, pos_);
        pos_ += d.len;
        if (u_isUAlphabetic(static_cast<UChar32>(d.cp)) || base::is_white_space(d.cp)) return;
        std::string delim;
        base::utf8::append(delim, d.cp);
        return push(K::Verb, until(delim));
      }
      push(K::Cmd, std::move(name));
      while (pos_ < n && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
      if (pos_ < n && s_[pos_] == '\n') {
        ++pos_;
        while (pos_ < n && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
        if (pos_ < n && s_[pos_] == '\n') {
          while (pos_ < n && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
          push(K::Par);
        }
      }
      return;
    }
    if (pos_ >= n) return;
    if (s_[pos_] == '(') {
      ++pos_;
      return push(K::Math, until("\\)"), false);
    }
    if (s_[pos_] == '[') {
      ++pos_;
      return push(K::Math, until("\\]"), true);
    }
    auto d = base::char_at(s_, pos_);
    push(K::Cmd, std::string(s_.substr(pos_, d.len)));
    pos_ += d.len;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::vector<Tok> toks_;
};

}  // namespace

std::vector<Tok> tokenize(std::string_view src) { return Lexer(src).run(); }

bool blank_text(const Tok& t) { return t.kind == K::Text && base::trim_white(t.text).empty(); }

std::string raw_text(Toks toks) {
  std::string out;
  for (const Tok& t : toks) {
    switch (t.kind) {
      case K::Cmd:
        if (auto s = text_symbol(t.text))
          out += *s;
        else if (t.text == "\\")
          out += ' ';
        else
          out += "\\" + t.text;
        break;
      case K::Text:
      case K::Math:
      case K::Verb:
        out += t.text;
        break;
      case K::Tilde:
        out += ' ';
        break;
      default:
        break;
    }
  }
  return std::string(base::trim_white(out));
}

std::vector<std::optional<size_t>> closers(std::u32string_view chars, char32_t open, char32_t close) {
  std::vector<std::optional<size_t>> out(chars.size());
  std::vector<size_t> stack;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == open) {
      stack.push_back(i);
    } else if (chars[i] == close && !stack.empty()) {
      out[stack.back()] = i;
      stack.pop_back();
    }
  }
  return out;
}

}  // namespace folimo::formats::latex
