# Shared by the benchmarks (sourced): measuring processes from /proc, one Xvfb, the peers,
# and the verdict line that every benchmark ends with.
#
# CPU is each thread's run time in nanoseconds (/proc/PID/task/TID/schedstat), and wake-ups
# are each thread's voluntary and involuntary context switches; both are summed over the
# threads that lived through the whole window, so a thread that ends meanwhile never makes
# a figure negative.

bench_top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# "TID RUN-NS SWITCHES" for every thread of a process.
thread_sample() {
  local pid="$1" task
  for task in /proc/"$pid"/task/*; do
    [ -r "$task/schedstat" ] || continue
    local run switches
    run="$(awk '{ print $1 }' "$task/schedstat" 2>/dev/null)" || continue
    switches="$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' \
      "$task/status" 2>/dev/null)" || continue
    [ -n "$run" ] && echo "${task##*/} $run $switches"
  done
}

# Given two samples (files), prints "RUN-NS SWITCHES" summed over the threads in both.
sample_difference() {
  awk 'NR == FNR { run[$1] = $2; sw[$1] = $3; next }
       ($1 in run) { r += $2 - run[$1]; s += $3 - sw[$1] }
       END { printf "%d %d\n", r, s }' "$1" "$2"
}

peak_resident_kib() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# The verdict: NAME, our figure, the peer's, the target for the ratio (or for the figure
# when there is no peer), and whether lower is better ("lower") or higher ("higher").
# Prints one line ending in "meets" or "misses".
verdict() {
  local name="$1" ours="$2" peer="$3" target="$4" unit="$5" compare="${6:-ratio}"
  awk -v name="$name" -v ours="$ours" -v peer="$peer" -v target="$target" -v unit="$unit" \
    -v compare="$compare" 'BEGIN {
      ratio = (peer != "" && peer != "-" && peer + 0 > 0) ? ours / peer : -1
      if (compare == "ratio") { ok = ratio >= 0 && ratio <= target; shown = sprintf("ratio <= %s", target) }
      else { ok = ours + 0 <= target + 0; shown = sprintf("<= %s %s", target, unit) }
      printf "%-34s ours %10s %-5s peer %10s  ratio %6s  target %-14s %s\n", name, ours, unit,
        (peer == "" ? "-" : peer), (ratio < 0 ? "-" : sprintf("%.2f", ratio)), shown,
        (ok ? "meets" : "misses")
    }'
}

# Starts one Xvfb for the benchmark and sets DISPLAY and xvfb_pid. The display number is
# drawn from a high range and tried until a server of ours owns it, since other servers on
# the machine may come and go meanwhile.
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "bench: Xvfb is missing (apt-get install xvfb)" >&2; return 1; }
  local attempt number
  for attempt in $(seq 20); do
    number=$((300 + RANDOM % 600))
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$number" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$number" ]; then
      export DISPLAY=":$number"
      return 0
    fi
    stop_xvfb
  done
  echo "bench: no Xvfb would start" >&2
  return 1
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# The main program on a throw-away device under the current display; sets corvane_pid.
# CORV_DEVICE must name the device folder.
start_corvane() {
  local device_command="$1"
  "$device_command" install >/dev/null
  "$device_command" start Corvane >/dev/null 2>&1 &
  starter_pid=$!
  corvane_pid=""
  for _ in $(seq 100); do
    corvane_pid="$(cat /proc/"$starter_pid"/task/*/children 2>/dev/null | awk '{ print $1 }')"
    [ -n "$corvane_pid" ] && break
    sleep 0.05
  done
}

stop_corvane() {
  local device_command="$1"
  "$device_command" stop >/dev/null 2>&1 || true
  wait "${starter_pid:-}" 2>/dev/null || true
}

# Whether a process runs (an ended child that was not yet waited for does not).
process_runs() {
  local state
  state="$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null)"
  [ -n "$state" ] && [ "$state" != Z ]
}

# Ends a peer and whatever it started, by their ids, the program first: its session then
# ends by itself and takes its bus and what the bus started (the accessibility bus) with
# it, which killing the session at once would leave running. Whatever is still there after
# a few seconds is killed.
stop_peer() {
  local pid first=1
  for pid in "$@"; do
    [ -n "$pid" ] || continue
    [ "$first" = 1 ] && kill "$pid" 2>/dev/null
    first=0
    for _ in $(seq 50); do process_runs "$pid" || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 20); do process_runs "$pid" || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# gnome-clocks in its own session bus; sets gnome_clocks_pid and session_pid.
start_gnome_clocks() {
  gnome_clocks_pid=""
  session_pid=""
  command -v gnome-clocks >/dev/null || return 1
  if command -v dbus-run-session >/dev/null; then
    dbus-run-session -- gnome-clocks >/dev/null 2>&1 &
    session_pid=$!
    for _ in $(seq 100); do
      gnome_clocks_pid="$(pgrep -x gnome-clocks -P "$session_pid" 2>/dev/null | head -n 1 || true)"
      [ -n "$gnome_clocks_pid" ] && break
      sleep 0.1
    done
  else
    gnome-clocks >/dev/null 2>&1 &
    gnome_clocks_pid=$!
  fi
  [ -n "$gnome_clocks_pid" ]
}
