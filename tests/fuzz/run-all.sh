#!/usr/bin/env bash
# Fuzzes the targets of tests/fuzz for a while each, from a build made with -DORVANTA_FUZZ=ON:
#
#     CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DORVANTA_FUZZ=ON -DORVANTA_TESTS=OFF \
#         -DORVANTA_GUI=OFF -DORVANTA_BENCH=OFF
#     cmake --build build-fuzz --target fuzzers
#     tests/fuzz/run-all.sh TARGET|all SECONDS [BUILD_DIR]
#
# Each target starts from its seed corpus and its regressions and grows a working corpus of
# its own in BUILD_DIR/fuzz-corpus/<target> (kept between runs; the committed seeds are never
# written). An input that fails lands in BUILD_DIR/fuzz-artifacts/<target>/: minimise it with
# `fuzz-<target> -minimize_crash=1 -runs=10000 FILE`, commit it to regressions/<target>/ and
# mend the fault. Prints per target the executions, the coverage (cov: edges, ft: features)
# and the findings; exits 1 when any target failed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
target=${1:?usage: run-all.sh TARGET|all SECONDS [BUILD_DIR]}
seconds=${2:?usage: run-all.sh TARGET|all SECONDS [BUILD_DIR]}
build=${3:-$here/../../build-fuzz}

if [ "$target" = all ]; then
  # Every target has a seed corpus.
  targets=$(ls "$here/corpus")
else
  targets=$target
fi

failed=0
for t in $targets; do
  program=$build/tests/fuzz/fuzz-$t
  if [ ! -x "$program" ]; then
    echo "$t: no $program (configure with -DORVANTA_FUZZ=ON and build the fuzzers target)" >&2
    failed=1
    continue
  fi
  corpus=$build/fuzz-corpus/$t
  artifacts=$build/fuzz-artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  dict=()
  [ -f "$here/dict/$t.dict" ] && dict=(-dict="$here/dict/$t.dict")
  seeds=("$here/corpus/$t")
  [ -d "$here/regressions/$t" ] && seeds+=("$here/regressions/$t")
  log=$build/fuzz-$t.log
  TZ=UTC "$program" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    >"$log" 2>&1
  status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  findings=$(find "$artifacts" -type f | wc -l)
  echo "$t: ${executions:-?} executions, ${coverage:-no coverage line}, $findings findings" \
    "(exit $status, log $log)"
  if [ $status -ne 0 ]; then
    failed=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*property does not hold)' "$log" | head -n 5
  fi
done
exit $failed
