#pragma once
// Command records and the registry: every command is one CommandSpec with
// its dotted id, the texts the interface shows, an availability test, the
// handler and whether it changes the document. The registry keeps the
// records in order with an index by id.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/error.h"

namespace folimo::engine {

class Session;

// The availability test: no reason when the command may run now.
using Enabled = std::optional<std::string> (*)(const Session&);
// The handler: the session to change and the JSON parameters.
using Handler = CmdResult (*)(Session&, const Json&);

struct CommandSpec {
  // "family.action"
  std::string_view name;
  // Menu title; also the undo label.
  std::string_view title;
  // Ribbon tab and groups joined by " › ".
  std::string_view location;
  // "Mod+Y / Mod+Shift+Z" notation; empty when none.
  std::string_view shortcut;
  // One-line description of the parameters ("{}" when none).
  std::string_view params;
  Enabled enabled = nullptr;
  Handler run = nullptr;
  bool changes = false;
};

// The availability test of commands that can always run.
std::optional<std::string> always(const Session&);

class Registry {
 public:
  Registry() = default;
  // Indexes the list; on a repeated id the later record wins lookups.
  explicit Registry(std::vector<CommandSpec> records);

  // The record whose id equals `name` byte for byte.
  const CommandSpec* get(std::string_view name) const;
  // Every record in list order.
  const std::vector<CommandSpec>& records() const { return records_; }

 private:
  std::vector<CommandSpec> records_;
  std::unordered_map<std::string_view, uint32_t> index_;
};

using RegistryRef = std::shared_ptr<const Registry>;

}  // namespace folimo::engine
