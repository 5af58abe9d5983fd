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
start_icewm() { ICEWM_PRIVCFG="$config" exec icewm; }
. "$(dirname "$0")/wm-session.sh"
run_under_wm icewm start_icewm -- "$@"
