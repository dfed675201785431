#!/usr/bin/env bash
# Sets up, builds and runs every test suite: front-end lint, front-end unit, browser, native unit (also under the
# sanitizers), the release build started as a user starts it, native end-to-end.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
set -e
"$root/scripts/setup.sh"
"$root/scripts/build.sh" test
set +e

failed=()
run_suite() {
  local name="$1"; shift
  echo "=== $name"
  if "$@"; then echo "=== $name: ok"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

# What scripts/start.sh builds and starts: the release configuration (its own tree, native/build, built
# only where it changed), then the program started on a new HOME, drawn and closed by its own button.
release_start() {
  "$root/scripts/build.sh" release &&
    xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$root/native/tests/e2e_app/test_start.py" \
      --program "$root/native/build/tiklon" release_start
}

cd "$root/frontend"
run_suite "front-end lint" npm run --silent lint
run_suite "front-end unit" npx vitest run
run_suite "browser" node tests/browser/run.mjs
cd "$root/native/build-test"
run_suite "native unit" ctest --output-on-failure -L unit -j"$(nproc)"
run_suite "native unit under sanitizers" "$root/scripts/sanitize.sh"
run_suite "release build and start" release_start
run_suite "native end-to-end" xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L e2e

if ((${#failed[@]})); then
  echo "failed suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
