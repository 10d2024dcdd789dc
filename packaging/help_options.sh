# Sourced by the checks that keep the completion and the manual page in step
# with the program: the options a help text lists.

# help_options TAOTU-CLI [COMMAND]: the first word of each option line of
# `TAOTU-CLI [COMMAND] --help`, split at commas ("-h" and "--help"), one a
# line; fails when the help fails or lists no option.
help_options() {
  local cli=$1 help listed
  shift
  help=$("$cli" "$@" --help) || { echo "\`$cli ${*:+$* }--help\` failed" >&2; return 1; }
  listed=$(sed -nE 's/^ {1,4}(-[^ ]+).*/\1/p' <<<"$help" | tr ',' '\n')
  [[ -n $listed ]] || { echo "\`$cli ${*:+$* }--help\` lists no option" >&2; return 1; }
  printf '%s\n' "$listed"
}
