#pragma once
// Generations that tell when what proofing reports may have changed. The
// checkers, packs and policy that advance them are not in this build yet, so
// both stay where they start.

#include <atomic>
#include <cstdint>

namespace folimo::proof {

// Changes whenever dictionaries, settings, packs or the answers of the
// spelling workers change what proofing would report.
inline std::atomic<uint64_t> DICTIONARY_GENERATION{0};

namespace lex {
// The generation of the published proofing policy (dictionaries, packs and
// rules in use).
uint64_t proof_policy_generation();
}  // namespace lex

}  // namespace folimo::proof
