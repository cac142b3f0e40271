#!/usr/bin/env bash
# Which of Vineflower's settings make more of its sources compile again: Vineflower as jad's
# service runs it, then with one setting changed at a time, on Debian's commons-lang3,
# commons-collections4, jackson-databind and guava jars (bench/quality/src/brindle/quality/
# VineflowerSweep.java). Prints one row per setting: the rate on each jar and in all, and how
# many classes it gains and loses against the service's settings.
#   bash bench/vineflower_options.sh [--subjects a,b] [--sample N] [--variants name=value;...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
brindle_install_packages "${brindle_demo_packages[@]}" libcommons-lang3-java \
  libcommons-collections4-java libjackson2-databind-java libguava-java
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake --preset linux && cmake --build build/linux -j"$(nproc)" --target quality_bench; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
engine=build/linux/engine
java -XX:TieredStopAtLevel=1 -Xmx2g \
  -cp "build/linux/bench/quality/quality-bench.jar:$engine/jad-service.jar:$engine/lib/*" \
  brindle.quality.VineflowerSweep "$@"
