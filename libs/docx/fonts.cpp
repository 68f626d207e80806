#include "docx/fonts.h"

#include <fmt/core.h>

#include <algorithm>

#include "docx/log.h"
#include "docx/package.h"
#include "docx/xml.h"

namespace folimo::docx::fonts {
namespace {
constexpr std::string_view kLog = "folimo_docx::fonts";
constexpr std::array<std::string_view, 4> kEmbedNames{"w:embedRegular", "w:embedBold", "w:embedItalic",
                                                      "w:embedBoldItalic"};

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::array<uint8_t, 16>> font_key(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c != '{' && c != '}' && c != '-') digits += c;
  if (digits.size() != 32) return std::nullopt;
  std::array<uint8_t, 16> key{};
  for (size_t i = 0; i < 16; ++i) {
    int hi = hex(digits[2 * i]), lo = hex(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[15 - i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return key;
}

void deobfuscate(std::string& data, const std::array<uint8_t, 16>& key) {
  for (size_t i = 0; i < data.size() && i < 32; ++i) data[i] = static_cast<char>(data[i] ^ key[i % 16]);
}

std::vector<std::string> embedded_fonts(const KeptPart& kept) {
  std::vector<std::string> out;
  auto table_bytes = kept("word/fontTable.xml");
  if (!table_bytes) return out;
  auto table = xml::parse_ns(*table_bytes);
  if (!table) return out;
  auto manifest_bytes = kept(package::kManifestName);
  if (!manifest_bytes) return out;
  auto manifest = package::EmbeddedManifest::parse(*manifest_bytes);
  auto entry = manifest.parts.find("word/fontTable.xml");
  if (entry == manifest.parts.end()) return out;
  const auto& rels = entry->second.rels;
  for (const xml::El* font : table->children_named("w:font")) {
    for (const xml::El* e : font->els()) {
      if (std::find(kEmbedNames.begin(), kEmbedNames.end(), e->name) == kEmbedNames.end()) continue;
      if (out.size() == kMaxFonts) {
        log::warn(kLog, fmt::format("docx: more than {} embedded fonts; the rest are not loaded", kMaxFonts));
        return out;
      }
      auto id = e->attr("r:id");
      if (!id) continue;
      const package::Rel* rel = nullptr;
      for (const package::Rel& r : rels)
        if (r.id == *id && !r.external) {
          rel = &r;
          break;
        }
      if (!rel) continue;
      auto data = kept(rel->target);
      if (!data) continue;
      std::string font_data(*data);
      if (auto key_text = e->attr("w:fontKey")) {
        auto key = font_key(*key_text);
        if (!key) {
          log::warn(kLog, fmt::format("docx: embedded font {} has an unreadable key {:?}", rel->target, *key_text));
          continue;
        }
        deobfuscate(font_data, *key);
      }
      out.push_back(std::move(font_data));
    }
  }
  return out;
}

}  // namespace folimo::docx::fonts
