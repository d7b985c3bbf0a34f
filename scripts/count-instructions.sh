#!/usr/bin/env bash
# Instructions per parse of one parcel file, ours and the peers', counted by
# callgrind (the machine's noise does not reach them): the runs of 300 and
# 100 parses differ by 200 parses and nothing else.
# Needs valgrind (not in install-deps.sh: only for measuring).
# Usage: scripts/count-instructions.sh [build/release]
set -euo pipefail
build="${1:-build/release}"
bench="$build/parcel_file_bench"
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bench" \
    --benchmark_filter="BM_ParsePeers/who:$1/count:$2/" 2>&1 |
    sed -n 's/.*refs: *//p' | tr -d ,
}
declare -A per
for who in 0 1 2; do
  low=$(count "$who" 100)
  high=$(count "$who" 300)
  per[$who]=$(((high - low) / 200))
done
echo "instructions per parse: parcel file ${per[0]}, nlohmann::json ${per[1]}, simdjson DOM ${per[2]}"
awk -v a="${per[0]}" -v b="${per[1]}" -v c="${per[2]}" \
  'BEGIN { printf "parcel file / nlohmann = %.3f, parcel file / simdjson = %.2f\n", a / b, a / c }'
