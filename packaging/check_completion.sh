#!/usr/bin/env bash
# The completion offers exactly the options `taotu-cli download --help`
# lists, so the two never drift apart.   check_completion.sh TAOTU-CLI
set -euo pipefail
here=$(dirname "$0")
. "$here/help_options.sh"
from_help=$(help_options "$1" download | grep -- '^--' | sort)
from_completion=$(grep -oE 'download_options="[^"]*"' "$here/taotu-cli.bash" | sed -E 's/.*="(.*)"/\1/' | tr ' ' '\n' | sort)
if [[ $from_help != "$from_completion" ]]; then
  diff <(echo "$from_help") <(echo "$from_completion") || true
  exit 1
fi
