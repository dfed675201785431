#!/usr/bin/env bash
# Sets up, builds and starts Tiklon.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" release
exec "$root/native/build/tiklon" "$@"
