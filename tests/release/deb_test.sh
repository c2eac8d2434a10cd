#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error in it; installed into this
# system by dpkg -i (apt-get install -f brings what it depends on), its tools run from PATH
# and print the project's version, their manual pages open with man, and flarebox builds a
# screensaver with the packaged stub, within the size goals (the stub at most 700 KB, a
# screensaver from a 1 MB movie at most 1.8 MB); dpkg -r removes every file it installed.
# Needs root.
#   deb_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n 1 "$here/../../VERSION")
name=$(dpkg-deb -f "$deb" Package)
work=$(mktemp -d)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "installing a package needs root"
trap 'dpkg -r "$name" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

echo "lintian:"
lintian --allow-root --fail-on error "$deb" | sed 's/^/  /' || fail "lintian reports errors"

dpkg -r "$name" >/dev/null 2>&1 || true
dpkg -i "$deb" >/dev/null 2>&1 ||
  DEBIAN_FRONTEND=noninteractive apt-get install -f -y -q >/dev/null ||
  fail "dpkg -i $deb"
dpkg -L "$name" >"$work/files"

cd "$work"
for tool in vxa infs flarebox; do
  [ "$(command -v "$tool")" = "/usr/bin/$tool" ] || fail "$tool is not /usr/bin/$tool on PATH"
  "$tool" --version | grep -qE "^$tool $version( \(git [^)]+\))?$" ||
    fail "$tool --version says '$("$tool" --version)', not $version"
  MANWIDTH=100 man -P cat "$tool" 2>/dev/null >"$work/man"
  grep -q "^ *$tool - " "$work/man" && grep -q "usage: " "$work/man" ||
    fail "man $tool: $(head -n 5 "$work/man")"
done
echo "from PATH: $(vxa --version), $(infs --version), $(flarebox --version); man pages open"

stub=/usr/lib/$name/saverstub.exe
python3 "$here/flash_movie.py" movie.swf 3366CC 1048576
flarebox new project --name "Package Test" --movie movie.swf >/dev/null
flarebox build project -o Test.scr >build.out || fail "flarebox build: $(cat build.out)"
grep -qF "with the stub $stub" build.out || fail "flarebox build used another stub: $(head -n 1 build.out)"
infs verify Test.scr >/dev/null || fail "infs verify of the screensaver"
stub_size=$(stat -c %s "$stub") saver_size=$(stat -c %s Test.scr)
echo "flarebox build used $stub ($stub_size bytes); from a movie of $(stat -c %s movie.swf) bytes a screensaver of $saver_size bytes"
[ "$stub_size" -le 716800 ] || fail "the stub is $stub_size bytes, over 700 KB"
[ "$saver_size" -le 1887436 ] || fail "the screensaver is $saver_size bytes, over 1.8 MB"

dpkg -r "$name" >/dev/null || fail "dpkg -r $name"
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done <"$work/files"
dpkg -s "$name" >/dev/null 2>&1 && fail "$name is still installed"
echo "deb: ok"
