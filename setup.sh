#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, and then starts the
# program or runs the tests. Run as root on Debian 12, from the checkout:
#   ./setup.sh start [ARGS...]   install, build, start taotu
#   ./setup.sh test              install, build with -Werror, run all tests
#   ./setup.sh sanitize          the tests again under ASan and UBSan
#   ./setup.sh threads           the job and transfer tests under ThreadSanitizer
#   ./setup.sh install [PKG...]  only install what is missing, and PKG too
#   ./setup.sh fuzz [SECONDS]    build the fuzz targets with clang-14 into build-fuzz and
#                                run each one in turn for SECONDS (default 600)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-start}
shift || true

packages=(build-essential cmake ninja-build pkg-config
          libcurl4-openssl-dev libpcre2-dev libssl-dev libcli11-dev libsqlite3-dev libsecret-1-dev liblz4-dev
          libgtest-dev libgmock-dev qt6-base-dev libgl-dev nlohmann-json3-dev)
case "$mode" in
  start) packages+=(fonts-noto-cjk qt6-translations-l10n) ;;
  test) packages+=(clang-format desktop-file-utils appstream man-db file lintian qt6-translations-l10n
                  xvfb xauth fonts-noto-cjk chromium firefox-esr nodejs
                  gnome-keyring dbus-daemon) ;;
  sanitize|threads) packages+=(clang-format) ;;
  install) packages+=("$@") ;;
  fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
  *) echo "usage: $0 start|test|sanitize|threads|install [PKG...]|fuzz [SECONDS]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[[ $mode == install ]] && exit 0

jobs=$(nproc)
build() {  # build DIR CMAKE-ARGS...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  start)
    build build
    if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
      exec build/taotu "$@"
    fi
    echo "No display here: the command line is build/taotu-cli." >&2
    exec build/taotu-cli --help
    ;;
  test)
    build build -DTAOTU_WERROR=ON
    git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
    ;;
  sanitize)
    build build-sanitize -DTAOTU_WERROR=ON -DTAOTU_SANITIZE=ON -DTAOTU_BUILD_GUI=OFF
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 300
    ;;
  threads)
    # Workers, the transfer loop and the window share state: the tests
    # labelled "concurrent" (tests/CMakeLists.txt) run every path where they
    # meet, taotu-cli included, with the thread map's asserts on.
    build build-threads -DTAOTU_BUILD_GUI=OFF -DTAOTU_BUILD_BENCHMARKS=OFF -DTAOTU_THREAD_ASSERTS=ON \
      -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
    ctest --test-dir build-threads --output-on-failure -j "$jobs" --timeout 300 -L '^concurrent$'
    ;;
  fuzz)
    seconds=${1:-600}
    build build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 \
      "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
      -DTAOTU_FUZZ=ON -DTAOTU_BUILD_TESTS=OFF -DTAOTU_BUILD_GUI=OFF -DTAOTU_BUILD_BENCHMARKS=OFF
    for corpus in fuzz/corpus/*/; do
      name=$(basename "$corpus")
      # New inputs go to a folder of the run's own; the committed corpus is only read.
      mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name"
      case "$name" in
        csv_export|csv_package|item_data) max_len=16384 ;;  # a small item page or package
        *) max_len=4096 ;;
      esac
      echo "fuzzing $name for $seconds s"
      "build-fuzz/fuzz/${name}_fuzz" "build-fuzz/corpus/$name" "$corpus" -max_total_time="$seconds" \
        -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$name/"
    done
    ;;
esac
