#pragma once
// The flow model and everything beside it: types and small operations
// (model/flow.h), building documents (model/build.h), flattening documents
// (model/export.h) and the shared helpers (model/util.h).

#include "formats/model/build.h"
#include "formats/model/export.h"
#include "formats/model/flow.h"
#include "formats/model/util.h"
