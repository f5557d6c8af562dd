#!/usr/bin/env bash
# Installs what is needed, builds, prepares the bundled sample device in
# build/sample-device and starts the Tavrex reader on it, lists the
# device's windows, starts the device's screen and ends by printing the
# screen's address (open it in a browser on this machine). The reader and
# the screen keep running; close them with
#   build/bin/zento --device build/sample-device send Tavrex 16
#   kill "$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' build/sample-device/.zento/station/screen.json)"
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

# The screen: one per device, serving on after this script (a screen left
# by an earlier run goes on serving). Its address with the device's token
# is made from its note and the token file, so the token is written nowhere else.
note="$device/.zento/station/screen.json"
screen_address() { sed -n 's/.*"address":"\([^"]*\)".*/\1/p' "$note" 2>/dev/null; }
start_screen() {
  zento serve "$@" </dev/null >/dev/null 2>>"$device/screen.log" &
  for _ in $(seq 1 50); do
    [ -n "$(screen_address)" ] && kill -0 "$(sed -n 's/.*"pid":\([0-9]*\).*/\1/p' "$note")" 2>/dev/null && return 0
    kill -0 $! 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
if ! start_screen; then
  # Another program holds the usual port: take any free one.
  start_screen --port 0 || { echo "The screen did not start; see $device/screen.log" >&2; exit 1; }
fi
echo
echo "The device's screen: $(screen_address)?token=$(cat "$device/.zento/screen-token")"
