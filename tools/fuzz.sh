#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60), all four at
# once under the lowest priority, so that games played on the same machine keep their timing.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     targets: fen notation uci xboard (default: all)
#
# Environment: MAVO_FUZZ_BUILD (build folder, default build-fuzz), MAVO_FUZZ_WORK (corpora,
# logs and findings, default build-fuzz/work). The corpus of each target starts from
# fuzz/corpus/TARGET and, where ../shared is there, positions of the shared suites; it grows
# across runs. A finding is left as WORK/crashes/TARGET-crash-..., and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fen notation uci xboard)
build=${MAVO_FUZZ_BUILD:-build-fuzz}
work=${MAVO_FUZZ_WORK:-$build/work}

if ! command -v clang++ >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq clang
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
nice -n 19 cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzz}" >/dev/null

mkdir -p "$work/crashes"
shared=../shared
seed_from_shared() {
  local target=$1 dir=$2 n=0
  [ -d "$shared" ] || return 0
  local fens
  fens=$(cat "$shared"/perft/*.epd "$shared"/openings/*.epd 2>/dev/null | grep -v '^#' | cut -d';' -f1 |
         awk 'NF >= 4 { if (NF == 4) $0 = $0 " 0 1"; print }' | awk 'NR % 7 == 1')
  while IFS= read -r fen; do
    [ -n "$fen" ] || continue
    n=$((n + 1))
    case $target in
      fen) printf '%s' "$fen" > "$dir/shared-$n" ;;
      uci) printf 'position fen %s\ngo depth 3\n\tstop\nlegalmoves\n' "$fen" > "$dir/shared-$n" ;;
      xboard) printf 'protover 2\nsetboard %s\nsd 3\ngo\n\t?\nanalyze\n.\nexit\n' "$fen" > "$dir/shared-$n" ;;
      *) return 0 ;;
    esac
  done <<< "$fens"
}

pids=()
for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  seed_from_shared "$target" "$corpus"
  dict=fuzz/$target.dict
  [ "$target" = notation ] && dict=fuzz/fen.dict
  nice -n 19 "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
    -print_final_stats=1 -dict="$dict" -artifact_prefix="$work/crashes/$target-" "$corpus" \
    > "$work/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  last=$(grep -E '^#[0-9]+' "$work/$target.log" | tail -1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}' || true)
  echo "$target: $result, ${runs:-?} executions; $last"
  [ "$result" = ok ] || grep -E 'ERROR|SUMMARY|_fuzz:' "$work/$target.log" | head -5 || true
done
exit $status
