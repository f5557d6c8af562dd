#!/usr/bin/env bash
# Installs what is needed, builds, prepares the bundled sample device in
# build/sample-device and starts the Tavrex reader on it, then lists the
# device's windows. The reader keeps running; close it with
#   build/bin/zento --device build/sample-device send Tavrex 16
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

device="$PWD/build/sample-device"
zento() { build/bin/zento --device "$device" "$@"; }

mkdir -p "$device"
zento send Tavrex 16 >/dev/null 2>&1 || true
zento place Tavrex "$PWD/build/bin/zentoreader"
if [ -f build/samples/Tavrex/Tavrex.act ]; then
  zento install build/samples/Tavrex --product Tavrex >/dev/null
fi
# The reader runs on after this script: it must not hold the script's output.
zento start Tavrex -s </dev/null >/dev/null 2>>"$device/reader.log"
for _ in $(seq 1 100); do
  zento windows | grep -q '^Tavrex' && break
  sleep 0.1
done
echo "Windows on the sample device ($device):"
zento windows
