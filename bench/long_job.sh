#!/usr/bin/env bash
# How a long item job scales: taotu-cli (default connections) on ITEMS item
# pages of the bench site, at a small wait and picture size so that tens of
# thousands of pictures fit the machine. Prints the time per item of the
# first and the last thousand entries, the peak memory, and the requests the
# site answered beside the distinct addresses. Then what it costs that a
# power cut loses nothing: the same job once more with every sync a no-op
# (bench/no_sync.cpp preloaded), and the first run's time beside that one's.
# REPEATS runs of each, in turn, give the cost from their medians (a
# machine busy with other work moves a single pair by several per cent).
# Figures only; the exit status is not 0 when the job or a tool failed.
#
#   [REPEATS=n] bench/long_job.sh [ITEMS [WAIT-MS [PICTURE-BYTES]]]     default 1; 10000 2 800
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
items=${1:-10000} latency=${2:-2} bytes=${3:-800} repeats=${REPEATS:-1}
((items > 2000)) || { echo "ITEMS must be above 2000" >&2; exit 2; }

"$root/setup.sh" install time perl
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAOTU_BUILD_GUI=OFF -DTAOTU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target taotu-cli taotu_bench_site taotu_bench_no_sync >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/taotu-long-XXXXXX")
trap 'rm -rf "$work"' EXIT
unset no_proxy NO_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY HTTP_PROXY
coproc SITE { exec "$build/bench/taotu_bench_site" "$work" items "$items" "$latency" "$bytes" 2>"$work/site.err"; }
read -r port <&"${SITE[0]}"
export http_proxy="http://127.0.0.1:$port"

echo "taotu long item job, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "  $items items (33 distinct addresses each), $latency ms before every reply, $bytes-byte pictures," \
  "saved on $(df --output=fstype "$work" | tail -n1)"
# One run of the job, named LABEL, into a save location of its own (gone
# afterwards): its figures, and its seconds added to $work/seconds-LABEL.
# The words after LABEL go before taotu-cli (env ...).
run_job() {
  local label=$1
  shift
  mkdir -p "$work/out"
  # Each entry's first status line is stamped as it comes.
  /usr/bin/time -f %M -o "$work/rss" "$@" "$build/taotu-cli" download --list "$work/items.txt" \
    --save "$work/out" 2>"$work/err" |
    LABEL=$label SECONDS_FILE="$work/seconds-$label" perl -MTime::HiRes=time -ne '
      BEGIN { $start = time }
      $at{$1} //= time - $start if /^\x{ef}\x{bc}\x{88}(\d+)\//;
      END {
        $end = time - $start; $n = (sort { $b <=> $a } keys %at)[0];
        $first = $at{1001} - $at{1}; $last = $end - $at{$n - 999};
        printf "  %s: %d entries in %.1f s; first thousand %.1f s (%.2f ms an item), last thousand %.1f s (%.2f ms an item), last / first %.2f\n",
          $ENV{LABEL}, $n, $end, $first, $first, $last, $last, $last / $first;
        open my $out, ">>", $ENV{SECONDS_FILE}; print $out "$end\n";
      }' || true
  local status=${PIPESTATUS[0]}
  echo "  peak memory of taotu-cli: $(tail -n1 "$work/rss") kB; exit status $status"
  rm -rf "$work/out"
  return "$status"
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
status=0
for ((run = 1; run <= repeats; ++run)); do
  run_job "with its syncs" || status=$?
  run_job "every sync a no-op" env LD_PRELOAD="$build/bench/libtaotu_bench_no_sync.so" || status=$?
done
awk -v with="$(median "$work/seconds-with its syncs")" -v without="$(median "$work/seconds-every sync a no-op")" \
  -v runs="$repeats" 'BEGIN {
    each = runs > 1 ? "medians of " runs " runs each" : "one run each"
    printf "  cost of durability: %.1f s with its syncs, %.1f s without (%s): %+.1f %%\n", with, without, each,
      (with - without) * 100 / without
  }'
exec {SITE[1]}>&-
wait "$SITE_PID" || true
sed 's/^/  site, both runs: /' "$work/site.err" | grep "requests served" || true
((status == 0))
