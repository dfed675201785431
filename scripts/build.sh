#!/usr/bin/env bash
# Builds the front end and the executable. Usage: build.sh [release|test]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-release}"

cd "$root/frontend"
stamp=dist/.built
if [ ! -f "$stamp" ] || [ -n "$(find index.html splashscreen.html public src package.json vite.config.ts tailwind.config.js postcss.config.js tsconfig.json -newer "$stamp" 2>/dev/null | head -n 1)" ]; then
  npm run build
  touch "$stamp"
fi

cd "$root/native"
if [ "$kind" = test ]; then
  dir=build-test
  flags=(-DTIKLON_ALLOW_AUTOMATION=ON -DTIKLON_BUILD_TESTS=ON)
else
  dir=build
  flags=(-DTIKLON_ALLOW_AUTOMATION=OFF -DTIKLON_BUILD_TESTS=OFF)
fi
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
