#!/usr/bin/env bash
# End to end, under a real X server: the game from a fresh copy of the play folder, driven by xdotool with
# real mouse and key events through the menu into mission 1, as a returning player (the help cards seen).
# Mission 1 is played at 4x with hints only: the factory is held (Space), H marks the turn point to click,
# the console (written out with "condump") says where it is on the screen, and the test clicks there until
# the hint says it points the right way; then the factory runs on a little. Checks the "Win" window on screen
# (F12 screenshot, kept in OUT_DIR), the record in Save.save and the best run kept beside it; then "Watch best
# run" in the mission list plays that run back to the Win window without touching the record, and "Save as
# animation" there writes it as a GIF to the pictures folder, while a second export stopped with Escape leaves
# nothing. Finally the game starts again and opens mission 2, now unlocked.
#
#   tests/e2e/play-first-mission.sh PLAY_DIR OUT_DIR      (run under xvfb-run -s "-screen 0 800x600x24")
set -euo pipefail
play=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
fresh_game "$play"
export XDG_PICTURES_DIR="$game/Pictures"
trap 'kill $pid 2>/dev/null || true; rm -rf "$game"' EXIT

# The last hint the console showed: "click X Y", "set" (the marked turn point points the right way) or "none".
last_hint() {
    console_commands
    local line
    line=$(grep "^Hint: " "$game/Console.txt" 2>/dev/null | tail -1 || true) # none once the mission is won
    case "$line" in
        "Hint: click the marked turn point (at "*)
            echo "click $(echo "$line" | sed -E 's/.*\(at ([0-9]+),([0-9]+) .*/\1 \2/')" ;;
        "Hint: the marked turn point"*) echo set ;;
        *) echo none ;;
    esac
}
# The Win window: its green title ("Mission complete!") in the middle of the screen.
win_on_screen() { [ "$(colour "$1" 195 165 500 195 0 158 115 50)" -gt 30 ]; }

# --- First run: mission 1 at 4x, won by following the hints -----------------------------------------------
seen_every_card
# Cards off: the rule cards a lost part brings (tested by lose-first-mission.sh) would stop the held factory
# between two of this test's steps.
sed -i 's/^help 1/help 0/' "$game/GameConfig.cfg"
start_game 1
click 150 160 # Play
click 300 152 # the first row of the mission list
click 640 500 # Play
sleep 10      # loading
xdotool key 3 # 4x
sleep 0.3
xdotool key space # hold the factory
hints=0
clicks=0
for _ in $(seq 500); do
    grep -q "01 First Turn" "$game/Save.save" 2>/dev/null && break
    xdotool key h
    sleep 0.2
    read -r what x y < <(last_hint)
    if [ "$what" = click ]; then
        hints=$((hints + 1))
        [ "$hints" -eq 1 ] && screenshot hint.png
        click "$x" "$y" # while held: the turn point turns at once
        clicks=$((clicks + 1))
        continue # ask again: a turn point with three exits may need a second click
    fi
    xdotool key space # let the factory run a little (a slow frame is at most 0.4 s of game time), hold it again
    sleep 0.4
    xdotool key space
    sleep 0.2
done
grep -q "01 First Turn" "$game/Save.save" 2>/dev/null || fail "mission 1 was not won with hints ($clicks clicks)"
[ "$clicks" -gt 0 ] || fail "mission 1 was won without a click"
[ -s "$game/Replay/01 First Turn.rpl" ] || fail "no best run kept"
grep -q "^hints [1-9]" "$game/Replay/01 First Turn.rpl" || fail "the best run does not count its hints"
# The Win window comes after the win's celebration.
for _ in $(seq 10); do
    sleep 1
    screenshot win.png
    win_on_screen win.png && break
done
win_on_screen win.png || fail "no Win window on the screen"

# --- The mission list: watch the best run ------------------------------------------------------------------
record=$(md5sum <"$game/Save.save")
click 507 408 # the Win window's "Missions"
sleep 1
click 300 152 # the first row
screenshot list.png
click 400 500 # Watch best run
sleep 10
screenshot replay.png
xdotool key 3
watched=0
for _ in $(seq 40); do
    sleep 3
    screenshot replay-end.png
    if win_on_screen replay-end.png; then watched=1; break; fi
done
[ "$watched" = 1 ] || fail "the best run did not play back to the Win window"
[ "$(md5sum <"$game/Save.save")" = "$record" ] || fail "watching the best run changed the save file"

# --- Save as animation: from the Win window to a GIF in the pictures folder; a second one stopped by Escape ---
# The Win window's colour may be matched by the green machine: the console says when the replay's last car is in.
for _ in $(seq 40); do
    console_commands
    cars=$(grep -c "^Build a new car. Count: 03/03" "$game/Console.txt" 2>/dev/null || true)
    [ "${cars:-0}" -ge 2 ] && break
    sleep 2
done
sleep 3 # the celebration, then the Win window
click 425 454 # the Win window's "Save as animation"
click 260 198 # 480 x 360 (the question stands under the top bar)
sleep 3
screenshot animation.png
saved=""
for _ in $(seq 240); do
    saved=$(ls "$XDG_PICTURES_DIR"/*.gif 2>/dev/null | head -1 || true)
    [ -n "$saved" ] && break
    sleep 1
done
[ -n "$saved" ] || fail "the best run was not saved as an animation in $XDG_PICTURES_DIR"
[ "$(head -c 6 "$saved")" = GIF89a ] || fail "$saved is not a GIF"
[ "$(basename "$saved")" = "Tarnholt 01 First Turn $(sed -nE 's/^result ([0-9]+) .*/\1/p' "$game/Replay/01 First Turn.rpl" |
    awk '{ printf "%02dm%02ds", $1 / 60, $1 % 60 }').gif" ] || fail "the animation is named $(basename "$saved")"
sleep 1
xdotool key Escape # the window that says where it went
click 300 152      # the first row of the list the export came back to
click 555 447      # the list's "Save as animation"
click 260 198
sleep 4
xdotool key Escape # stopped while it draws
sleep 2
[ "$(ls "$XDG_PICTURES_DIR" | wc -l)" = 1 ] || fail "a stopped export left a file: $(ls "$XDG_PICTURES_DIR")"
console_commands
grep -q "^Animation cancelled" "$game/Console.txt" || fail "the second export was not stopped"
kill $pid; wait $pid 2>/dev/null || true

# --- Second run: mission 2 is unlocked and opens ---------------------------------------------------------
start_game 2
click 150 160
click 300 167 # the second row
click 640 500
sleep 12
click 560 347 # the card, if any
screenshot mission2.png
# The console says the mission started (the screen alone would not: the menus show a live factory too).
console_commands
grep -q "^Start mission: 02 Long Lanes" "$game/Console.txt" || fail "mission 2 did not open"
kill $pid; wait $pid 2>/dev/null || true
echo "e2e: mission 1 won at 4x with $clicks clicks where the hints pointed, its record saved, its best run watched to the end and saved as an animation; mission 2 unlocked and opened"
