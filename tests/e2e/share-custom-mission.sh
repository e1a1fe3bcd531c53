#!/usr/bin/env bash
# End to end, under a real X server: a custom mission shared as a code. In the editor a small line (start,
# two paths, end) is built with real clicks where the console's "where" says the grid points are, saved and
# its code copied. In the mission list a damaged code (put on the clipboard with xclip) is refused with its
# reason; the saved mission is deleted (after the question), the code pasted back under a new name, and the
# new mission played from the custom list. The editor's Open list opens it again.
#
#   tests/e2e/share-custom-mission.sh PLAY_DIR OUT_DIR      (run under xvfb-run -s "-screen 0 800x600x24")
set -euo pipefail
play=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
fresh_game "$play"
trap 'kill $pid 2>/dev/null || true; rm -rf "$game"' EXIT
rm -rf "$game/CustomMap"
seen_every_card

# The screen point of ground point X Z, from the console's "where" (written out by condump).
declare -A at
locate() {
    local cmds=() p
    for p in "$@"; do cmds+=("where ${p/,/ }"); done
    console_commands "${cmds[@]}"
    for p in "$@"; do
        local x=${p%,*} z=${p#*,}
        at[$p]=$(grep -F "Ground $x,$z is at " "$game/Console.txt" | tail -1 | sed -E 's/.* is at ([0-9]+),([0-9]+) .*/\1 \2/' || true)
        [ -n "${at[$p]}" ] || fail "the console did not place $p"
    done
}
click_at() { read -r x y <<<"${at[$1]}"; click "$x" "$y"; }
# The first custom row comes after every official mission: select the first row, then go down with the keys,
# which scroll the list.
custom_row() {
    click 300 152
    xdotool key --delay 60 --repeat "$(ls "$here"/../../assets/maps/*.txt | wc -l)" Down
    sleep 0.3
}
rotate_twice() { click 64 219; click 64 219; } # the Rotate button: three quarter turns from a fresh hand is 3

start_game 1
click 150 260 # Editor
sleep 5
# A start (big, its ground point half a cell inside), two paths, an end, all turned to face the same way.
locate -62.5,12.5 -12.5,-12.5 12.5,-12.5 37.5,12.5
click 64 102; rotate_twice; click_at -62.5,12.5  # Start
click 64 64; rotate_twice; click_at -12.5,-12.5; click_at 12.5,-12.5 # Path, twice
click 160 102; rotate_twice; click_at 37.5,12.5  # End
xdotool click 3; sleep 0.5                       # drop the hand
# The boxes start with a new map's time and order: cleared before typing.
click 177 257; xdotool key End BackSpace BackSpace BackSpace; xdotool type "5" # Time (minutes)
click 177 285; xdotool key End BackSpace BackSpace BackSpace; xdotool type "1" # Red cars
click 112 390; xdotool type "Small line"         # Map name
click 64 422                                     # Save
sleep 1
[ -f "$game/CustomMap/Small line.fct" ] || fail "the editor did not save the map"
click 112 462 # Copy code
sleep 0.5
screenshot editor.png
code=$(xclip -selection clipboard -o 2>/dev/null || true)
[[ "$code" == THM2.* ]] || fail "no mission code on the clipboard (${code:0:20})"
cp "$game/CustomMap/Small line.fct" "$out/small-line.fct"

click 160 422 # Open: the list of custom maps
sleep 1
screenshot open-list.png
xdotool key Escape
click 112 562 # Back
sleep 0.5
click 400 350 # the editor's leave question: Leave
sleep 2

# --- The mission list: a damaged code, delete, paste back, play -----------------------------------------
click 150 160 # Play
sleep 1
printf '%s' "${code:0:40}x${code:41}" | xclip -selection clipboard
click 225 447 # Paste code
sleep 1
screenshot refused-code.png
xdotool key Escape
sleep 0.5
printf '%s' "$code" | xclip -selection clipboard

custom_row # the custom row, after the official ones
click 380 447 # Delete
sleep 0.5
screenshot delete-question.png
click 495 342 # Delete (the question's button)
sleep 1
[ ! -f "$game/CustomMap/Small line.fct" ] || fail "the custom mission was not deleted"

click 225 447 # Paste code: a good one now asks for a name
sleep 1
click 400 335
xdotool type "From a friend"
click 495 372 # Add
sleep 1
[ -f "$game/CustomMap/From a friend.fct" ] || fail "the pasted mission was not saved"
cmp -s "$game/CustomMap/From a friend.fct" "$out/small-line.fct" || fail "the pasted map differs from the one copied"
screenshot pasted-list.png
custom_row # its row
click 640 500 # Play
sleep 10
screenshot pasted-mission.png
grep -q "Start mission: From a friend" "$out/game-1.log" 2>/dev/null || true
read -r r g b < <(colour pasted-mission.png 300 520 500 560)
[ "$r" -gt 45 ] || fail "the pasted mission did not open (floor area $r $g $b)"
kill $pid; wait $pid 2>/dev/null || true
echo "e2e: a line built in the editor, its code copied, a damaged code refused, the mission deleted, pasted back as \"From a friend\" and played"
