#!/usr/bin/env bash
# Spreads `veltrine-cli inspect` over several machines with GNU parallel and
# prints the reports on standard output in the order of the list, the same
# lines one `veltrine-cli inspect` over the whole list prints.
#
#   tools/distribute-inspect.sh [options] LIST
#
# LIST holds one PDF path a line ("-" for standard input). It is cut into
# chunks of --chunk files; each chunk is one `veltrine-cli inspect` run on one
# of the machines, on all of that machine's processors, and the chunks'
# outputs are joined in list order (parallel --keep-order).
#
#   --sshlogin LOGINS  machines, as parallel's --sshlogin takes them
#                      (comma-separated; ":" is this machine; "2/host" runs
#                      two chunks at a time there). Default ":".
#   --chunk N          files per chunk (default 200).
#   --cli PATH         veltrine-cli on the machines (default: veltrine-cli on
#                      their PATH).
#   --transfer         the machines do not share the files: each file is
#                      copied (rsync) into a scratch folder on the machine that
#                      inspects it and removed afterwards. Paths are then given
#                      relative to /, so an unreadable file is named without
#                      its leading slash. ":" cannot be one of the machines.
#
# Exit status: 0 when every file was inspected, 1 when some file could not be
# read or inspected (named on standard error) or a chunk did not run, 2 for a
# usage error.
set -euo pipefail

# The lines above from the command's synopsis on: on standard output for
# --help (status 0), else on standard error (status 2).
usage() {
  local text
  text=$(sed -n '/^#   tools/,/^# usage error/p' "$0" | sed 's/^# \{0,1\}//; 1s/^ */usage: /')
  if [ "${1:-2}" -eq 0 ]; then
    printf '%s\n' "$text"
  else
    printf '%s\n' "$text" >&2
  fi
  exit "${1:-2}"
}

logins=:
chunk=200
cli=veltrine-cli
transfer=false
while [ $# -gt 0 ]; do
  case "$1" in
    --sshlogin) [ $# -ge 2 ] || usage; logins=$2; shift 2 ;;
    --chunk) [ $# -ge 2 ] || usage; chunk=$2; shift 2 ;;
    --cli) [ $# -ge 2 ] || usage; cli=$2; shift 2 ;;
    --transfer) transfer=true; shift ;;
    --help|-h) usage 0 ;;
    --) shift; break ;;
    -?*) echo "distribute-inspect: The option $1 is not known." >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
list=$1
if ! [[ $chunk =~ ^[1-9][0-9]*$ ]]; then
  echo "distribute-inspect: The chunk size must be a whole number above 0, not \"$chunk\"." >&2
  exit 2
fi
if ! command -v parallel >/dev/null; then
  echo "distribute-inspect: GNU parallel is missing (scripts/install-deps.sh bench installs it)." >&2
  exit 2
fi
if [ "$list" != - ] && [ ! -r "$list" ]; then
  echo "distribute-inspect: The list \"$list\" cannot be read." >&2
  exit 2
fi

# parallel's worker on each machine runs the chunk with $SHELL and, without
# one, runs nothing and still reports success. A login through ssh always
# has it set; a batch job, cron or a service may not.
export SHELL=${SHELL:-/bin/sh}
common=(--will-cite --keep-order --halt never --max-args "$chunk" --sshlogin "$logins"
        --delimiter '\n')
status=0
if $transfer; then
  if [[ ,$logins, == *,:,* ]]; then
    echo "distribute-inspect: --transfer is for other machines; \":\" cannot be one of them." >&2
    exit 2
  fi
  # Each path as one below /, so that it lands below the job's scratch folder
  # on the machine and is read from there. The folder sits right in the
  # login's home, one per job: parallel's own (--workdir ...) share a parent
  # that each job's clean-up removes once it looks empty, which can pull it
  # away from under a job on the same machine that is just making its own.
  scratch=".veltrine-distribute-$(uname -n)-$$-{#}"
  # shellcheck disable=SC2016 # the quoted command runs on the machines
  (cat -- "$list" | while IFS= read -r path; do
     [ -n "$path" ] || continue
     case "$path" in /*) ;; *) path=$PWD/$path ;; esac
     printf '%s\n' "${path#/}"
   done) | (cd / && parallel "${common[@]}" --workdir "$scratch" --transferfile {} --cleanup \
                             "$cli" inspect -- {}) || status=$?
else
  sed '/^$/d' -- "$list" | parallel "${common[@]}" "$cli" inspect -- {} || status=$?
fi
[ "$status" -eq 0 ] || exit 1
