#include "ui/i18n/catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "base/utf8.h"
#include "dialogs/bidi.h"

namespace folimo::ui {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

struct Unescaped {
  std::string text;
  std::string problem;
};

Unescaped unescape(std::string_view f) {
  Unescaped out;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '\\') {
      out.text.push_back(f[i]);
      continue;
    }
    if (i + 1 == f.size()) {
      out.problem = "trailing backslash; use \\\\ for a literal backslash";
      return out;
    }
    char c = f[++i];
    if (c == 'n')
      out.text.push_back('\n');
    else if (c == 't')
      out.text.push_back('\t');
    else if (c == '\\')
      out.text.push_back('\\');
    else {
      // The escaped character in full, even when it is not ASCII.
      size_t end = base::utf8::next_char_start(f, i);
      out.problem = fmt::format("unknown escape \\{}; use \\n, \\t or \\\\", f.substr(i, end - i));
      return out;
    }
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::vector<std::string> placeholder_names(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.emplace_back(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  return out;
}

Catalog::Parsed Catalog::parse(std::string_view text) {
  Parsed out;
  std::set<std::pair<std::string, std::string>> seen;
  size_t line_no = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '#') continue;
    if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }))
      continue;
    auto problem = [&](std::string_view msg) { out.problems.push_back(fmt::format("line {}: {}", line_no, msg)); };
    std::vector<std::string_view> fields;
    size_t fpos = 0;
    while (true) {
      size_t tab = line.find('\t', fpos);
      fields.push_back(line.substr(fpos, tab == std::string_view::npos ? std::string_view::npos : tab - fpos));
      if (tab == std::string_view::npos) break;
      fpos = tab + 1;
    }
    if (fields.size() != 3) {
      problem("expected `context<TAB>source<TAB>translation`");
      continue;
    }
    Unescaped parts[3];
    bool bad = false;
    for (int i = 0; i < 3 && !bad; ++i) {
      parts[i] = unescape(fields[static_cast<size_t>(i)]);
      if (!parts[i].problem.empty()) {
        problem(parts[i].problem);
        bad = true;
      }
    }
    if (bad) continue;
    Entry e{std::move(parts[0].text), std::move(parts[1].text), std::move(parts[2].text)};
    if (e.source.empty() || e.translation.empty()) {
      problem("source and translation must be nonempty");
      continue;
    }
    if (!e.context.empty() && e.context != kContextTemplate && e.context != kContextPreview) {
      problem(fmt::format("unknown context \"{}\"; use one of [\"{}\", \"{}\"] or leave the first column empty",
                          e.context, kContextPreview, kContextTemplate));
      continue;
    }
    auto a = placeholder_names(e.source), b = placeholder_names(e.translation);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a != b) {
      problem("placeholders differ from the English source");
      continue;
    }
    if (ends_with(e.source, kEllipsis) != ends_with(e.translation, kEllipsis)) {
      problem("trailing ellipsis differs from the English source");
      continue;
    }
    if (!seen.insert({e.context, e.source}).second) {
      out.problems.push_back(fmt::format("line {}: duplicate key \"{}\" / \"{}\"", line_no, e.context, e.source));
      continue;
    }
    if (e.context.empty())
      out.catalog.plain.emplace(std::move(e.source), std::move(e.translation));
    else
      out.catalog.context[e.context].emplace(std::move(e.source), std::move(e.translation));
  }
  return out;
}

std::string Catalog::display_order(std::string_view translation) {
  std::string marker = "NuvexFormatSlot";
  while (translation.find(marker) != std::string_view::npos) marker += "X";
  auto names = placeholder_names(translation);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string s(translation);
  for (size_t i = 0; i < names.size(); ++i) replace_all(s, "{" + names[i] + "}", fmt::format("{}{}X", marker, i));
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t nl = s.find('\n', pos);
    out += nuvex::dialogs::bidi::visual_string(
        std::string_view(s).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos), true);
    if (nl == std::string::npos) break;
    out += '\n';
    pos = nl + 1;
  }
  for (size_t i = names.size(); i-- > 0;) replace_all(out, fmt::format("{}{}X", marker, i), "{" + names[i] + "}");
  return out;
}

void Catalog::arabic_display_order() {
  for (auto& [k, v] : plain) v = display_order(v);
  for (auto& [c, table] : context)
    for (auto& [k, v] : table) v = display_order(v);
}

const std::string* Catalog::find(std::string_view source) const {
  auto it = plain.find(source);
  return it == plain.end() ? nullptr : &it->second;
}

const std::string* Catalog::find_context(std::string_view ctx, std::string_view source) const {
  auto c = context.find(ctx);
  if (c == context.end()) return nullptr;
  auto it = c->second.find(source);
  return it == c->second.end() ? nullptr : &it->second;
}

}  // namespace folimo::ui
