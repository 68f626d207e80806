#include "engine/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <system_error>

#include <fmt/format.h>
#include <unicode/unistr.h>

#include "base/text.h"
#include "base/utf8.h"
#include "doc/json/document_json.h"
#include "docx/crypt.h"
#include "docx/entry.h"
#include "docx/fonts.h"
#include "docx/read.h"
#include "engine/cmd/references.h"
#include "engine/file_access.h"
#include "engine/io/safe_save.h"
#include "engine/io_ext.h"
#include "engine/io_seams.h"
#include "fonts/fontdb.h"
#include "fonts/fontdb/user.h"

namespace folimo::engine::io {

namespace fs = std::filesystem;
using file_access::Fd;

namespace {

std::string sys_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// "{path}: {error}", the path shown with invalid UTF-8 replaced.
std::string path_error(std::string_view path, std::string_view error) {
  return fmt::format("{}: {}", base::utf8::to_valid_lossy(path), error);
}

std::string open_error(std::string_view path, const file_access::OpenError& e) {
  return e.refused ? e.text : path_error(path, e.text);
}

enum class Kind { None, Zip, Ole, Rtf };

Kind content_kind(std::string_view b) {
  if (b.size() >= 4 && b.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return Kind::Zip;
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Kind::Ole;
  if (b.size() >= 5 && b.substr(0, 5) == "{\\rtf") return Kind::Rtf;
  return Kind::None;
}

Kind expected_kind(std::string_view ext) {
  if (ext == "doc" || ext == "dot") return Kind::Ole;
  if (ext == "rtf") return Kind::Rtf;
  if (docx::flavor::from_ext(ext)) return Kind::Zip;
  return Kind::None;
}

bool is_word_ext(std::string_view ext) { return ext == "doc" || ext == "dot" || docx::flavor::from_ext(ext); }

void finish(doc::Document& d) {
  d.ensure_nonempty();
  cmd::references::refresh_date_fields(d);
}

// Fonts embedded in the document join the font database; installed faces of
// the same families are loaded first and keep precedence over them.
void load_embedded_fonts(const doc::Document& d) {
  std::vector<std::vector<uint8_t>> fonts;
  for (const std::string& f : docx::fonts::embedded_fonts(d)) {
    auto plain = fonts::decode_font_file(std::span(reinterpret_cast<const uint8_t*>(f.data()), f.size()));
    if (plain) fonts.push_back(std::move(*plain));
  }
  if (fonts.empty()) return;
  fonts::FontDb& db = fonts::FontDb::global();
  if (db.add_document_fonts(std::move(fonts)) > 0) db.fonts_changed();
}

// Reads at most `max` bytes from the descriptor.
std::expected<std::string, int> read_fd(int fd, uint64_t max, size_t hint) {
  std::string out;
  out.reserve(std::min<uint64_t>(hint, max));
  std::array<char, 65536> buf;
  while (out.size() < max) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), max - out.size()));
    ssize_t n = ::read(fd, buf.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    out.append(buf.data(), static_cast<size_t>(n));
  }
  return out;
}

std::expected<std::string, std::string> plain_text_doc_error(std::string_view name, std::string_view ext) {
  if (!ext.empty())
    return std::unexpected(fmt::format("{}: unsupported format `.{}` (not a document or text file)", name, ext));
  return std::unexpected(fmt::format("{}: not a document or text file Nuvex Viduv can open", name));
}

std::expected<Opened, std::string> text_import(std::string_view bytes, const doc::SectionProps& section) {
  auto d = io_seams::txt_import(bytes);
  if (!d) return std::unexpected(d.error());
  d->lastSection = section;
  return Opened{std::move(*d), false};
}

std::string percent_decode(std::string_view s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = hex(s[i + 1]), l = hex(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::expected<void, std::string> check_roots(std::string_view path, bool write) {
  if (file_access::RootsRef roots = file_access::current()) return file_access::check(*roots, path, write);
  return {};
}

}  // namespace

std::string extension(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == last.size()) return {};
  return base::ascii_lower(last.substr(dot + 1));
}

Password::Password(Password&& o) noexcept : text_(std::move(o.text_)) { o.text_.clear(); }

Password& Password::operator=(Password&& o) noexcept {
  if (this != &o) {
    docx::crypt::wipe(text_);
    text_ = std::move(o.text_);
    o.text_.clear();
  }
  return *this;
}

Password::~Password() { docx::crypt::wipe(text_); }

geom::Region default_region() {
  geom::Region r;
  r.language = "en";
  r.country = "US";
  return r;
}

doc::SectionProps default_section(const geom::Region& region) {
  doc::SectionProps s;
  geom::PaperSize paper = region.paper();
  s.pageW = paper.w;
  s.pageH = paper.h;
  s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 72;
  s.header = s.footer = 36;
  s.gutter = 0;
  s.columns = doc::Columns{};
  s.columns.count = 1;
  s.columns.space = 36;
  return s;
}

std::expected<doc::Document, std::string> open_bytes(std::string_view name, std::string_view bytes) {
  auto r = open_bytes_in(name, bytes, std::nullopt, default_region());
  if (!r) return std::unexpected(r.error());
  return std::move(r->doc);
}

std::expected<doc::Document, std::string> open_path(std::string_view path) {
  auto r = open_path_in(path, std::nullopt, default_region());
  if (!r) return std::unexpected(r.error());
  return std::move(r->doc);
}

std::expected<Opened, std::string> open_binary_doc(std::string_view bytes, std::optional<std::string_view> password) {
  auto r = io_seams::read_binary_doc(bytes, password);
  if (!r) {
    switch (r.error().kind) {
      case io_seams::DocbinError::Kind::PasswordRequired:
        return std::unexpected(std::string(kPasswordRequired));
      case io_seams::DocbinError::Kind::WrongPassword:
        return std::unexpected(std::string(kWrongPassword));
      case io_seams::DocbinError::Kind::Other:
        return std::unexpected(r.error().text);
    }
  }
  return Opened{std::move(r->first), r->second};
}

std::expected<Opened, std::string> open_by_content(std::string_view name, std::string_view ext, std::string_view bytes,
                                                   std::optional<std::string_view> password,
                                                   const doc::SectionProps& section) {
  std::expected<Opened, std::string> r;
  switch (content_kind(bytes)) {
    case Kind::Ole:
      if (docx::crypt::is_encrypted(bytes)) {
        auto d = docx::read_with_password(bytes, password);
        if (!d) return std::unexpected(d.error().message());
        r = Opened{std::move(*d), true};
      } else {
        r = open_binary_doc(bytes, password);
        if (!r) {
          const std::string& e = r.error();
          if (e.find(kPasswordRequired) != std::string::npos || e.find(kWrongPassword) != std::string::npos) return r;
          return std::unexpected(fmt::format("{}: not a document Nuvex Viduv can open ({})", name, e));
        }
      }
      break;
    case Kind::Zip: {
      auto d = docx::read::read(bytes);
      if (!d)
        return std::unexpected(fmt::format("{}: not a document Nuvex Viduv can open ({})", name, d.error().message()));
      r = Opened{std::move(*d), false};
      break;
    }
    case Kind::Rtf: {
      auto d = io_seams::rtf_import(bytes);
      if (!d) return std::unexpected(d.error());
      r = Opened{std::move(*d), false};
      break;
    }
    case Kind::None: {
      auto text = io_seams::txt_is_text(bytes);
      if (!text) return std::unexpected(text.error());
      if (!*text) return std::unexpected(plain_text_doc_error(name, ext).error());
      r = text_import(bytes, section);
      if (!r) return r;
      break;
    }
  }
  finish(r->doc);
  return r;
}

std::expected<Opened, std::string> open_bytes_in(std::string_view name, std::string_view bytes,
                                                 std::optional<std::string_view> password, const geom::Region& region) {
  doc::SectionProps section = default_section(region);
  std::string ext = extension(name);
  std::expected<Opened, std::string> r;
  if (ext.empty()) {
    r = open_by_content(name, ext, bytes, password, section);
  } else if (is_word_ext(ext) && docx::crypt::is_encrypted(bytes)) {
    auto d = docx::read_with_password(bytes, password);
    if (!d) return std::unexpected(d.error().message());
    r = Opened{std::move(*d), true};
    finish(r->doc);
  } else if (Kind k = content_kind(bytes), want = expected_kind(ext);
             k != Kind::None && want != Kind::None && k != want) {
    r = open_by_content(name, ext, bytes, password, section);
  } else if (ext == "doc" || ext == "dot") {
    r = open_binary_doc(bytes, password);
    if (r) finish(r->doc);
  } else if (ext == "txt" || ext == "text") {
    r = text_import(bytes, section);
    if (r) finish(r->doc);
  } else if (ext == "json") {
    auto d = doc::document_from_text(bytes);
    if (!d) return std::unexpected(fmt::format("{}: {}", name, d.error().message()));
    d->normalize_runs();
    r = Opened{std::move(*d), false};
    finish(r->doc);
  } else if (io_ext::Opened o = io_ext::open(ext, bytes, section)) {
    if (!*o) return std::unexpected(o->error());
    r = Opened{std::move(**o), false};
    finish(r->doc);
  } else {
    r = open_by_content(name, ext, bytes, password, section);
  }
  if (r) load_embedded_fonts(r->doc);
  return r;
}

std::expected<Opened, std::string> open_path_in(std::string_view path, std::optional<std::string_view> password,
                                                const geom::Region& region) {
  auto fd = file_access::open_checked(path, O_RDONLY, 0, false);
  if (!fd) return std::unexpected(open_error(path, fd.error()));
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(path_error(path, sys_text(errno)));
  if (static_cast<uint64_t>(st.st_size) > kMaxOpenBytes)
    return std::unexpected(path_error(path, "file is larger than 2 GB"));
  // One byte beyond the limit tells a file that grew after the look.
  auto bytes = read_fd(fd->get(), kMaxOpenBytes + 1, static_cast<size_t>(st.st_size));
  if (!bytes) return std::unexpected(path_error(path, sys_text(bytes.error())));
  if (bytes->size() > kMaxOpenBytes) return std::unexpected(path_error(path, "file is larger than 2 GB"));
  std::string ext = extension(path);
  if (ext == "htm" || ext == "html" || ext == "xhtml") {
    fs::path folder = fs::path(std::string(path)).parent_path();
    LocalImages images(folder);
    auto d = io_seams::html_import(
        *bytes, [&](std::string_view src) { return images.resolve(src); }, default_section(region));
    if (!d) return std::unexpected(d.error());
    fit_pictures(*d);
    finish(*d);
    return Opened{std::move(*d), false};
  }
  return open_bytes_in(path, *bytes, password, region);
}

// ---- Small readers ----

std::expected<std::string, std::string> read_file(std::string_view path) {
  auto fd = file_access::open_checked(path, O_RDONLY, 0, false);
  if (!fd) return std::unexpected(open_error(path, fd.error()));
  struct stat st {};
  size_t hint = ::fstat(fd->get(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
  auto bytes = read_fd(fd->get(), UINT64_MAX, hint);
  if (!bytes) return std::unexpected(path_error(path, sys_text(bytes.error())));
  return std::move(*bytes);
}

std::expected<std::string, std::string> read_file_capped(std::string_view path, uint64_t cap, std::string_view what) {
  auto fd = file_access::open_checked(path, O_RDONLY | O_NONBLOCK, 0, false);
  if (!fd) return std::unexpected(open_error(path, fd.error()));
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(path_error(path, sys_text(errno)));
  if (!S_ISREG(st.st_mode)) return std::unexpected(path_error(path, "not a file"));
  if (static_cast<uint64_t>(st.st_size) > cap)
    return std::unexpected(path_error(path, fmt::format("the {} is larger than {} MB", what, cap / 1'048'576)));
  auto bytes = read_fd(fd->get(), cap, static_cast<size_t>(st.st_size));
  if (!bytes) return std::unexpected(path_error(path, sys_text(bytes.error())));
  return std::move(*bytes);
}

std::expected<std::string, std::string> read_file_head(std::string_view path, size_t max) {
  auto fd = file_access::open_checked(path, O_RDONLY, 0, false);
  if (!fd) return std::unexpected(open_error(path, fd.error()));
  auto bytes = read_fd(fd->get(), max, max);
  if (!bytes) return std::unexpected(path_error(path, sys_text(bytes.error())));
  return std::move(*bytes);
}

bool is_empty_file(std::string_view path) {
  auto fd = file_access::open_checked(path, O_PATH, 0, false);
  if (!fd) return false;
  struct stat st {};
  return ::fstat(fd->get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// ---- Pictures ----

void fit_pictures(doc::Document& d) {
  float limit = INFINITY;
  for (const auto& [end, props] : d.sections()) {
    (void)end;
    float w = std::max(18.0f, props->pageW - props->marginLeft - props->marginRight - props->gutter);
    limit = std::min(limit, w);
  }
  limit = std::clamp(limit, 36.0f, 4000.0f);
  auto too_wide = [&](const doc::InlineObject& o) {
    auto* img = std::get_if<doc::obj::Image>(&o.v);
    return img && img->float_.wrap == doc::Wrap::inline_ && std::isfinite(img->w) && img->w > limit;
  };
  for (doc::BlockRef& slot : d.body) {
    bool any = false;
    doc::edit::each_para(*slot, [&](const doc::Paragraph& p) {
      any = any || std::any_of(p.objects.begin(), p.objects.end(), too_wide);
    });
    if (!any) continue;
    doc::edit::each_para_mut(doc::block_mut(slot), [&](doc::Paragraph& p) {
      bool changed = false;
      for (doc::InlineObject& o : p.objects) {
        if (!too_wide(o)) continue;
        auto& img = std::get<doc::obj::Image>(o.v);
        img.h = std::max(1.0f, limit / img.w * img.h);
        img.w = limit;
        changed = true;
      }
      if (changed) p.restamp();
    });
  }
}

LocalImages::LocalImages(const fs::path& folder) {
  std::error_code ec;
  fs::path canon = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
  if (!ec) folder_ = canon;
}

std::shared_ptr<const std::string> LocalImages::resolve(std::string_view src) {
  size_t cut = src.find_first_of("?#");
  if (cut != std::string_view::npos) src = src.substr(0, cut);
  if (src.empty() || src.starts_with("//")) return nullptr;
  if (size_t colon = src.find(':');
      colon != std::string_view::npos && src.substr(0, colon).find('/') == std::string_view::npos)
    return nullptr;
  std::string decoded = percent_decode(src);
  if (!base::utf8::is_valid(decoded)) return nullptr;
  fs::path rel(decoded);
  if (rel.has_root_directory() || rel.has_root_name()) return nullptr;
  if (!folder_) return nullptr;
  std::error_code ec;
  fs::path canon = fs::canonical(*folder_ / rel, ec);
  if (ec) return nullptr;
  auto [a, b] = std::mismatch(folder_->begin(), folder_->end(), canon.begin(), canon.end());
  if (a != folder_->end()) return nullptr;
  if (auto it = cache_.find(canon); it != cache_.end()) {
    if (budget_ < it->second->size()) {
      budget_ = 0;
      return nullptr;
    }
    budget_ -= it->second->size();
    return it->second;
  }
  uint64_t limit = std::min(limit_, budget_);
  struct stat st {};
  if (::stat(canon.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  Fd fd(::open(canon.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  auto bytes = read_fd(fd.get(), limit + 1, static_cast<size_t>(std::min<uint64_t>(st.st_size, limit + 1)));
  if (!bytes) return nullptr;
  if (budget_ < bytes->size()) {
    budget_ = 0;
    return nullptr;
  }
  budget_ -= bytes->size();
  if (bytes->size() > limit) return nullptr;
  auto shared = std::make_shared<const std::string>(std::move(*bytes));
  if (cache_.size() < kPictureCacheEntries) cache_.emplace(canon, shared);
  return shared;
}

// ---- Encoding and saving ----

std::expected<std::string, std::string> save_bytes_opts(std::string_view name, const doc::Document& d,
                                                        const ExportOptions& options) {
  std::string ext = extension(name);
  if (ext == "txt" || ext == "text") {
    auto text = io_seams::txt_export(d);
    if (!text || !options.with_comments()) return text;
    return io_seams::comments_append("txt", d, std::move(*text));
  }
  if (ext == "json") return doc::document_to_pretty(d);
  io_ext::Saved s = io_ext::save(ext, d, options);
  if (!s) return std::unexpected(fmt::format("{}: can't save as `.{}`", name, ext));
  return std::move(*s);
}

bool can_encrypt(std::string_view name) { return docx::flavor::from_ext(extension(name)).has_value(); }

std::expected<std::string, std::string> save_bytes_with(std::string_view name, const doc::Document& d,
                                                        std::optional<std::string_view> password,
                                                        const ExportOptions& options) {
  auto bytes = save_bytes_opts(name, d, options);
  if (!bytes || !password || !can_encrypt(name)) return bytes;
  auto enc = docx::crypt::encrypt_with_spin_count(*bytes, *password, kSpinCount);
  docx::crypt::wipe(*bytes);
  if (!enc) return std::unexpected(enc.error().message());
  return std::move(*enc);
}

namespace {

template <class Write>
std::expected<void, std::string> write_through(std::string_view path, std::string_view bytes, Write&& write) {
  auto parent = file_access::open_parent_checked(path, true);
  if (!parent) return std::unexpected(open_error(path, parent.error()));
  auto r = write(parent->first.get(), parent->second, bytes);
  if (!r) return std::unexpected(path_error(path, r.error().text));
  return {};
}

template <class Write>
std::expected<void, std::string> save_through(std::string_view path, const doc::Document& d,
                                              std::optional<std::string_view> password, const ExportOptions& options,
                                              Write&& write) {
  if (auto ok = check_roots(path, true); !ok) return ok;
  auto bytes = save_bytes_with(path, d, password, options);
  if (!bytes) return std::unexpected(bytes.error());
  return write_through(path, *bytes, write);
}

}  // namespace

std::expected<void, std::string> save_path_with(std::string_view path, const doc::Document& d,
                                                std::optional<std::string_view> password,
                                                const ExportOptions& options) {
  return save_through(path, d, password, options, safe_save::write_at);
}

std::expected<void, std::string> save_path_new_with(std::string_view path, const doc::Document& d,
                                                    std::optional<std::string_view> password,
                                                    const ExportOptions& options) {
  return save_through(path, d, password, options, safe_save::write_new_at);
}

std::expected<void, std::string> write_file(std::string_view path, std::string_view bytes) {
  return write_through(path, bytes, safe_save::write_at);
}

bool only_case_differs(const fs::path& from, const fs::path& to) {
  if (!from.has_filename() || !to.has_filename()) return false;
  if (!from.has_parent_path() && !to.has_parent_path()) {
    // both in the current folder
  } else if (from.parent_path() != to.parent_path()) {
    return false;
  }
  std::string a = from.filename().string(), b = to.filename().string();
  if (a == b) return false;
  auto lower = [](const std::string& s) {
    std::string out;
    icu::UnicodeString::fromUTF8(base::utf8::to_valid_lossy(s)).toLower().toUTF8String(out);
    return out;
  };
  if (lower(a) != lower(b)) return false;
  fs::path parent = from.parent_path().empty() ? fs::path(".") : from.parent_path();
  std::error_code ec;
  fs::directory_iterator it(parent, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    if (it->path().filename().string() == b) return false;
  }
  return !ec;
}

std::expected<void, std::string> rename_file(std::string_view from, std::string_view to) {
  if (auto ok = check_roots(from, false); !ok) return ok;
  auto src = file_access::open_parent_checked(from, true);
  if (!src)
    return std::unexpected(src.error().refused ? src.error().text
                                               : fmt::format("Could not rename document: {}", src.error().text));
  auto dst = file_access::open_parent_checked(to, true);
  if (!dst)
    return std::unexpected(dst.error().refused ? dst.error().text
                                               : fmt::format("Could not rename document: {}", dst.error().text));
  const int sd = src->first.get(), dd = dst->first.get();
  const char* sn = src->second.c_str();
  const char* dn = dst->second.c_str();
  if (::linkat(sd, sn, dd, dn, 0) == 0) {
    if (::unlinkat(sd, sn, 0) != 0) {
      int err = errno;
      ::unlinkat(dd, dn, 0);
      return std::unexpected(fmt::format("Could not rename document: {}", sys_text(err)));
    }
    return {};
  }
  int err = errno;
  if (err == EEXIST && only_case_differs(fs::path(std::string(from)), fs::path(std::string(to)))) {
    if (::renameat(sd, sn, dd, dn) != 0)
      return std::unexpected(fmt::format("Could not rename document: {}", sys_text(errno)));
    return {};
  }
  return std::unexpected(fmt::format("Could not rename document: {}", sys_text(err)));
}

}  // namespace folimo::engine::io
