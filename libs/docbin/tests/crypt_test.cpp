#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "docbin/crypt.h"
#include "docbin/read.h"
#include "fixture.h"

#include <unistd.h>

namespace folimo::docbin {
namespace {

using test::DocFixture;
using test::u16;

std::string hex(std::string_view s) {
  std::string o;
  for (unsigned char c : s) o += ::fmt::format("{:02x}", c);
  return o;
}
template <size_t N>
std::string hex(const std::array<uint8_t, N>& a) {
  return hex(std::string_view(reinterpret_cast<const char*>(a.data()), N));
}

TEST(DocbinCrypt, OwnDigestAndStreamCipherMatchTheirStandards) {
  EXPECT_EQ(hex(crypt::md5("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(hex(crypt::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex(crypt::md5(std::string(1000, 'a'))), "cabe45dcc9ae5b66ba86600cca6b8ba8");
  std::string text = "Plaintext";
  crypt::Rc4 rc("Key");
  rc.apply(text.data(), text.size());
  EXPECT_EQ(hex(text), "bbf316e8d940af0ad3");
}

TEST(DocbinCrypt, XorCandidates) {
  EXPECT_EQ(crypt::xor_candidates("abc"), (std::vector<std::string>{"abc"}));
  // A character above U+00FF leaves only the byte-per-unit candidate.
  auto c = crypt::xor_candidates("a\u0628");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0], std::string("a\x28"));
  EXPECT_EQ(crypt::xor_candidates("0123456789abcdefgh")[0].size(), 15u);
}

// The fixture's streams encrypted as Word does, with the cipher of the header.
std::string encrypt(DocFixture f, const std::string& header, uint16_t flags, uint32_t lkey, std::string_view password) {
  f.reserve = std::max<size_t>(header.size() + 16, 16);
  auto s = f.streams();
  auto& w = s["/WordDocument"];
  auto& t = s["/1Table"];
  t.replace(0, header.size(), header);
  auto cipher = crypt::Cipher::open(flags, lkey, t, password);
  EXPECT_TRUE(cipher) << cipher.error().message();
  w[0x0A] = static_cast<char>(flags & 0xFF);
  w[0x0B] = static_cast<char>((flags >> 8) | 0x03);
  std::string k;
  bytes::put32(k, lkey);
  w.replace(0x0E, 4, k);
  cipher->decrypt(w, 68);
  cipher->decrypt(t, cipher->is_xor() ? 0 : cipher->header_len);
  return DocFixture::pack(s);
}

std::string cryptoapi_header(std::string_view password, uint32_t bits = 128) {
  std::string h;
  bytes::put16(h, 4), bytes::put16(h, 2);
  bytes::put32(h, 0x04);  // CryptoAPI
  bytes::put32(h, 32);    // header size
  bytes::put32(h, 0x04), bytes::put32(h, 0), bytes::put32(h, 0x6801), bytes::put32(h, 0x8004), bytes::put32(h, bits);
  bytes::put32(h, 1), bytes::put32(h, 0), bytes::put32(h, 0);
  std::string salt = "0123456789abcdef", verifier = "fedcba9876543210";
  auto h0 = crypt::sha1({salt, crypt::utf16le(password, 255)});
  crypt::Cipher c{crypt::Cipher::CryptoApi{h0, bits / 8}, 0};
  auto vh = crypt::sha1({verifier});
  std::string enc = verifier + std::string(reinterpret_cast<const char*>(vh.data()), 20);
  crypt::Rc4 rc(c.block_key(0));
  rc.apply(enc.data(), enc.size());
  bytes::put32(h, 16);
  h += salt + enc.substr(0, 16);
  bytes::put32(h, 20);
  h += enc.substr(16);
  return h;
}

std::string rc4_header(std::string_view password) {
  std::string h;
  bytes::put16(h, 1), bytes::put16(h, 1);
  std::string salt = "SALTSALTSALTSALT", verifier = "VERIFIERVERIFIER";
  auto pw = crypt::md5(crypt::utf16le(password, 255));
  std::string buf;
  for (int i = 0; i < 16; ++i) buf += std::string(reinterpret_cast<const char*>(pw.data()), 5) + salt;
  auto k = crypt::md5(buf);
  crypt::Cipher c{crypt::Cipher::Rc4Plain{{k[0], k[1], k[2], k[3], k[4]}}, 52};
  auto vh = crypt::md5(verifier);
  std::string enc = verifier + std::string(reinterpret_cast<const char*>(vh.data()), 16);
  crypt::Rc4 rc(c.block_key(0));
  rc.apply(enc.data(), enc.size());
  return h + salt + enc;
}

TEST(DocbinCrypt, EncryptedDocumentsOpenWithTheirPassword) {
  DocFixture f;
  f.text = u16("Secret text\rsecond");
  struct Case {
    std::string name, file;
  };
  std::vector<Case> cases = {
      {"cryptoapi 128", encrypt(f, cryptoapi_header("pässword"), 0x0100, 0, "pässword")},
      {"cryptoapi 40", encrypt(f, cryptoapi_header("pässword", 40), 0x0100, 0, "pässword")},
      {"rc4", encrypt(f, rc4_header("pässword"), 0x0100, 0, "pässword")},
      {"xor", encrypt(f, "", 0x8100, crypt::xor_verifier(crypt::xor_candidates("pässword")[0]), "pässword")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(is_encrypted(c.file));
    EXPECT_EQ(read_with_password(c.file, std::nullopt).error().kind, DocbinError::Kind::PasswordRequired);
    auto wrong = read_with_password(c.file, "wrong");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
    EXPECT_EQ(read_with_password(c.file, "").error().kind, DocbinError::Kind::WrongPassword);
    auto d = read_with_password(c.file, "pässword");
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(d->body.at(0)->para()->text, "Secret text");
  }
}

TEST(DocbinCrypt, RefusalsAreToldApartFromWrongPasswords) {
  auto open = [](const std::string& header) { return crypt::Cipher::open(0x0100, 0, header, "x").error().message(); };
  std::string h = cryptoapi_header("x");
  EXPECT_EQ(open(h.substr(0, 60)), "malformed document: the encryption header is truncated");
  EXPECT_EQ(open(h.substr(0, 40)), "malformed document: the encryption salt has a bad size");
  std::string v12 = h;
  v12[0] = 1;
  EXPECT_EQ(open(v12), "encrypted document: unknown encryption version 1.2");
  std::string agile = h;
  agile[2] = 4;
  EXPECT_EQ(open(agile), "encrypted document: unknown encryption version 4.4");
  std::string alg = h;
  alg[20] = 0x0E, alg[21] = 0x66;
  EXPECT_EQ(open(alg), "encrypted document: encryption algorithm 0x660E");
  std::string key = h;
  key[28] = static_cast<char>(136);
  EXPECT_EQ(open(key), "encrypted document: a 136-bit key");
  std::string aes = h;
  aes[4] = 0x24;
  EXPECT_EQ(open(aes), "encrypted document: AES-encrypted .doc files are not supported");
  std::string rc4 = rc4_header("x");
  EXPECT_EQ(open(rc4.substr(0, 40)), "malformed document: the encryption header is truncated");
}

TEST(DocbinCrypt, DecryptKeepsTheClearHead) {
  crypt::Cipher c{crypt::Cipher::CryptoApi{{}, 16}, 0};
  std::string s(1024, 'a');
  c.decrypt(s, 68);
  EXPECT_EQ(s.substr(0, 68), std::string(68, 'a'));
  std::string block0(512, 'a');
  crypt::Rc4 rc(c.block_key(0));
  rc.apply(block0.data(), block0.size());
  EXPECT_EQ(s.substr(68, 444), block0.substr(68));
  crypt::Cipher x{crypt::Cipher::Xor{{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}}, 0};
  std::string z("\0\7\1", 3);
  x.decrypt(z, 0);
  EXPECT_EQ(z, std::string("\0\7\6", 3));
}

// An independent reader (python3-msoffcrypto-tool) decrypts what our cipher
// reads: the keys, block keys and verifier follow the published method.
TEST(DocbinCrypt, IndependentReaderAgrees) {
  if (std::system("/usr/bin/python3 -c 'import msoffcrypto, olefile' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-msoffcrypto-tool missing";
  DocFixture f;
  f.text = u16("Shared secret");
  auto dir = std::filesystem::temp_directory_path() / ("docbin-crypt-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::pair<std::string, std::string>> files = {
      {"cryptoapi", encrypt(f, cryptoapi_header("pw"), 0x0100, 0, "pw")},
      {"rc4", encrypt(f, rc4_header("pw"), 0x0100, 0, "pw")}};
  for (auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    auto in = dir / (name + ".doc"), out = dir / (name + ".out");
    std::ofstream(in, std::ios::binary) << bytes;
    std::string cmd =
        "/usr/bin/python3 -c \"import msoffcrypto,sys; f=msoffcrypto.OfficeFile(open(sys.argv[1],'rb')); "
        "f.load_key(password='pw'); f.decrypt(open(sys.argv[2],'wb'))\" " +
        in.string() + " " + out.string() + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
      ADD_FAILURE() << "the independent reader refused the file";
      continue;
    }
    std::stringstream ss;
    ss << std::ifstream(out, std::ios::binary).rdbuf();
    auto d = read_with_password(ss.str(), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_EQ(d->body.at(0)->para()->text, "Shared secret");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace folimo::docbin
