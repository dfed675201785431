/*
 * Ends the process, naming the type, when one type is registered twice.
 */
#include "framework/app.h"

#include <cstdio>
#include <cstdlib>

namespace fw {

void ManagedStates::abort_duplicate(const char* type_name) {
    std::fprintf(stderr, "a managed value of type %s is already registered\n", type_name);
    std::abort();
}

}  // namespace fw
