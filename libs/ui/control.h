#pragma once
// The methods of the local control channel: automation runs commands, lists
// them, inspects and drives the interface. The server hands each request to
// handle() on the main thread; the reply goes back on the request's sender.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace folimo::ui {
class WordApp;
}

namespace folimo::ui::control {

struct ControlRequest {
  // Sends the one reply back to the connection; false when it has gone.
  std::function<bool(nlohmann::json)> reply;
  std::string method;
  nlohmann::json params = nlohmann::json::object();
};

// A screenshot the frame logic completes later, written to `path` when given.
struct PendingScreenshot {
  std::optional<std::string> path;
};

using Outcome = std::variant<nlohmann::json, PendingScreenshot>;

// {"ok": true, "result": value} and {"error": text, "ok": false}.
nlohmann::json ok(nlohmann::json value);
nlohmann::json err(std::string_view text);

inline constexpr std::string_view kUnsavedRefusal =
    "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close";
inline constexpr std::string_view kNoDocument =
    "no document is open; create one (file.new) or open one (file.open) first";

// Decides what a request means and acts on the application.
Outcome handle(WordApp& app, const ControlRequest& request);

}  // namespace folimo::ui::control
