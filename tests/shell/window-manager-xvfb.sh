#!/usr/bin/env bash
# The first start from an empty user folder under a window manager (run by under-openbox.sh
# inside xvfb-run): the main window opens maximised and is painted to its whole frame (the
# status bar along the frame's bottom, from its left to its right end); closed with Alt+X and
# started again it comes back the same; restored by a double click on its title bar, closed and
# started again, it opens at those normal bounds. Alt+X leaves no browser page behind its
# profile. QSG_RHI_BACKEND, when set, chooses the compositing (opengl) for every start.
# ORINTHE_SHOT_DIR=<folder> keeps the settled screens and the program's output there.
# Usage: window-manager-xvfb.sh <program> <registry.ini>
set -euo pipefail
. "$(dirname "$0")/settle-screen.sh"
program="$1"
registry="$2"
[ -f "$registry" ] || { echo "no sample library"; exit 77; }
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" ||
  { echo "no window manager runs on $DISPLAY"; exit 1; }
work="$(mktemp -d)"
pid=""
keep() {
  [ -n "${ORINTHE_SHOT_DIR:-}" ] && cp "$work"/screen*.png "$work"/log* "$ORINTHE_SHOT_DIR"/ 2> /dev/null
  return 0
}
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; keep; rm -rf "$work"' EXIT
mkdir -p "$work/user" "$work/run" "$work/config"
chmod 700 "$work/run"
# The connection question of the first start is answered already.
printf '[Connections]\nInetConfig=1\nCheckUpdates=0\n' > "$work/user/orinthe.ini"
export ORINTHE_USER_HOME="$work/user/" ORINTHE_REGISTRY="$registry" XDG_RUNTIME_DIR="$work/run" \
  XDG_CONFIG_HOME="$work/config" QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb
title="Orinthe 4 - My Desktop"

fail() { echo "$*"; exit 1; }

shown() { window="$(xdotool search --onlyvisible --name "^$title\$" 2> /dev/null | head -1)"; [ -n "$window" ]; }

# Started and shown: the screen is looked at once the window is mapped (a busy machine can leave
# the screen black and still for longer than the settling takes).
start() {
  "$program" -nsc > "$work/log$1" 2>&1 &
  pid=$!
  wait_until 120 shown || fail "no window \"$title\" is shown"
  settle_screen "$pid" "$work/shot$1" "$work/screen$1.png" 1 3 || fail "the screen never settled"
}

stop() {
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+x
  ended_within "$pid" 30 || fail "Alt+X did not end the program"
  pid=""
  if grep -q "WebEnginePage still not deleted" "$work/log$1"; then
    fail "a browser page outlived its profile at the end: $(grep WebEnginePage "$work/log$1")"
  fi
}

maximised() { xprop -id "$window" _NET_WM_STATE | grep -q "_NET_WM_STATE_MAXIMIZED_VERT"; }

# The window of start $1 is maximised, or becomes so soon (late on a busy machine: the screen is
# then looked at again).
comes_maximised() {
  maximised && return 0
  wait_until 30 maximised || return 1
  settle_screen "$pid" "$work/shot$1b" "$work/screen$1.png" 1 2 || fail "the screen never settled"
}

# The client window's place on the screen: X Y W H.
client() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF}
         /Height:/{h=$NF} END{print x, y, w, h}'
}

# The colour of the pixel at $2,$3 of the screen $1.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# The window is painted to its whole client area: the last rows are the status bar, the same
# colour at its left, in its middle and at its right end, which a window painted at a smaller
# size leaves stale.
painted_whole() {
  local x y w h left middle right
  read -r x y w h <<< "$(client)"
  left="$(pixel "$1" $((x + 430)) $((y + h - 3)))"
  middle="$(pixel "$1" $((x + w / 2)) $((y + h - 3)))"
  right="$(pixel "$1" $((x + w - 4)) $((y + h - 3)))"
  [ "$left" = "$middle" ] && [ "$middle" = "$right" ] ||
    fail "the window is not painted to its frame ($w x $h at $x,$y): the status bar's row is" \
      "$left, $middle, $right"
  # The menu bar's row likewise, to the right end.
  left="$(pixel "$1" $((x + 330)) $((y + 10)))"
  right="$(pixel "$1" $((x + w - 4)) $((y + 10)))"
  [ "$left" = "$right" ] ||
    fail "the window is not painted to its frame ($w x $h at $x,$y): the menu bar's row is" \
      "$left at its left, $right at its right end"
  [ "$(pixel "$1" $((x + 430)) $((y + h - 3)))" != "srgb(0,0,0)" ] ||
    fail "the window's last rows are black, never painted"
}

# The first start: maximised, over the whole work area below the title bar.
start 1
comes_maximised 1 || fail "the first main window is not maximised"
read -r x y w h <<< "$(client)"
area="$(xprop -root _NET_WORKAREA | sed 's/.*= //' | cut -d, -f3,4 | tr -d ' ')"
[ "$w" = "${area%,*}" ] || fail "the maximised window is $w wide on a work area of ${area%,*}"
[ $((y + h)) = "${area#*,}" ] || fail "the maximised window ends at $((y + h)), not ${area#*,}"
painted_whole "$work/screen1.png"
first="$(client)"
stop 1
grep -q "^FormState=1" "$work/user/Desktops/My Desktop/"*.ini ||
  fail "the maximised state was not saved"

# Started again: the same.
start 2
comes_maximised 2 || fail "the main window is not maximised after a restart"
[ "$(client)" = "$first" ] || fail "the window moved from $first to $(client) after a restart"
painted_whole "$work/screen2.png"

# Restored by the user: the normal bounds of the first start (seven eighths, centred).
read -r x y w h <<< "$(client)"
xdotool mousemove $((x + w / 2)) $((y - 8)) click --repeat 2 --delay 80 1
for _ in $(seq 1 "$(scaled 100)"); do maximised || break; sleep 0.1; done
maximised && fail "a double click on the title bar did not restore the window"
settle_screen "$pid" "$work/shot3" "$work/screen3.png" 1 2 || fail "the screen never settled"
normal="$(client)"
read -r x y w h <<< "$normal"
[ "$w" -lt "${area%,*}" ] || fail "the restored window is as wide as the screen"
painted_whole "$work/screen3.png"
stop 2

# Started once more: at the normal bounds, not maximised.
start 4
maximised && fail "the window restored by the user opens maximised again"
[ "$(client)" = "$normal" ] || fail "the normal window moved from $normal to $(client)"
painted_whole "$work/screen4.png"
stop 4
echo "maximised and whole at the first start and after a restart; normal bounds kept"
