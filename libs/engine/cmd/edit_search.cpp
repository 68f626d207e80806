#include "engine/cmd/edit_search.h"

#include <fmt/format.h>
#include <algorithm>

#include "base/utf8.h"
#include "engine/cmd/find_pattern.h"
#include "engine/regex.h"
#include "engine/session.h"

namespace folimo::engine::cmd::edit {

namespace {

// A piece of searched text taken from one paragraph, or a separator.
struct Seg {
  size_t at;  // position in the searched text
  size_t len;
  const doc::Path* path;
  size_t off;  // offset in the paragraph
  bool sep = false;
};

find_pattern::Options options_of(const FindState& f) {
  find_pattern::Options o;
  o.match_case = f.matchCase;
  o.whole_word = f.wholeWord;
  o.match_prefix = f.matchPrefix;
  o.match_suffix = f.matchSuffix;
  o.ignore_punct = f.ignorePunct;
  o.ignore_space = f.ignoreSpace;
  o.wildcards = f.wildcards;
  o.regex = f.regex;
  o.plain = !f.special;
  o.loose_arabic = f.looseArabic;
  return o;
}

bool next_sibling(const doc::Path& a, const doc::Path& b) {
  if (a.size() != b.size() || a.size() == 0) return false;
  for (size_t i = 0; i + 1 < a.size(); ++i)
    if (a.ix[i] != b.ix[i]) return false;
  return b.ix.back() == a.ix.back() + 1;
}

}  // namespace

std::expected<Search, CmdError> search_full(const Session& s, doc::StoryRef story, bool replacements) {
  Search out;
  const FindState& f = s.find;
  if (f.text.empty()) return out;
  auto opts = options_of(f);
  auto compiled = find_pattern::compile(f.text, opts);
  if (!compiled) return std::unexpected(CmdError::bad_params(compiled.error()));
  auto re = Regex::compile(compiled->pattern, compiled->ignore_case);
  if (!re) return std::unexpected(CmdError::bad_params(fmt::format("bad pattern: {}", re.error())));
  std::vector<find_pattern::Piece> pieces;
  if (replacements) pieces = find_pattern::parse_replace(f.with, opts);

  std::vector<doc::Path> paths = s.doc.para_paths(story);
  std::string text;
  std::vector<Seg> segs;
  std::vector<size_t> cuts;
  std::optional<std::string> failure;

  auto map_start = [&](size_t at) -> std::optional<doc::Pos> {
    auto it = std::upper_bound(segs.begin(), segs.end(), at, [](size_t v, const Seg& g) { return v < g.at; });
    if (it == segs.begin()) return std::nullopt;
    const Seg& g = *--it;
    if (at >= g.at + g.len) return std::nullopt;
    return doc::Pos{story, *g.path, g.off + (at - g.at)};
  };
  auto map_end = [&](size_t at) -> std::optional<doc::Pos> {
    auto it = std::lower_bound(segs.begin(), segs.end(), at, [](const Seg& g, size_t v) { return g.at + g.len < v; });
    if (it == segs.end() || at <= it->at) return std::nullopt;
    const Seg& g = *it;
    if (g.sep && at == g.at + g.len) return doc::Pos{story, g.path->with_last(g.path->last() + 1), 0};
    return doc::Pos{story, *g.path, g.off + (at - g.at)};
  };

  auto search_group = [&](size_t first, size_t last) -> bool {
    text.clear();
    segs.clear();
    cuts.assign(1, 0);
    for (size_t i = first; i <= last; ++i) {
      const doc::Paragraph* para = s.doc.para(story, paths[i]);
      if (!para) {
        cuts.push_back(text.size());
        continue;
      }
      size_t taken_to = 0;
      bool any = false;
      for (const doc::RunRange& r : para->run_ranges()) {
        if (r.end <= r.start || r.props->del || !base::utf8::is_char_boundary(para->text, r.start) ||
            !base::utf8::is_char_boundary(para->text, r.end))
          continue;
        if (any && r.start != taken_to) cuts.push_back(text.size());
        if (!any && r.start != 0) cuts.push_back(text.size());
        if (!segs.empty() && !segs.back().sep && segs.back().path == &paths[i] &&
            segs.back().off + segs.back().len == r.start)
          segs.back().len += r.end - r.start;
        else
          segs.push_back(Seg{text.size(), r.end - r.start, &paths[i], r.start});
        text.append(para->text, r.start, r.end - r.start);
        taken_to = r.end;
        any = true;
      }
      if (i < last) {
        if (taken_to < para->text.size()) cuts.push_back(text.size());
        segs.push_back(Seg{text.size(), 1, &paths[i], para->text.size(), true});
        text += para->section ? '\x1D' : '\r';
      } else if (!any) {
        // An empty paragraph alone: nothing to search.
      }
    }
    cuts.push_back(text.size());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      size_t from = cuts[c], to = cuts[c + 1];
      std::string_view stretch(text.data() + from, to - from);
      auto r = re->each_match(stretch, [&](const Regex::Match& m) {
        auto a = map_start(from + m.start);
        auto b = map_end(from + m.end);
        if (m.start == m.end) b = a;
        if (!a || !b) return true;
        Found found{*a, *b, std::nullopt};
        if (replacements) {
          auto group = [&](uint32_t n) -> std::optional<std::string_view> {
            if (n == 0 || n > m.groups.size() || !m.groups[n - 1]) return std::nullopt;
            return stretch.substr(m.groups[n - 1]->first, m.groups[n - 1]->second - m.groups[n - 1]->first);
          };
          found.replacement =
              find_pattern::expand(pieces, stretch.substr(m.start, m.end - m.start), group, s.copy_text);
        }
        out.found.push_back(std::move(found));
        if (out.found.size() >= kMaxMatches) {
          out.cut = true;
          return false;
        }
        return true;
      });
      if (!r) {
        failure = r.error();
        return false;
      }
      if (out.cut) return false;
    }
    return true;
  };

  for (size_t i = 0; i < paths.size();) {
    size_t j = i;
    if (compiled->crosses_paragraphs)
      while (j + 1 < paths.size() && next_sibling(paths[j], paths[j + 1])) ++j;
    if (!search_group(i, j)) break;
    i = j + 1;
  }
  if (failure) return std::unexpected(CmdError::failed(*failure));
  return out;
}

}  // namespace folimo::engine::cmd::edit
