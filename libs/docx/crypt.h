#pragma once
// Password-encrypted Word packages (agile encryption of MS-OFFCRYPTO in an
// OLE compound file), reading and writing, and the document-protection
// password hashes. Pure functions over byte buffers.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/cfb.h"
#include "docx/error.h"
#include "docx/xml.h"

namespace folimo::docx::crypt {

inline constexpr uint32_t kMaxSpinCount = 10'000'000;
inline constexpr size_t kMaxInfoBytes = 1'048'576;
inline constexpr size_t kSegment = 4096;
inline constexpr size_t kMaxPasswordChars = 255;
inline constexpr size_t kMaxProtectionSalt = 1'024;
inline constexpr std::string_view kEncryptionNs = "http://schemas.microsoft.com/office/2006/encryption";
inline constexpr std::string_view kPasswordNs = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// Overwrites a buffer's whole storage (spare capacity included) with zeros.
void wipe(std::string& s);

// A byte buffer that is wiped when it goes away.
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string s) : s_(std::move(s)) {}
  Secret(Secret&& o) noexcept : s_(std::move(o.s_)) { o.s_.clear(); }
  Secret& operator=(Secret&& o) noexcept {
    if (this != &o) {
      wipe(s_);
      s_ = std::move(o.s_);
      o.s_.clear();
    }
    return *this;
  }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { wipe(s_); }
  std::string& str() { return s_; }
  const std::string& str() const { return s_; }
  std::string_view view() const { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

enum class Hash { Sha1, Sha256, Sha384, Sha512 };

namespace hash {
std::optional<Hash> parse(std::string_view name);
size_t size(Hash h);
// Digest of the parts concatenated in order.
Secret hash(Hash h, std::initializer_list<std::string_view> parts);
Secret hmac(Hash h, std::string_view key, std::string_view data);
}  // namespace hash

struct Params {
  Hash hash = Hash::Sha512;
  size_t block_size = 16;
  size_t key_len = 32;
  std::string salt;
  uint64_t salt_size = 0;
};

// An AES key of 16, 24 or 32 bytes.
class Aes {
 public:
  static std::expected<Aes, DocxError> make(std::string_view key);
  std::string_view key() const { return key_.view(); }

 private:
  Secret key_;
};

std::expected<Params, DocxError> params(const xml::El& el);
std::expected<std::string, DocxError> b64_attr(const xml::El& el, std::string_view name);
std::expected<std::string, DocxError> stream(const cfb::Reader& file, std::string_view path, uint64_t max);

// The password as UTF-16LE bytes.
Secret utf16le(std::string_view text);
Secret iterate(Hash h, std::string_view salt, std::string_view password, uint32_t spin_count);
Secret derive_key(Hash h, std::string_view H, std::string_view block_key, size_t length);
std::string make_iv(Hash h, std::string_view salt, std::optional<std::string_view> block_key, size_t length);
std::expected<std::string, DocxError> cbc_decrypt(std::string_view key, std::string_view iv, std::string_view data);
std::expected<std::string, DocxError> cbc_encrypt(std::string_view key, std::string_view iv, std::string_view data);
std::string padded(std::string_view data);
std::expected<Secret, DocxError> random(size_t n);
DocxError bad();

bool is_encrypted(std::string_view bytes);
// The plain zip package; the password is absent when the caller has none.
std::expected<Secret, DocxError> decrypt(std::string_view bytes, std::optional<std::string_view> password);

// Encrypts a package with AES-256 and SHA-512 into a compound file.
std::expected<std::string, DocxError> encrypt_with_spin_count(std::string_view package, std::string_view password,
                                                              uint32_t spin_count);
std::string data_space_version();
std::string data_space_map();
std::string data_space_definition();
std::string primary_transform();
void lp_p4(std::string& buf, std::string_view text);

// Document-protection hashes.
using AttrList = std::vector<std::pair<std::string, std::string>>;
enum class PasswordCheck { NoHash, Match, Mismatch, Unsupported };

std::expected<AttrList, DocxError> protection_hash(std::string_view password, uint32_t spin_count);
PasswordCheck check_protection_password(const AttrList& attrs, std::string_view password);
PasswordCheck verify(Hash h, std::string_view hash_value, std::optional<std::string_view> salt,
                     std::optional<std::string_view> spin_count, std::string_view text);
std::string legacy_key_hex(std::string_view password);
Secret iterate_appended(Hash h, std::string_view salt, std::string_view text, uint64_t count);

}  // namespace folimo::docx::crypt
