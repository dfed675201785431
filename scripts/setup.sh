#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages); fast when nothing is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake pkg-config git
  libwebkit2gtk-4.1-dev libgtk-3-dev
  nlohmann-json3-dev libasio-dev libbrotli-dev libsqlite3-dev libfontconfig-dev
  libspng-dev libisal-dev libjpeg62-turbo-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  cups cups-daemon cups-client cups-bsd
  xvfb xauth xdotool x11-utils imagemagick webkit2gtk-driver python3 openbox
  chromium zbar-tools poppler-utils fonts-dejavu-core
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$root/frontend"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
