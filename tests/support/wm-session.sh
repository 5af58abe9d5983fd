# Sourced by under-openbox.sh and under-icewm.sh once they have started their window manager in
# the background (its process $wm, its log $config/<name>.log, $config a folder of its own):
# run_under_wm <name> <command> [args] waits until the manager names itself on the root window,
# runs the command and, at the end, stops the manager and removes $config.
run_under_wm() {
  local name="$1"
  shift
  trap 'kill "$wm" 2> /dev/null; wait "$wm" 2> /dev/null; rm -rf "$config"' EXIT
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    kill -0 "$wm" 2> /dev/null || { echo "$name did not start:"; cat "$config/$name.log"; exit 1; }
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
    { echo "$name did not take the screen"; exit 1; }
  "$@"
}
