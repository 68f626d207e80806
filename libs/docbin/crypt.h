#pragma once
// Password protection of Word 97-2003 documents: XOR obfuscation, RC4 and
// RC4 CryptoAPI encryption (the published MS-OFFCRYPTO methods).

#include <array>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "docbin/error.h"

namespace folimo::docbin::crypt {

inline constexpr size_t kBlock = 512;
inline constexpr size_t kMaxXorChars = 15;
inline constexpr size_t kMaxPasswordUnits = 255;

class Rc4 {
 public:
  explicit Rc4(std::string_view key);
  void apply(char* data, size_t n);

 private:
  std::array<uint8_t, 256> s_{};
  uint8_t i_ = 0, j_ = 0;
};

std::array<uint8_t, 16> md5(std::string_view bytes);
std::array<uint8_t, 20> sha1(std::initializer_list<std::string_view> parts);
uint32_t xor_verifier(std::string_view password);
std::array<uint8_t, 16> xor_array(std::string_view password, uint16_t key);
std::vector<std::string> xor_candidates(std::string_view password_utf8);
DocbinError unsupported(std::string reason);

struct Cipher {
  struct Xor {
    std::array<uint8_t, 16> array;
  };
  struct Rc4Plain {
    std::array<uint8_t, 5> key;
  };
  struct CryptoApi {
    std::array<uint8_t, 20> h0;
    size_t key_len;
  };
  std::variant<Xor, Rc4Plain, CryptoApi> v;
  size_t header_len = 0;

  static std::expected<Cipher, DocbinError> open(uint16_t flags, uint32_t lkey, std::string_view table,
                                                 std::string_view password);
  std::string block_key(uint32_t block) const;
  void decrypt(std::string& stream, size_t first) const;
  bool is_xor() const { return std::holds_alternative<Xor>(v); }
};

// The password's first UTF-16 code units, little-endian.
std::string utf16le(std::string_view password_utf8, size_t max_units);

}  // namespace folimo::docbin::crypt
