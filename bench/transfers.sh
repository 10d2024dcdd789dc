#!/usr/bin/env bash
# How fast taotu-cli download fetches pictures next to the tools users would
# otherwise pick (wget, aria2c, curl --parallel), all against the local bench
# site on 127.0.0.1 with a fixed wait before every reply; then the text work
# of one big item page. Installs what is missing (Debian packages), builds
# Release in build-bench and prints figures. Every run's files are checked;
# a failed check prints FAIL and makes the exit status 1, after all figures.
#
#   bench/transfers.sh             three runs of everything, medians
#   REPEATS=1 bench/transfers.sh   one run each, for a quick look
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
repeats=${REPEATS:-3}
connections=16  # for every tool that takes a number; also taotu-cli's default

"$root/setup.sh" install wget aria2 curl time

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAOTU_BUILD_GUI=OFF -DTAOTU_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target taotu-cli taotu_bench_site taotu_bench_page_work >/dev/null
cli="$build/taotu-cli"

taotu_parallel=(--connections "$connections")
taotu_serial=(--connections 1)
taotu_name="taotu-cli --connections $connections"

work=$(mktemp -d "${TMPDIR:-/tmp}/taotu-transfers-XXXXXX")
site_pid=
cleanup() {
  if [[ -n $site_pid ]]; then kill "$site_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# All four tools and taotu-cli reach the site's host names through this.
unset no_proxy NO_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY HTTP_PROXY

# site_start FOLDER KIND ARGS...: the bench site for one workload, which
# writes its lists into FOLDER and runs until its standard input closes.
site_start() {
  coproc SITE { exec "$build/bench/taotu_bench_site" "$@" 2>>"$work/site.err"; }
  site_pid=$SITE_PID
  local port
  read -r port <&"${SITE[0]}"
  export http_proxy="http://127.0.0.1:$port"
}
site_stop() {
  exec {SITE[1]}>&-
  wait "$site_pid" || true
  site_pid=
}

# measure RUNS OUT COMMAND...: one run of COMMAND into a fresh folder OUT;
# appends "wall-ms max-rss-kB exit-status" to the file RUNS.
measure() {
  local runs=$1 out=$2
  shift 2
  rm -rf "$out"
  mkdir -p "$out"
  local start end status=0
  start=$(date +%s%N)
  # timeout sits between: its own max RSS is far below any tool's.
  /usr/bin/time -f %M -o "$work/rss" timeout 900 "$@" >"$runs.log" 2>&1 || status=$?
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000)) $(tail -n1 "$work/rss") $status" >>"$runs"
}
last_status() { tail -n1 "$1" | awk '{print $3}'; }

# The one job folder taotu-cli made under OUT.
job_folder() {
  local folders=("$1"/*/)
  [[ ${#folders[@]} == 1 && -d ${folders[0]} ]] && echo "${folders[0]}"
}

# check_files NAME FOLDER MD5-LISTING COUNT: exactly COUNT files besides a
# job's own (its list, record and report), the listed ones with their bytes.
check_files() {
  local name=$1 folder=$2 listing=$3 count=$4 found bad
  found=$(find "$folder" -type f ! -name '.taotu-*' ! -name '淘图任务.txt' ! -name '淘图报告*.html' | wc -l)
  ((found == count)) || fail "$name: $found files, expected $count"
  bad=$(cd "$folder" && md5sum -c --quiet "$listing" 2>&1 | head -n3) || fail "$name: ${bad//$'\n'/; }"
}

# Every picture under a job folder with its MD5, the job folder left out.
picture_sums() { (cd "$1" && find . -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.gif' \) -exec md5sum {} + | sort -k2); }
# Pictures per folder, as "count folder" lines.
pictures_per_folder() { sed -E 's|^[0-9a-f]+  ||; s|^\./||; s|/[^/]*$||' | sort | uniq -c; }

# stats RUNS: "median min max max-rss" over the runs.
stats() {
  sort -n "$1" | awk '{ms[NR] = $1; if ($2 > rss) rss = $2}
    END { m = NR % 2 ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2; print m, ms[1], ms[NR], rss }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
row() {  # row NAME RUNS
  read -r median min max rss < <(stats "$2")
  printf '  %-44s %9s %9s %9s %10s\n' "$1" "$median" "$min" "$max" "$rss"
}
header() { printf '  %-44s %9s %9s %9s %10s\n' "" "median ms" "min ms" "max ms" "max RSS kB"; }
# Other work on the machine shows here: the figures are wall times.
load() { cut -d' ' -f1-3 /proc/loadavg; }
median_of() { stats "$1" | awk '{print $1}'; }

flat_workload() {  # COUNT BYTES LATENCY-MS
  local count=$1 bytes=$2 latency=$3
  local dir="$work/flat-$count"
  mkdir -p "$dir"
  site_start "$dir" flat "$count" "$bytes" "$latency"
  load_before=$(load)
  local r job
  for ((r = 1; r <= repeats; r++)); do
    measure "$dir/taotu" "$dir/D1" "$cli" download "${taotu_parallel[@]}" --list "$dir/flat.txt" --save "$dir/D1"
    [[ $(last_status "$dir/taotu") == 0 ]] || fail "taotu-cli exited with status $(last_status "$dir/taotu")"
    if job=$(job_folder "$dir/D1"); then
      check_files taotu-cli "$job" "$dir/flat.md5" "$count"
    else
      fail "taotu-cli: not one job folder in $dir/D1"
    fi

    measure "$dir/wget" "$dir/D2" wget -q -i "$dir/flat.txt" -P "$dir/D2"
    [[ $(last_status "$dir/wget") == 0 ]] || fail "wget exited with status $(last_status "$dir/wget")"
    check_files wget "$dir/D2" "$dir/flat.md5" "$count"

    measure "$dir/aria2" "$dir/D3" aria2c -q -j "$connections" -i "$dir/flat.txt" -d "$dir/D3"
    [[ $(last_status "$dir/aria2") == 0 ]] || fail "aria2c exited with status $(last_status "$dir/aria2")"
    check_files aria2c "$dir/D3" "$dir/flat.md5" "$count"

    # Without --parallel-immediate curl waits for each connection to learn
    # whether it could multiplex on it, and an HTTP/1.0 site makes that one
    # transfer at a time.
    measure "$dir/curl" "$dir/D4" curl -s --fail --parallel --parallel-immediate --parallel-max "$connections" \
      --output-dir "$dir/D4" -K "$dir/curl.cfg"
    [[ $(last_status "$dir/curl") == 0 ]] || fail "curl exited with status $(last_status "$dir/curl")"
    check_files curl "$dir/D4" "$dir/flat.md5" "$count"
  done
  site_stop

  local bound taotu wget aria2 curl
  bound=$((count * latency / connections))
  taotu=$(median_of "$dir/taotu") wget=$(median_of "$dir/wget")
  aria2=$(median_of "$dir/aria2") curl=$(median_of "$dir/curl")
  echo
  echo "== flat list: $count pictures x $bytes bytes, $latency ms before every reply, $repeats runs each =="
  echo "  load average before/after: $load_before / $(load)"
  header
  row "$taotu_name" "$dir/taotu"
  row "wget -i (one at a time)" "$dir/wget"
  row "aria2c -j $connections" "$dir/aria2"
  row "curl --parallel-immediate --parallel-max $connections" "$dir/curl"
  echo "  bound, $count x $latency ms / $connections connections: $bound ms"
  echo "  taotu / curl --parallel $(ratio "$taotu" "$curl")   taotu / bound $(ratio "$taotu" "$bound")" \
    "  wget / taotu $(ratio "$wget" "$taotu")   aria2 / taotu $(ratio "$aria2" "$taotu")"
  if ((count == 400)); then
    echo "  peak memory of taotu-cli on this job (max RSS over the runs): $(stats "$dir/taotu" | awk '{print $4}') kB"
  fi
}

# check_items NAME RUNS OUT LISTING
check_items() {
  local name=$1 runs=$2 out=$3 listing=$4 job found
  [[ $(last_status "$runs") == 0 ]] || fail "$name exited with status $(last_status "$runs")"
  if ! job=$(job_folder "$out"); then
    fail "$name: not one job folder in $out"
    return
  fi
  found=$(picture_sums "$job" | pictures_per_folder)
  [[ $found == "$(pictures_per_folder <"$listing")" ]] || fail "$name: pictures per item folder differ from the plan"
  local bad
  bad=$(cd "$job" && md5sum -c --quiet "$listing" 2>&1 | head -n3) || fail "$name: ${bad//$'\n'/; }"
}

item_workload() {  # ITEMS LATENCY-MS
  local items=$1 latency=$2
  local dir="$work/items-$items"
  mkdir -p "$dir"
  : >"$work/site.err"
  site_start "$dir" items "$items" "$latency"
  load_before=$(load)
  local r
  for ((r = 1; r <= repeats; r++)); do
    measure "$dir/serial" "$dir/D5" "$cli" download "${taotu_serial[@]}" --list "$dir/items.txt" --save "$dir/D5"
    check_items "taotu-cli ${taotu_serial[*]}" "$dir/serial" "$dir/D5" "$dir/items.md5"
    measure "$dir/default" "$dir/D6" "$cli" download --list "$dir/items.txt" --save "$dir/D6"
    check_items "taotu-cli (default)" "$dir/default" "$dir/D6" "$dir/items.md5"
  done
  site_stop
  local a b
  if a=$(job_folder "$dir/D5") && b=$(job_folder "$dir/D6"); then
    diff -q <(picture_sums "$a") <(picture_sums "$b") >/dev/null ||
      fail "item job: the pictures of the one-at-a-time run and the default run differ"
  fi

  # Each item: its page, description and style sheet, and 30 pictures; its
  # thumbnail list names 5 of them again, which are not fetched twice.
  local requests=$((items * 33)) served distinct bound serial default
  served=$(awk -F'[:,] *' '/requests served/ {print $2}' "$work/site.err")
  distinct=$(awk -F'[:,] *' '/requests served/ {print $4}' "$work/site.err")
  bound=$((requests * latency / 16))
  ((bound > 3 * latency)) || bound=$((3 * latency))
  serial=$(median_of "$dir/serial") default=$(median_of "$dir/default")
  echo
  echo "== item job: $items item pages (12 main pictures and 5 of them named again, 12 description, 6 style-sheet pictures each)," \
    "$latency ms before every reply, $repeats runs each =="
  echo "  load average before/after: $load_before / $(load)"
  header
  row "taotu-cli ${taotu_serial[*]:-(one at a time)}" "$dir/serial"
  row "taotu-cli (default)" "$dir/default"
  echo "  requests: $requests distinct addresses per run; the site answered $(ratio "${served:-0}" $((2 * repeats)))" \
    "per run, $distinct distinct addresses in all"
  echo "  critical-path bound, max(3 x $latency ms, $requests x $latency ms / 16): $bound ms"
  echo "  default / bound $(ratio "$default" "$bound")   one at a time / default $(ratio "$serial" "$default")"
}

echo "taotu transfer benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r)"
echo "$("$cli" --version 2>&1 | head -n1); $(wget --version | head -n1 | cut -d" " -f1-3); $(aria2c --version | head -n1);" \
  "$(curl --version | head -n1 | cut -d' ' -f1-2)"

flat_workload 400 30000 50
flat_workload 2000 8000 20
item_workload 20 50
item_workload 100 20

echo
echo "== text work of one item page (taotu_bench_page_work) =="
"$build/bench/taotu_bench_page_work" | sed 's/^/  /' || fail "taotu_bench_page_work: the item job did not finish"

echo
if ((failed)); then
  echo "FAIL: at least one check failed (see above)"
  exit 1
fi
echo "all checks passed"
