#include "engine/cmd/text_codes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "base/utf8.h"
#include "doc/encoding.h"
#include "engine/cmd/editing.h"
#include "engine/cmd/mod.h"
#include "engine/cmd/text.h"
#include "engine/p.h"
#include "engine/session.h"

namespace folimo::engine::cmd::text {

using doc::Pos;

namespace {

constexpr std::array<uint16_t, 10> kAnsiPages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
constexpr std::array<uint16_t, 6> kOemPages = {437, 737, 850, 852, 857, 866};
constexpr size_t kMaxCodeDigits = 7;
constexpr size_t kMaxHexDigits = 6;

bool acceptable(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return false;
  if (c == 0xFFFC || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
  return true;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string code_text(char32_t c) { return fmt::format("{:04X}", static_cast<uint32_t>(c)); }

template <size_t N>
std::expected<uint16_t, CmdError> page_param(const Json& params, std::string_view key, uint16_t fallback,
                                             const std::array<uint16_t, N>& accepted) {
  const Json* v = p::get(params, key);
  if (!v || !v->is_number()) return fallback;
  double d = v->get<double>();
  if (std::isnan(d) || d < 0) return fallback;
  double t = std::trunc(d);
  auto it = std::find_if(accepted.begin(), accepted.end(), [&](uint16_t pg) { return pg == t; });
  if (it == accepted.end())
    return std::unexpected(CmdError::bad_params(fmt::format("{} must be one of [{}]", key, fmt::join(accepted, ", "))));
  return *it;
}

std::string string_literal(std::string_view s) { return Json(s).dump(); }

CmdResult replace_range(Session& s, const Pos& a, const Pos& b, char32_t c, bool as_code) {
  s.sel = Selection{a, b};
  s.typing.reset();
  std::string text;
  if (as_code)
    text = code_text(c);
  else
    base::utf8::append(text, c);
  if (auto r = insert_text(s, text, true); !r) return std::unexpected(r.error());
  return sel_result(s);
}

}  // namespace

std::optional<char32_t> alt_code_char(std::string_view code, uint16_t ansi, uint16_t oem) {
  if (code.empty() || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::string_view digits = code.substr(std::min(code.find_first_not_of('0'), code.size()));
  if (digits.empty() || digits.size() > kMaxCodeDigits) return std::nullopt;
  uint32_t v = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (v == 0) return std::nullopt;
  char32_t c = 0;
  if (v < 256) {
    uint8_t byte = static_cast<uint8_t>(v);
    c = code.front() == '0' ? doc::encoding::windows_byte(ansi, byte) : doc::encoding::oem_byte(oem, byte);
    if (c < 0x20) return std::nullopt;
  } else {
    c = v;
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
  }
  if (c == 0xFFFC || c == 0xFFFD || (c >= 0x7F && c <= 0x9F)) return std::nullopt;
  return c;
}

std::optional<char32_t> hex_char(std::string_view text) {
  if (text.empty() || text.size() > kMaxHexDigits || !std::all_of(text.begin(), text.end(), is_hex))
    return std::nullopt;
  uint32_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v, 16);
  if (!acceptable(v)) return std::nullopt;
  return static_cast<char32_t>(v);
}

std::pair<uint16_t, uint16_t> windows_code_pages(std::optional<std::string_view> locale) {
  if (!locale) return {1252, 437};
  std::vector<std::string> pieces(1);
  for (char c : *locale) {
    if (c == '-' || c == '_' || c == '.' || c == '@')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  std::string lang = pieces[0];
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lang.size() != 2) return {1252, 437};
  std::string region, script;
  auto letters = [](const std::string& p) {
    return std::all_of(p.begin(), p.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  };
  for (size_t i = 1; i < pieces.size(); ++i) {
    std::string p = pieces[i];
    if (region.empty() && p.size() == 2 && letters(p))
      for (char c : p) region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (script.empty() && p.size() == 4 && letters(p))
      for (char c : p) script += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  auto in = [&](std::initializer_list<std::string_view> l) { return std::find(l.begin(), l.end(), lang) != l.end(); };
  if (lang == "en") return {1252, region.empty() || region == "US" ? uint16_t{437} : uint16_t{850}};
  if (in({"ca", "da", "de", "es", "eu", "fi", "fo", "fr", "ga", "gl", "is", "it", "nb", "nl", "nn", "no", "pt", "sv"}))
    return {1252, 850};
  if (in({"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"})) return {1250, 852};
  if (lang == "sr")
    return script == "latn" ? std::pair<uint16_t, uint16_t>{1250, 852} : std::pair<uint16_t, uint16_t>{1251, 437};
  if (in({"ru", "uk", "be", "bg"})) return {1251, 866};
  if (lang == "mk") return {1251, 437};
  if (lang == "el") return {1253, 737};
  if (lang == "az")
    return script == "cyrl" ? std::pair<uint16_t, uint16_t>{1251, 866} : std::pair<uint16_t, uint16_t>{1254, 857};
  if (lang == "tr") return {1254, 857};
  if (lang == "he") return {1255, 437};
  if (in({"ar", "fa", "ur"})) return {1256, 437};
  if (in({"et", "lv", "lt"})) return {1257, 437};
  if (lang == "vi") return {1258, 437};
  if (lang == "th") return {874, 437};
  return {1252, 437};
}

CmdResult type_code(Session& s, const Json& params) {
  auto code = p::req_str(params, "code");
  if (!code) return std::unexpected(code.error());
  auto ansi = page_param(params, "ansi", 1252, kAnsiPages);
  if (!ansi) return std::unexpected(ansi.error());
  uint16_t oem_default = windows_code_pages(session::system_locale()).second == 850 ? 850 : 437;
  auto oem = page_param(params, "oem", oem_default, kOemPages);
  if (!oem) return std::unexpected(oem.error());
  auto c = alt_code_char(*code, *ansi, *oem);
  if (!c) return std::unexpected(CmdError::failed(fmt::format("{} isn't a character code", string_literal(*code))));
  std::string ch;
  base::utf8::append(ch, *c);
  auto r = insert(s, Json{{"text", ch}});
  if (r && r->is_object()) (*r)["char"] = ch;
  return r;
}

CmdResult toggle_unicode(Session& s, const Json&) {
  auto [a, b] = s.sel.ordered();
  if (a.story != b.story || a.path != b.path)
    return std::unexpected(CmdError::failed("select a character code in one paragraph"));
  const doc::Paragraph* para = s.doc.para(a.story, a.path);
  if (!para) return std::unexpected(CmdError::failed("no paragraph at the caret"));
  const std::string& t = para->text;
  auto boundary = [&](size_t off) { return off == t.size() || (off < t.size() && base::utf8::decode(t, off)); };
  if (a == b) {
    size_t c = a.off;
    if (!boundary(c)) return std::unexpected(CmdError::failed("the caret isn't on a character boundary"));
    size_t start = c;
    while (start > 0 && c - start < kMaxHexDigits && is_hex(t[start - 1])) --start;
    for (size_t from = start; from < c; ++from) {
      auto ch = hex_char(std::string_view(t).substr(from, c - from));
      if (!ch) continue;
      size_t at = from;
      if (at >= 2 && (t[at - 2] == 'U' || t[at - 2] == 'u') && t[at - 1] == '+') at -= 2;
      return replace_range(s, Pos{a.story, a.path, at}, a, *ch, false);
    }
    if (c > 0) {
      size_t prev = base::utf8::prev_char_start(t, c);
      auto d = base::utf8::decode(t, prev);
      if (d && prev + d->len == c && acceptable(d->cp))
        return replace_range(s, Pos{a.story, a.path, prev}, a, d->cp, true);
    }
    return std::unexpected(CmdError::failed("no character or code before the caret"));
  }
  if (b.off > t.size() || !boundary(a.off) || !boundary(b.off))
    return std::unexpected(CmdError::failed("the caret isn't on a character boundary"));
  std::string_view sel = std::string_view(t).substr(a.off, b.off - a.off);
  std::string_view digits = sel;
  if (digits.size() >= 2 && (digits[0] == 'U' || digits[0] == 'u') && digits[1] == '+') digits.remove_prefix(2);
  if (auto ch = hex_char(digits)) return replace_range(s, a, b, *ch, false);
  auto d = base::utf8::decode(sel, 0);
  if (d && d->len == sel.size() && acceptable(d->cp)) return replace_range(s, a, b, d->cp, true);
  return std::unexpected(CmdError::failed("select a character code (like 00E9) or one character"));
}

}  // namespace folimo::engine::cmd::text
