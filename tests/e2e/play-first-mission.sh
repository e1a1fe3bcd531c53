#!/usr/bin/env bash
# End to end, under a real X server: the game from a fresh copy of the play folder, driven by xdotool with
# real mouse and key events through the menu into mission 1. Autoplay (typed into the console) plays it; the
# help cards are closed with their OK button. Checks the "Win" window on screen (F12 screenshot, kept in
# OUT_DIR) and the record in Save.save, then starts the game again and opens mission 2, now unlocked.
#
#   tests/e2e/play-first-mission.sh PLAY_DIR OUT_DIR      (run under xvfb-run -s "-screen 0 800x600x24")
set -euo pipefail
play=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
game=$(mktemp -d /tmp/e2e-game-XXXXXX)
trap 'kill $pid 2>/dev/null || true; rm -rf "$game"' EXIT
cp -r "$play"/. "$game"/
rm -f "$game/Save.save" "$game/Error.log"
mkdir -p "$out"
export TARNHOLT_UNATTENDED=1 ALSOFT_DRIVERS=null ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

fail() { echo "e2e: $*" >&2; [ -f "$game/Error.log" ] && cat "$game/Error.log" >&2; exit 1; }
source "$here/lib.sh"
start_game() {
    (cd "$game" && exec ./tarnholt >"$out/game-$1.log" 2>&1) &
    pid=$!
    wid=$(xdotool search --sync --onlyvisible --name "Tarnholt" | head -1)
    xdotool windowmove "$wid" 0 0
    sleep 8 # the menu is up (the sanitizer build starts slowly)
}
screenshot() { # F12: the game saves .\Screenshots\NNNN.png; the newest is copied to OUT_DIR/$1
    local before
    before=$(ls "$game/Screenshots" | grep -c png || true)
    xdotool key F12
    for _ in $(seq 20); do
        [ "$(ls "$game/Screenshots" | grep -c png || true)" -gt "$before" ] && break
        sleep 0.5
    done
    cp "$(ls -t "$game"/Screenshots/*.png | head -1)" "$out/$1" || fail "no screenshot for $1"
}
colour() { python3 "$here/pngpixel.py" "$out/$1" "$2" "$3" "$4" "$5" "${@:6}"; }

# --- First run: menu, mission list, mission 1, autoplay, win ---------------------------------------------
start_game 1
play_first_mission "$game/Save.save" || fail "mission 1 was not won (no record in Save.save)"
sleep 1
screenshot win.png
# The "Win" window: its green title ("Mission complete!") in the middle of the screen.
green=$(colour win.png 215 205 500 240 0 158 115 50)
[ "$green" -gt 30 ] || fail "no Win window on the screen ($green green title pixels)"
kill $pid; wait $pid 2>/dev/null || true

# --- Second run: mission 2 is unlocked and opens ---------------------------------------------------------
start_game 2
click 150 160
click 300 167 # the second row
click 640 500
sleep 12
click 560 347 # the card, if any
screenshot mission2.png
# The mission's floor fills the lower middle of the screen (the mission list would show its backdrop).
read -r r g b < <(colour mission2.png 300 520 500 560)
[ "$r" -gt 45 ] || fail "mission 2 did not open (floor area $r $g $b)"
kill $pid; wait $pid 2>/dev/null || true
echo "e2e: mission 1 won through the menus, its record saved, mission 2 unlocked and opened"
