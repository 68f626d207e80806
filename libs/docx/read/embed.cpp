// Parts the model does not describe, carried over byte for byte for the
// writer, and pictures copied into the document's media store.

#include "docx/read/embed.h"

#include <fmt/core.h>

#include "base/text.h"
#include "docx/log.h"

namespace folimo::docx::read {

namespace {

constexpr std::string_view kEmbedTarget = "folimo_docx::read::embed";
constexpr size_t kMaxEmbedded = 4096;
constexpr size_t kMaxRelsPerPart = 1024;
constexpr size_t kMaxRelIds = 64;
constexpr size_t kMaxStandalone = 1'048'576;

bool has_control(std::string_view s) { return s.find_first_of("\n\r\t") != std::string_view::npos; }

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else
      out += c;
  }
  return out + "\"";
}

std::shared_ptr<const doc::Bytes> bytes_of(std::string_view s) {
  return std::make_shared<const doc::Bytes>(s.begin(), s.end());
}

}  // namespace

bool Reader::keep_part(std::string_view name) {
  bool bad = has_control(name) ||
             (name.size() >= 5 && base::eq_ignore_ascii_case(name.substr(name.size() - 5), ".rels")) ||
             base::eq_ignore_ascii_case(name, "[Content_Types].xml") || base::eq_ignore_ascii_case(name, part);
  if (bad) {
    log::warn(kEmbedTarget, fmt::format("docx: not carrying part {} for an embedded object", quoted(name)));
    return false;
  }
  if (embedded.size() >= kMaxEmbedded && !embedded.contains(std::string(name))) {
    log::warn(kEmbedTarget,
              fmt::format("docx: more than {} parts for embedded objects; the rest are dropped", kMaxEmbedded));
    return false;
  }
  const std::string* data = pkg->get(name);
  if (!data) {
    log::warn(kEmbedTarget, fmt::format("docx: part {} of an embedded object is missing", name));
    return false;
  }
  if (!content_types) content_types = package::ContentTypes::read(*pkg);
  std::string ct = content_types->of(name).value_or("");
  if (ct.empty() || has_control(ct)) ct = "application/octet-stream";
  doc.passthrough.try_emplace(std::string(name), bytes_of(*data));
  embedded[std::string(name)] = package::ManifestEntry{std::move(ct), {}};
  return true;
}

bool Reader::keep_part_tree(std::string_view name) {
  if (embedded.contains(std::string(name))) return true;
  if (!keep_part(name)) return false;
  std::vector<std::string> stack{std::string(name)};
  while (!stack.empty()) {
    std::string cur = std::move(stack.back());
    stack.pop_back();
    std::vector<package::Rel> taken;
    for (const auto& rel : pkg->rels(cur).list) {
      if (taken.size() >= kMaxRelsPerPart) {
        log::warn(kEmbedTarget, fmt::format("docx: part {} has more than {} relationships; the rest are dropped", cur,
                                            kMaxRelsPerPart));
        break;
      }
      if (rel.id.empty() || rel.rel_type.empty() || rel.target.empty() || has_control(rel.id) ||
          has_control(rel.rel_type) || has_control(rel.target))
        continue;
      if (std::any_of(taken.begin(), taken.end(), [&](const package::Rel& r) { return r.id == rel.id; })) continue;
      if (rel.external || embedded.contains(rel.target)) {
        taken.push_back(rel);
        continue;
      }
      if (keep_part(rel.target)) {
        taken.push_back(rel);
        stack.push_back(rel.target);
      }
    }
    embedded[cur].rels = std::move(taken);
  }
  return true;
}

namespace embed {

bool rel_ids(const El& el, std::vector<std::string>& ids, size_t depth) {
  if (depth > kMaxDepth) return false;
  for (const auto& [k, v] : el.attrs) {
    if (!(k.starts_with("r:") || k == "o:relid")) continue;
    if (std::find(ids.begin(), ids.end(), v) != ids.end()) continue;
    if (ids.size() >= kMaxRelIds) return false;
    ids.push_back(v);
  }
  for (const El* c : el.els())
    if (!rel_ids(*c, ids, depth + 1)) return false;
  return true;
}

std::optional<std::string> standalone_xml(const El& el) {
  std::string x = el.to_xml();
  std::string decls;
  for (const auto& [prefix, uri] : xml::body_ns()) {
    if (!prefix.starts_with("xmlns:")) continue;
    std::string_view p = std::string_view(prefix).substr(6);
    static constexpr std::string_view kKnown[] = {"w",    "r",   "wp",  "a",   "c",   "pic", "mc",  "w14", "wpi", "w15",
                                                  "wp14", "wps", "wpg", "wpc", "dgm", "dsp", "m",   "v",   "o",   "w10",
                                                  "cx",   "cx1", "cx2", "cx3", "cx4", "cx5", "cx6", "cx7", "cx8"};
    if (std::find(std::begin(kKnown), std::end(kKnown), p) == std::end(kKnown)) continue;
    decls += fmt::format(" xmlns:{}=\"{}\"", p, xml::esc(uri));
  }
  x.insert(1 + el.name.size(), decls);
  if (x.size() > kMaxStandalone) return std::nullopt;
  return x;
}

}  // namespace embed

std::optional<base::Shared<doc::Embedded>> Reader::keep_embedded(const El& el, const Rels& rels,
                                                                 const std::vector<std::string>& more) {
  std::vector<std::string> ids;
  if (!embed::rel_ids(el, ids, 0)) return std::nullopt;
  doc::Embedded out;
  for (const auto& id : ids) {
    const auto* rel = rels.by_id(id);
    if (!rel) return std::nullopt;
    if (!rel->external && !keep_part_tree(rel->target)) return std::nullopt;
    out.refs.push_back(doc::EmbeddedRef{rel->id, rel->rel_type, rel->target, rel->external});
  }
  for (const auto& id : more) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
    const auto* rel = rels.by_id(id);
    if (!rel || rel->external || !keep_part_tree(rel->target)) continue;
    out.refs.push_back(doc::EmbeddedRef{rel->id, rel->rel_type, rel->target, false});
  }
  auto x = embed::standalone_xml(el);
  if (!x) return std::nullopt;
  out.xml = std::move(*x);
  return base::Shared<doc::Embedded>(std::move(out));
}

std::optional<std::string> Reader::media_for(const Rels& rels, std::string_view id) {
  const auto* rel = rels.by_id(id);
  if (!rel || rel->external) return std::nullopt;
  if (auto it = media_by_part.find(rel->target); it != media_by_part.end()) return it->second;
  const std::string* data = pkg->get(rel->target);
  if (!data) return std::nullopt;
  std::string_view seg = rel->target;
  if (auto p = seg.rfind('/'); p != std::string_view::npos) seg.remove_prefix(p + 1);
  std::string name;
  for (char c : seg)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')
      name += c;
  if (name.empty() || name.front() == '.') name = "image" + name;
  std::string candidate = name;
  auto dot = name.rfind('.');
  for (uint32_t n = 2; doc.media.contains(candidate); ++n)
    candidate = dot == std::string::npos ? fmt::format("{}_{}", name, n)
                                         : fmt::format("{}_{}.{}", name.substr(0, dot), n, name.substr(dot + 1));
  doc.media.emplace(candidate, bytes_of(*data));
  media_by_part.emplace(rel->target, candidate);
  return candidate;
}

}  // namespace folimo::docx::read
