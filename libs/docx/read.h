#pragma once
// The Word reader's entry points as the package layer uses them.

#include "docx/read/read.h"
