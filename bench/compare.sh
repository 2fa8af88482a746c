#!/usr/bin/env bash
# Times wc -l and cp on the benchmark files next to the editor's own load and save benchmarks.
# Usage: bench/compare.sh BUILD_DIR (a release build; the files are made by its load_bench).
set -euo pipefail
build=${1:?"usage: $0 BUILD_DIR"}
dir=${TAZEL_BENCH_DIR:-/tmp/tazel-bench}
"$build/bench/load_bench" --benchmark_filter='load/' >/dev/null
for file in lines-1g.txt lines-100m.txt line-100m.txt; do
  hyperfine --warmup 2 --runs 5 --export-markdown /dev/null \
    "wc -l $dir/$file" \
    "cp $dir/$file $dir/cp-$file" \
    "cp $dir/$file $dir/cp-$file && sync $dir/cp-$file"
  rm -f "$dir/cp-$file"
done
"$build/bench/load_bench"
"$build/bench/row_store_bench"
