#include "formats/zip.h"

#include <algorithm>
#include <unordered_map>

#include <zip.h>

#include "docx/package.h"

namespace folimo::formats::zip {

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

struct Archive::Impl {
  std::unique_ptr<zip_t, ZipCloser> za;
  // Readable entries by exact name: index and declared size.
  std::unordered_map<std::string, std::pair<zip_uint64_t, uint64_t>> entries;
};

Archive::Archive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;
Archive::~Archive() = default;

std::expected<Archive, std::string> Archive::open(std::string_view bytes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    std::string m = zip_error_strerror(&err);
    zip_error_fini(&err);
    return std::unexpected(m);
  }
  auto impl = std::make_unique<Impl>();
  impl->za.reset(zip_open_from_source(src, ZIP_RDONLY, &err));
  if (!impl->za) {
    zip_source_free(src);
    std::string m = zip_error_strerror(&err);
    zip_error_fini(&err);
    return std::unexpected(m);
  }
  zip_error_fini(&err);
  zip_int64_t n = zip_get_num_entries(impl->za.get(), 0);
  if (n < 0) return std::unexpected(std::string("unreadable central directory"));
  if (static_cast<uint64_t>(n) > docx::package::kMaxEntries)
    return std::unexpected(std::to_string(n) + " zip entries are too many");
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(impl->za.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
      continue;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) continue;
    uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    impl->entries.emplace(st.name, std::make_pair(i, size));
  }
  return Archive(std::move(impl));
}

bool Archive::has(std::string_view name) const { return impl_->entries.count(std::string(name)) != 0; }

std::optional<uint64_t> Archive::declared_size(std::string_view name) const {
  auto it = impl_->entries.find(std::string(name));
  if (it == impl_->entries.end()) return std::nullopt;
  return it->second.second;
}

std::expected<std::string, Failure> Archive::read(std::string_view name, uint64_t max) const {
  auto it = impl_->entries.find(std::string(name));
  if (it == impl_->entries.end()) return std::unexpected(Failure{ReadError::missing, {}});
  if (it->second.second > max) return std::unexpected(Failure{ReadError::too_large, {}});
  std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(impl_->za.get(), it->second.first, 0));
  if (!f) return std::unexpected(Failure{ReadError::missing, {}});
  std::string data;
  data.reserve(static_cast<size_t>(std::min<uint64_t>(it->second.second, docx::package::kMaxReserve)));
  char buf[65536];
  while (data.size() <= max) {
    uint64_t want = std::min<uint64_t>(sizeof buf, max + 1 - data.size());
    zip_int64_t got = zip_fread(f.get(), buf, want);
    if (got < 0) return std::unexpected(Failure{ReadError::failed, zip_file_strerror(f.get())});
    if (got == 0) break;
    data.append(buf, static_cast<size_t>(got));
  }
  if (data.size() > max) return std::unexpected(Failure{ReadError::too_large, {}});
  return data;
}

std::expected<std::vector<uint8_t>, std::string> write(const std::vector<Entry>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  auto fail = [&](std::string m) -> std::expected<std::vector<uint8_t>, std::string> {
    zip_error_fini(&err);
    return std::unexpected(std::move(m));
  };
  if (!src) return fail(zip_error_strerror(&err));
  zip_source_keep(src);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(src, &zip_source_free);
  std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(src, ZIP_TRUNCATE, &err));
  if (!za) return fail(zip_error_strerror(&err));
  constexpr zip_uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;
  for (const Entry& e : entries) {
    zip_source_t* s = zip_source_buffer(za.get(), e.data.data(), e.data.size(), 0);
    if (!s) return fail(zip_strerror(za.get()));
    zip_int64_t idx = zip_file_add(za.get(), e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(s);
      return fail(zip_strerror(za.get()));
    }
    auto i = static_cast<zip_uint64_t>(idx);
    if (zip_set_file_compression(za.get(), i, e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, e.store ? 0 : 6) != 0 ||
        zip_file_set_dostime(za.get(), i, 0, kDosDate1980, 0) != 0)
      return fail(zip_strerror(za.get()));
  }
  if (zip_close(za.get()) != 0) return fail(zip_strerror(za.get()));
  za.release();
  zip_stat_t st;
  if (zip_source_stat(src, &st) != 0 || zip_source_open(src) != 0)
    return fail(zip_error_strerror(zip_source_error(src)));
  std::vector<uint8_t> out(static_cast<size_t>(st.size));
  zip_int64_t got = zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  if (got < 0 || static_cast<uint64_t>(got) != st.size) return fail("cannot read the written archive");
  zip_error_fini(&err);
  return out;
}

}  // namespace folimo::formats::zip
