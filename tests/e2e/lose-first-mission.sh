#!/usr/bin/env bash
# End to end, under a real X server: mission 1 lost on purpose. A returning player (the help cards seen)
# opens it and clicks nothing at 4x: parts go straight on into the assembly, which keeps one of a kind, so
# parts are lost there. The first loss brings the card of that rule (the console says "Card: ..."), with the
# loss's mark over the assembly (F12 screenshot, kept in OUT_DIR); its OK goes on. When the clock runs out
# the Lose window is on screen, and its line (the console prints it too) names the red cars missing and the
# parts lost where they were lost.
#
#   tests/e2e/lose-first-mission.sh PLAY_DIR OUT_DIR      (run under xvfb-run -s "-screen 0 800x600x24")
set -euo pipefail
play=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
fresh_game "$play"
trap 'kill $pid 2>/dev/null || true; rm -rf "$game"' EXIT

# The Lose window: its orange title ("Time is up") in the middle of the screen.
lose_on_screen() { [ "$(colour "$1" 200 215 500 245 214 94 0 60)" -gt 30 ]; }

seen_every_card
start_game 1
click 150 160 # Play
click 300 152 # the first row of the mission list
click 640 500 # Play
sleep 10      # loading
xdotool key 3 # 4x
cards=0
for _ in $(seq 60); do
    sleep 1
    console_commands
    grep -q "^Time over" "$game/Console.txt" 2>/dev/null && break
    shown=$(grep -c "^Card: " "$game/Console.txt" 2>/dev/null || true)
    if [ "${shown:-0}" -gt "$cards" ]; then
        cards=$((cards + 1))
        [ "$cards" -eq 1 ] && screenshot rule-card.png
        click 560 347 # the card's OK
    fi
done
grep -q "^Card: No use at the assembly" "$game/Console.txt" || fail "no card for the parts lost at the assembly"
grep -q "^Time over" "$game/Console.txt" || fail "the mission did not end"
sleep 1
screenshot lose.png
lose_on_screen lose.png || fail "no Lose window on the screen"
why=$(grep "red cars short" "$game/Console.txt" | tail -1)
case "$why" in
    *" short ("*" of 3). "*" lost at the assembly"*) ;;
    *) fail "the Lose window's line does not say what went wrong: '$why'" ;;
esac
kill $pid; wait $pid 2>/dev/null || true
echo "e2e: mission 1 lost on purpose; the card of the assembly's rule came at the first loss, and the Lose window said: $why"
