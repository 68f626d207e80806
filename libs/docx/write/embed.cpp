#include "docx/write/embed.h"

#include <fmt/core.h>

#include "base/text.h"
#include "base/utf8.h"

namespace folimo::docx::write::embed {

namespace {

std::string_view as_view(const doc::Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

constexpr std::string_view kCustomXmlType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
constexpr std::string_view kFontTableType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable";

std::vector<std::string> split_tabs(std::string_view line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t t = line.find('\t', start);
    out.emplace_back(line.substr(start, t == std::string_view::npos ? std::string_view::npos : t - start));
    if (t == std::string_view::npos) break;
    start = t + 1;
  }
  return out;
}

}  // namespace

std::vector<std::string> kept_lines(const doc::Document& d, std::string_view key, size_t max_lines) {
  std::vector<std::string> out;
  auto it = d.passthrough.find(std::string(key));
  if (it == d.passthrough.end() || !it->second) return out;
  std::string text = base::utf8::to_valid_lossy(as_view(*it->second));
  size_t start = 0;
  while (start < text.size() && out.size() < max_lines) {
    size_t nl = text.find('\n', start);
    std::string_view line(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out.emplace_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

EmbedWriter::EmbedWriter(const doc::Document& d) : kept_(d.passthrough) {
  if (const doc::Bytes* m = kept(package::kManifestName)) manifest_ = package::EmbeddedManifest::parse(as_view(*m));
  for (std::string_view n :
       {"word/document.xml", "word/styles.xml", "word/numbering.xml", "word/settings.xml", "word/theme/theme1.xml",
        "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml", "word/commentsextended.xml",
        "word/commentsids.xml", "word/commentsextensible.xml", "[content_types].xml", "word/vbaproject.bin"})
    used_.emplace(n);
  if (!d.sources.empty()) {
    used_.emplace("customxml/item1.xml");
    used_.emplace("customxml/itemprops1.xml");
  }
  for (const std::string& line : kept_lines(d, "folimo:vbaProject.related")) {
    size_t t = line.find('\t');
    if (t == std::string::npos) continue;
    size_t e = line.find('\t', t + 1);
    used_.insert(base::ascii_lower(std::string_view(line).substr(t + 1, e == std::string::npos ? e : e - t - 1)));
  }
}

const doc::Bytes* EmbedWriter::kept(std::string_view name) const {
  auto it = kept_.find(std::string(name));
  return it == kept_.end() || !it->second ? nullptr : it->second.get();
}

void EmbedWriter::reserve_media(const std::vector<std::string>& files) {
  for (const auto& f : files) used_.insert(base::ascii_lower("word/media/" + f));
}

bool EmbedWriter::reserved(std::string_view n) {
  if (n.size() > 4 && n.ends_with(".rels")) return true;
  if (n.starts_with("docprops/") && !n.starts_with("docprops/thumbnail.")) return true;
  if (n.starts_with("_rels/")) return true;
  return n.size() > 10 && (n.starts_with("word/header") || n.starts_with("word/footer")) && n.ends_with(".xml");
}

std::string EmbedWriter::alloc(std::string_view wanted) {
  std::string base(wanted);
  // Safe form: a kept name that would leave the package folder gets a plain one.
  if (reserved(base::ascii_lower(base)) || base.empty() || package::climbs_out(base) ||
      base.find('\0') != std::string::npos || !base::utf8::is_valid(base))
    base = "word/embeddings/part.xml";
  std::string lower = base::ascii_lower(base);
  if (!reserved(lower) && used_.insert(lower).second) return base;
  size_t slash = base.rfind('/');
  size_t seg = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = base.rfind('.');
  std::string stem = base, ext;
  if (dot != std::string::npos && dot > seg) {
    stem = base.substr(0, dot);
    ext = base.substr(dot);
  }
  uint32_t& n = counters_.try_emplace(base, 1).first->second;
  for (;;) {
    if (n < UINT32_MAX) ++n;
    std::string cand = fmt::format("{}_{}{}", stem, n, ext);
    std::string cl = base::ascii_lower(cand);
    if (!reserved(cl) && used_.insert(cl).second) return cand;
    if (n == UINT32_MAX) return cand;  // every number taken: cannot happen within the part limits
  }
}

std::string EmbedWriter::fresh(std::string_view prefix, std::string_view suffix) {
  for (uint32_t n = 1;; ++n) {
    std::string cand = fmt::format("{}{}{}", prefix, n, suffix);
    std::string cl = base::ascii_lower(cand);
    if (!reserved(cl) && used_.insert(cl).second) return cand;
    if (n == UINT32_MAX) return cand;
  }
}

std::vector<std::string> EmbedWriter::fresh_set(const std::vector<std::string_view>& prefixes,
                                                std::string_view suffix) {
  for (uint32_t n = 1;; ++n) {
    std::vector<std::string> out;
    bool ok = true;
    for (auto p : prefixes) {
      out.push_back(fmt::format("{}{}{}", p, n, suffix));
      std::string cl = base::ascii_lower(out.back());
      if (reserved(cl) || used_.contains(cl)) {
        ok = false;
        break;
      }
    }
    if (ok || n == UINT32_MAX) {
      for (const auto& o : out) used_.insert(base::ascii_lower(o));
      return out;
    }
  }
}

bool EmbedWriter::available(std::string_view name) const {
  return manifest_.parts.contains(std::string(name)) && kept(name);
}

uint64_t EmbedWriter::tree_cost(const std::vector<std::string>& roots) const {
  std::vector<std::string> stack(roots.rbegin(), roots.rend());
  std::reverse(stack.begin(), stack.end());
  std::set<std::string> visited;
  uint64_t cost = 0;
  auto add = [&](uint64_t v) { cost = cost > UINT64_MAX - v ? UINT64_MAX : cost + v; };
  while (!stack.empty()) {
    std::string n = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(n).second || visited.size() > kMaxTreeParts) continue;
    const doc::Bytes* b = kept(n);
    add(b ? b->size() : 0);
    add(4096);
    if (auto it = manifest_.parts.find(n); it != manifest_.parts.end())
      for (const auto& r : it->second.rels)
        if (!r.external) stack.push_back(r.target);
  }
  return cost;
}

std::optional<std::string> EmbedWriter::copy_tree(const std::string& root, std::map<std::string, std::string>& copied,
                                                  std::vector<size_t>& indices) {
  if (auto it = copied.find(root); it != copied.end()) return it->second;
  if (!manifest_.parts.contains(root) || !kept(root)) return std::nullopt;
  std::string root_name = alloc(root);
  copied[root] = root_name;
  std::vector<std::string> stack{root};
  while (!stack.empty()) {
    std::string n = std::move(stack.back());
    stack.pop_back();
    auto m = manifest_.parts.find(n);
    const doc::Bytes* bytes = kept(n);
    auto nn = copied.find(n);
    if (m == manifest_.parts.end() || !bytes || nn == copied.end()) continue;
    const std::string new_name = nn->second;
    PartRels rels;
    for (const auto& r : m->second.rels) {
      if (r.external) {
        rels.add_with_id(r.id, r.rel_type, r.target, true);
        continue;
      }
      auto t = copied.find(r.target);
      if (t == copied.end()) {
        if (!manifest_.parts.contains(r.target) || !kept(r.target)) continue;
        t = copied.emplace(r.target, alloc(r.target)).first;
        stack.push_back(r.target);
      }
      rels.add_with_id(r.id, r.rel_type, package::relative(new_name, t->second), false);
    }
    indices.push_back(parts.size());
    const std::string& ct = m->second.content_type;
    parts.push_back(
        {new_name, std::string(as_view(*bytes)), ct.empty() ? "application/octet-stream" : ct, std::move(rels)});
  }
  return root_name;
}

void EmbedWriter::font_table(PartRels& doc_rels) {
  std::map<std::string, std::string> own;
  std::vector<size_t> idx;
  if (auto n = copy_tree("word/fontTable.xml", own, idx))
    doc_rels.add(kFontTableType, package::relative("word/document.xml", *n), false);
}

void EmbedWriter::roots(std::string_view key, char owner, bool custom_xml, PartRels& rels) {
  auto it = kept_.find(std::string(key));
  if (it == kept_.end() || !it->second) return;
  std::string text = base::utf8::to_valid_lossy(as_view(*it->second));
  size_t start = 0, lines = 0;
  while (start < text.size() && lines < kMaxRootLines) {
    size_t nl = text.find('\n', start);
    std::string_view line(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    start = nl == std::string::npos ? text.size() : nl + 1;
    ++lines;
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto f = split_tabs(line);
    if (f.size() != 3 || f[0].size() != 1 || f[0][0] != owner) continue;
    if (custom_xml && !package::rel_is(f[1], kCustomXmlType)) continue;
    std::vector<size_t> idx;
    auto n = copy_tree(f[2], copied_, idx);
    if (!n) continue;
    rels.add(f[1], owner == 'D' ? package::relative("word/document.xml", *n) : *n, false);
  }
}

void EmbedWriter::custom_xml_rels(char owner, PartRels& rels) { roots("folimo:customXml.roots", owner, true, rels); }
void EmbedWriter::unmodelled_rels(char owner, PartRels& rels) { roots("folimo:unmodelled.roots", owner, false, rels); }

}  // namespace folimo::docx::write::embed
