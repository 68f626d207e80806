#include "formats/txt.h"

#include <algorithm>

#include "base/utf8.h"
#include "formats/encoding.h"

namespace folimo::formats::txt {

namespace {

enum class Order { none, le, be };

// UTF-16 without a mark: zero bytes at odd offsets (little-endian) or at even
// ones (big-endian) in the first 512 bytes.
Order utf16_pattern(std::string_view b) {
  if (b.size() < 4 || b.size() % 2 != 0) return Order::none;
  size_t w = std::min(b.size(), kUtf16Probe);
  size_t even = 0, odd = 0;
  for (size_t i = 0; i < w; ++i)
    if (b[i] == 0) ++(i % 2 == 0 ? even : odd);
  if (10 * odd >= 2 * w && 10 * even < w / 2) return Order::le;
  if (10 * even >= 2 * w && 10 * odd < w / 2) return Order::be;
  return Order::none;
}

bool is_control_unit(uint32_t u) {
  return u <= 8 || u == 11 || (u >= 14 && u <= 25) || (u >= 28 && u <= 31) || u == 127;
}

}  // namespace

std::string utf16(std::string_view bytes, bool big_endian) {
  return encoding::decode(bytes, big_endian ? "UTF-16BE" : "UTF-16LE");
}

std::string legacy(std::string_view bytes) { return encoding::decode(bytes, encoding::detect(bytes)); }

std::string decode(std::string_view b) {
  if (b.size() >= 3 && b.starts_with("\xEF\xBB\xBF")) return encoding::decode(b.substr(3), "UTF-8");
  if (b.size() >= 2 && b.starts_with("\xFF\xFE")) return utf16(b.substr(2), false);
  if (b.size() >= 2 && b.starts_with("\xFE\xFF")) return utf16(b.substr(2), true);
  switch (utf16_pattern(b)) {
    case Order::le:
      return utf16(b, false);
    case Order::be:
      return utf16(b, true);
    case Order::none:
      break;
  }
  if (base::utf8::is_valid(b)) return std::string(b);
  return legacy(b);
}

std::optional<std::string> decode_as(std::string_view b, std::string_view label) {
  auto name = encoding::lookup(label);
  if (!name) return std::nullopt;
  if (b.size() >= 3 && b.starts_with("\xEF\xBB\xBF")) return encoding::decode(b.substr(3), "UTF-8");
  if (b.size() >= 2 && b.starts_with("\xFF\xFE")) return encoding::decode(b.substr(2), "UTF-16LE");
  if (b.size() >= 2 && b.starts_with("\xFE\xFF")) return encoding::decode(b.substr(2), "UTF-16BE");
  return encoding::decode(b, *name);
}

bool is_text(std::string_view b) {
  if (b.empty()) return true;
  if ((b.size() >= 3 && b.starts_with("\xEF\xBB\xBF")) || b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF"))
    return true;
  if (b.size() >= 5 && b.starts_with("%PDF-")) return false;
  size_t n = std::min(b.size(), kTextWindow);
  if (b.size() >= 4 && n % 2 == 0) {
    Order o = utf16_pattern(b);
    if (o != Order::none) {
      size_t units = n / 2, controls = 0;
      for (size_t i = 0; i < units; ++i) {
        auto lo = static_cast<unsigned char>(b[2 * i + (o == Order::le ? 0 : 1)]);
        auto hi = static_cast<unsigned char>(b[2 * i + (o == Order::le ? 1 : 0)]);
        if (is_control_unit(uint32_t{hi} << 8 | lo)) ++controls;
      }
      return controls * 100 <= units;
    }
  }
  std::string_view w = b.substr(0, n);
  if (w.find('\0') != std::string_view::npos) return false;
  size_t controls = 0;
  for (char c : w)
    if (is_control_unit(static_cast<unsigned char>(c))) ++controls;
  return controls * 100 <= n;
}

doc::Document import(std::string_view bytes) {
  std::string text = decode(bytes);
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\r') {
        clean += '\n';
        i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        continue;
      }
      if (c == '\t' || c == '\n' || c == '\f' || (c >= 32 && c <= 126)) clean += static_cast<char>(c);
      ++i;
      continue;
    }
    auto d = base::utf8::decode(text, i);
    if (!d) {  // decode() gives valid UTF-8; stay safe regardless
      ++i;
      continue;
    }
    if (d->cp >= 160) clean.append(text, i, d->len);
    i += d->len;
  }
  return doc::Document::from_text(clean);
}

void blocks_text(const std::vector<model::FBlock>& blocks, std::vector<std::string>& lines, model::ListCounter& counter,
                 size_t depth) {
  for (const model::FBlock& b : blocks) {
    if (const model::Para* p = b.para()) {
      std::string line;
      if (!p->list) {
        counter = model::ListCounter{};
      } else {
        line.append(p->level, '\t');
        line += counter.label(*p->list, p->level);
        line += '\t';
      }
      for (char c : p->shown_text()) {
        if (c == '\n')
          line += "\r\n";
        else if (c != '\f' && c != '\x0E')
          line += c;
      }
      lines.push_back(std::move(line));
    } else if (const model::FTable* t = b.table()) {
      counter = model::ListCounter{};
      for (const auto& row : t->rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
          if (i) line += '\t';
          if (depth > 8) continue;
          std::vector<std::string> inner;
          model::ListCounter fresh;
          blocks_text(row[i].blocks, inner, fresh, depth + 1);
          for (size_t k = 0; k < inner.size(); ++k) {
            if (k) line += ' ';
            line += inner[k];
          }
        }
        lines.push_back(std::move(line));
      }
    }
  }
}

std::string export_(const doc::Document& d) {
  model::Flow f = model::flow_of(d, false);
  std::vector<std::string> lines;
  model::ListCounter counter;
  blocks_text(f.blocks, lines, counter, 0);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

}  // namespace folimo::formats::txt
