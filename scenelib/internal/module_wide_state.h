// The state of the module-wide functions (scenelib/module_wide.h), kept
// beside them in module_wide.cpp.  Internal to the library and its tests.
#pragma once

#include <cstdio>

#include "scenelib/internal/output.h"

namespace scenelib {

// The context of the module-wide functions.
extern OutputContext output_context;

// The stream the module-wide functions print on: the selected one, or
// standard output.
std::FILE* output_stream();

}  // namespace scenelib
