#!/usr/bin/env bash
# Runs the browser tests of the screen (ctest: browser_screen). Skips with
# exit 77 and a clear message only when node, chromium or the locked test
# packages are missing; scripts/install-deps.sh installs all three.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
chromium="${ZENTO_CHROMIUM:-/usr/bin/chromium}"
if ! command -v node >/dev/null; then
  echo "SKIPPED: node is not installed (scripts/install-deps.sh installs it)"; exit 77
fi
if [ ! -x "$chromium" ]; then
  echo "SKIPPED: no chromium at $chromium (scripts/install-deps.sh installs it)"; exit 77
fi
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "SKIPPED: playwright-core is not installed (npm ci in tests/browser)"; exit 77
fi
exec node --test "$here/screen.test.mjs"
