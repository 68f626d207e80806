#include "docx/package.h"

#include <fmt/core.h>
#include <zip.h>

#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"

namespace folimo::docx::package {
namespace {

constexpr std::string_view kLog = "folimo_docx::package";

std::string_view strip_slashes(std::string_view s) {
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  return s;
}

std::vector<std::string_view> segments(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find('/', i);
    if (j == std::string_view::npos) j = s.size();
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string zip_err_text(zip_error_t* e) { return zip_error_strerror(e); }

}  // namespace

bool climbs_out(std::string_view name) {
  if (name.starts_with("\\")) return true;
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return true;
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    if (name.substr(i, j - i) == "..") return true;
    i = j + 1;
  }
  return false;
}

const Rel* Rels::by_id(std::string_view id) const {
  for (const Rel& r : list)
    if (r.id == id) return &r;
  return nullptr;
}

std::expected<Package, DocxError> Package::open(std::string_view archive) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(archive.data(), archive.size(), 0, &err);
  if (!src) {
    std::string m = zip_err_text(&err);
    zip_error_fini(&err);
    return std::unexpected(DocxError::invalid_zip(m));
  }
  std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(src, ZIP_RDONLY, &err));
  if (!za) {
    zip_source_free(src);
    std::string m = zip_err_text(&err);
    zip_error_fini(&err);
    return std::unexpected(DocxError::invalid_zip(m));
  }
  zip_error_fini(&err);
  zip_int64_t n = zip_get_num_entries(za.get(), 0);
  if (n < 0) return std::unexpected(DocxError::invalid_zip("unreadable central directory"));
  if (static_cast<uint64_t>(n) > kMaxEntries)
    return std::unexpected(DocxError::limit(fmt::format("{} zip entries", n)));

  Map parts;
  uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), i, ZIP_FL_ENC_STRICT, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
      base::log::warn(kLog, fmt::format("docx: skipping unreadable zip entry {}: {}", i, zip_strerror(za.get())));
      continue;
    }
    // Our own checks come before libzip reads anything.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
      base::log::warn(kLog,
                      fmt::format("docx: skipping unreadable zip entry {}: compression method {} is not supported", i,
                                  st.comp_method));
      continue;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      base::log::warn(kLog, fmt::format("docx: skipping unreadable zip entry {}: the entry is encrypted", i));
      continue;
    }
    std::string_view raw = st.name;
    if (!raw.empty() && (raw.back() == '/' || raw.back() == '\\')) continue;
    std::string name(strip_slashes(raw));
    if (climbs_out(name) || !base::utf8::is_valid(name)) {
      base::log::warn(kLog,
                      fmt::format("docx: skipping unreadable zip entry {}: the name {:?} is not a part name", i, raw));
      continue;
    }
    uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    if (declared > kMaxPartBytes)
      return std::unexpected(DocxError::limit(fmt::format("part {} declares {} bytes", name, declared)));
    std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(za.get(), i, 0));
    if (!f) {
      base::log::warn(kLog, fmt::format("docx: skipping unreadable zip entry {}: {}", i, zip_strerror(za.get())));
      continue;
    }
    uint64_t allowance = std::min(kMaxPartBytes, total >= kMaxPackageBytes ? 0 : kMaxPackageBytes - total);
    std::string data;
    data.reserve(static_cast<size_t>(std::min<uint64_t>(declared, kMaxReserve)));
    bool failed = false;
    char buf[65536];
    while (data.size() <= allowance) {
      uint64_t want = std::min<uint64_t>(sizeof buf, allowance + 1 - data.size());
      zip_int64_t got = zip_fread(f.get(), buf, want);
      if (got < 0) {
        base::log::warn(kLog, fmt::format("docx: zip entry {} unreadable: {}", name, zip_file_strerror(f.get())));
        failed = true;
        break;
      }
      if (got == 0) break;
      data.append(buf, static_cast<size_t>(got));
    }
    if (failed) continue;
    if (data.size() > allowance)
      return std::unexpected(DocxError::limit(fmt::format("part {} decompresses past the size limit", name)));
    total = std::min(kMaxPackageBytes * 2, total + data.size());
    parts[name] = std::move(data);
  }
  return Package(std::move(parts));
}

const std::string* Package::get(std::string_view name) const {
  name = strip_slashes(name);
  if (auto it = parts_.find(name); it != parts_.end()) return &it->second;
  for (const auto& [k, v] : parts_)
    if (base::eq_ignore_ascii_case(k, name)) return &v;
  return nullptr;
}

std::optional<std::expected<xml::El, DocxError>> Package::xml(std::string_view name) const {
  const std::string* b = get(name);
  if (!b) return std::nullopt;
  return xml::parse_ns(*b);
}

std::string rels_name(std::string_view source) {
  source = strip_slashes(source);
  size_t s = source.rfind('/');
  if (s == std::string_view::npos) return "_rels/" + std::string(source) + ".rels";
  return std::string(source.substr(0, s)) + "/_rels/" + std::string(source.substr(s + 1)) + ".rels";
}

std::string resolve_target(std::string_view source, std::string_view target) {
  source = strip_slashes(source);
  if (size_t h = target.find('#'); h != std::string_view::npos) target = target.substr(0, h);
  std::vector<std::string_view> segs;
  if (!target.starts_with("/")) {
    size_t s = source.rfind('/');
    if (s != std::string_view::npos) segs = segments(source.substr(0, s));
  }
  for (std::string_view seg : segments(target)) {
    if (seg == ".") continue;
    if (seg == "..") {
      if (!segs.empty()) segs.pop_back();
      continue;
    }
    segs.push_back(seg);
  }
  std::string out;
  for (size_t i = 0; i < segs.size(); ++i) {
    if (i) out += '/';
    out += segs[i];
  }
  return out;
}

Rels Package::rels(std::string_view source) const {
  std::string rn = rels_name(source);
  Rels out;
  const std::string* b = get(rn);
  if (!b) return out;
  auto root = xml::parse_ns(*b);
  if (!root) {
    base::log::warn(kLog, fmt::format("docx: ignoring unreadable relationships {}: {}", rn, root.error().message()));
    return out;
  }
  for (const xml::El* e : root->els()) {
    if (e->local() != "Relationship") continue;
    auto id = e->attr("Id");
    auto target = e->attr("Target");
    if (!id || !target) continue;
    Rel r;
    r.id = *id;
    r.rel_type = e->attr("Type").value_or("");
    auto mode = e->attr("TargetMode");
    r.external = mode && base::eq_ignore_ascii_case(*mode, "External");
    r.target = r.external ? std::string(*target) : resolve_target(source, *target);
    out.list.push_back(std::move(r));
  }
  return out;
}

ContentTypes ContentTypes::read(const Package& pkg) {
  ContentTypes ct;
  const std::string* b = pkg.get("[Content_Types].xml");
  if (!b) return ct;
  auto root = xml::parse_ns(*b);
  if (!root) {
    base::log::warn(kLog, fmt::format("docx: ignoring unreadable [Content_Types].xml: {}", root.error().message()));
    return ct;
  }
  for (const xml::El* e : root->els()) {
    auto key = e->attr("PartName");
    if (!key) key = e->attr("Extension");
    auto value = e->attr("ContentType");
    if (!key || !value) continue;
    std::string k = base::ascii_lower(strip_slashes(*key));
    auto& map = e->local() == "Override" ? ct.overrides : ct.defaults;
    map.emplace(std::move(k), std::string(*value));
  }
  return ct;
}

std::optional<std::string> ContentTypes::of(std::string_view part) const {
  std::string name = base::ascii_lower(strip_slashes(part));
  if (auto it = overrides.find(name); it != overrides.end()) return it->second;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  if (auto it = defaults.find(name.substr(dot + 1)); it != defaults.end()) return it->second;
  return std::nullopt;
}

bool rel_is(std::string_view type, std::string_view wanted) {
  if (type == wanted) return true;
  auto tail = [](std::string_view s) {
    size_t i = s.rfind('/');
    return i == std::string_view::npos ? s : s.substr(i + 1);
  };
  return tail(type) == tail(wanted);
}

std::string relative(std::string_view from, std::string_view to) {
  auto f = segments(from);
  auto t = segments(to);
  size_t ff = f.empty() ? 0 : f.size() - 1;  // folders of `from`
  size_t tf = t.empty() ? 0 : t.size() - 1;
  size_t common = 0;
  while (common < ff && common < tf && f[common] == t[common]) ++common;
  std::vector<std::string_view> out;
  for (size_t i = common; i < ff; ++i) out.push_back("..");
  for (size_t i = common; i < t.size(); ++i) out.push_back(t[i]);
  std::string s;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) s += '/';
    s += out[i];
  }
  if (!out.empty() && out[0].find(':') != std::string_view::npos) s = "./" + s;
  return s;
}

namespace {
bool stored_kind(std::string_view name) {
  std::string l = base::ascii_lower(name);
  for (std::string_view e : {".png", ".jpg", ".jpeg", ".gif", ".webp"})
    if (l.ends_with(e)) return true;
  return false;
}
}  // namespace

std::expected<std::string, DocxError> zip_entries(const std::vector<std::pair<std::string, std::string>>& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  auto fail = [&](std::string m) -> std::expected<std::string, DocxError> {
    zip_error_fini(&err);
    return std::unexpected(DocxError::invalid_zip(std::move(m)));
  };
  if (!src) return fail(zip_err_text(&err));
  zip_source_keep(src);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);
  std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(src, ZIP_TRUNCATE, &err));
  if (!za) return fail(zip_err_text(&err));
  constexpr zip_uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(za.get(), bytes.data(), bytes.size(), 0);
    if (!s) return fail(zip_strerror(za.get()));
    zip_int64_t idx = zip_file_add(za.get(), name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(s);
      return fail(zip_strerror(za.get()));
    }
    auto i = static_cast<zip_uint64_t>(idx);
    bool store = stored_kind(name);
    if (zip_set_file_compression(za.get(), i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 6) != 0 ||
        zip_file_set_dostime(za.get(), i, 0, kDosDate1980, 0) != 0 ||
        zip_file_set_external_attributes(za.get(), i, 0, ZIP_OPSYS_UNIX, (0100644u) << 16) != 0)
      return fail(zip_strerror(za.get()));
  }
  if (zip_close(za.get()) != 0) return fail(zip_strerror(za.get()));
  za.release();  // closed
  zip_stat_t st;
  if (zip_source_stat(src, &st) != 0 || zip_source_open(src) != 0)
    return fail(zip_error_strerror(zip_source_error(src)));
  std::string out(static_cast<size_t>(st.size), '\0');
  zip_int64_t got = zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  if (got < 0 || static_cast<uint64_t>(got) != st.size) return fail("cannot read the written archive");
  zip_error_fini(&err);
  return out;
}

namespace {
bool clean_field(std::string_view s) { return !s.empty() && s.find_first_of("\t\n\r") == std::string_view::npos; }

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (true) {
    size_t j = s.find(sep, i);
    if (j == std::string_view::npos) {
      out.push_back(s.substr(i));
      return out;
    }
    out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
}
}  // namespace

EmbeddedManifest EmbeddedManifest::parse(std::string_view bytes) {
  EmbeddedManifest m;
  std::string text = base::utf8::to_valid_lossy(bytes);
  std::vector<std::string_view> lines = split(text, '\n');
  for (std::string_view line : lines) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto f = split(line, '\t');
    if (f.size() == 3 && f[0] == "P") {
      if (!m.parts.contains(std::string(f[1])) && m.parts.size() < kManifestMaxParts)
        m.parts.emplace(std::string(f[1]), ManifestEntry{std::string(f[2]), {}});
    } else if (f.size() == 6 && f[0] == "R") {
      auto it = m.parts.find(std::string(f[1]));
      if (it == m.parts.end() || it->second.rels.size() >= kManifestMaxRels) continue;
      auto& rels = it->second.rels;
      if (std::any_of(rels.begin(), rels.end(), [&](const Rel& r) { return r.id == f[2]; })) continue;
      rels.push_back(Rel{std::string(f[2]), std::string(f[3]), std::string(f[4]), f[5] == "E"});
    }
  }
  return m;
}

std::string EmbeddedManifest::to_bytes() const {
  std::string out;
  for (const auto& [name, e] : parts)
    if (clean_field(name) && clean_field(e.content_type)) out += fmt::format("P\t{}\t{}\n", name, e.content_type);
  for (const auto& [name, e] : parts)
    for (const Rel& r : e.rels)
      if (clean_field(r.id) && clean_field(r.rel_type) && clean_field(r.target))
        out += fmt::format("R\t{}\t{}\t{}\t{}\t{}\n", name, r.id, r.rel_type, r.target, r.external ? "E" : "I");
  return out;
}

}  // namespace folimo::docx::package
