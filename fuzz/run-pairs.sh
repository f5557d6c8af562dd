#!/bin/sh
# Runs fuzz harnesses two at a time for SECONDS each, from a fuzz build.
# New inputs go to /tmp/zento-fuzz-runs/corpus-<harness> (the committed
# seeds stay as they are); crashes to /tmp/zento-fuzz-runs/crash-<harness>-*;
# each run's log, with libFuzzer's final statistics, to <harness>.log there.
#
# Usage: fuzz/run-pairs.sh BUILD_DIR SECONDS HARNESS...   (e.g. topic_store)
set -eu

build=$(cd "${1:?usage: run-pairs.sh BUILD_DIR SECONDS HARNESS...}" && pwd)
seconds=${2:?usage: run-pairs.sh BUILD_DIR SECONDS HARNESS...}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
runs=/tmp/zento-fuzz-runs
mkdir -p "$runs"

run() {
    mkdir -p "$runs/corpus-$1"
    "$build/bin/fuzz_$1" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$runs/crash-$1-" \
        "$runs/corpus-$1" "$here/corpus/$1" > "$runs/$1.log" 2>&1 || true
    echo "$1: $(grep 'stat::number_of_executed_units' "$runs/$1.log" || echo 'stopped early, see its log')"
}

while [ $# -gt 0 ]; do
    first=$1
    shift
    if [ $# -gt 0 ]; then
        second=$1
        shift
        run "$first" &
        run "$second"
        wait
    else
        run "$first"
    fi
done
