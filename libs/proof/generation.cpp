#include "proof/generation.h"

namespace folimo::proof::lex {

uint64_t proof_policy_generation() { return 0; }

}  // namespace folimo::proof::lex
