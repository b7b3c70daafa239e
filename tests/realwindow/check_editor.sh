#!/usr/bin/env bash
# The real-window test of the editor and the game together: in a copy of the built runtime
# folder the editor runs under Xvfb, a mission is created, blocks and a cannon are placed, the
# level is saved and the editor is left; then the game's mission choice lists that mission and
# a game of it starts. Driven by xdotool on an 800 x 600 screen, so window pixels are the
# programs' own.
#
# Usage: check_editor.sh RUNTIME_DIR SCREENSHOT_PREFIX
set -eu
runtime=$1
shots=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$runtime" "$work/runtime"
cd "$work"
levels="$work/runtime/Levels"

# Editor: the mission list is up once the init screen has gone.
editor_steps=$("$here/realwin_mission_steps.sh" "$shots-editor.png")
set +e
"$here/run_realwindow.sh" --name '^PellorinEditor$' --size 800x600 --settle 5 --expect-code 0 \
    --screenshot "$shots-editor-start.png" --log "$work/editor.log" \
    --before-quit "$editor_steps" "$work/runtime/PellorinEditor"
status=$?
set -e
if [ $status -ne 0 ]; then exit $status; fi

map="$levels/REALWIN.map"
[ -f "$map" ] || { echo "the editor wrote no $map" >&2; ls "$levels" >&2; exit 1; }
size=$(stat -c %s "$map")
[ "$size" = 5178 ] || { echo "$map has $size bytes, not 5178" >&2; exit 1; }
# Level count 1 at offset 34; the cannon (kind 10) at cell (1,8) of level 1: byte 34+4+1+7.
count=$(od -An -tu4 -j34 -N4 "$map" | tr -d ' ')
cannon=$(od -An -tu1 -j46 -N1 "$map" | tr -d ' ')
[ "$count" = 1 ] && [ "$cannon" = 10 ] ||
    { echo "$map holds count $count and cell (1,8) $cannon" >&2; exit 1; }

# Game: not the first game (that one is the tutorial), so New Game opens the mission choice.
# The new mission has the lowest order byte, so it is the list's last row.
mkdir -p "$work/runtime/inf"
: > "$work/runtime/inf/wasinfo.inf"
rows=$(ls "$levels"/*.map | wc -l)
row_y=$((100 + 78 + 22 * rows + 11))
game_steps=$("$here/realwin_play_mission_steps.sh" "$row_y" "$shots")
# Right after the editor's X server has gone, the game's window is now and then never found by
# its name; a second start, with nothing of the first kept, settles that.
status=1
for attempt in 1 2; do
    rm -f "$work/runtime/inf/game.inf"
    set +e
    "$here/run_realwindow.sh" --size 800x600 --settle 4 --expect-code 0 \
        --screenshot "$shots-menu.png" --log "$work/game.log" \
        --before-quit "$game_steps" "$work/runtime/Pellorin"
    status=$?
    set -e
    if [ $status -ne 1 ]; then break; fi
done
if [ $status -ne 0 ]; then exit $status; fi

# Quitting (Escape pauses, Escape quits, Enter confirms) with a game in progress keeps it: the saved game names the mission that was played.
if ! grep -aq REALWIN "$work/runtime/inf/game.inf" 2>/dev/null; then
    echo "no game of REALWIN was in progress when the game was left" >&2
    exit 1
fi
echo "mission REALWIN made in the editor, listed and played in the game"
