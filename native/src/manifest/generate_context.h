// The application context that the shell hands the framework at start.
#pragma once

#include "framework/context.h"

namespace tiklon::manifest {

// Builds the context from the manifest data fixed at build time. The asset table and the window
// icon are referred to in place; only the small records are allocated. Cannot fail.
fw::Context generate_context();

}  // namespace tiklon::manifest
