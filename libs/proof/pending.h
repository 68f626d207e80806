#pragma once
// What proofing still owes: whether the checkers that answer asynchronously
// (the spelling workers, the English grammar engine, the Arabic lexicon pack)
// have answered, so that callers know when findings are final.

#include "proof/ar.h"
#include "proof/grammar_en.h"
#include "proof/proof.h"
