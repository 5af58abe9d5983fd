#!/usr/bin/env bash
# Runs a command on the X server of DISPLAY (as xvfb-run sets it) under the openbox window
# manager, as on a user's desktop: windows are framed, placed, maximised and stacked by it.
# Usage (inside xvfb-run): under-openbox.sh <command> [args]. Exits 77 (skipped) without openbox
# or xprop; otherwise with the command's status.
set -uo pipefail
for tool in openbox xprop; do
  command -v "$tool" > /dev/null ||
    { echo "$tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "under-openbox.sh: no DISPLAY (run it inside xvfb-run)"; exit 2; }
config="$(mktemp -d)"
# The packaged configuration, without a session manager or the user's own settings.
XDG_CONFIG_HOME="$config" openbox --sm-disable > "$config/openbox.log" 2>&1 &
wm=$!
cleanup() {
  kill "$wm" 2> /dev/null
  wait "$wm" 2> /dev/null
  rm -rf "$config"
}
trap cleanup EXIT
# Ready once it names itself on the root window.
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
  kill -0 "$wm" 2> /dev/null || { echo "openbox did not start:"; cat "$config/openbox.log"; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
  { echo "openbox did not take the screen"; exit 1; }
"$@"
