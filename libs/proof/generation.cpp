#include "proof/generation.h"

#include <mutex>

namespace folimo::proof::lex {

namespace {
std::mutex publication_lock;
std::atomic<uint64_t> clock{0};
}  // namespace

uint64_t proof_policy_generation() { return clock.load(); }

void publish_proofing() {
  std::lock_guard lock(publication_lock);
  DICTIONARY_GENERATION.fetch_add(1);
  clock.fetch_add(1);
}

}  // namespace folimo::proof::lex
