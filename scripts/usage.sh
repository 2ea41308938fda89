# shellcheck shell=bash
# What every command of scripts/ does with its arguments before any work:
# its usage is its leading comment block. Sourced, never run.
#   kz_usage          prints the usage on standard output
#   kz_refuse WHY     prints WHY and the usage on standard error, exits 2
#   kz_args MAX ARGS  -h or --help prints the usage and exits 0; an option
#                     (a word that starts with -) or more than MAX words
#                     ("" for any number) is refused
kz_usage() {
  sed -n '2,${/^#/!q;s/^# \{0,1\}//;p}' "$0"
}

kz_refuse() {
  { echo "$(basename "$0"): $1"; kz_usage; } >&2
  exit 2
}

kz_args() {
  local max=$1 arg
  shift
  for arg in "$@"; do
    case $arg in
      -h|--help) kz_usage; exit 0 ;;
    esac
  done
  for arg in "$@"; do
    case $arg in
      -?*) kz_refuse "unknown option $arg" ;;
    esac
  done
  if [ -n "$max" ] && [ $# -gt "$max" ]; then
    if [ "$max" -eq 0 ]; then kz_refuse "takes no arguments: $*"; fi
    kz_refuse "too many arguments: $*"
  fi
}
