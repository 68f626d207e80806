#include "docx/crypt.h"

#include <fmt/core.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <memory>

#include "base/text.h"
#include "base/utf8.h"
#include "docx/base64.h"

namespace folimo::docx::crypt {
namespace {

// The block keys of the agile format (MS-OFFCRYPTO 2.3.4.11 to 2.3.4.14).
constexpr std::string_view kBlockVerifierInput("\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79", 8);
constexpr std::string_view kBlockVerifierValue("\xd7\xaa\x0f\x6d\x30\x61\x34\x4e", 8);
constexpr std::string_view kBlockKeyValue("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", 8);
constexpr std::string_view kBlockHmacKey("\x5f\xb2\xad\x01\x0c\xb9\xe1\xf6", 8);
constexpr std::string_view kBlockHmacValue("\xa0\x67\x7f\x02\xb2\x2c\x84\x33", 8);

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// The digest fetched once per loop: the plain EVP_sha*() objects are looked
// up again by every EVP_DigestInit_ex, which the iterated hashes would pay
// millions of times.
struct FetchedMd {
  EVP_MD* md;
  explicit FetchedMd(Hash h) {
    const char* name = h == Hash::Sha1     ? "SHA1"
                       : h == Hash::Sha256 ? "SHA256"
                       : h == Hash::Sha384 ? "SHA384"
                                           : "SHA512";
    md = EVP_MD_fetch(nullptr, name, nullptr);
  }
  ~FetchedMd() { EVP_MD_free(md); }
  FetchedMd(const FetchedMd&) = delete;
  FetchedMd& operator=(const FetchedMd&) = delete;
};

const EVP_MD* md(Hash h) {
  switch (h) {
    case Hash::Sha1:
      return EVP_sha1();
    case Hash::Sha256:
      return EVP_sha256();
    case Hash::Sha384:
      return EVP_sha384();
    case Hash::Sha512:
      return EVP_sha512();
  }
  return EVP_sha512();
}

// An unsigned decimal after trimming, with an optional leading "+".
template <typename T>
std::optional<T> unsigned_dec(std::string_view s) {
  s = base::trim_white(s);
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool ct_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::string openssl_error() {
  unsigned long e = ERR_get_error();
  if (!e) return "unknown error";
  char buf[256];
  ERR_error_string_n(e, buf, sizeof buf);
  return buf;
}

// Cut to `length`, or extended with 0x36 bytes.
std::string fit(std::string s, size_t length) {
  if (s.size() > length)
    s.resize(length);
  else
    s.append(length - s.size(), '\x36');
  return s;
}

std::expected<std::string, DocxError> cbc(std::string_view key, std::string_view iv, std::string_view data,
                                          bool encrypt) {
  if (!encrypt && data.size() % 16 != 0)
    return std::unexpected(DocxError::encrypted("encrypted data isn't a whole number of blocks"));
  if (iv.size() != 16) return std::unexpected(DocxError::encrypted("bad initialization vector"));
  if (encrypt && data.size() % 16 != 0)
    return std::unexpected(DocxError::encrypted("encrypted data isn't a whole number of blocks"));
  auto aes = Aes::make(key);
  if (!aes) return std::unexpected(aes.error());
  const EVP_CIPHER* c = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  std::string out(data.size(), '\0');
  int n = 0, m = 0;
  auto k = reinterpret_cast<const unsigned char*>(key.data());
  auto v = reinterpret_cast<const unsigned char*>(iv.data());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), c, nullptr, k, v, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &m) != 1)
    return std::unexpected(DocxError::encrypted("AES failed: " + openssl_error()));
  return out;
}

}  // namespace

void wipe(std::string& s) {
  s.resize(s.capacity());
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

// ---- digests ----------------------------------------------------------------

namespace hash {
std::optional<Hash> parse(std::string_view name) {
  std::string n;
  for (char c : name) {
    if (c == '-') continue;
    n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (n == "SHA1") return Hash::Sha1;
  if (n == "SHA256") return Hash::Sha256;
  if (n == "SHA384") return Hash::Sha384;
  if (n == "SHA512") return Hash::Sha512;
  return std::nullopt;
}

size_t size(Hash h) {
  switch (h) {
    case Hash::Sha1:
      return 20;
    case Hash::Sha256:
      return 32;
    case Hash::Sha384:
      return 48;
    case Hash::Sha512:
      return 64;
  }
  return 64;
}

Secret hash(Hash h, std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string out(EVP_MAX_MD_SIZE, '\0');
  unsigned len = 0;
  EVP_DigestInit_ex(ctx.get(), md(h), nullptr);
  for (std::string_view p : parts) EVP_DigestUpdate(ctx.get(), p.data(), p.size());
  EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len);
  out.resize(len);
  return Secret(std::move(out));
}

Secret hmac(Hash h, std::string_view key, std::string_view data) {
  std::string out(EVP_MAX_MD_SIZE, '\0');
  unsigned len = 0;
  HMAC(md(h), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), reinterpret_cast<unsigned char*>(out.data()), &len);
  out.resize(len);
  return Secret(std::move(out));
}
}  // namespace hash

std::expected<Aes, DocxError> Aes::make(std::string_view key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    return std::unexpected(DocxError::encrypted(fmt::format("unsupported AES key length {} bits", key.size() * 8)));
  Aes a;
  a.key_ = Secret(std::string(key));
  return a;
}

// ---- building blocks ------------------------------------------------------

Secret utf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  size_t i = 0;
  auto unit = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  while (i < text.size()) {
    auto d = base::utf8::decode(text, i);
    char32_t cp = d ? d->cp : 0xFFFD;
    i += d ? d->len : 1;
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return Secret(std::move(out));
}

Secret iterate(Hash h, std::string_view salt, std::string_view password, uint32_t spin_count) {
  Secret p = utf16le(password);
  Secret H = hash::hash(h, {salt, p.view()});
  uint32_t n = std::min(spin_count, kMaxSpinCount);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  FetchedMd fetched(h);
  const EVP_MD* m = fetched.md ? fetched.md : md(h);
  auto* buf = reinterpret_cast<unsigned char*>(H.str().data());
  unsigned len = 0;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char it[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8),
                           static_cast<unsigned char>(i >> 16), static_cast<unsigned char>(i >> 24)};
    EVP_DigestInit_ex(ctx.get(), m, nullptr);
    EVP_DigestUpdate(ctx.get(), it, 4);
    EVP_DigestUpdate(ctx.get(), buf, H.size());
    EVP_DigestFinal_ex(ctx.get(), buf, &len);
  }
  return H;
}

Secret derive_key(Hash h, std::string_view H, std::string_view block_key, size_t length) {
  Secret d = hash::hash(h, {H, block_key});
  std::string out = d.str();
  Secret r(fit(std::move(out), length));
  return r;
}

std::string make_iv(Hash h, std::string_view salt, std::optional<std::string_view> block_key, size_t length) {
  if (!block_key) return fit(std::string(salt), length);
  Secret d = hash::hash(h, {salt, *block_key});
  return fit(d.str(), length);
}

std::expected<std::string, DocxError> cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data) {
  return cbc(key, iv, data, false);
}

std::expected<std::string, DocxError> cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data) {
  return cbc(key, iv, data, true);
}

std::string padded(std::string_view data) {
  std::string out(data);
  out.append((16 - data.size() % 16) % 16, '\0');
  return out;
}

std::expected<Secret, DocxError> random(size_t n) {
  Secret out(std::string(n, '\0'));
  for (size_t off = 0; off < n; off += 256) {
    size_t k = std::min<size_t>(256, n - off);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.str().data() + off), static_cast<int>(k)) != 1)
      return std::unexpected(
          DocxError::encrypted(fmt::format("no secure random numbers available ({})", openssl_error())));
  }
  return out;
}

DocxError bad() { return DocxError::encrypted("the document is damaged (its integrity check failed)"); }

// ---- reading --------------------------------------------------------------

std::expected<std::string, DocxError> b64_attr(const xml::El& el, std::string_view name) {
  auto v = el.attr(name);
  if (!v) return std::unexpected(DocxError::encrypted(fmt::format("{} is missing", name)));
  std::string compact;
  for (char c : *v)
    if (!base64::is_ascii_space(c)) compact += c;
  auto d = base64::decode_padded(compact);
  if (!d) return std::unexpected(DocxError::encrypted(fmt::format("{} isn't valid base64", name)));
  return std::move(*d);
}

std::expected<Params, DocxError> params(const xml::El& el) {
  auto fail = [](std::string m) { return std::unexpected(DocxError::encrypted(std::move(m))); };
  auto a = [&](std::string_view n) { return el.attr(n); };
  auto cipher = a("cipherAlgorithm");
  std::string cu(cipher.value_or(""));
  for (char& c : cu) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (cu != "AES") return fail(fmt::format("the {:?} cipher isn't supported", cipher.value_or("")));
  auto chaining = a("cipherChaining");
  if (chaining != "ChainingModeCBC")
    return fail(fmt::format("the {:?} chaining mode isn't supported", chaining.value_or("")));
  auto alg = a("hashAlgorithm");
  auto h = alg ? hash::parse(*alg) : std::nullopt;
  if (!h) return fail(fmt::format("the {:?} hash algorithm isn't supported", alg.value_or("")));
  Params p;
  p.hash = *h;
  auto num = [&](std::string_view n) -> std::optional<uint64_t> {
    auto v = a(n);
    return v ? unsigned_dec<uint64_t>(*v) : std::nullopt;
  };
  auto hash_size = num("hashSize");
  if (!hash_size) return fail("bad hashSize");
  if (*hash_size != hash::size(p.hash)) return fail("hashSize doesn't match the hash algorithm");
  auto block = num("blockSize");
  if (!block) return fail("bad blockSize");
  if (*block != 16) return fail(fmt::format("AES needs a block size of {}, not {}", 16, *block));
  p.block_size = 16;
  auto bits = num("keyBits");
  if (!bits) return fail("bad keyBits");
  if (*bits != 128 && *bits != 192 && *bits != 256) return fail(fmt::format("unsupported AES key size {}", *bits));
  p.key_len = static_cast<size_t>(*bits / 8);
  auto salt = b64_attr(el, "saltValue");
  if (!salt) return std::unexpected(salt.error());
  p.salt = std::move(*salt);
  auto salt_size = num("saltSize");
  if (!salt_size) return fail("bad saltSize");
  if (p.salt.empty() || p.salt.size() != *salt_size) return fail("the salt doesn't match saltSize");
  p.salt_size = *salt_size;
  return p;
}

std::expected<std::string, DocxError> stream(const cfb::Reader& file, std::string_view path, uint64_t max) {
  std::string_view name = path.starts_with('/') ? path.substr(1) : path;
  auto r = file.read(path, max);
  if (!r) {
    if (r.error() == "too large") return std::unexpected(DocxError::limit(fmt::format("{} is too large", name)));
    return std::unexpected(DocxError::encrypted(fmt::format("can't read {} ({})", name, r.error())));
  }
  return std::move(*r);
}

bool is_encrypted(std::string_view bytes) {
  if (bytes.size() < 8 || !bytes.starts_with(cfb::kSignature)) return false;
  auto f = cfb::Reader::open(bytes);
  return f && f->is_stream("/EncryptionInfo") && f->is_stream("/EncryptedPackage");
}

namespace {
struct Info {
  Params key_data;
  std::optional<std::pair<std::string, std::string>> integrity;
  Params key;
  uint32_t spin_count = 0;
  std::string verifier_input, verifier_value, key_value;
};

const xml::El* first_local(const xml::El& e, std::string_view local) {
  for (const xml::El* c : e.els())
    if (c->local() == local) return c;
  return nullptr;
}

std::expected<Info, DocxError> parse_info(std::string_view descriptor) {
  auto root = xml::parse_ns(descriptor);
  if (!root) return std::unexpected(root.error());
  auto fail = [](std::string m) { return std::unexpected(DocxError::encrypted(std::move(m))); };
  if (root->local() != "encryption") return fail("EncryptionInfo has no <encryption> element");
  Info info;
  const xml::El* kd = first_local(*root, "keyData");
  if (!kd) return fail("EncryptionInfo has no keyData");
  auto kp = params(*kd);
  if (!kp) return std::unexpected(kp.error());
  info.key_data = std::move(*kp);
  if (const xml::El* di = first_local(*root, "dataIntegrity")) {
    auto hk = b64_attr(*di, "encryptedHmacKey");
    if (!hk) return std::unexpected(hk.error());
    auto hv = b64_attr(*di, "encryptedHmacValue");
    if (!hv) return std::unexpected(hv.error());
    info.integrity.emplace(std::move(*hk), std::move(*hv));
  }
  const xml::El* kes = first_local(*root, "keyEncryptors");
  if (!kes) return fail("EncryptionInfo has no keyEncryptors");
  const xml::El* ek = nullptr;
  for (const xml::El* ke : kes->els()) {
    if (ke->local() != "keyEncryptor") continue;
    for (const xml::El* c : ke->els())
      if (c->local() == "encryptedKey" && c->attr("spinCount")) {
        ek = c;
        break;
      }
    if (ek) break;
  }
  if (!ek) return fail("this file isn't protected with a password (only certificate encryption is listed)");
  auto ep = params(*ek);
  if (!ep) return std::unexpected(ep.error());
  info.key = std::move(*ep);
  auto spin_text = ek->attr("spinCount");
  auto spin = unsigned_dec<uint32_t>(*spin_text);
  if (!spin) return fail("bad spinCount");
  if (*spin > kMaxSpinCount) return fail(fmt::format("spinCount {} is over the allowed maximum", *spin));
  info.spin_count = *spin;
  for (auto [name, out] : {std::pair{"encryptedVerifierHashInput", &info.verifier_input},
                           std::pair{"encryptedVerifierHashValue", &info.verifier_value},
                           std::pair{"encryptedKeyValue", &info.key_value}}) {
    auto v = b64_attr(*ek, name);
    if (!v) return std::unexpected(v.error());
    *out = std::move(*v);
  }
  return info;
}
}  // namespace

std::expected<Secret, DocxError> decrypt(std::string_view bytes, std::optional<std::string_view> password) {
  auto file = cfb::Reader::open(bytes);
  if (!file)
    return std::unexpected(DocxError::encrypted(fmt::format("not a readable compound file ({})", file.error())));
  auto info_bytes = stream(*file, "/EncryptionInfo", kMaxInfoBytes);
  if (!info_bytes) return std::unexpected(info_bytes.error());
  auto package = stream(*file, "/EncryptedPackage", bytes.size());
  if (!package) return std::unexpected(package.error());
  const std::string& ib = *info_bytes;
  if (ib.size() < 4) return std::unexpected(DocxError::encrypted("EncryptionInfo is truncated"));
  uint16_t major = static_cast<uint16_t>(static_cast<unsigned char>(ib[0]) | (static_cast<unsigned char>(ib[1]) << 8));
  uint16_t minor = static_cast<uint16_t>(static_cast<unsigned char>(ib[2]) | (static_cast<unsigned char>(ib[3]) << 8));
  if (!(major == 4 && minor == 4)) {
    if (minor == 2 && (major == 2 || major == 3 || major == 4))
      return std::unexpected(
          DocxError::encrypted("this file uses Standard encryption (Office 2007), which Nuvex Viduv can't open yet"));
    if (minor == 3 && (major == 3 || major == 4))
      return std::unexpected(
          DocxError::encrypted("this file uses extensible encryption, which Nuvex Viduv can't open"));
    return std::unexpected(DocxError::encrypted(fmt::format("unknown encryption version {}.{}", major, minor)));
  }
  auto info = parse_info(ib.size() > 8 ? std::string_view(ib).substr(8) : std::string_view());
  if (!info) return std::unexpected(info.error());
  if (!password) return std::unexpected(DocxError::password_required());

  // Password check.
  const Params& k = info->key;
  const Hash h = k.hash;
  Secret H = iterate(h, k.salt, *password, info->spin_count);
  Secret k1 = derive_key(h, H.view(), kBlockVerifierInput, k.key_len);
  Secret k2 = derive_key(h, H.view(), kBlockVerifierValue, k.key_len);
  std::string iv = make_iv(h, k.salt, std::nullopt, k.block_size);
  auto vin = cbc_decrypt(k1.view(), iv, info->verifier_input);
  if (!vin) return std::unexpected(vin.error());
  Secret vin_s(std::move(*vin));
  if (vin_s.size() < k.salt_size) return std::unexpected(DocxError::encrypted("the password verifier is too short"));
  auto vh = cbc_decrypt(k2.view(), iv, info->verifier_value);
  if (!vh) return std::unexpected(vh.error());
  Secret vh_s(std::move(*vh));
  if (vh_s.size() < hash::size(h))
    return std::unexpected(DocxError::encrypted("the password verifier hash is too short"));
  Secret digest = hash::hash(h, {vin_s.view().substr(0, static_cast<size_t>(k.salt_size))});
  if (!ct_equal(digest.view(), vh_s.view().substr(0, hash::size(h))))
    return std::unexpected(DocxError::wrong_password());
  Secret k3 = derive_key(h, H.view(), kBlockKeyValue, k.key_len);
  auto sk = cbc_decrypt(k3.view(), iv, info->key_value);
  if (!sk) return std::unexpected(sk.error());
  Secret sk_s(std::move(*sk));
  const Params& d = info->key_data;
  if (sk_s.size() < d.key_len) return std::unexpected(DocxError::encrypted("the encrypted key is too short"));
  Secret secret(sk_s.str().substr(0, d.key_len));

  // Integrity.
  const std::string& pkg = *package;
  if (info->integrity) {
    auto hk = cbc_decrypt(secret.view(), make_iv(d.hash, d.salt, kBlockHmacKey, d.block_size), info->integrity->first);
    if (!hk) return std::unexpected(hk.error());
    Secret hk_s(std::move(*hk));
    Secret hmac_key(hk_s.str().substr(0, std::min(hash::size(d.hash), hk_s.size())));
    auto hv =
        cbc_decrypt(secret.view(), make_iv(d.hash, d.salt, kBlockHmacValue, d.block_size), info->integrity->second);
    if (!hv) return std::unexpected(hv.error());
    if (hv->size() < hash::size(d.hash))
      return std::unexpected(DocxError::encrypted("the integrity check value is too short"));
    Secret mac = hash::hmac(d.hash, hmac_key.view(), pkg);
    if (!ct_equal(mac.view(), std::string_view(*hv).substr(0, hash::size(d.hash)))) return std::unexpected(bad());
  }

  // Package.
  if (pkg.size() < 8) return std::unexpected(DocxError::encrypted("the encrypted package is truncated"));
  uint64_t size = 0;
  for (int i = 7; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(pkg[static_cast<size_t>(i)]);
  uint64_t avail = pkg.size() - 8;
  if (size > avail) return std::unexpected(DocxError::encrypted("the encrypted package is truncated"));
  uint64_t rounded = (size + 15) / 16 * 16;
  if (rounded > avail) return std::unexpected(DocxError::encrypted("the encrypted package is truncated"));
  Secret out(std::string(static_cast<size_t>(rounded), '\0'));
  std::string_view body = std::string_view(pkg).substr(8, static_cast<size_t>(rounded));
  uint64_t index = 0;
  for (size_t off = 0; off < body.size(); off += kSegment, ++index) {
    if (index > UINT32_MAX) return std::unexpected(DocxError::encrypted("the encrypted package is too large"));
    std::string_view seg = body.substr(off, kSegment);
    auto plain =
        cbc_decrypt(secret.view(), make_iv(d.hash, d.salt, le32(static_cast<uint32_t>(index)), d.block_size), seg);
    if (!plain) return std::unexpected(plain.error());
    Secret p(std::move(*plain));
    std::copy(p.str().begin(), p.str().end(), out.str().begin() + static_cast<std::ptrdiff_t>(off));
  }
  out.str().resize(static_cast<size_t>(size));
  return out;
}

// ---- writing --------------------------------------------------------------

void lp_p4(std::string& buf, std::string_view text) {
  Secret u = utf16le(text);
  buf += le32(static_cast<uint32_t>(u.size()));
  buf += u.str();
  buf.append((4 - buf.size() % 4) % 4, '\0');
}

std::string data_space_version() {
  std::string b;
  lp_p4(b, "Microsoft.Container.DataSpaces");
  for (int i = 0; i < 3; ++i) b += le32(1);
  return b;
}

std::string data_space_map() {
  std::string b = le32(8) + le32(1) + le32(104) + le32(1) + le32(0);
  lp_p4(b, "EncryptedPackage");
  lp_p4(b, "StrongEncryptionDataSpace");
  return b;
}

std::string data_space_definition() {
  std::string b = le32(8) + le32(1);
  lp_p4(b, "StrongEncryptionTransform");
  return b;
}

std::string primary_transform() {
  std::string b = le32(88) + le32(1);
  lp_p4(b, "{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
  lp_p4(b, "Microsoft.Container.EncryptionTransform");
  for (int i = 0; i < 3; ++i) b += le32(1);
  b += le32(0);   // no encryption name
  b += le32(16);  // block size
  b += le32(0);   // cipher mode
  b += le32(4);   // reserved
  return b;
}

namespace {
std::optional<DocxError> check_password(std::string_view password) {
  if (password.empty()) return DocxError::encrypted("the password is empty");
  size_t chars = 0;
  for (size_t i = 0; i < password.size(); i = base::utf8::next_char_start(password, i)) ++chars;
  if (chars > kMaxPasswordChars)
    return DocxError::encrypted(fmt::format("passwords are at most {} characters", kMaxPasswordChars));
  return std::nullopt;
}
}  // namespace

std::expected<std::string, DocxError> encrypt_with_spin_count(std::string_view package, std::string_view password,
                                                              uint32_t spin_count) {
  if (auto e = check_password(password)) return std::unexpected(*e);
  spin_count = std::min(spin_count, kMaxSpinCount);
  auto kd_salt = random(16);
  if (!kd_salt) return std::unexpected(kd_salt.error());
  auto ke_salt = random(16);
  if (!ke_salt) return std::unexpected(ke_salt.error());
  auto secret = random(32);
  if (!secret) return std::unexpected(secret.error());
  auto verifier = random(16);
  if (!verifier) return std::unexpected(verifier.error());
  auto hmac_key = random(64);
  if (!hmac_key) return std::unexpected(hmac_key.error());

  std::string stream = le32(static_cast<uint32_t>(package.size())) + le32(static_cast<uint32_t>(package.size() >> 32));
  stream.reserve(package.size() + 24);
  uint64_t index = 0;
  for (size_t off = 0; off < package.size(); off += kSegment, ++index) {
    if (index > UINT32_MAX) return std::unexpected(DocxError::encrypted("the document is too large to encrypt"));
    std::string iv = make_iv(Hash::Sha512, kd_salt->view(), le32(static_cast<uint32_t>(index)), 16);
    Secret seg(padded(package.substr(off, kSegment)));
    auto c = cbc_encrypt(secret->view(), iv, seg.view());
    if (!c) return std::unexpected(c.error());
    stream += *c;
  }

  Secret H = iterate(Hash::Sha512, ke_salt->view(), password, spin_count);
  std::string_view iv = ke_salt->view();
  Secret k1 = derive_key(Hash::Sha512, H.view(), kBlockVerifierInput, 32);
  Secret k2 = derive_key(Hash::Sha512, H.view(), kBlockVerifierValue, 32);
  Secret k3 = derive_key(Hash::Sha512, H.view(), kBlockKeyValue, 32);
  Secret vhash = hash::hash(Hash::Sha512, {verifier->view()});
  auto evi = cbc_encrypt(k1.view(), iv, verifier->view());
  auto evv = cbc_encrypt(k2.view(), iv, vhash.view());
  auto ekv = cbc_encrypt(k3.view(), iv, secret->view());
  auto ehk = cbc_encrypt(secret->view(), make_iv(Hash::Sha512, kd_salt->view(), kBlockHmacKey, 16), hmac_key->view());
  Secret mac = hash::hmac(Hash::Sha512, hmac_key->view(), stream);
  auto ehv = cbc_encrypt(secret->view(), make_iv(Hash::Sha512, kd_salt->view(), kBlockHmacValue, 16), mac.view());
  for (auto* r : {&evi, &evv, &ekv, &ehk, &ehv})
    if (!*r) return std::unexpected(r->error());

  const std::string group =
      R"(saltSize="16" blockSize="16" keyBits="256" hashSize="64" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm="SHA512")";
  std::string text = std::string(xml::kDecl) + "\r\n";
  text += fmt::format(R"(<encryption xmlns="{}" xmlns:p="{}">)", kEncryptionNs, kPasswordNs);
  text += fmt::format(R"(<keyData {} saltValue="{}"/>)", group, base64::encode(kd_salt->view()));
  text += fmt::format(R"(<dataIntegrity encryptedHmacKey="{}" encryptedHmacValue="{}"/>)", base64::encode(*ehk),
                      base64::encode(*ehv));
  text += fmt::format(R"(<keyEncryptors><keyEncryptor uri="{}">)", kPasswordNs);
  text += fmt::format(
      R"(<p:encryptedKey spinCount="{}" {} saltValue="{}" encryptedVerifierHashInput="{}" encryptedVerifierHashValue="{}" encryptedKeyValue="{}"/>)",
      spin_count, group, base64::encode(ke_salt->view()), base64::encode(*evi), base64::encode(*evv),
      base64::encode(*ekv));
  text += "</keyEncryptor></keyEncryptors></encryption>";
  std::string info("\x04\x00\x04\x00\x40\x00\x00\x00", 8);
  info += text;

  cfb::Writer w;
  const std::string ds =
      "\x06"
      "DataSpaces";
  std::pair<std::string, std::string> streams[] = {
      {"/" + ds + "/Version", data_space_version()},
      {"/" + ds + "/DataSpaceMap", data_space_map()},
      {"/" + ds + "/DataSpaceInfo/StrongEncryptionDataSpace", data_space_definition()},
      {"/" + ds + "/TransformInfo/StrongEncryptionTransform/\x06Primary", primary_transform()},
      {"/EncryptionInfo", std::move(info)},
      {"/EncryptedPackage", std::move(stream)},
  };
  for (auto& [path, data] : streams)
    if (auto r = w.add_stream(path, std::move(data)); !r)
      return std::unexpected(DocxError::encrypted(fmt::format("couldn't write the compound file ({})", r.error())));
  auto out = w.finish();
  if (!out)
    return std::unexpected(DocxError::encrypted(fmt::format("couldn't write the compound file ({})", out.error())));
  return std::move(*out);
}

// ---- document protection ----------------------------------------------------

namespace {
constexpr std::array<uint16_t, 15> kInitialCode{0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::array<std::array<uint16_t, 7>, 15> kXorMatrix{{
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09},
    {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0},
    {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5},
    {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9},
    {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC},
    {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168},
    {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD},
    {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
}};
constexpr size_t kLegacyMaxUnits = 15;

std::optional<std::string_view> find_attr(const AttrList& attrs, std::string_view name) {
  for (const auto& [n, v] : attrs)
    if (n == name) return base::trim_white(v);
  return std::nullopt;
}
}  // namespace

Secret iterate_appended(Hash h, std::string_view salt, std::string_view text, uint64_t count) {
  Secret t = utf16le(text);
  Secret H = hash::hash(h, {salt, t.view()});
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  FetchedMd fetched(h);
  const EVP_MD* m = fetched.md ? fetched.md : md(h);
  auto* buf = reinterpret_cast<unsigned char*>(H.str().data());
  unsigned len = 0;
  for (uint64_t i = 0; i < count; ++i) {
    auto i32 = static_cast<uint32_t>(i);
    unsigned char it[4] = {static_cast<unsigned char>(i32), static_cast<unsigned char>(i32 >> 8),
                           static_cast<unsigned char>(i32 >> 16), static_cast<unsigned char>(i32 >> 24)};
    EVP_DigestInit_ex(ctx.get(), m, nullptr);
    EVP_DigestUpdate(ctx.get(), buf, H.size());
    EVP_DigestUpdate(ctx.get(), it, 4);
    EVP_DigestFinal_ex(ctx.get(), buf, &len);
  }
  return H;
}

std::string legacy_key_hex(std::string_view password) {
  Secret u = utf16le(password);
  std::string_view units = u.view();
  if (units.size() >= 2 && static_cast<unsigned char>(units[0]) == 0xFF && static_cast<unsigned char>(units[1]) == 0xFE)
    units.remove_prefix(2);
  units = units.substr(0, std::min(units.size(), kLegacyMaxUnits * 2));
  Secret bytes_s;
  std::string& bytes = bytes_s.str();
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    auto lo = static_cast<unsigned char>(units[i]);
    auto hi = static_cast<unsigned char>(units[i + 1]);
    bytes += static_cast<char>(lo ? lo : hi);
  }
  uint32_t key = 0;
  const size_t n = bytes.size();
  if (n > 0) {
    uint16_t high = kInitialCode[n - 1];
    for (size_t i = 0; i < n; ++i) {
      auto b = static_cast<unsigned char>(bytes[i]);
      const auto& row = kXorMatrix[15 - n + i];
      for (size_t k = 0; k < 7; ++k)
        if (b & (1u << k)) high ^= row[k];
    }
    uint16_t v = 0;
    auto step = [&](unsigned char b) {
      v = static_cast<uint16_t>(((v >> 14) & 1) | ((v << 1) & 0x7FFF));
      v ^= b;
    };
    for (size_t i = n; i-- > 0;) step(static_cast<unsigned char>(bytes[i]));
    step(static_cast<unsigned char>(n));
    v ^= 0xCE4B;
    key = (static_cast<uint32_t>(high) << 16) | v;
  }
  return fmt::format("{:02X}{:02X}{:02X}{:02X}", key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF, key >> 24);
}

PasswordCheck verify(Hash h, std::string_view hash_value, std::optional<std::string_view> salt,
                     std::optional<std::string_view> spin_count, std::string_view text) {
  auto stored = base64::decode_padded(hash_value);
  if (!stored) return PasswordCheck::Unsupported;
  std::string salt_bytes;
  if (salt) {
    auto s = base64::decode_padded(*salt);
    if (!s) return PasswordCheck::Unsupported;
    salt_bytes = std::move(*s);
  }
  uint64_t count = 0;
  if (spin_count) {
    auto c = unsigned_dec<uint64_t>(*spin_count);
    if (!c || *c > kMaxSpinCount) return PasswordCheck::Unsupported;
    count = *c;
  }
  if (stored->size() != hash::size(h) || salt_bytes.size() > kMaxProtectionSalt) return PasswordCheck::Unsupported;
  Secret got = iterate_appended(h, salt_bytes, text, count);
  return ct_equal(got.view(), *stored) ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

std::expected<AttrList, DocxError> protection_hash(std::string_view password, uint32_t spin_count) {
  if (auto e = check_password(password)) return std::unexpected(*e);
  spin_count = std::min(spin_count, kMaxSpinCount);
  auto salt = random(16);
  if (!salt) return std::unexpected(salt.error());
  Secret h = iterate_appended(Hash::Sha512, salt->view(), password, spin_count);
  return AttrList{{"w:algorithmName", "SHA-512"},
                  {"w:hashValue", base64::encode(h.view())},
                  {"w:saltValue", base64::encode(salt->view())},
                  {"w:spinCount", std::to_string(spin_count)}};
}

PasswordCheck check_protection_password(const AttrList& attrs, std::string_view password) {
  if (attrs.empty()) return PasswordCheck::NoHash;
  if (auto hv = find_attr(attrs, "w:hashValue")) {
    auto alg = find_attr(attrs, "w:algorithmName");
    auto h = alg ? hash::parse(*alg) : std::nullopt;
    if (!h) return PasswordCheck::Unsupported;
    return verify(*h, *hv, find_attr(attrs, "w:saltValue"), find_attr(attrs, "w:spinCount"), password);
  }
  auto legacy = find_attr(attrs, "w:hash");
  if (!legacy) return PasswordCheck::NoHash;
  if (auto c = find_attr(attrs, "w:cryptAlgorithmClass"); c && *c != "hash") return PasswordCheck::Unsupported;
  if (auto t = find_attr(attrs, "w:cryptAlgorithmType"); t && *t != "typeAny") return PasswordCheck::Unsupported;
  if (find_attr(attrs, "w:algIdExt")) return PasswordCheck::Unsupported;
  auto sid_text = find_attr(attrs, "w:cryptAlgorithmSid");
  auto sid = sid_text ? unsigned_dec<uint32_t>(*sid_text) : std::nullopt;
  if (!sid) return PasswordCheck::Unsupported;
  Hash h;
  switch (*sid) {
    case 4:
      h = Hash::Sha1;
      break;
    case 12:
      h = Hash::Sha256;
      break;
    case 13:
      h = Hash::Sha384;
      break;
    case 14:
      h = Hash::Sha512;
      break;
    default:
      return PasswordCheck::Unsupported;
  }
  return verify(h, *legacy, find_attr(attrs, "w:salt"), find_attr(attrs, "w:cryptSpinCount"), legacy_key_hex(password));
}

}  // namespace folimo::docx::crypt
