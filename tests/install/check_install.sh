#!/usr/bin/env bash
# The installed game as a player meets it: installed into a prefix nobody may write to, run in
# a real window by an ordinary user, it plays a game, saves it at Quit, continues it at the next
# start; the installed editor saves a new mission that the game then lists and plays; the
# installed pellorin-levels imports a shared mission; and everything they wrote lies in the
# player's data folder and nothing under the prefix.
#
# Usage: check_install.sh BUILD_DIR
# Exit status 77 (skip) where the tools or a way to run as an ordinary user are missing.
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
run_realwindow="$here/../realwindow/run_realwindow.sh"

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
prefix="$work/prefix"
data="$work/data"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
mkdir -p "$data"

# Root writes wherever it likes, so the player is an ordinary user: the caller when not root,
# else the unprivileged "nobody".
as_player=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv missing" >&2; exit 77; }
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    chown 65534:65534 "$data"
fi
chmod -R a-w "$prefix"
touch "$work/before"
sleep 1

export XDG_DATA_HOME="$data"
export HOME="$data"
game="$prefix/games/pellorin"
editor="$prefix/games/pellorin-editor"

# The launchers' command line, with no display to open: --help and --version answer on standard
# output with status 0, an unknown option gives the usage on standard error and status 2, and
# none of them writes a file (the player folder stays empty; the prefix is checked at the end).
# The version is the one the manual pages and the AppStream release name.
version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
    "$prefix/share/metainfo/io.github.pellorin.pellorin.metainfo.xml" | head -n 1)
[ -n "$version" ] || { echo "the installed AppStream description names no release" >&2; exit 1; }
# Runs a launcher with one argument; fails unless it ends with `code`, its standard output
# starts with the line `out` and its standard error with the line `err` (empty: nothing at all).
expect_command_line() {
    local launcher=$1 argument=$2 code=$3 out=$4 err=$5
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "${as_player[@]}" "$prefix/games/$launcher" "$argument" \
        >"$work/out.txt" 2>"$work/err.txt" || status=$?
    if [ $status -ne "$code" ] || [ "$(head -n 1 "$work/out.txt")" != "$out" ] ||
        [ "$(head -n 1 "$work/err.txt")" != "$err" ] ||
        { [ -z "$out" ] && [ -s "$work/out.txt" ]; } || { [ -z "$err" ] && [ -s "$work/err.txt" ]; }; then
        echo "$launcher $argument: status $status, expected $code" >&2
        echo "--- standard output:" >&2; cat "$work/out.txt" >&2
        echo "--- standard error:" >&2; cat "$work/err.txt" >&2
        exit 1
    fi
}
for launcher in pellorin pellorin-editor; do
    expect_command_line $launcher --help 0 "Usage: $launcher [OPTION]..." ""
    grep -q -- '--windowed' "$work/out.txt" && grep -q -- '--fullscreen' "$work/out.txt" ||
        { echo "$launcher --help lists no window options" >&2; exit 1; }
    expect_command_line $launcher --no-such-option 2 "" "$launcher: unknown option '--no-such-option'"
    grep -qx "Usage: $launcher \[OPTION\]\.\.\." "$work/err.txt" ||
        { echo "$launcher --no-such-option printed no usage" >&2; exit 1; }
    zcat "$prefix/share/man/man6/$launcher.6.gz" | grep -q "Pellorin $version" ||
        { echo "the manual page of $launcher does not name version $version" >&2; exit 1; }
done
expect_command_line pellorin --version 0 "Pellorin $version" ""
expect_command_line pellorin-editor --version 0 "Pellorin level editor $version" ""
# The mission tool takes commands, so its usage reads differently; it answers the same way.
expect_command_line pellorin-levels --help 0 "Usage: pellorin-levels COMMAND [OPTION]... FILE..." ""
expect_command_line pellorin-levels --no-such-option 2 "" "pellorin-levels: unknown option '--no-such-option'"
expect_command_line pellorin-levels --version 0 "Pellorin level tool $version" ""
zcat "$prefix/share/man/man6/pellorin-levels.6.gz" | grep -q "Pellorin $version" ||
    { echo "the manual page of pellorin-levels does not name version $version" >&2; exit 1; }
if [ -n "$(ls -A "$data")" ]; then
    echo "the command line alone wrote into the player folder:" >&2
    ls -RA "$data" >&2
    exit 1
fi

# The AppStream description as installed, beside the menu entries it launches.
"$here/check_metainfo.sh" "$prefix/share/metainfo/io.github.pellorin.pellorin.metainfo.xml" \
    "$prefix/share/applications"

play() {
    local keys=$1 screenshot=$2
    # Keys go to the focused window one by one, with time for the screens between them.
    set +e
    "$run_realwindow" --settle 4 --expect-code 0 --screenshot "$screenshot" \
        --log "$work/program.log" --before-quit "$keys" "${as_player[@]}" "$game"
    local status=$?
    set -e
    if [ $status -ne 0 ]; then
        cat "$work/program.log" >&2 || true
        [ -f "$data/pellorin/Log.txt" ] && tail -n 30 "$data/pellorin/Log.txt" >&2
        exit $status
    fi
}
key() { echo "xdotool key --window \$WINDOW $1; sleep ${2:-1.5};"; }
# Waits (at most 30 s) for a line in the player's log, then gives the screen time to show it.
after_log() {
    echo "for i in \$(seq 300); do grep -qF '$1' '$data/pellorin/Log.txt' && break; sleep 0.1; done; sleep ${2:-2};"
}

# First start: a new game (the first one plays the tutorial with its notice), paused at once,
# then Quit, which asks and saves the game in progress.
play "$(after_log 'Options loading')$(key n)$(after_log 'Modes\Attention\Image' 3)$(key Return 2)$(key space 2)$(key Escape)$(key Return 2)" "$work/first.png"
[ -s "$data/pellorin/inf/game.inf" ] || { echo "no saved game in the player folder" >&2;
    ls -R "$data" >&2; exit 1; }
saved_size=$(stat -c %s "$data/pellorin/inf/game.inf")

# Second start: Continue resumes it; pause and quit again, which saves it anew (a game that
# was not resumed leaves the file as it was).
touch "$work/between"
sleep 1
play "$(after_log 'Options loading')$(key c 3)$(key space 2)$(key Escape)$(key Return 2)" "$work/second.png"
[ "$(stat -c %s "$data/pellorin/inf/game.inf")" = "$saved_size" ] ||
    { echo "the saved game changed size" >&2; exit 1; }
[ "$data/pellorin/inf/game.inf" -nt "$work/between" ] ||
    { echo "Continue did not resume the saved game" >&2; exit 1; }

# The installed editor: a new mission with a level (blocks and a cannon) saved, with the steps
# of the editor's own real-window test. Then the installed game lists it
# (the list's last row: lowest order byte) and a game of it starts and is saved at Quit.
editor_steps=$("$here/../realwindow/realwin_mission_steps.sh")
set +e
"$run_realwindow" --name '^PellorinEditor$' --size 800x600 --settle 5 --expect-code 0 \
    --screenshot "$work/editor.png" --log "$work/editor.log" --before-quit "$editor_steps" \
    "${as_player[@]}" "$editor"
status=$?
set -e
[ $status -eq 0 ] || { cat "$work/editor.log" >&2; exit $status; }
map="$data/pellorin/Levels/REALWIN.map"
[ "$(stat -c %s "$map" 2>/dev/null)" = 5178 ] ||
    { echo "the installed editor saved no mission in the player folder" >&2; ls -R "$data" >&2; exit 1; }
rows=$(ls "$prefix/share/pellorin/Levels"/*.map "$data/pellorin/Levels"/*.map | wc -l)
row_y=$((100 + 78 + 22 * rows + 11))
game_steps="$(after_log 'Options loading')$("$here/../realwindow/realwin_play_mission_steps.sh" "$row_y")"
set +e
"$run_realwindow" --size 800x600 --settle 4 --expect-code 0 --screenshot "$work/third.png" \
    --log "$work/program.log" --before-quit "$game_steps" "${as_player[@]}" "$game"
status=$?
set -e
[ $status -eq 0 ] || { cat "$work/program.log" >&2; exit $status; }
grep -aq REALWIN "$data/pellorin/inf/game.inf" ||
    { echo "the installed game did not list and play the editor's mission" >&2; exit 1; }

# A shipped mission shared as text and imported under a new name by the installed tool: it goes
# into the player's Levels folder, byte for byte the mission it came from.
shipped="$prefix/share/pellorin/Levels/TUTORIAL.map"
"${as_player[@]}" "$prefix/games/pellorin-levels" export "$shipped" "$data/tutorial.lvl" >/dev/null
sed 's/^mission .*/mission Shared/' "$data/tutorial.lvl" >"$data/shared.lvl"
"${as_player[@]}" "$prefix/games/pellorin-levels" import "$data/shared.lvl" >/dev/null
cmp "$shipped" "$data/pellorin/Levels/SHARED.map" ||
    { echo "the installed pellorin-levels did not import into the player's Levels folder" >&2;
      ls -R "$data" >&2; exit 1; }

for file in inf/game.inf inf/wasinfo.inf Log.txt Levels/REALWIN.map Levels/SHARED.map; do
    [ -e "$data/pellorin/$file" ] || { echo "missing in the player folder: $file" >&2;
        ls -R "$data" >&2; exit 1; }
done

written=$(find "$prefix" -newer "$work/before" -print)
if [ -n "$written" ]; then
    echo "written under the prefix:" >&2
    echo "$written" >&2
    exit 1
fi
if [ -e "$data/pellorin/Error.rep" ]; then
    echo "Error.rep: $(cat "$data/pellorin/Error.rep")" >&2
    exit 1
fi
echo "installed game played, saved and continued; a mission made by the installed editor listed and played; a mission imported by the installed pellorin-levels; all their files in the player folder"
