#pragma once
// Typed reading of stored JSON values with the error texts of the stored
// interface records: each reader checks the JSON type and fails the read of
// the record that holds it.

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace folimo::ui::json_read {

using Json = nlohmann::json;
using Fail = std::unexpected<std::string>;
using Status = std::expected<void, std::string>;

// "invalid type: string \"x\", expected a boolean".
std::string invalid_type(const Json& v, std::string_view expected);

Status read(bool& out, const Json& v);
Status read(std::string& out, const Json& v);
Status read(float& out, const Json& v);    // any JSON number
Status read(uint8_t& out, const Json& v);  // a whole number in range
Status read(uint32_t& out, const Json& v);
Status read(uint64_t& out, const Json& v);
// A value whose members belong to another part of the program: kept as it
// is, with only its JSON type checked.
Status read_array(Json& out, const Json& v);
Status read_object(Json& out, const Json& v);

// A code word of `words` (exact match), stored as its index.
Status read_code(uint8_t& out, const Json& v, std::span<const char* const> words);

// One member of a stored record: its key, writer and reader.
template <class R>
struct Field {
  const char* key;
  nlohmann::ordered_json (*put)(const R&);
  Status (*get)(R&, const Json&);
};

// Writes every member in table order.
template <class R, size_t N>
nlohmann::ordered_json write_fields(const R& r, const std::array<Field<R>, N>& fields) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  for (const auto& f : fields) o[f.key] = f.put(r);
  return o;
}

// Reads a record from an object (keys in any order, unknown keys skipped,
// missing ones keeping their value in `r`) or from an array in table order.
template <class R, size_t N>
std::expected<R, std::string> read_fields(const Json& v, R r, const std::array<Field<R>, N>& fields,
                                          std::string_view name) {
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      for (const auto& f : fields)
        if (it.key() == f.key) {
          if (auto s = f.get(r, *it); !s) return Fail(s.error());
          break;
        }
    return r;
  }
  if (v.is_array()) {
    if (v.size() > N) return Fail("fewer elements in array");
    for (size_t i = 0; i < v.size(); ++i)
      if (auto s = fields[i].get(r, v[i]); !s) return Fail(s.error());
    return r;
  }
  return Fail(invalid_type(v, "struct " + std::string(name)));
}

}  // namespace folimo::ui::json_read
