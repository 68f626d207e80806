#pragma once
// One fuzz target per reader entry point. Built with clang and libFuzzer each
// target is its own program; built into the replay test (any compiler) every
// target registers itself by name, so kept crashers run in the ordinary tests.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folimo::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// Registers a target for the replay test; true so it can seed a static.
bool add(std::string_view name, Entry entry);
// The registered target of that name, or nullptr.
Entry find(std::string_view name);

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace folimo::fuzz

#ifdef FOLIMO_FUZZ_MAIN
#define FOLIMO_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define FOLIMO_FUZZ_TARGET(name)                                                                   \
  static int fuzz_##name(const uint8_t* data, size_t size);                                        \
  [[maybe_unused]] static const bool registered_##name = ::folimo::fuzz::add(#name, &fuzz_##name); \
  static int fuzz_##name(const uint8_t* data, size_t size)
#endif
