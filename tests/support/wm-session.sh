. "$(dirname "${BASH_SOURCE[0]}")/deadlines.sh"

# Sourced by under-openbox.sh and under-icewm.sh: run_under_wm <name> <start command> -- <command>
# [args] starts the window manager by <start command> (one word: a function or program of the
# caller's) once the X server answers, waits until the manager names itself on the root window,
# runs the command and, at the end, stops the manager and removes $config (a folder of the
# caller's; the manager's log is $config/<name>.log). A manager that ends before it took the
# screen is started again, twice at most: a server on a loaded machine can refuse a first client.
run_under_wm() {
  local name="$1" start="$2" tries="$(scaled 100)" attempt
  shift 3
  wm=""
  trap 'kill "$wm" 2> /dev/null; wait "$wm" 2> /dev/null; rm -rf "$config"' EXIT
  for _ in $(seq 1 "$tries"); do
    xprop -root > /dev/null 2>&1 && break
    sleep 0.1
  done
  for attempt in 1 2 3; do
    "$start" > "$config/$name.log" 2>&1 &
    wm=$!
    for _ in $(seq 1 "$tries"); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break 2
      kill -0 "$wm" 2> /dev/null || break
      sleep 0.1
    done
    kill -0 "$wm" 2> /dev/null && break
    echo "$name did not start (try $attempt):"
    cat "$config/$name.log"
    sleep 1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
    { echo "$name did not take the screen"; exit 1; }
  "$@"
}

