#!/usr/bin/env bash
# Builds the native unit tests with AddressSanitizer and UndefinedBehaviorSanitizer (in
# native/build-sanitize) and runs them. Any invalid access, leak or undefined operation fails the
# test that caused it. Expects the front end to be built (scripts/build.sh does it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/native/build-sanitize"
jobs="$(nproc)"
((jobs > 8)) && jobs=8

[ -f "$dir/CMakeCache.txt" ] ||
  cmake -S "$root/native" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DTIKLON_SANITIZE=ON \
    -DTIKLON_BUILD_TESTS=ON -DTIKLON_ALLOW_AUTOMATION=OFF >/dev/null
# Only what the unit tests need: the test programs and what they link.
targets=$(cmake --build "$dir" --target help | sed -n 's/^\.\.\. \(tiklon_[a-z_]*_tests\)$/\1/p')
cmake --build "$dir" -j"$jobs" --target $targets

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/native/tests/sanitizer-leaks.supp:print_suppressions=0"
cd "$dir"
ctest --output-on-failure -L unit -j"$jobs"
