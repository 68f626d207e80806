#include "json/writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "base/num.h"
#include "base/utf8.h"

namespace folimo::json {
namespace {

constexpr size_t kFlushAt = 1 << 16;

// 0: raw; 1: escape by name or \u00XX.
constexpr auto kEscape = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  return t;
}();

void append_escaped(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (!kEscape[c]) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        static constexpr char hex[] = "0123456789abcdef";
        char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        out.append(u, 6);
      }
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

}  // namespace

Writer::Writer(Layout layout) : layout_(layout) {}

Writer::Writer(Layout layout, Sink& sink) : layout_(layout), sink_(&sink) { buf_.reserve(kFlushAt * 2); }

void Writer::newline_indent(size_t level) {
  buf_.push_back('\n');
  buf_.append(level * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (counts_.empty()) return;
  size_t& n = counts_.back();
  if (n++) buf_.push_back(',');
  if (layout_ == Layout::Pretty) newline_indent(counts_.size());
}

void Writer::key(std::string_view k) {
  before_value();
  append_escaped(buf_, k);
  buf_ += layout_ == Layout::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::begin_object() {
  before_value();
  buf_.push_back('{');
  counts_.push_back(0);
  max_depth_ = std::max(max_depth_, counts_.size());
}

void Writer::end_object() {
  size_t n = counts_.back();
  counts_.pop_back();
  if (n && layout_ == Layout::Pretty) newline_indent(counts_.size());
  buf_.push_back('}');
  maybe_flush();
}

void Writer::begin_array() {
  before_value();
  buf_.push_back('[');
  counts_.push_back(0);
  max_depth_ = std::max(max_depth_, counts_.size());
}

void Writer::end_array() {
  size_t n = counts_.back();
  counts_.pop_back();
  if (n && layout_ == Layout::Pretty) newline_indent(counts_.size());
  buf_.push_back(']');
  maybe_flush();
}

void Writer::null() {
  before_value();
  raw("null");
}

void Writer::boolean(bool v) {
  before_value();
  raw(v ? "true" : "false");
}

void Writer::integer(int64_t v) {
  before_value();
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  buf_.append(b, r.ptr);
}

void Writer::uinteger(uint64_t v) {
  before_value();
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  buf_.append(b, r.ptr);
}

void Writer::f32(float v) {
  if (!std::isfinite(v)) return null();
  if (layout_ == Layout::Value) return f64(static_cast<double>(v));
  before_value();
  buf_ += base::f32_text(v);
}

void Writer::f64(double v) {
  if (!std::isfinite(v)) return null();
  before_value();
  buf_ += base::f64_text(v);
}

void Writer::string(std::string_view s) {
  before_value();
  if (base::utf8::is_valid(s)) {
    append_escaped(buf_, s);
  } else {
    append_escaped(buf_, base::utf8::to_valid_lossy(s));
  }
  maybe_flush();
}

void Writer::bytes(std::span<const uint8_t> b) {
  begin_array();
  // Digits of every byte, preformatted.
  static const auto kDigits = [] {
    std::array<std::array<char, 4>, 256> t{};
    for (int i = 0; i < 256; ++i) {
      auto r = std::to_chars(t[static_cast<size_t>(i)].data(), t[static_cast<size_t>(i)].data() + 3, i);
      t[static_cast<size_t>(i)][3] = static_cast<char>(r.ptr - t[static_cast<size_t>(i)].data());
    }
    return t;
  }();
  if (!b.empty()) {
    // Each element is its separator and its digits, formatted a block at a time.
    std::string sep;
    if (layout_ == Layout::Pretty) {
      sep.push_back('\n');
      sep.append(counts_.size() * 2, ' ');
    }
    constexpr size_t kBlock = 4096;
    const size_t per = sep.size() + 4;
    std::string block;
    block.reserve(kBlock * per);
    for (size_t i = 0; i < b.size(); i += kBlock) {
      block.clear();
      const size_t end = std::min(b.size(), i + kBlock);
      for (size_t k = i; k < end; ++k) {
        if (k) block.push_back(',');
        block.append(sep);
        const auto& d = kDigits[b[k]];
        block.append(d.data(), static_cast<size_t>(d[3]));
      }
      buf_.append(block);
      maybe_flush();
    }
    counts_.back() = b.size();
  }
  end_array();
}

void Writer::maybe_flush() {
  if (buf_.size() < kFlushAt) return;
  if (!sink_) {
    // A copy of its exact size: the buffer's spare capacity stays behind.
    pieces_size_ += buf_.size();
    pieces_.emplace_back(buf_);
    buf_.clear();
    return;
  }
  if (!failed_) {
    auto r = sink_->write(buf_);
    if (!r) {
      failed_ = true;
      sink_error_ = std::move(r.error());
    }
  }
  buf_.clear();
}

std::string Writer::take() {
  if (pieces_.empty()) return std::exchange(buf_, {});
  std::string text;
  text.reserve(pieces_size_ + buf_.size());
  for (std::string& p : pieces_) {
    text.append(p);
    std::string().swap(p);
  }
  text.append(buf_);
  pieces_.clear();
  pieces_size_ = 0;
  buf_.clear();
  return text;
}

std::expected<void, std::string> Writer::finish() {
  if (sink_ && !failed_ && !buf_.empty()) {
    auto r = sink_->write(buf_);
    if (!r) {
      failed_ = true;
      sink_error_ = std::move(r.error());
    }
  }
  buf_.clear();
  if (failed_) return std::unexpected(sink_error_);
  return {};
}

}  // namespace folimo::json
