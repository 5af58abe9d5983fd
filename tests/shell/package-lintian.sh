#!/usr/bin/env bash
# The Debian package stays clean: makes it from the build with cpack into a folder of its own and
# fails on any error or warning lintian gives it, on a hardening tag, on a maintainer script and
# on a dependency named twice.
# Usage: package-lintian.sh <build folder>
set -euo pipefail
build="$1"
for tool in cpack dpkg-deb lintian; do
  command -v "$tool" > /dev/null ||
    { echo "$tool is not installed (scripts/install-deps installs it)"; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb="$(ls "$work"/orinthe_*.deb)"

# The program's one shared module is private: nothing for ldconfig, so no maintainer script.
dpkg-deb --ctrl-tarfile "$deb" | tar -t > "$work/control.list"
scripts="$(grep -E '(^|/)(preinst|postinst|prerm|postrm)$' "$work/control.list" || true)"
[ -z "$scripts" ] || fail "the package has maintainer scripts: $(echo $scripts)"

depends="$(dpkg-deb -f "$deb" Depends)"
twice="$(echo "$depends" | tr ',' '\n' | sed -E 's/^ +//; s/[ (].*//' | sort | uniq -d)"
[ -z "$twice" ] || fail "Depends names twice: $(echo $twice) (Depends: $depends)"

lintian -I --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -qE '^(E|W): ' "$work/lintian.log" || fail "lintian gives errors or warnings"
! grep -qi 'hardening' "$work/lintian.log" || fail "lintian gives a hardening tag"
echo "package clean: $(basename "$deb")"
