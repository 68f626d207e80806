#include "docbin/crypt.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "base/utf8.h"
#include "docbin/bytes.h"

namespace folimo::docbin::crypt {

// ---- RC4 ----

Rc4::Rc4(std::string_view key) {
  for (size_t i = 0; i < 256; ++i) s_[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < 256 && !key.empty(); ++i) {
    j = static_cast<uint8_t>(j + s_[i] + static_cast<uint8_t>(key[i % key.size()]));
    std::swap(s_[i], s_[j]);
  }
}

void Rc4::apply(char* data, size_t n) {
  for (size_t k = 0; k < n; ++k) {
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + s_[i_]);
    std::swap(s_[i_], s_[j_]);
    data[k] = static_cast<char>(static_cast<uint8_t>(data[k]) ^ s_[static_cast<uint8_t>(s_[i_] + s_[j_])]);
  }
}

// ---- MD5 (RFC 1321) ----

std::array<uint8_t, 16> md5(std::string_view in) {
  static constexpr uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static constexpr uint32_t R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                     5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                     4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                     6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::string msg(in);
  uint64_t bits = uint64_t{in.size()} * 8;
  msg.push_back(static_cast<char>(0x80));
  while (msg.size() % 64 != 56) msg.push_back(0);
  for (int i = 0; i < 8; ++i) msg.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  for (size_t off = 0; off < msg.size(); off += 64) {
    uint32_t m[16];
    for (size_t i = 0; i < 16; ++i) m[i] = bytes::d32(msg, off + 4 * i);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (uint32_t i = 0; i < 64; ++i) {
      uint32_t f, g;
      if (i < 16)
        f = (b & c) | (~b & d), g = i;
      else if (i < 32)
        f = (d & b) | (~d & c), g = (5 * i + 1) % 16;
      else if (i < 48)
        f = b ^ c ^ d, g = (3 * i + 5) % 16;
      else
        f = c ^ (b | ~d), g = (7 * i) % 16;
      uint32_t t = d;
      d = c;
      c = b;
      uint32_t x = a + f + K[i] + m[g];
      b = b + ((x << R[i]) | (x >> (32 - R[i])));
      a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d;
  }
  std::array<uint8_t, 16> out{};
  for (size_t i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(h[i / 4] >> (8 * (i % 4)));
  return out;
}

std::array<uint8_t, 20> sha1(std::initializer_list<std::string_view> parts) {
  std::array<uint8_t, 20> out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr);
  for (auto p : parts) EVP_DigestUpdate(ctx, p.data(), p.size());
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx, out.data(), &n);
  EVP_MD_CTX_free(ctx);
  return out;
}

static std::string_view view(const auto& arr) { return {reinterpret_cast<const char*>(arr.data()), arr.size()}; }

// ---- XOR obfuscation (MS-OFFCRYPTO method 1) ----

namespace {

constexpr uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                       0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr uint16_t kXorMatrix[105] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};
constexpr uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

uint8_t xor_ror(uint8_t a, uint8_t b) {
  uint8_t v = a ^ b;
  return static_cast<uint8_t>((v >> 1) | (v << 7));
}

uint16_t xor_key(std::string_view p) {
  if (p.empty()) return 0;
  uint16_t key = kInitialCode[p.size() - 1];
  int element = 0x68;
  for (size_t i = p.size(); i-- > 0;) {
    uint8_t ch = static_cast<uint8_t>(p[i]);
    for (int j = 0; j < 7; ++j) {
      if (ch & 0x40) key ^= kXorMatrix[element];
      ch = static_cast<uint8_t>(ch << 1);
      --element;
    }
  }
  return key;
}

}  // namespace

uint32_t xor_verifier(std::string_view p) {
  uint16_t v = 0;
  std::string arr;
  arr.push_back(static_cast<char>(p.size()));
  arr.append(p);
  for (size_t i = arr.size(); i-- > 0;) {
    uint16_t hi = (v & 0x4000) ? 1 : 0;
    v = static_cast<uint16_t>(((v * 2) & 0x7FFF) | hi) ^ static_cast<uint8_t>(arr[i]);
  }
  v ^= 0xCE4B;
  return (uint32_t{xor_key(p)} << 16) | v;
}

std::array<uint8_t, 16> xor_array(std::string_view p, uint16_t key) {
  std::array<uint8_t, 16> a{};
  p = p.substr(0, kMaxXorChars);
  size_t index = p.size();
  uint8_t hi = static_cast<uint8_t>(key >> 8), lo = static_cast<uint8_t>(key & 0xFF);
  if (index % 2 == 1) {
    a[index] = xor_ror(kPad[0], hi);
    --index;
    a[index] = xor_ror(static_cast<uint8_t>(p.back()), lo);
  }
  while (index > 0) {
    --index;
    a[index] = xor_ror(static_cast<uint8_t>(p[index]), hi);
    --index;
    a[index] = xor_ror(static_cast<uint8_t>(p[index]), lo);
  }
  // The pad fills the rest from the end, two bytes a step, down to pad index 0.
  int slot = 15;
  int pad = 15 - static_cast<int>(p.size());
  while (pad > 0) {
    a[static_cast<size_t>(slot--)] = xor_ror(kPad[pad--], hi);
    a[static_cast<size_t>(slot--)] = xor_ror(kPad[pad--], lo);
  }
  return a;
}

std::vector<std::string> xor_candidates(std::string_view pw) {
  std::u32string cps;
  for (size_t i = 0; i < pw.size() && cps.size() < kMaxXorChars;) {
    auto d = base::utf8::decode(pw, i);
    if (!d) break;
    cps.push_back(d->cp);
    i += d->len;
  }
  std::vector<std::string> out;
  if (std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c < 0x100; })) {
    std::string a;
    for (char32_t c : cps) a.push_back(static_cast<char>(c));
    out.push_back(a);
  }
  std::string units = utf16le(pw, kMaxXorChars);
  std::string b;
  for (size_t i = 0; i + 1 < units.size(); i += 2) b.push_back(units[i] != 0 ? units[i] : units[i + 1]);
  if (out.empty() || out[0] != b) out.push_back(b);
  std::erase_if(out, [](const std::string& s) { return s.empty(); });
  return out;
}

std::string utf16le(std::string_view pw, size_t max_units) {
  std::string out;
  size_t units = 0;
  for (size_t i = 0; i < pw.size() && units < max_units;) {
    auto d = base::utf8::decode(pw, i);
    char32_t c = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    auto put = [&](uint16_t u) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
      ++units;
    };
    if (c >= 0x10000) {
      if (units + 2 > max_units) break;
      put(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      put(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<uint16_t>(c));
    }
  }
  return out;
}

DocbinError unsupported(std::string reason) { return DocbinError::encrypted(std::move(reason)); }

static void wipe(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
}

std::expected<Cipher, DocbinError> Cipher::open(uint16_t flags, uint32_t lkey, std::string_view t,
                                                std::string_view pw) {
  if (flags & 0x8000) {
    for (const std::string& cand : xor_candidates(pw))
      if (xor_verifier(cand) == lkey) return Cipher{Xor{xor_array(cand, static_cast<uint16_t>(lkey >> 16))}, 0};
    return std::unexpected(DocbinError::wrong_password());
  }
  auto truncated = [] { return std::unexpected(DocbinError::malformed("the encryption header is truncated")); };
  if (t.size() < 4) return truncated();
  uint16_t major = bytes::w16(t, 0), minor = bytes::w16(t, 2);
  std::string pwb = utf16le(pw, kMaxPasswordUnits);
  if (major == 1 && minor == 1) {
    if (t.size() < 52) return truncated();
    auto h = md5(pwb);
    wipe(pwb);
    std::string buf;
    for (int i = 0; i < 16; ++i) {
      buf.append(reinterpret_cast<const char*>(h.data()), 5);
      buf.append(t.substr(4, 16));
    }
    auto k = md5(buf);
    Cipher c{Rc4Plain{{k[0], k[1], k[2], k[3], k[4]}}, 52};
    std::string v(t.substr(20, 32));
    Rc4 rc(c.block_key(0));
    rc.apply(v.data(), v.size());
    auto check = md5(std::string_view(v).substr(0, 16));
    if (std::memcmp(check.data(), v.data() + 16, 16) != 0) return std::unexpected(DocbinError::wrong_password());
    return c;
  }
  if (!((major == 2 || major == 3 || major == 4) && minor == 2))
    return std::unexpected(unsupported(::fmt::format("unknown encryption version {}.{}", major, minor)));
  if (t.size() < 8) return truncated();
  uint32_t f = bytes::d32(t, 4);
  if (f & 0x10) return std::unexpected(unsupported("the document uses an external encryption provider"));
  if (f & 0x20) return std::unexpected(unsupported("AES-encrypted .doc files are not supported"));
  if (!(f & 0x04)) return std::unexpected(unsupported("unknown encryption header"));
  if (t.size() < 12) return truncated();
  uint32_t s = bytes::d32(t, 8);
  if (s < 32 || s > t.size()) return std::unexpected(DocbinError::malformed("the encryption header has a bad size"));
  uint32_t alg = bytes::d32(t, 12 + 8), hash = bytes::d32(t, 12 + 12), bits = bytes::d32(t, 12 + 16);
  if (alg != 0 && alg != 0x6801) return std::unexpected(unsupported(::fmt::format("encryption algorithm 0x{:X}", alg)));
  if (hash != 0 && hash != 0x8004) return std::unexpected(unsupported(::fmt::format("hash algorithm 0x{:X}", hash)));
  if (bits == 0) bits = 40;
  if (bits % 8 != 0 || bits < 40 || bits > 128)
    return std::unexpected(unsupported(::fmt::format("a {}-bit key", bits)));
  uint64_t v = 12 + uint64_t{s};
  auto salt_size = bytes::u32(t, v);
  if (!salt_size || *salt_size != 16)
    return std::unexpected(DocbinError::malformed("the encryption salt has a bad size"));
  if (!bytes::fits(t, v, 36)) return truncated();
  auto hash_size = bytes::u32(t, v + 36);
  if (!hash_size || *hash_size != 20) return std::unexpected(unsupported("a verifier hash that is not SHA-1"));
  if (!bytes::fits(t, v, 60)) return truncated();
  Cipher c{CryptoApi{sha1({t.substr(v + 4, 16), pwb}), bits / 8}, static_cast<size_t>(v + 60)};
  wipe(pwb);
  std::string ver(t.substr(v + 20, 16));
  ver.append(t.substr(v + 40, 20));
  Rc4 rc(c.block_key(0));
  rc.apply(ver.data(), ver.size());
  auto check = sha1({std::string_view(ver).substr(0, 16)});
  if (std::memcmp(check.data(), ver.data() + 16, 20) != 0) return std::unexpected(DocbinError::wrong_password());
  return c;
}

std::string Cipher::block_key(uint32_t block) const {
  std::string b;
  bytes::put32(b, block);
  if (auto* r = std::get_if<Rc4Plain>(&v)) {
    auto k = md5(std::string(view(r->key)) + b);
    return std::string(view(k));
  }
  if (auto* c = std::get_if<CryptoApi>(&v)) {
    auto h = sha1({view(c->h0), b});
    std::string k(view(h).substr(0, c->key_len));
    if (c->key_len == 5) k.append(11, '\0');
    return k;
  }
  return {};
}

void Cipher::decrypt(std::string& s, size_t first) const {
  if (auto* x = std::get_if<Xor>(&v)) {
    for (size_t i = first; i < s.size(); ++i) {
      uint8_t b = static_cast<uint8_t>(s[i]), k = x->array[i % 16];
      if (b != 0 && b != k) s[i] = static_cast<char>(b ^ k);
    }
    return;
  }
  std::string head = s.substr(0, std::min(first, s.size()));
  for (uint64_t off = 0, blk = 0; off < s.size() && blk <= 0xFFFFFFFFull; off += kBlock, ++blk) {
    Rc4 rc(block_key(static_cast<uint32_t>(blk)));
    rc.apply(s.data() + off, std::min<size_t>(kBlock, s.size() - off));
  }
  std::copy(head.begin(), head.end(), s.begin());
}

}  // namespace folimo::docbin::crypt
