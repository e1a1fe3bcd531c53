#!/usr/bin/env bash
# End to end, under a real X server: mission 1 the way a new player meets it, from a fresh player folder with
# the help cards on. The opening card is read and closed; a turn point is clicked once too late for its part
# (the click is refused on screen and the console says so); a part is lost; every top-bar button is used and
# each must change the game (the speed mark moves, || stops the clock, Hint marks a turn point, Pause opens
# the Pause window, whose Resume goes on); the clock runs out and the Lose window names the real cause of the
# losses; Try again, and the run is won. Every card that comes is closed with its OK, never two in the same
# second. Screenshots of each step are kept in OUT_DIR (newcomer-*.png).
#
#   tests/e2e/newcomer-first-mission.sh PLAY_DIR OUT_DIR      (run under xvfb-run -s "-screen 0 800x600x24")
set -euo pipefail
play=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
fresh_game "$play"
rm -f "$game/Cards.txt"
trap 'kill $pid 2>/dev/null || true; rm -rf "$game"' EXIT

shot() { import -window root "$out/newcomer-$1.png"; }
# A card's yellow OK (right of the card's middle, under its text), lit or not.
card_on_screen() { [ "$(colour "newcomer-$1.png" 505 352 520 372 228 157 0 70)" -gt 100 ]; }
# The yellow mark under a speed button (x of its middle).
marked() { [ "$(colour "newcomer-$1.png" $(($2 - 6)) 35 $(($2 + 6)) 37 232 161 0 50)" -gt 10 ]; }
# The orange "Time is up" of the Lose window; the "Paused" window's yellow Resume.
lose_on_screen() { [ "$(colour "$1" 200 215 500 245 214 94 0 60)" -gt 30 ]; }
paused_on_screen() { [ "$(colour "$1" 300 236 500 256 228 157 0 70)" -gt 500 ]; }

cards=0
# close_card: when a card is up, keeps its picture and clicks its OK.
close_card() {
    shot card
    card_on_screen card || return 0
    cards=$((cards + 1))
    cp "$out/newcomer-card.png" "$out/newcomer-card-$cards.png"
    click 560 360
    sleep 0.3
}
console_has() { console_commands; grep -q "$1" "$game/Console.txt" 2>/dev/null; }

start_game 1
click 150 160 # Play
click 300 152 # the first row of the mission list
click 640 500 # Play
sleep 10      # loading
shot opening
card_on_screen opening || fail "no opening card (How to play)"
click 560 360 # OK
sleep 0.5
shot opening-closed
card_on_screen opening-closed && fail "the opening card's OK did not close it"

# Where the turn point is: H marks it as soon as a part comes, and the console says where it is.
tx="" ty=""
for _ in $(seq 40); do
    close_card
    xdotool key h
    sleep 0.3
    console_commands
    line=$(grep "^Hint: click the marked turn point (at " "$game/Console.txt" | tail -1 || true)
    if [ -n "$line" ]; then
        read -r tx ty < <(echo "$line" | sed -E 's/.*\(at ([0-9]+),([0-9]+) .*/\1 \2/')
        break
    fi
    sleep 0.5
done
[ -n "$tx" ] || fail "no hint came for the first part"
shot hint
# Clicked again and again while parts cross it, as an impatient newcomer does: one click comes as a part is
# already leaving. Each click's picture is kept until one shows the refusal.
late=0
for burst in $(seq 12); do
    close_card
    click "$tx" "$ty"
    for n in $(seq 12); do
        xdotool click 1
        shot "late-$burst-$n"
        sleep 0.1
    done
    if console_has "^Too late for this part"; then late=1; break; fi
    rm -f "$out"/newcomer-late-*.png
done
[ "$late" = 1 ] || fail "no click on the turn point was refused as too late"
# The refusal's flash and caption: the reddest of the pictures taken.
best="" most=0
for f in "$out"/newcomer-late-*.png; do
    n=$(python3 "$here/pngpixel.py" "$f" $((tx - 30)) $((ty - 25)) $((tx + 30)) $((ty + 25)) 214 94 0 40)
    if [ "$n" -gt "$most" ]; then most=$n best=$f; fi
done
[ -n "$best" ] && mv "$best" "$out/newcomer-too-late.png"
rm -f "$out"/newcomer-late-*.png
[ "$most" -gt 20 ] || fail "the late click's flash was not on the screen"
# Hands off until a part is lost: its card comes (once a player).
lost=0
for _ in $(seq 60); do
    if console_has "^Card: "; then lost=1; break; fi
    close_card
    sleep 1
done
[ "$lost" = 1 ] || fail "no part was lost, or its card did not come"
sleep 1
close_card
shot lost

# Every top-bar button changes the game.
close_card
click 594 19 # ||
# marked_after NAME X: the speed mark under X, waited for (a slow frame may come between the click and it).
marked_after() {
    local _
    for _ in 1 2 3 4 5 6; do
        shot "$1"
        marked "$1" "$2" && return 0
        sleep 0.5
    done
    return 1
}
marked_after hold-1 594 || fail "|| is not marked as the chosen speed"
sleep 1.5
shot hold-2
[ "$(python3 "$here/pngpixel.py" "$out/newcomer-hold-1.png" 222 8 282 30)" = \
  "$(python3 "$here/pngpixel.py" "$out/newcomer-hold-2.png" 222 8 282 30)" ] || fail "the clock ran on while held"
for speed in "629 1x" "664 2x" "699 4x"; do
    read -r x name <<<"$speed"
    close_card
    click "$x" 19
    if ! marked_after "speed-$name" "$x"; then
        close_card # a card that came between
        click "$x" 19
        marked_after "speed-$name" "$x" || fail "$name is not marked as the chosen speed after its click"
    fi
done
click 629 19 # back to 1x
close_card
console_commands # the console's last line is now its own
hinted() { console_commands; grep -v "^Console written" "$game/Console.txt" | tail -1 | grep -q "^Hint: "; }
click 537 19 # Hint
if ! hinted; then
    close_card # a card that came between holds the factory, and a held factory gives no hint
    click 537 19
    hinted || fail "the Hint button gave no hint"
fi
shot hint-button
# Pause opens the Pause window (a card that falls due first is read and closed, then Pause again).
paused=0
for _ in 1 2 3; do
    close_card
    click 754 19 # Pause
    for _ in 1 2 3; do
        sleep 0.5
        shot pause
        if paused_on_screen newcomer-pause.png; then paused=1; break 2; fi
    done
done
[ "$paused" = 1 ] || fail "the Pause button did not open the Pause window"
click 400 246 # Resume
sleep 0.5
shot resumed
paused_on_screen newcomer-resumed.png && fail "Resume did not close the Pause window"

# Lose: hands off at 4x until the clock runs out.
click 699 19
over=0
for _ in $(seq 90); do
    if console_has "^Time over"; then over=1; break; fi
    close_card
    sleep 1
done
[ "$over" = 1 ] || fail "the mission did not end"
sleep 1.5
shot lose
lose_on_screen newcomer-lose.png || fail "no Lose window on the screen"
why=$(grep "red cars short" "$game/Console.txt" | tail -1)
case "$why" in
    *" belong"*|*"held one already"*) ;;
    *) fail "the Lose window's line does not say why the parts were lost: '$why'" ;;
esac

# Try again, and win (the strategy plays it through the console's autoplay).
click 400 326 # Try again
sleep 2
console_commands autoplay
for _ in $(seq 120); do
    grep -q "01 First Turn" "$game/Save.save" 2>/dev/null && break
    close_card
    sleep 1
done
grep -q "01 First Turn" "$game/Save.save" 2>/dev/null || fail "mission 1 was not won after Try again"
sleep 2
shot win
kill $pid; wait $pid 2>/dev/null || true
echo "e2e: a newcomer's mission 1: $cards cards read and closed, a late click refused, losses told as: $why"
