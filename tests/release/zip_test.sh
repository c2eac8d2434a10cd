#!/usr/bin/env bash
# The Windows zip as a user gets it, unpacked into a fresh Wine prefix with nothing else of
# ours in it: every program carries the version resource; vxa.exe prints the version, its
# encode of a small clip with sound and its decode of the pictures and the sound equal the
# Linux vxa's bit for bit;
# flarebox.exe makes a project and builds a screensaver with the stub beside it, which runs
# full screen with the stand-in Flash control (the screen shows the movie's colour) and
# ends on a key; vexaplay.exe, through a player made by vxa.exe attach, shows the movie.
# Run it in one Wine session (inside one boot of the emulated machine where Wine needs it).
# The Wine prefix is WORK_DIR/prefix, fresh from the template (where Wine runs in the emulated
# machine, make it beforehand on the host with wine-run --prefix WORK_DIR/prefix --prepare:
# the copy is much faster there); the test's files go to WORK_DIR/files.
#   zip_test.sh ZIP LINUX_VXA STANDIN_DLL WORK_DIR
set -euo pipefail
zip=$(realpath "$1") linux_vxa=$(realpath "$2") standin=$(realpath "$3") work=$4
here=$(cd "$(dirname "$0")" && pwd)
version=$(head -n 1 "$here/../../VERSION")
wine_run="$here/../../scripts/wine-run"
# The screensaver tests' steps: wine_in, hold_desktop, register_standin, x and fail.
source "$here/../flash_standin/saver_test_lib.sh"
mkdir -p "$work"
work=$(cd "$work" && pwd)
prefix="$work/prefix"
"$wine_run" --prefix "$prefix" --prepare
rm -rf "$work/files"
mkdir "$work/files"
display=$("$wine_run" --prefix "$prefix" --start)
trap '"$wine_run" --prefix "$prefix" --stop' EXIT

unzip -q "$zip" -d "$work/files/unpacked"
programs=$(find "$work/files/unpacked" -mindepth 1 -maxdepth 1 -type d)
for file in saverstub.exe vexaplay.exe vxa.exe infs.exe flarebox.exe guide.txt licences/zlib.txt \
    licences/mingw-w64.txt licences/gcc-runtime.txt; do
  [ -f "$programs/$file" ] || fail "the zip has no $file"
done
[ "$(grep -c $'\r$' "$programs/guide.txt")" = "$(wc -l <"$programs/guide.txt")" ] ||
  fail "guide.txt has lines without Windows line ends"
# The resource's numbers for VERSION: 1.9c is 1.9.3.0, 2.0 is 2.0.0.0.
letter=0
[[ "$version" =~ [a-z]$ ]] && letter=$(($(printf %d "'${version: -1}") - 96))
for program in "$programs"/*.exe; do
  resource=$(python3 "$here/version_resource.py" "$program")
  [ "$resource" = "${version%[a-z]}.$letter.0 $version" ] ||
    fail "$(basename "$program")'s version resource reads '$resource'"
done
echo "zip: every program and text is there; the version resources read $resource"

cd "$work/files"
hold_desktop
said=$(wine_in "$programs/vxa.exe" --version | tr -d '\r')
[[ "$said" =~ ^vxa\ $version( \(git [^\)]+\))?$ ]] || fail "vxa.exe --version says '$said'"
echo "$said"

# A clip whose right half keeps one colour, for the player's check, and a moving left half.
python3 - <<'EOF'
with open('clip.y4m', 'wb') as clip:
    clip.write(b'YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg\n')
    for n in range(10):
        luma = bytes((x * 4 + n * 6) % 256 if x < 32 else 150 for y in range(48) for x in range(64))
        chroma = [bytes(64 + n * 8 if x < 16 else value for y in range(24) for x in range(32))
                  for value in (80, 170)]
        clip.write(b'FRAME\n' + luma + chroma[0] + chroma[1])
EOF
sox -D -n -r 22050 -c 1 -b 16 tone.wav synth 0.4 sine 440 vol 0.5
wine_in "$programs/vxa.exe" encode clip.y4m -o windows.vxa --wav tone.wav >/dev/null
wine_in "$programs/vxa.exe" decode windows.vxa -o windows.y4m --wav windows.wav >/dev/null
"$linux_vxa" encode clip.y4m -o linux.vxa --wav tone.wav >/dev/null
"$linux_vxa" decode linux.vxa -o linux.y4m --wav linux.wav >/dev/null
for file in vxa y4m wav; do
  cmp "windows.$file" "linux.$file" || fail "vxa.exe and the Linux vxa wrote different .$file files"
done
echo "vxa.exe encode and decode: the same movie, pictures and sound as the Linux vxa's"

colour=E8A33D
python3 "$here/flash_movie.py" movie.swf "$colour"
wine_in "$programs/flarebox.exe" new project --name "Zip Test" --movie movie.swf >/dev/null
wine_in "$programs/flarebox.exe" build project -o ZipTest.scr | tr -d '\r' >build.out
grep -q 'with the stub .*saverstub\.exe$' build.out || fail "flarebox.exe build: $(cat build.out)"
echo "flarebox.exe build: $(head -n 1 build.out)"

register_standin
# run_until_window IMAGE TITLE ARGS...: runs it in the background until its window shows.
run_until_window() {
  local title=$2
  rm -f status
  (status=0; wine_in "${@:3}" || status=$?; echo $status >status) &
  for _ in $(seq 1200); do
    window=$(x search --name "$title" 2>/dev/null | head -n 1) && [ -n "$window" ] && return 0
    [ -f status ] && break
    sleep 0.1
  done
  fail "$1 showed no window"
}
# end_with_key IMAGE KEY: presses KEY in its window; it must end soon.
end_with_key() {
  x windowfocus --sync "$window" key "$2"
  for _ in $(seq 600); do [ -f status ] && return 0; sleep 0.1; done
  wine_in taskkill /f /im "$1" >/dev/null 2>&1 || true
  fail "$2 did not end $1"
}
screen_pixel() {
  import -display "$display" -window root screen.png
  convert screen.png -format "%[hex:p{$1,$2}]" info:
}

run_until_window ZipTest.scr '^Zip Test$' ZipTest.scr /s
sleep 3
centre=$(screen_pixel 512 384)
[ "$centre" = "$colour" ] || { end_with_key ZipTest.scr space; fail "the screensaver shows #$centre, not #$colour"; }
end_with_key ZipTest.scr space
echo "ZipTest.scr /s shows the movie's #$colour and ends on a key (exit code $(cat status))"

wine_in "$programs/vxa.exe" attach --player "$programs/vexaplay.exe" windows.vxa -o carrier.exe \
  >/dev/null
"$linux_vxa" convert linux.y4m --format 3 --frame 0 -o frame.bgra >/dev/null
wanted=$(od -A n -t x1 -j $(((24 * 64 + 48) * 4)) -N 3 frame.bgra | awk '{ print toupper($3 $2 $1) }')
run_until_window carrier.exe '^Vexa Video Player$' carrier.exe /L /X0 /Y0 /I102
sleep 2
shown=$(screen_pixel 48 24)
end_with_key carrier.exe Escape
[ "$shown" = "$wanted" ] || fail "the player shows #$shown where the movie has #$wanted"
echo "carrier.exe (vexaplay.exe with the movie attached) shows the movie's #$wanted and ends on Esc"
echo "zip: ok"
