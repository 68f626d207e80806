#pragma once
// Streaming JSON writer with the document form's exact spacing and escapes.
//
// Pretty: every member and element on its own line, two spaces per level,
// ": " after keys, empty containers as "{}" / "[]", no final line break.
// Compact: no whitespace at all. Value: compact, with every f32 widened
// exactly to f64 so the text parses into the in-memory value tree.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folimo::json {

enum class Layout { Pretty, Compact, Value };

// Destination of a streamed write; an error ends the write and is handed back.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual std::expected<void, std::string> write(std::string_view bytes) = 0;
};

class Writer {
 public:
  // Writes into memory; take() hands the text over.
  explicit Writer(Layout layout = Layout::Compact);
  // Writes through `sink` in chunks; finish() flushes and reports its first error.
  Writer(Layout layout, Sink& sink);

  Layout layout() const { return layout_; }

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The next member's key; its value follows with one of the calls below.
  void key(std::string_view k);

  void null();
  void boolean(bool v);
  void integer(int64_t v);
  void uinteger(uint64_t v);
  // Shortest text that reads back as the same value, ".0" after integral
  // values; null when not finite.
  void f32(float v);
  void f64(double v);
  // Escapes the quotation mark, the reverse solidus and U+0000..U+001F; all
  // else is raw UTF-8. Ill-formed UTF-8 is written with U+FFFD in its place,
  // so that the text always reads back.
  void string(std::string_view s);
  // An array of integers 0..255, one per byte.
  void bytes(std::span<const uint8_t> b);

  // The deepest nesting of arrays and objects written so far (the outermost
  // value is level 1).
  size_t max_depth() const { return max_depth_; }

  // The text written (memory writer), handed over.
  std::string take();
  // Flushes to the sink; the sink's first error, if any.
  std::expected<void, std::string> finish();

 private:
  void before_value();
  void newline_indent(size_t level);
  void maybe_flush();
  void raw(std::string_view s) { buf_.append(s); }

  Layout layout_;
  Sink* sink_ = nullptr;
  std::string buf_;
  // Memory writer: full pieces of the text before buf_. take() joins them
  // into one string, freeing each as it is copied, so that the text is never
  // held twice over as it would be while a growing buffer moves.
  std::vector<std::string> pieces_;
  size_t pieces_size_ = 0;
  std::string sink_error_;
  bool failed_ = false;
  // One entry per open container: members written so far.
  std::vector<size_t> counts_;
  bool after_key_ = false;
  size_t max_depth_ = 0;
};

}  // namespace folimo::json
