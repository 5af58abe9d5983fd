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
start_openbox() { XDG_CONFIG_HOME="$config" exec openbox --sm-disable; }
. "$(dirname "$0")/wm-session.sh"
run_under_wm openbox start_openbox -- "$@"
