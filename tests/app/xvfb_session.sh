# Sourced by the tests that run the real application: starts a private Xvfb
# display with a window manager (so that size hints are enforced as on a
# desktop) and stops both on exit. Needs: Xvfb, openbox, xdotool, xwininfo,
# and dbus-daemon for the tests that start a session bus.
xvfb_dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$xvfb_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$xvfb_dir/display" ] && break
  sleep 0.05
done
[ -s "$xvfb_dir/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$xvfb_dir/display")"
export NO_AT_BRIDGE=1 GTK_A11Y=none
# Apart from any desktop session: no session bus unless the test starts one,
# so that each start of the app runs on its own and never hands its files to
# an app running elsewhere.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$xvfb_dir/no-session-bus"
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
sleep 0.3

session_pids=()
cleanup_session() {
  for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
  rm -rf "$xvfb_dir"
}
trap cleanup_session EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Starts a session bus of the test's own and points the applications started
# after it there: one Veltrine runs on it, and it answers the desktop's calls.
start_session_bus() {
  local address=$xvfb_dir/bus-address
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$address" >/dev/null 2>&1 &
  session_pids+=("$!")
  for _ in $(seq 100); do
    [ -s "$address" ] && break
    sleep 0.05
  done
  [ -s "$address" ] || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$address")
  export DBUS_SESSION_BUS_ADDRESS
}

# Waits up to $2 seconds (default 20) for a visible window whose name is
# exactly $1; prints its id.
wait_for_window() {
  local name=$1 limit=${2:-20} id
  for _ in $(seq $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# The number of visible top-level windows of the application's class.
window_count() {
  xdotool search --onlyvisible --class veltrine 2>/dev/null | wc -l
}

# Waits until window_count equals $1.
wait_for_window_count() {
  for _ in $(seq 150); do
    [ "$(window_count)" -eq "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

window_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# Sends keys to the focused window after focusing $1.
press() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
  xdotool key "$2"
}
