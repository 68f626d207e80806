#include "proof/dict.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

#include "base/log.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/folders.h"

namespace folimo::proof {

namespace {
constexpr std::string_view kHeader = "DCHYPH1\n";
constexpr std::string_view kDataFile = "proofing/en_us.dchyph";

std::expected<std::string, std::string> inflate_raw(std::string_view in) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::unexpected(std::string("cannot start"));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  std::string out;
  char buf[65536];
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      std::string msg = z.msg ? z.msg : (rc == Z_BUF_ERROR ? "unexpected end of stream" : "corrupt stream");
      inflateEnd(&z);
      return std::unexpected(msg);
    }
    out.append(buf, sizeof buf - z.avail_out);
  } while (rc != Z_STREAM_END);
  inflateEnd(&z);
  return out;
}
}  // namespace

namespace dict {

std::pair<std::string, uint64_t> parse_hyphenated(std::string_view form) {
  std::string word;
  uint64_t mask = 0;
  unsigned n = 0;
  for (size_t i = 0; i < form.size();) {
    auto d = base::char_at(form, i);
    if (d.cp == '-') {
      if (n >= 1 && n <= 63) mask |= uint64_t(1) << n;
    } else {
      word.append(form.substr(i, d.len));
      ++n;
    }
    i += d.len;
  }
  return {word, mask};
}

std::string deflate_raw(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace dict

std::expected<Dictionary, std::string> Dictionary::from_bytes(std::string_view bytes) {
  auto inflated = inflate_raw(bytes);
  if (!inflated) return std::unexpected("hyphenation dictionary: inflate failed: " + inflated.error());
  std::string_view all = *inflated;
  if (all.size() < kHeader.size() || all.substr(0, kHeader.size()) != kHeader)
    return std::unexpected(std::string("hyphenation dictionary: bad header"));
  std::string_view body = all.substr(kHeader.size());
  Dictionary d;
  std::string form;
  size_t prev_len = 0;
  for (size_t pos = 0; pos < body.size();) {
    if (pos + 1 == body.size()) return std::unexpected(std::string("hyphenation dictionary: truncated"));
    size_t p = uint8_t(body[pos]);
    size_t nl = body.find('\n', pos + 1);
    if (nl == std::string_view::npos) return std::unexpected(std::string("hyphenation dictionary: truncated"));
    if (p > prev_len) return std::unexpected(std::string("hyphenation dictionary: bad prefix"));
    form.resize(p);
    form.append(body.substr(pos + 1, nl - pos - 1));
    if (!base::utf8::is_valid(form)) return std::unexpected(std::string("hyphenation dictionary: bad utf-8"));
    auto [word, mask] = dict::parse_hyphenated(form);
    d.text_ += word;
    d.ends_.push_back(uint32_t(d.text_.size()));
    d.points_.push_back(mask);
    prev_len = form.size();
    pos = nl + 1;
  }
  d.index_buckets();
  return d;
}

void Dictionary::index_buckets() {
  buckets_.assign(65537, 0);
  size_t i = 0;
  for (uint32_t k = 0; k <= 65536; ++k) {
    while (i < size() && bucket_of(word(i)) < k) ++i;
    buckets_[k] = uint32_t(i);
  }
}

const Dictionary& Dictionary::en_us() {
  static const Dictionary* instance = [] {
    auto* out = new Dictionary;
    auto dir = platform::data_dir();
    if (!dir) {
      base::log::error("folimo_proof::hyphen", "hyphenation dictionary: no data folder");
      return out;
    }
    std::ifstream in(*dir / kDataFile, std::ios::binary);
    if (!in) {
      base::log::error("folimo_proof::hyphen", "hyphenation dictionary: missing " + (*dir / kDataFile).string());
      return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto d = from_bytes(ss.str());
    if (d)
      *out = std::move(*d);
    else
      base::log::error("folimo_proof::hyphen", d.error());
    return out;
  }();
  return *instance;
}

size_t Dictionary::lower_bound(std::string_view w) const {
  size_t lo = 0, hi = size();
  if (!buckets_.empty() && !w.empty()) {
    uint32_t k = bucket_of(w);
    lo = buckets_[k];
    hi = buckets_[k + 1];
  }
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (word(mid) < w)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

std::optional<uint64_t> Dictionary::get(std::string_view w) const {
  if (points_.empty()) return std::nullopt;
  size_t i = lower_bound(w);
  if (i < size() && word(i) == w) return points_[i];
  return std::nullopt;
}

}  // namespace folimo::proof
