#!/usr/bin/env bash
# The quality benchmark: how much of the source each of jad's engines writes compiles again
# with javac, on four Debian jars and the project's modern-Java fixture (bench/quality), with
# the causes of what does not. Installs what is missing (what the build needs, the jars with
# their dependencies), builds jad, the benchmark and the fixture, and prints the report on
# stdout (Markdown tables). Options: bash bench/quality_bench.sh --help
#   bash bench/quality_bench.sh --subjects commons-lang3,modern,modern21
#   bash bench/quality_bench.sh --subjects guava --sample 100 --cold 20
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
grep -h '^-- Quality benchmark:' "$log" >&2 || true
revision=$(git rev-parse --short HEAD 2>/dev/null || true)
if [[ -n $revision && -n $(git status --porcelain 2>/dev/null) ]]; then revision+=" with changes"; fi
java -jar build/linux/bench/quality/quality-bench.jar --engine-folder build/linux/engine \
  --fixture build/linux/bench/quality/fixture.properties --revision "$revision" "$@"
