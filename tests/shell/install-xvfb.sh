#!/usr/bin/env bash
# The installed program: installs the build into a temporary DESTDIR, checks the tree, the
# copyright file, the desktop entry and the AppStream metainfo, then starts the installed program
# under a virtual X server with an empty home folder and no registry file. The library that ships
# with it opens: the KJV is shown, and nothing below the prefix is written.
# Usage: install-xvfb.sh <build folder> <version>   (run inside xvfb-run)
# ORINTHE_SHOT=<file.png> keeps the screenshot of the first start.
set -euo pipefail
. "$(dirname "$0")/settle-screen.sh"
build="$1"
version="$2"
for tool in cmake desktop-file-validate appstreamcli import compare identify xdotool man col; do
  command -v "$tool" > /dev/null ||
    { echo "$tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
# Without the sample library (no SWORD packages) nothing ships to show.
[ -d "$build/samplelib/Library/kjv" ] || { echo "no sample library"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

root="$work/root"
prefix=/usr
DESTDIR="$root" cmake --install "$build" --prefix "$prefix" > "$work/install.log"
p="$root$prefix"
id=org.orinthe.Orinthe

# The tree: the program, its helpers, the program folder, the desktop files; nothing else.
expected=(bin/orinthe lib/orinthe/orinthe-restart lib/orinthe/orinthe-updateinstaller lib/orinthe/modules/orinthe-pdf.so
  share/orinthe/versions.ini share/orinthe/resources/toolbars.xml share/orinthe/Data/servers.ini
  share/orinthe/Help/index.html share/orinthe/library/kjv/kjv.dat
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg" share/doc/orinthe/copyright
  share/doc/orinthe/changelog.gz share/man/man1/orinthe.1.gz share/lintian/overrides/orinthe)
for size in 16 22 24 32 48 64 128 256; do
  png="share/icons/hicolor/${size}x${size}/apps/$id.png"
  expected+=("$png")
  [ ! -f "$p/$png" ] || [ "$(identify -format %wx%h "$p/$png")" = "${size}x${size}" ] ||
    fail "$png is not ${size}x${size}"
done
for f in "${expected[@]}"; do [ -f "$p/$f" ] || fail "not installed: $f"; done
for f in bin/orinthe lib/orinthe/orinthe-restart lib/orinthe/orinthe-updateinstaller; do
  [ -x "$p/$f" ] || fail "not executable: $f"
done
[ "$(cd "$root" && find . -mindepth 1 -maxdepth 1 | sort | xargs)" = "./usr" ] ||
  fail "files outside the prefix: $(cd "$root" && ls)"
[ "$(cd "$p" && ls | xargs)" = "bin lib share" ] || fail "the prefix holds: $(cd "$p" && ls | xargs)"
[ "$(cd "$p/share" && ls | xargs)" = "applications doc icons lintian man metainfo orinthe" ] ||
  fail "share/ holds: $(cd "$p/share" && ls | xargs)"
# The spelling dictionary comes where the build could convert one.
dictionaries=""
[ ! -d "$p/share/orinthe/Dictionaries" ] || dictionaries="Dictionaries "
[ "$(cd "$p/share/orinthe" && ls | xargs)" = \
  "Data ${dictionaries}Help library resources versions.ini" ] ||
  fail "share/orinthe/ holds: $(cd "$p/share/orinthe" && ls | xargs)"
[ -z "$dictionaries" ] || [ -s "$p/share/orinthe/Dictionaries/en-US.bdic" ] ||
  fail "the dictionary folder holds no en-US.bdic"
# Compressed as Debian keeps them: no name, no time stamp.
for f in share/doc/orinthe/changelog.gz share/man/man1/orinthe.1.gz; do
  gzip -t "$p/$f" || fail "$f is not gzip"
  [ "$(od -An -tu4 -j4 -N4 "$p/$f" | tr -d ' ')" = 0 ] || fail "$f carries a time stamp"
done
zcat "$p/share/doc/orinthe/changelog.gz" | head -1 | grep -qF "orinthe ($version) " ||
  fail "the changelog has no entry for $version"

# The licences, in Debian's machine-readable form, the program's under the GPL 3 or later.
copyright="$p/share/doc/orinthe/copyright"
[ "$(head -1 "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable form"
grep -qxF "License: GPL-3+" "$copyright" || fail "the copyright file names no GPL-3+"
grep -qF "<project_license>GPL-3.0-or-later</project_license>" \
  "$p/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not name GPL-3.0-or-later"

# The desktop files, clean.
out="$(desktop-file-validate "$p/share/applications/$id.desktop" 2>&1)" ||
  fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
out="$(appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" 2>&1)" ||
  fail "appstreamcli validate: $out"
! grep -qE '^[EWI]: ' <<< "$out" || fail "appstreamcli validate: $out"

# The two answers without a window (no display needed).
[ "$(env -u DISPLAY "$p/bin/orinthe" --version)" = "orinthe $version" ] ||
  fail "--version printed: $("$p/bin/orinthe" --version)"
help="$(env -u DISPLAY "$p/bin/orinthe" --help)"
for form in "-r=<folder>" "-brand=<id>" "--version"; do
  grep -qF -- "$form" <<< "$help" || fail "--help does not list $form"
done
# The manual page describes every switch of --help, and no other.
# A switch's form ends at two blanks; "--help, -h" is two switches.
switches() { sed 's/  .*//; s/[<>]//g; s/, */\n/g' | grep -E '^-' | sort -u; }
from_help="$(sed -n 's/^  \(-.*\)/\1/p' <<< "$help" | switches)"
from_man="$(LC_ALL=C MANWIDTH=200 man -l "$p/share/man/man1/orinthe.1.gz" 2> /dev/null |
  col -bx | sed -n '/^OPTIONS/,/^[A-Z]/p' | sed -n 's/^       \(-.*\)/\1/p' | switches)"
[ -n "$from_help" ] || fail "no switches read from --help"
[ "$from_man" = "$from_help" ] ||
  fail "the manual page and --help differ: $(diff <(echo "$from_man") <(echo "$from_help"))"

# A first start: an empty home folder, no registry file, no folder overrides.
home="$work/home"
user="$home/.local/share/orinthe"
mkdir -p "$user" "$work/run"
chmod 700 "$work/run"
# The connection settings are chosen already, so the first start asks nothing.
printf '[Connections]\nInetConfig=1\nCheckUpdates=0\n' > "$user/orinthe.ini"
touch "$work/stamp"
sleep 1
unset ORINTHE_REGISTRY ORINTHE_HOME ORINTHE_USER_HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
export HOME="$home" XDG_RUNTIME_DIR="$work/run" QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=xcb
"$p/bin/orinthe" -nsc > "$work/log" 2>&1 &
pid=$!
settle_screen "$pid" "$work/shot" "$work/screen.png" ||
  { kill "$pid" 2> /dev/null; cat "$work/log"; fail "the screen never settled"; }
[ -z "${ORINTHE_SHOT:-}" ] || cp "$work/screen.png" "$ORINTHE_SHOT"
xdotool key --clearmodifiers alt+x
ended_within "$pid" 30 || { kill "$pid"; fail "Alt+X did not end the program"; }

grep -q "Using the shipped library $p/share/orinthe/library/" "$user/startup.log" ||
  { cat "$user/startup.log"; fail "the shipped library was not used"; }
# The desktop saved on closing holds the KJV (book 1 of the sample library) at John 3.
state="$user/Desktops/My Desktop/WindowState.ini"
[ -f "$state" ] || fail "no desktop was saved"
grep -q "book=1&" "$state" || { cat "$state"; fail "the window did not show the KJV"; }
[ ! -e "$home/.config/orinthe/registry.ini" ] || fail "the first start wrote a registry file"
written="$(find "$root" -newer "$work/stamp")"
[ -z "$written" ] || fail "written below the prefix: $written"
echo "installed, validated, and the first start shows the KJV from the shipped library"
