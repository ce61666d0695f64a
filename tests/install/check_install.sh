#!/bin/sh
# cmake --install into a fresh prefix, checked as a desktop would use it, and the installed game
# started as its menu entry would start it: a clean environment (no VELBROOK_CONTENT, no DISPLAY),
# another working folder. A game that silently fell back to the source tree's content would pass
# the first run, so the second one takes a picture out of the installed content and must miss it.
#
#   check_install.sh CMAKE BUILD_DIR WORK_DIR
set -u
cmake=$1 build=$2 work=$3
prefix=$work/prefix
content=$prefix/share/velbrook/content
fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$work" && mkdir -p "$work/home" "$work/elsewhere" || fail "cannot make $work"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install failed"
}

for program in velbrook velbrook-save velbrook-server; do
  [ -x "$prefix/bin/$program" ] || fail "no bin/$program"
done
[ -f "$prefix/share/applications/velbrook.desktop" ] || fail "no share/applications/velbrook.desktop"
for n in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x$n/apps/velbrook.png
  [ -f "$icon" ] || fail "no $icon"
  # The PNG's width and height (big-endian, after the signature and the IHDR chunk's head).
  set -- $(od -An -tu4 --endian=big -j16 -N8 "$icon")
  [ "$#" -eq 2 ] && [ "$1" = "$n" ] && [ "$2" = "$n" ] || fail "$icon is not $n x $n: $*"
done
code=$(find "$content" -name '*.py' -o -name __pycache__ -o -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt)
[ -z "$code" ] || fail "code installed with the content: $code"

# Runs the installed game from elsewhere with nothing of this environment; its output in $log.
run() {
  log=$work/$1.log
  shift
  (cd "$work/elsewhere" && env -i HOME="$work/home" PATH=/usr/bin:/bin "$@") >"$log" 2>&1
}
# What the game says when it lacks a file of its content.
missing='missing from|not found|does not load|has no file|no window icon|check failed'

run headless "$prefix/bin/velbrook" --headless --scene game_01 --seconds 1
rc=$?
cat "$log"
[ "$rc" -eq 0 ] || fail "the installed game exited with $rc"
grep -q 'scene game_01 shown' "$log" || fail "the installed game did not show game_01"
! grep -Eq "$missing" "$log" || fail "the installed game lacks some of its content"

# The window, drawn offscreen: the window's icon and the pictures drawn come from the content too.
run window env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$prefix/bin/velbrook" --scene game_01 --offline \
  --data-dir "$work/home/profile" --frames 3 --screenshot "$work/shot.png"
cat "$log"
grep -q 'screenshot written' "$log" || fail "the installed game's window run drew nothing"
! grep -Eq "$missing" "$log" || fail "the installed game's window lacks some of its content"

rm "$content/Items/Textures/Item/Item_1.png" || fail "no Item_1.png installed"
run without-a-picture "$prefix/bin/velbrook" --headless --scene game_01 --seconds 1
cat "$log"
grep -q "1 of the 156 item pictures are missing from $content/Items/Textures/Item" "$log" ||
  fail "the installed game does not read the installed content"
echo "installed in $prefix and played"
