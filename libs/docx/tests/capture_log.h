#pragma once
// Captures the log records written while it lives, so tests can check the
// warnings of the readers (and keep expected ones off standard error).

#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"

struct Warnings {
  std::vector<std::string> lines;
  folimo::base::log::Sink old;
  Warnings() {
    old = folimo::base::log::set_sink(
        [this](folimo::base::log::Level, std::string_view, std::string_view m) { lines.emplace_back(m); });
  }
  ~Warnings() { folimo::base::log::set_sink(old); }
  Warnings(const Warnings&) = delete;
  Warnings& operator=(const Warnings&) = delete;
};
