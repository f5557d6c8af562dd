#!/usr/bin/env bash
# Installs every Debian package the build, the sample and the tests need,
# and the locked npm packages of the browser tests (playwright-core, which
# drives Debian's chromium: no browser is downloaded).
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
packages=(
  build-essential cmake g++ pkg-config clang-14 libclang-rt-14-dev
  zlib1g-dev libdeflate-dev libsqlite3-dev libmozjs-102-dev libcurl4-openssl-dev libexpat1-dev
  nlohmann-json3-dev libstb-dev libcpp-httplib-dev libcli11-dev
  libfreetype-dev fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  chromium fonts-liberation2
)
# Node and npm: Debian's, unless another node (with its own npm) is there.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' packages, exactly as locked.
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/browser"
if [ ! -d "$browser_tests/node_modules/playwright-core" ]; then
  (cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
