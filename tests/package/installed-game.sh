#!/usr/bin/env bash
# The installed game, under a real X server: the .deb unpacked (dpkg-deb -x) into a temporary root whose
# folders are then made read-only, started from ROOT/usr/games/tarnholt with a temporary HOME. Through the
# menus it opens Options, turns the sound effects off, presses OK and quits; the changed Config.cfg must be
# in HOME/.local/share/tarnholt. Started again, it plays mission 1 (autoplay) and keeps the record in that
# folder's Save.save. Nothing under the unpacked root may change.
#
#   tests/package/installed-game.sh DEB OUT_DIR      (run under xvfb-run -s "-screen 0 800x600x24")
set -euo pipefail
deb=$1
out=$2
mkdir -p "$out"
root=$(mktemp -d /tmp/installed-root-XXXXXX)
home=$(mktemp -d /tmp/installed-home-XXXXXX)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    chmod -R u+w "$root" 2>/dev/null || true
    rm -rf "$root" "$home"
}
trap cleanup EXIT
fail() {
    echo "package test: $*" >&2
    [ -f "$home/.local/share/tarnholt/Error.log" ] && cat "$home/.local/share/tarnholt/Error.log" >&2
    tail -n 20 "$out"/game-*.log >&2 2>/dev/null || true
    exit 1
}

dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/games/tarnholt" ] || fail "the package has no usr/games/tarnholt"
chmod -R a-w "$root/usr"
# Every path, size, mode and checksum under the root: compared after the run (root may write where the
# modes say not, so the modes alone prove nothing).
listing() { (cd "$root" && find . -printf '%p %s %m\n' | sort && find . -type f -print0 | sort -z | xargs -0 md5sum); }
before=$(listing)

source "$(dirname "$0")/../e2e/lib.sh"

# A player's environment: their own HOME, no XDG_DATA_HOME, started from their home folder.
start_game() {
    (cd "$home" && exec env -u XDG_DATA_HOME HOME="$home" TARNHOLT_UNATTENDED=1 ALSOFT_DRIVERS=null \
        "$root/usr/games/tarnholt" >"$out/game-$1.log" 2>&1) &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name "Tarnholt" | head -1) || fail "no game window"
    xdotool windowmove "$wid" 0 0
    sleep 5 # the menu is up
}
quit_game() {
    click 150 360 # Quit
    for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    if kill -0 "$pid" 2>/dev/null; then fail "the game did not quit"; fi
    wait "$pid" || fail "the game ended with an error"
    pid=
}

start_game 1
import -window root "$out/menu.png"

user="$home/.local/share/tarnholt"
[ -d "$user" ] || fail "the player's folder $user was not made"
[ ! -e "$user/Config.cfg" ] || fail "Config.cfg was copied before anything changed"

click 150 310 # Options
click 430 140 # Sound effects: off
sleep 0.6
import -window root "$out/options.png"
click 630 512 # OK: applied and saved
quit_game

[ -f "$user/Config.cfg" ] || fail "no Config.cfg in $user"
grep -q '^issound 0' "$user/Config.cfg" || fail "Config.cfg in $user does not hold the changed option: $(cat "$user/Config.cfg")"
grep -q '^issound 1' "$root/usr/share/games/tarnholt/Config.cfg" || fail "the shipped Config.cfg changed"

start_game 2
play_first_mission "$user/Save.save" || fail "mission 1 was not won (no record in $user/Save.save)"
sleep 1
import -window root "$out/win.png"
xdotool key Escape
sleep 1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
after=$(listing)
[ "$before" = "$after" ] || fail "files under the unpacked root changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
echo "package test: installed game started from a read-only root, its option and mission 1's record saved in $user, nothing written under the root"
