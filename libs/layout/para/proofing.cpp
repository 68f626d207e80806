#include "layout/para/proofing.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::layout::para {

std::u32string upper_mapping(char32_t c) {
  icu::UnicodeString s{UChar32(c)};
  s.toUpper(icu::Locale::getRoot());
  std::u32string out;
  for (int32_t i = 0; i < s.length();) {
    UChar32 u = s.char32At(i);
    out.push_back(char32_t(u));
    i += U16_LENGTH(u);
  }
  return out;
}

namespace {
// Whether the formatting upper-cases the character.
bool uppercases(const doc::ResolvedChar& rc, char32_t c) {
  if (c >= U'a' && c <= U'z') return rc.caps || rc.smallCaps;
  if (rc.caps) return c >= 0xB5;
  if (rc.smallCaps) return c >= 0xAA && c <= 0x1EBFF && u_isULowercase(UChar32(c));
  return false;
}
}  // namespace

std::vector<ProofRun> proof_runs(const doc::Document& doc, const doc::Paragraph& p, const doc::CharProps* table_chr) {
  std::vector<ProofRun> out;
  size_t o = 0;
  for (const auto& run : p.runs) {
    doc::ResolvedChar rc = doc.styles.resolve_char_in(p.props.style, table_chr, run.props);
    out.push_back(
        {o, o + run.len, proof::ProofLang::from_tag(rc.lang), rc.hidden || rc.noProof || rc.link.has_value()});
    o += run.len;
  }
  return out;
}

std::string proof_text(const doc::Paragraph& p) {
  std::string out;
  out.reserve(p.text.size());
  std::string_view t = p.text;
  size_t run = 0, run_end = p.runs.empty() ? 0 : p.runs[0].len;
  for (size_t i = 0; i < t.size();) {
    size_t n = base::utf8::next_char_start(t, i) - i;
    if (n == 0) n = 1;
    while (run < p.runs.size() && run_end <= i) {
      ++run;
      if (run < p.runs.size()) run_end += p.runs[run].len;
    }
    const doc::CharProps& props = run < p.runs.size() ? p.runs[run].props : p.mark;
    if (t.substr(i, n) == doc::kAnchor || props.del)
      out.append(n, kRemoved);
    else
      out.append(t.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<proof::Issue> paragraph_issues(const doc::Paragraph& p, const std::vector<ProofRun>& runs,
                                           const ProofOptions& o, bool enabled) {
  if (base::trim_white(p.text).empty() || p.text.size() > kMaxProofBytes) return {};
  std::string t = proof_text(p);
  std::vector<proof::LangRange> langs;
  for (const auto& r : runs)
    if (!r.skip) langs.push_back({r.start, r.end, r.lang});
  auto found = proof::check_text_with(t, langs, o.ignore_uppercase, o.ignore_numbers, o.ignore_internet, enabled);
  std::erase_if(found, [&](const proof::Issue& i) {
    return std::any_of(runs.begin(), runs.end(),
                       [&](const ProofRun& r) { return r.skip && r.start < i.end && i.start < r.end; });
  });
  return found;
}

proof::ProofLang lang_at(const std::vector<ProofRun>& runs, size_t offset) {
  auto it = std::partition_point(runs.begin(), runs.end(), [&](const ProofRun& r) { return r.end <= offset; });
  if (it != runs.end() && it->start <= offset) return it->lang;
  return {};
}

char32_t caps_char(const doc::ResolvedChar& rc, char32_t c) {
  if (!uppercases(rc, c)) return c;
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  std::u32string u = upper_mapping(c);
  return u.empty() ? c : u[0];
}

void push_caps(const doc::ResolvedChar& rc, char32_t c, std::string& out) {
  if (!uppercases(rc, c)) {
    base::utf8::append(out, c);
    return;
  }
  for (char32_t u : upper_mapping(c)) base::utf8::append(out, u);
}

bool is_caps_word(std::string_view word) {
  for (size_t i = 0; i < word.size();) {
    auto d = base::utf8::decode(word, i);
    if (!d) {
      ++i;
      continue;
    }
    char32_t c = d->cp;
    i += d->len;
    if (c >= U'A' && c <= U'Z') continue;
    if (c >= U'a' && c <= U'z') return false;
    if (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC)) {
      if (c >= 0x1F400 || !u_hasBinaryProperty(UChar32(c), UCHAR_UPPERCASE)) return false;
    }
  }
  return true;
}

}  // namespace folimo::layout::para
