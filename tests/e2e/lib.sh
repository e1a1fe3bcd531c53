# Shared by the end-to-end tests: real mouse and key events on the game's 800 x 600 window, and mission 1
# played through the menus with the console's autoplay. Sourced, not run.

# A click as a player makes it: move, press, release. "mousemove --sync" to where the pointer already is waits
# some 15 s for a move that never comes (the game then sits idle and looks frozen), so that move is left out.
click() {
    [ "$(xdotool getmouselocation --shell | head -2 | tr '\n' ' ')" = "X=$1 Y=$2 " ] || xdotool mousemove --sync "$1" "$2"
    sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.4
}

# play_first_mission SAVE_FILE: from the main menu into mission 1, autoplay on; the help cards are closed with
# their OK button until SAVE_FILE holds the mission's record. False when it never does.
play_first_mission() {
    local save=$1
    click 150 160 # Play
    click 300 152 # the first row of the mission list
    click 640 500 # Play
    sleep 10      # loading; then the card "How to play"
    click 560 347 # its OK
    xdotool key grave
    sleep 0.5
    xdotool type --delay 60 "autoplay"
    xdotool key Return
    sleep 0.5
    xdotool key grave
    # Each new kind of part shows its card once, at the same place; OK until the mission is won.
    for _ in $(seq 90); do
        grep -q "01 First Turn" "$save" 2>/dev/null && return 0
        click 560 347
        sleep 1
    done
    grep -q "01 First Turn" "$save" 2>/dev/null
}

# The rest work on the game being tested: $game (its folder), $out (where pictures and logs go), $here (this
# folder), and set $pid. A script that has its own fail keeps it.
# fresh_game PLAY_DIR: a copy of the play folder without a save or a log, in $game, and the environment
# every run shares (no sound card, no box waiting for a click, no leak report at the kill).
fresh_game() {
    game=$(mktemp -d /tmp/e2e-game-XXXXXX)
    cp -r "$1"/. "$game"/
    rm -f "$game"/Save.save* "$game/Error.log"
    mkdir -p "$out"
    export TARNHOLT_UNATTENDED=1 ALSOFT_DRIVERS=null ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
}
# A returning player: every help card seen before.
seen_every_card() { sed -i -E 's/^h([0-8]) 0/h\1 1/' "$game/GameConfig.cfg"; }
declare -F fail >/dev/null || fail() {
    echo "e2e: $*" >&2
    [ -f "$game/Error.log" ] && cat "$game/Error.log" >&2
    [ -f "$game/Console.txt" ] && cp "$game/Console.txt" "$out/failure-console.txt"
    import -window root "$out/failure.png" 2>/dev/null || true # the screen as it was, to see why
    exit 1
}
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
# console_commands [COMMAND...]: types each command into the console, then "condump", which writes what the
# console shows to $game/Console.txt (waited for).
console_commands() {
    rm -f "$game/Console.txt"
    xdotool key grave
    sleep 0.3
    local c
    for c in "$@" condump; do
        xdotool type --delay 40 "$c"
        xdotool key Return
        sleep 0.2
    done
    sleep 0.1
    xdotool key grave
    for _ in $(seq 20); do [ -f "$game/Console.txt" ] && break; sleep 0.25; done
}
