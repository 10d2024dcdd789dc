#!/usr/bin/env bash
# The rendered manual page names every option that `taotu-cli --help`,
# `download --help` and `shop --help` show, and its OPTIONS section names no
# --option that `download --help` lacks.   check_manpage.sh TAOTU-CLI MANPAGE
set -euo pipefail
cli=$1
page=$2
[[ -r $page ]] || { echo "cannot read the manual page $page" >&2; exit 1; }

# Plain text, one option never split over two lines: no hyphenation, wide lines,
# no bold or underline.
export LC_ALL=C.UTF-8 MANWIDTH=200
unset MAN_KEEP_FORMATTING
if command -v man >/dev/null; then
  rendered=$(MANROFFOPT='-rHY=0' man -l "$page")
elif command -v groff >/dev/null; then
  rendered=$(groff -k -man -Tutf8 -rHY=0 -rLL=200n -P-cbou "$page")
else
  echo "neither man nor groff is installed: cannot render $page" >&2
  exit 1
fi
# Overstrike away, and every hyphen or minus sign the formatter chose as ASCII "-".
rendered=$(printf '%s\n' "$rendered" | sed $'s/.\b//g' |
  LC_ALL=C sed -e $'s/\xe2\x80[\x90\x91\x92\x93]/-/g' -e $'s/\xe2\x88\x92/-/g')

. "$(dirname "$0")/help_options.sh"
word_in() {  # word_in OPTION TEXT: OPTION stands as a word of its own in TEXT
  grep -qE -- "(^|[^A-Za-z0-9-])$1([^A-Za-z0-9-]|\$)" <<<"$2"
}

declare -A listed
listed[taotu-cli]=$(help_options "$cli")
listed[download]=$(help_options "$cli" download)
listed[shop]=$(help_options "$cli" shop)

status=0
for command in taotu-cli download shop; do
  words=${command#taotu-cli}
  for option in ${listed[$command]}; do
    if ! word_in "$option" "$rendered"; then
      echo "$page lacks $option (from \`taotu-cli ${words:+$words }--help\`)"
      status=1
    fi
  done
done

section=$(printf '%s\n' "$rendered" | awk '/^OPTIONS$/ { inside = 1; next } /^[^[:space:]]/ { inside = 0 } inside')
[[ -n $section ]] || { echo "$page has no OPTIONS section"; exit 1; }
named=$(printf '%s\n' "$section" | grep -oE -- '(^|[^A-Za-z0-9-])--[A-Za-z0-9][A-Za-z0-9-]*' |
  sed -E 's/^[^-]//' | sort -u)
for option in $named; do
  if ! grep -qxF -- "$option" <<<"${listed[download]}"; then
    echo "$page names $option under OPTIONS, but \`taotu-cli download --help\` does not list it"
    status=1
  fi
done
exit $status
