#!/usr/bin/env bash
# The program on the sample library under a virtual X server: a desktop whose layout holds the
# KJV and MHCC shows both; closed with Alt+X and started again, the screen is the same.
# Usage: desktop-restore-xvfb.sh <program> <registry.ini>   (run inside xvfb-run)
set -euo pipefail
. "$(dirname "$0")/settle-screen.sh"
program="$1"
registry="$2"
# Without the sample library (no SWORD packages) there is nothing to show.
[ -f "$registry" ] || { echo "no sample library"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
desktop="$work/user/Desktops/My Desktop"
mkdir -p "$desktop" "$work/run" "$work/config"
chmod 700 "$work/run"
# The connection settings are chosen already, so the first start asks nothing.
printf '[Connections]\nInetConfig=1\nCheckUpdates=0\n' > "$work/user/orinthe.ini"
base="BOOK:http://library.orinthe.invalid/book.asp?"
cat > "$desktop/WindowState.ini" <<INI
[WindowState]
WindowCount=2
Window0Position.Left=20
Window0Position.Top=20
Window0Position.Right=520
Window0Position.Bottom=420
Window0ContentCount=1
Window0Content0=${base}book=1&pub=500
Window0Selected=0
Window1Position.Left=300
Window1Position.Top=150
Window1Position.Right=800
Window1Position.Bottom=550
Window1ContentCount=1
Window1Content0=${base}book=3&pub=500
Window1Selected=0
INI
export ORINTHE_USER_HOME="$work/user/" ORINTHE_REGISTRY="$registry" XDG_RUNTIME_DIR="$work/run" \
  XDG_CONFIG_HOME="$work/config" QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb

# Starts the program, waits until the screen stops changing, keeps the screen in $1, closes it.
run() {
  "$program" -nsc > "$work/log$1" 2>&1 &
  local pid=$!
  settle_screen "$pid" "$work/shot$1" "$work/screen$1.png" ||
    { echo "the screen never settled"; kill "$pid"; exit 1; }
  xdotool key --clearmodifiers alt+x
  ended_within "$pid" 30 || { echo "Alt+X did not end the program"; kill "$pid"; exit 1; }
}

run 1
grep -q "book=1" "$desktop/WindowState.ini" && grep -q "book=3" "$desktop/WindowState.ini" ||
  { echo "the layout was not saved:"; cat "$desktop/WindowState.ini"; exit 1; }
run 2
differ="$(compare -metric AE "$work/screen1.png" "$work/screen2.png" null: 2>&1 || true)"
if [ "$differ" != "0" ]; then
  echo "the screen after the restart differs in $differ pixels"
  exit 1
fi
echo "both books shown, and the same after a restart"
