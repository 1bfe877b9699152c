#!/usr/bin/env bash
# The rotation search of BM_RotationSearch_Harman74_Geomin_100Starts beside R making the same
# search with GPArotation, one after the other on the same machine, and the ratio of their times.
# Usage: bench/rotation_beside_r.sh BUILD_FOLDER (from the project's root; needs R with psych and
# GPArotation: make fixtures installs them).
set -euo pipefail
bench="$1/bench/varnex_bench"
ours=$("$bench" --benchmark_filter=BM_RotationSearch --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        --benchmark_format=csv 2>/dev/null | grep '_median' | cut -d, -f4)
r=$(Rscript bench/r_rotation_search.R | sed -n 's/^search .*: \([0-9.]*\) s elapsed.*/\1/p')
echo "varnex: ${ours} ms (median of 3); R (GPArotation): ${r} s"
awk -v ours="$ours" -v r="$r" 'BEGIN { printf "R takes %.1f times as long\n", r * 1000 / ours }'
