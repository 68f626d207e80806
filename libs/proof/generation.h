#pragma once
// Generations that tell when what proofing reports may have changed.

#include <atomic>
#include <cstdint>

namespace folimo::proof {

// Raised by one on every change that may alter a proofing result: the user
// dictionary and ignore list, the dictionaries folder, grammar settings, the
// spelling workers' answers and status, pack and dictionary installs.
inline std::atomic<uint64_t> DICTIONARY_GENERATION{0};

namespace lex {
// The proofing publication clock: advanced with the generation each time new
// proofing answers are published, so layouts re-check their marks.
uint64_t proof_policy_generation();
// Raises DICTIONARY_GENERATION and advances the publication clock.
void publish_proofing();
}  // namespace lex

}  // namespace folimo::proof
