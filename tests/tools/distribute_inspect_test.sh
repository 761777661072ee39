#!/usr/bin/env bash
# tools/distribute-inspect.sh against one veltrine-cli run over the same list:
# the same lines in the same order on this machine (":") and on a "machine"
# reached through an ssh stand-in that runs the command here in its own home,
# with the files copied there (--transfer); the exit statuses; usage errors.
#
#   distribute_inspect_test.sh VELTRINE_CLI DISTRIBUTE_SCRIPT PDF_FOLDER
set -uo pipefail

cli=$1
distribute=$2
pdfs=$3
command -v parallel >/dev/null || { echo "GNU parallel is missing: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home # parallel's own files, and the stand-in machine's home
mkdir -p "$HOME"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# PDFs that veltrine-cli inspects without an error.
find "$pdfs" -type f -iname '*.pdf' | sort | while IFS= read -r file; do
  "$cli" inspect -- "$file" > /dev/null 2>&1 && printf '%s\n' "$file"
done | head -n 40 > "$work/good.txt"
{ head -n 20 "$work/good.txt"; echo "$work/missing.pdf"; tail -n 20 "$work/good.txt"; } \
  > "$work/with-missing.txt"

# Case: list, options, expected status.
cases=(
  "good.txt|--sshlogin :|0"
  "good.txt|--sshlogin 2/: --chunk 7|0"
  "with-missing.txt|--sshlogin : --chunk 9|1"
)
for case in "${cases[@]}"; do
  IFS='|' read -r list options expected <<< "$case"
  xargs -d '\n' -a "$work/$list" "$cli" inspect -- > "$work/one.out" 2> "$work/one.err"
  # shellcheck disable=SC2086 # options are words
  "$distribute" --cli "$cli" $options "$work/$list" > "$work/spread.out" 2> "$work/spread.err"
  status=$?
  [ "$status" -eq "$expected" ] || fail "$list $options: status $status, not $expected"
  cmp -s "$work/one.out" "$work/spread.out" || fail "$list $options: the output differs"
  cmp -s "$work/one.err" "$work/spread.err" || fail "$list $options: the errors differ"
done

if command -v rsync >/dev/null; then
  # An ssh that runs the command on this machine, starting in $HOME as ssh does.
  cat > "$work/ssh" <<'STAND_IN'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  case "$1" in
    -o|-p|-l|-i|-F|-S|-c|-e) shift 2 ;;
    -*) shift ;;
    *) shift; break ;;
  esac
done
[ "${1:-}" = "--" ] && shift
cd "$HOME" && exec bash -c "$*"
STAND_IN
  chmod +x "$work/ssh"
  mkdir -p "$work/files/sub"
  head -n 12 "$work/good.txt" | while IFS= read -r file; do cp "$file" "$work/files/"; done
  cp "$(head -n 1 "$work/good.txt")" "$work/files/sub/same name.pdf"
  (cd "$work" && find files -type f | sort) > "$work/transfer.txt" # relative paths
  (cd "$work" && xargs -d '\n' -a transfer.txt "$cli" inspect --) > "$work/one.out"
  # With the caller's environment, and without SHELL, as under cron or a
  # service (parallel's worker needs it to run anything at all).
  for environment in "env" "env -u SHELL"; do
    # shellcheck disable=SC2086 # the environment is words
    (cd "$work" && PARALLEL_SSH=$work/ssh $environment "$distribute" --transfer --cli "$cli" \
       --chunk 5 --sshlogin 2/elsewhere transfer.txt) > "$work/spread.out" 2> "$work/spread.err"
    status=$?
    [ "$status" -eq 0 ] || fail "--transfer ($environment): status $status: $(cat "$work/spread.err")"
    cmp -s "$work/one.out" "$work/spread.out" || {
      fail "--transfer ($environment): the output differs"
      diff "$work/one.out" "$work/spread.out" | cut -c 1-200 | head -n 20
      head -c 2000 "$work/spread.err"
    }
    [ "$(find "$work/files" -type f | wc -l)" -eq 13 ] ||
      fail "--transfer ($environment): an original is gone"
    [ -z "$(find "$HOME" -name '*.pdf' 2>/dev/null)" ] ||
      fail "--transfer ($environment): copies were left behind"
  done
else
  echo "rsync is missing: --transfer not tried"
fi

usage_cases=(
  "--chunk 0 $work/good.txt"
  "--chunk x $work/good.txt"
  "--transfer --sshlogin host1,: $work/good.txt"
  "--frobnicate $work/good.txt"
  "$work/no-such-list.txt"
  ""
)
for arguments in "${usage_cases[@]}"; do
  # shellcheck disable=SC2086 # arguments are words
  "$distribute" --cli "$cli" $arguments > /dev/null 2> "$work/usage.err"
  status=$?
  [ "$status" -eq 2 ] || fail "'$arguments': status $status, not 2"
  [ -s "$work/usage.err" ] || fail "'$arguments': nothing said on standard error"
done

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
