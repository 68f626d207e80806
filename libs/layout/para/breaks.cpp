#include "layout/para/breaks.h"

#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <set>

#include "base/utf8.h"
#include "doc/cluster.h"
#include "layout/kinsoku.h"
#include "proof/proof.h"

namespace folimo::layout::para {

namespace {

// The shown text and, per kept character, (its end in the shown text, its end in the paragraph).
struct Visible {
  std::string text;
  std::vector<std::pair<size_t, size_t>> map;
  bool identity = true;

  std::optional<size_t> to_para(size_t off) const {
    if (identity) return off;
    auto it = std::lower_bound(map.begin(), map.end(), off, [](const auto& e, size_t o) { return e.first < o; });
    if (it != map.end() && it->first == off) return it->second;
    return std::nullopt;
  }
};

Visible visible_of(std::string_view text, const std::vector<ByteRange>& left_out) {
  Visible v;
  if (left_out.empty()) {
    v.text = std::string(text);
    return v;
  }
  v.identity = false;
  size_t r = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = std::max<size_t>(base::utf8::next_char_start(text, i) - i, 1);
    while (r < left_out.size() && left_out[r].second <= i) ++r;
    bool out = r < left_out.size() && left_out[r].first <= i && i < left_out[r].second;
    if (!out) {
      v.text.append(text.substr(i, n));
      v.map.emplace_back(v.text.size(), i + n);
    }
    i += n;
  }
  return v;
}

bool alnum(char32_t c) {
  return (c < 0x80 && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) ||
         u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool has_myanmar(std::string_view t) {
  for (size_t i = 0; i < t.size();) {
    auto d = base::utf8::decode(t, i);
    if (!d) {
      ++i;
      continue;
    }
    char32_t c = d->cp;
    if ((c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F)) return true;
    i += d->len;
  }
  return false;
}

}  // namespace

std::vector<size_t> line_breaks(std::string_view text, std::vector<size_t>* slashes) {
  std::vector<size_t> out;
  if (text.empty()) return out;
  UErrorCode err = U_ZERO_ERROR;
  // ICU walks the UTF-8 text directly and answers byte offsets.
  UText* ut = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &err);
  if (U_FAILURE(err)) return out;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), err));
  if (U_SUCCESS(err)) {
    it->setText(ut, err);
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
      size_t o = size_t(p);
      if (o < text.size() && o > 0 && text[o - 1] == '/') {
        auto d = base::utf8::decode(text, o);
        if (d && alnum(d->cp)) {
          if (slashes) slashes->push_back(o);
          continue;
        }
      }
      bool hard = it->getRuleStatus() >= UBRK_LINE_HARD;
      if (hard && o >= text.size()) continue;
      out.push_back(o);
    }
  }
  utext_close(ut);
  return out;
}

void set_break_opportunities(ParaLayout& pl, std::string_view text) {
  Visible v = visible_of(text, pl.left_out);
  std::vector<size_t> slashes;
  std::vector<size_t> br = line_breaks(v.text, &slashes);
  if (has_myanmar(v.text)) {
    auto my = doc::cluster::myanmar_breaks(v.text);
    br.insert(br.end(), my.begin(), my.end());
  }
  std::sort(br.begin(), br.end());
  br.erase(std::unique(br.begin(), br.end()), br.end());
  kinsoku::apply(v.text, br, pl.rp.kinsoku, pl.rp.wordWrap);
  std::vector<size_t> set;
  for (size_t o : br)
    if (auto p = v.to_para(o)) set.push_back(*p);
  std::sort(set.begin(), set.end());
  for (auto& c : pl.clusters)
    c.break_after =
        std::binary_search(set.begin(), set.end(), c.end) || c.kind.is(ClKindTag::Tab) || c.kind.is(ClKindTag::Object);
  std::vector<size_t> long_set;
  for (size_t o : slashes)
    if (auto p = v.to_para(o)) long_set.push_back(*p);
  for (auto& c : pl.clusters) c.long_break = std::binary_search(long_set.begin(), long_set.end(), c.end);
}

void set_hyphenation_points(ParaLayout& pl, std::string_view text, const doc::Document* doc,
                            const std::vector<ProofRun>& runs) {
  Visible v = visible_of(text, pl.left_out);
  std::vector<size_t> points;
  std::string_view t = v.text;
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (uint8_t(t[i]) == 0xC2 && uint8_t(t[i + 1]) == 0xAD) points.push_back(i + 2);
  bool autoh = doc && doc->settings.autoHyphenation && !pl.rp.suppressHyphens && !proof::vi::looks_vietnamese(t);
  if (autoh) {
    auto word_char = [](char32_t c) {
      return (c < 0x80 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) || c == 0x27 || c == 0x2019 ||
             (c >= 0xAA && u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC));
    };
    size_t i = 0;
    while (i < t.size()) {
      auto d = base::utf8::decode(t, i);
      size_t n = d ? d->len : 1;
      if (!d || !word_char(d->cp)) {
        i += n;
        continue;
      }
      size_t ws = i;
      std::vector<size_t> starts;
      bool rtl = false;
      while (i < t.size()) {
        auto e = base::utf8::decode(t, i);
        if (!e || !word_char(e->cp)) break;
        auto dir = u_charDirection(UChar32(e->cp));
        rtl |= dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
        starts.push_back(i);
        i += e->len;
      }
      std::string_view word = t.substr(ws, i - ws);
      if (starts.size() < kMinHyphenWord || rtl || proof::vi::is_vietnamese_word(word)) continue;
      if (!doc->settings.hyphenateCaps && is_caps_word(word)) continue;
      proof::ProofLang lang;
      if (auto po = v.to_para(starts.size() > 1 ? starts[1] : i))
        lang = lang_at(runs, *po - (starts.size() > 1 ? starts[1] - ws : i - ws));
      for (size_t ci : proof::hyphen::hyphen_points_in(word, {5, 2, 2, true}, lang))
        if (ci > 0 && ci < starts.size()) points.push_back(starts[ci]);
    }
  }
  std::vector<size_t> mapped;
  for (size_t p : points)
    if (auto q = v.to_para(p)) mapped.push_back(*q);
  std::sort(mapped.begin(), mapped.end());
  pl.hyph_after.clear();
  for (size_t i = 0; i < pl.clusters.size(); ++i) {
    Cluster& c = pl.clusters[i];
    if (!(c.kind.is(ClKindTag::Text) || c.kind.is(ClKindTag::Marker))) continue;
    if (std::binary_search(mapped.begin(), mapped.end(), c.end)) {
      pl.hyph_after.push_back(uint32_t(i));
      c.break_after = true;
    }
  }
}

}  // namespace folimo::layout::para
