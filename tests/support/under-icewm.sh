#!/usr/bin/env bash
# Runs a command on the X server of DISPLAY (as xvfb-run sets it) under the icewm window manager,
# which maps a window at the size it asks for and restores a maximised one to the size it was
# mapped at. Usage (inside xvfb-run): under-icewm.sh <command> [args]. Exits 77 (skipped)
# without icewm or xprop; otherwise with the command's status.
set -uo pipefail
for tool in icewm xprop; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "under-icewm.sh: no DISPLAY (run it inside xvfb-run)"; exit 2; }
config="$(mktemp -d)"
# The packaged configuration, without the user's own; the task bar stays (its work area is
# smaller than the screen) but shows nothing that changes by itself, so that a screen settles.
cat > "$config/preferences" <<PREFS
TaskBarShowClock=0
TaskBarShowCPUStatus=0
TaskBarShowMEMStatus=0
TaskBarShowNetStatus=0
TaskBarShowMailboxStatus=0
TaskBarShowApm=0
TaskBarShowTray=0
ShowPopupsAbovePointer=0
PREFS
ICEWM_PRIVCFG="$config" icewm > "$config/icewm.log" 2>&1 &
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
  kill -0 "$wm" 2> /dev/null || { echo "icewm did not start:"; cat "$config/icewm.log"; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" ||
  { echo "icewm did not take the screen"; exit 1; }
"$@"
