#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, as `xvfb-run -a` does, except that the server
# picks its free display itself (-displayfd) while it takes it: tests started side by side never
# race for one display number (xvfb-run -a looks for a free number first and then starts the
# server, so two of them can pick the same one and one command runs with no server at all).
# Usage: xvfb.sh [-a] [-s "server arguments"] <command> [args]   (exits with the command's status)
set -uo pipefail
server_args="-screen 0 1280x1024x24"
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -s) server_args="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: xvfb.sh [-a] [-s \"server arguments\"] <command> [args]"; exit 2; }
command -v Xvfb > /dev/null || { echo "Xvfb is not installed (scripts/install-deps installs it)"; exit 77; }
work="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
# shellcheck disable=SC2086 # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp $server_args 3> "$work/display" > "$work/log" 2>&1 &
server=$!
# The number comes once the server accepts connections; nothing (the pipe closed) if it failed.
number=""
read -r -t 120 number < "$work/display"
if [ -z "$number" ]; then
  echo "the virtual X server did not start:"
  cat "$work/log"
  exit 1
fi
DISPLAY=":$number" "$@"
