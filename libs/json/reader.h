#pragma once
// Pull reader of JSON text. It walks the text in place: no tree is built,
// strings without escapes are handed out as views into the text, and the
// position of every failure is kept for the error text. The first failure
// sticks: later calls do nothing and return false.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"

namespace folimo::json {

// Arrays and objects nested this many levels deep or more fail the read (the
// outermost value is the first level).
inline constexpr unsigned kDepthLimit = 128;

enum class Kind : uint8_t { Null, Bool, Number, String, Object, Array, Error };

class Reader {
 public:
  explicit Reader(std::string_view text, unsigned depth_limit = kDepthLimit);

  bool ok() const { return !err_; }
  const std::optional<Error>& error() const { return err_; }
  // A read of a value tree: errors carry no line and column.
  void set_positions(bool on) { positions_ = on; }

  // The kind of the next value; Error (with the error set) when the text there
  // does not start a value.
  Kind peek();

  // Containers. begin_* fail with a type error naming `expected` when the next
  // value is of another kind. next_key() gives the next member's key (a view
  // valid until the next string is read) and false at the closing brace;
  // next_element() is true while another element follows.
  bool begin_object(std::string_view expected = "a map");
  bool next_key(std::string_view& key);
  bool begin_array(std::string_view expected = "a sequence");
  bool next_element();

  // Scalars; each fails with a type error when the value is of another kind.
  bool read_null();
  bool read_bool(bool& v);
  bool read_u64(uint64_t& v, std::string_view expected = "u64");
  bool read_i64(int64_t& v, std::string_view expected = "i64");
  // Integers checked against [lo, hi]; `expected` names the type ("u8").
  bool read_unsigned(uint64_t& v, uint64_t hi, std::string_view expected);
  bool read_signed(int64_t& v, int64_t lo, int64_t hi, std::string_view expected);
  bool read_f32(float& v);
  bool read_f64(double& v);
  // Unescaped UTF-8. The view points into the text when the string has no
  // escapes, else into a scratch buffer, valid until the next string is read.
  bool read_string_view(std::string_view& v, std::string_view expected = "a string");
  bool read_string(std::string& v, std::string_view expected = "a string");
  // An array of integers 0..255.
  bool read_bytes(std::vector<uint8_t>& out);

  // Skips one value, however deeply nested (still checked for syntax and depth).
  bool skip_value();
  // After the outermost value only whitespace may follow.
  bool finish();

  // Position of the next token, for going back over an object once more.
  struct Mark {
    size_t pos;
    size_t depth;
  };
  Mark mark();
  void reset(const Mark& m);
  size_t pos() const { return pos_; }
  // Start of the last key read, for errors about that key.
  size_t key_start() const { return key_start_; }

  // Failures. `at` is a byte offset into the text. Return false for chaining.
  bool fail(std::string msg);
  bool fail_at(size_t at, std::string msg);
  // "invalid type: <what is at the current value>, expected <expected>".
  bool type_error(std::string_view expected);
  // A description of the next value for error texts ("string \"x\"", "map").
  std::string describe_next();

 private:
  void skip_ws();
  bool scan_string(std::string_view& out);
  bool scan_number(std::string_view& out, bool& integral);
  bool enter(bool object);
  // The container that was open before the next value ends; false at its end.
  bool advance();
  bool literal(std::string_view word);

  std::string_view src_;
  size_t pos_ = 0;
  unsigned limit_;
  // Open containers, innermost last.
  struct Open {
    bool object;
    bool first;  // no member read yet
  };
  std::vector<Open> open_;
  std::optional<Error> err_;
  std::string scratch_;
  bool positions_ = true;
  size_t key_start_ = 0;
};

}  // namespace folimo::json
