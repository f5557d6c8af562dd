#!/usr/bin/env bash
# Installs every Debian package the build, the sample and the tests need.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
packages=(
  build-essential cmake g++ pkg-config clang-14 libclang-rt-14-dev
  zlib1g-dev libdeflate-dev libsqlite3-dev libmozjs-102-dev libcurl4-openssl-dev libexpat1-dev
  nlohmann-json3-dev libstb-dev libcpp-httplib-dev libcli11-dev
  libfreetype-dev fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
