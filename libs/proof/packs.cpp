#include "proof/packs.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>

#include "base/text.h"
#include "platform/folders.h"
#include "proof/generation.h"
#include "proof/hp.h"
#include "proof/uni.h"

namespace folimo::proof::packs {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFallbackRoot = "https://packs.nuwrite.app/packs/proofing/v1";
// The pack server's list of packs. No pack files are published for this build,
// so the list is empty and every install answers "not available".
constexpr std::string_view kEmbeddedManifest = R"({
  "schema": 1,
  "collection": "none published for this build",
  "root": "https://packs.nuwrite.app/packs/proofing/v1",
  "root_status": "files are fetched over HTTPS and verified by size and SHA-256 before use",
  "packs": []
})";

struct Cache {
  std::shared_mutex lock;
  std::optional<Installed> installed;
};
Cache& cache() {
  static auto* c = new Cache;
  return *c;
}

struct Workers {
  std::mutex lock;
  std::map<std::string, hp::Worker*, std::less<>> by_locale;
};
Workers& workers() {
  static auto* w = new Workers;
  return *w;
}

std::optional<std::string> str(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
std::optional<uint64_t> size_of(const nlohmann::json& o) {
  auto it = o.find("size");
  if (it == o.end() || !it->is_number_unsigned()) {
    if (it != o.end() && it->is_number_integer() && it->get<int64_t>() >= 0) return uint64_t(it->get<int64_t>());
    return std::nullopt;
  }
  return it->get<uint64_t>();
}

template <class F>
auto with_installed(F f) {
  {
    std::shared_lock l(cache().lock);
    if (cache().installed) return f(*cache().installed);
  }
  Installed fresh = scan();
  std::unique_lock l(cache().lock);
  if (!cache().installed) cache().installed = std::move(fresh);
  return f(*cache().installed);
}

}  // namespace

std::expected<Manifest, std::string> parse_manifest(std::string_view text) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  auto fail = [](std::string m) { return std::unexpected(std::move(m)); };
  if (!j.is_object() || !j.contains("packs") || !j["packs"].is_array()) return fail("no packs");
  Manifest m;
  for (const auto& p : j["packs"]) {
    if (!p.is_object() || !p.contains("files") || !p["files"].is_array()) return fail("no files");
    Entry e;
    for (const auto& f : p["files"]) {
      if (!f.is_object()) return fail("missing name");
      auto name = str(f, "name");
      if (!name) return fail("missing name");
      auto size = size_of(f);
      if (!size) return fail("size");
      auto sha = str(f, "sha256");
      if (!sha) return fail("missing sha256");
      e.files.push_back({*name, *sha, *size});
    }
    if (!p.contains("name")) return fail("name");
    for (auto [key, field] : {std::pair{"locale", &e.locale}, std::pair{"route", &e.route}}) {
      auto v = str(p, key);
      if (!v) return fail(std::string("missing ") + key);
      *field = *v;
    }
    const auto& n = p["name"];
    if (!n.is_object()) return fail("missing en");
    auto en = str(n, "en");
    if (!en) return fail("missing en");
    auto ar = str(n, "ar");
    if (!ar) return fail("missing ar");
    e.name_en = *en;
    e.name_ar = *ar;
    auto spdx = str(p, "spdx");
    if (!spdx) return fail("missing spdx");
    e.spdx = *spdx;
    if (!p.contains("offered") || !p["offered"].is_boolean()) return fail("offered");
    e.offered = p["offered"].get<bool>();
    e.hold = str(p, "hold");
    auto attr = str(p, "attribution");
    if (!attr) return fail("missing attribution");
    e.attribution = *attr;
    auto size = size_of(p);
    if (!size) return fail("size");
    e.size = *size;
    m.packs.push_back(std::move(e));
  }
  if (m.packs.size() > kMaxPacks) return fail("too many packs");
  auto root = str(j, "root");
  if (!root) return fail("missing root");
  m.root = *root;
  return m;
}

const Manifest& manifest() {
  static const Manifest* m = [] {
    auto parsed = parse_manifest(kEmbeddedManifest);
    auto* out = new Manifest(parsed ? std::move(*parsed) : Manifest{std::string(kFallbackRoot), {}});
    // Dictionaries of the download catalogue are routed like packs once
    // installed; they can never be installed as packs.
    if (auto cat = dict_download::catalog())
      for (const auto& l : cat->languages) {
        bool known =
            std::any_of(out->packs.begin(), out->packs.end(), [&](const Entry& e) { return e.locale == l.code; });
        if (known || out->packs.size() >= kMaxPacks) continue;
        Entry e;
        e.locale = l.code;
        e.route = base::ascii_lower(std::string_view(l.code).substr(0, l.code.find('-')));
        e.name_en = l.name_en;
        e.name_ar = l.name_ar;
        e.spdx = l.license;
        e.attribution = "LibreOffice dictionaries";
        e.hold = "Use the LibreOffice dictionary download catalog.";
        for (const auto& f : l.files) {
          e.files.push_back({f.name, f.sha256, f.bytes});
          e.size += f.bytes;
        }
        out->packs.push_back(std::move(e));
      }
    return out;
  }();
  return *m;
}

std::string root() {
  std::string r = manifest().root;
  while (!r.empty() && r.back() == '/') r.pop_back();
  return r;
}

std::optional<PackId> route(std::string_view subtag) {
  if (subtag.empty()) return std::nullopt;
  std::string key = base::ascii_lower(subtag);
  return with_installed([&](const Installed& in) -> std::optional<PackId> {
    auto it = in.routes.find(key);
    if (it == in.routes.end()) return std::nullopt;
    return it->second;
  });
}

std::optional<PackId> route_tag(std::string_view tag) {
  std::string t(tag);
  std::replace(t.begin(), t.end(), '_', '-');
  auto direct = with_installed([&](const Installed& in) -> std::optional<PackId> {
    for (const auto& l : in.locales)
      if (base::eq_ignore_ascii_case(l, t)) {
        const auto& ps = manifest().packs;
        for (size_t i = 0; i < ps.size() && i < 256; ++i)
          if (ps[i].locale == l) return PackId(i);
        return std::nullopt;
      }
    return std::nullopt;
  });
  if (direct) return direct;
  return route(std::string_view(t).substr(0, t.find('-')));
}

std::optional<fs::path> packs_dir() {
  auto s = platform::settings_dir();
  if (!s) return std::nullopt;
  return *s / "proofing/packs";
}

std::optional<std::pair<std::string, uint64_t>> file_digest(const fs::path& p, uint64_t limit) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::vector<char> buf(65536);
  uint64_t total = 0;
  while (total < limit && in) {
    in.read(buf.data(), std::streamsize(std::min<uint64_t>(buf.size(), limit - total)));
    auto n = in.gcount();
    if (n <= 0) break;
    EVP_DigestUpdate(ctx, buf.data(), size_t(n));
    total += uint64_t(n);
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  EVP_DigestFinal_ex(ctx, md, &len);
  EVP_MD_CTX_free(ctx);
  if (in.bad()) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < len; ++i) {
    hex += kHex[md[i] >> 4];
    hex += kHex[md[i] & 15];
  }
  return std::make_pair(hex, total);
}

bool link_on_path(const fs::path& p) {
  std::error_code ec;
  for (fs::path q = p; !q.empty(); q = q.parent_path()) {
    if (fs::is_symlink(q, ec)) return true;
    if (q == q.parent_path()) break;
  }
  return false;
}

bool folder_matches(const std::vector<FileEntry>& files, const fs::path& folder) {
  std::error_code ec;
  if (fs::is_symlink(folder, ec)) return false;
  if (!fs::is_regular_file(folder / "pack.json", ec)) return false;
  for (const auto& f : files) {
    fs::path p = folder / f.name;
    if (fs::is_symlink(p, ec)) return false;
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != f.size || ec) return false;
    auto d = file_digest(p, f.size + 1);
    if (!d || d->second != f.size || d->first != f.sha256) return false;
  }
  return true;
}

Installed scan() {
  Installed out;
  const auto& ps = manifest().packs;
  if (auto dir = packs_dir()) {
    std::error_code ec;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      auto e = std::find_if(ps.begin(), ps.end(), [&](const Entry& x) { return x.locale == name; });
      if (e == ps.end() || !e->offered || !folder_matches(e->files, it->path())) continue;
      out.locales.push_back(name);
      size_t pos = size_t(e - ps.begin());
      if (pos < 256 && !out.routes.contains(e->route)) out.routes[e->route] = PackId(pos);
    }
  }
  if (auto cat = dict_download::catalog())
    for (const auto& l : cat->languages) {
      if (dict_download::installed(l) != dict_download::InstallState::Complete) continue;
      auto e = std::find_if(ps.begin(), ps.end(), [&](const Entry& x) { return x.locale == l.code; });
      if (e == ps.end() || e - ps.begin() >= 256) continue;
      if (std::find(out.locales.begin(), out.locales.end(), l.code) == out.locales.end()) out.locales.push_back(l.code);
      std::string route = base::ascii_lower(std::string_view(l.code).substr(0, l.code.find('-')));
      if (!out.routes.contains(route)) out.routes[route] = PackId(e - ps.begin());
    }
  std::stable_sort(out.locales.begin(), out.locales.end());
  out.locales.erase(std::unique(out.locales.begin(), out.locales.end()), out.locales.end());
  return out;
}

bool is_installed(std::string_view locale) {
  return with_installed(
      [&](const Installed& in) { return std::find(in.locales.begin(), in.locales.end(), locale) != in.locales.end(); });
}

std::vector<std::string> installed_locales() {
  return with_installed([](const Installed& in) { return in.locales; });
}

void refresh() {
  {
    std::unique_lock l(cache().lock);
    cache().installed.reset();
  }
  if (auto dir = packs_dir()) clean_stale(*dir);
  DICTIONARY_GENERATION.fetch_add(1);
}

bool generic_valid(std::string_view word) {
  if (word.empty()) return false;
  size_t n = 0;
  bool alpha = false;
  for (size_t i = 0; i < word.size();) {
    auto d = base::char_at(word, i);
    char32_t c = d.cp;
    if (++n > 64 || uni::is_white(c) || uni::is_control(c) || (c >= '0' && c <= '9') ||
        (c >= 0x80 && uni::is_numeric(c)))
      return false;
    bool ascii_punct =
        (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
    if (ascii_punct && c != '\'') return false;
    alpha |= uni::is_letter(c);
    i += d.len;
  }
  return alpha;
}

hp::Worker* worker_for(std::string_view locale) {
  std::lock_guard l(workers().lock);
  if (auto it = workers().by_locale.find(locale); it != workers().by_locale.end()) return it->second;
  auto dir = packs_dir();
  if (!dir) return nullptr;
  hp::Spec spec{std::string(locale), {std::string(locale)}, {*dir / std::string(locale)}, {}, std::nullopt,
                generic_valid,       std::nullopt,          hp::SpellKind::Other};
  hp::Worker* w = hp::spawn(std::move(spec));
  if (w) workers().by_locale.emplace(std::string(locale), w);
  return w;
}

std::optional<bool> check(PackId id, std::string_view word) {
  const auto& ps = manifest().packs;
  if (id >= ps.size() || !is_installed(ps[id].locale)) return std::nullopt;
  hp::Worker* w = worker_for(ps[id].locale);
  if (!w) return std::nullopt;
  return w->check(word);
}

}  // namespace folimo::proof::packs
