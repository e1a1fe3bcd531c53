# Shared by the end-to-end tests: real mouse and key events on the game's 800 x 600 window, and mission 1
# played through the menus with the console's autoplay. Sourced, not run.

# A click as a player makes it: move, press, release.
click() { xdotool mousemove --sync "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.4; }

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
