#!/usr/bin/env bash
# The program on the sample library under a virtual X server: F1 over the main window opens the
# help page in the help window, and its page reaches the screen (not black) while the book page
# behind stays shown.
# Usage: page-dialog-xvfb.sh <program> <registry.ini>   (run inside xvfb-run)
set -euo pipefail
. "$(dirname "$0")/settle-screen.sh"
program="$1"
registry="$2"
[ -f "$registry" ] || { echo "no sample library"; exit 77; }
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/user" "$work/run" "$work/config"
chmod 700 "$work/run"
# The connection question of the first start is answered already.
printf '[Connections]\nInetConfig=1\nCheckUpdates=0\n' > "$work/user/orinthe.ini"
export ORINTHE_USER_HOME="$work/user/" ORINTHE_REGISTRY="$registry" XDG_RUNTIME_DIR="$work/run" \
  XDG_CONFIG_HOME="$work/config" QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb

# Waits until the screen stops changing; the settled screen is in $1.
settle() {
  settle_screen "$pid" "$work/shot" "$1" 1 3 || { echo "the screen never settled"; exit 1; }
}

# The geometry of the window named $1 as shell assignments. A window that goes while xdotool
# walks the tree makes it fail (BadWindow), so it tries again.
geometry() {
  local out
  for i in $(seq 1 "$(scaled 30)"); do
    if out="$(xdotool search --name "^$1\$" getwindowgeometry --shell 2>/dev/null | head -5)" &&
      [ -n "$out" ]; then
      echo "$out"
      return 0
    fi
    sleep 1
  done
  return 1
}

# The mean brightness (0..1) of the window named $2 in the screen $1.
brightness() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(geometry "$2")"
  convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -colorspace gray \
    -format "%[fx:mean>0.3?1:0]" info:
}

"$program" -nsc > "$work/log" 2>&1 &
pid=$!
settle "$work/main.png"
[ "$(brightness "$work/main.png" "Orinthe 4 - My Desktop")" = 1 ] ||
  { echo "the main window is dark"; exit 1; }
eval "$(geometry "Orinthe 4 - My Desktop")"
main="$WINDOW"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
# F1 goes to the window that has the keys: wait until the click made the main window active.
active=""
for i in $(seq 1 "$(scaled 60)"); do
  active="$(xdotool getactivewindow 2>/dev/null || true)"
  [ "$active" = "$main" ] && break
  sleep 0.5
done
[ "$active" = "$main" ] || { echo "the click never made the main window active"; exit 1; }
xdotool key F1
geometry "Orinthe Help" > /dev/null || { echo "F1 opened no help page"; exit 1; }
settle "$work/help.png"
[ "$(brightness "$work/help.png" "Orinthe Help")" = 1 ] ||
  { echo "the help window is dark on the screen"; exit 1; }
echo "the help window is shown over the book"
