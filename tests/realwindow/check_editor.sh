#!/usr/bin/env bash
# The real-window test of the editor and the game together: in a copy of the built runtime
# folder the editor runs under Xvfb, a mission is created, blocks and a cannon are placed, the
# level is saved and the editor is left; then the game's mission choice lists that mission and
# a game of it starts. Then the editor again, through the clicks that once went wrong (a drag
# of the list's thumb, double clicks that close a window, a mission file that turns unreadable)
# and a SIGTERM with an unsaved level, which the next start restores. Driven by xdotool on an
# 800 x 600 screen, so window pixels are the programs' own.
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
# Level count 1 at offset 34; the cannon (kind 10) at cell (1,16) of level 1: byte 34+4+1+15.
count=$(od -An -tu4 -j34 -N4 "$map" | tr -d ' ')
cannon=$(od -An -tu1 -j54 -N1 "$map" | tr -d ' ')
[ "$count" = 1 ] && [ "$cannon" = 10 ] ||
    { echo "$map holds count $count and cell (1,16) $cannon" >&2; exit 1; }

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

# The editor's clicks that went wrong before (realwin_editor_click_steps.sh), ended by SIGTERM
# with a level on the grid that was never saved.
byte() { od -An -tu1 -j"$2" -N1 "$1" | tr -d ' '; }
count_of() { od -An -tu4 -j34 -N4 "$1" | tr -d ' '; }
# Cell (row, col) of level 1 of a mission file.
cell() { byte "$1" $((38 + 1 + ($2 - 1) * 16 + $3 - 1)); }
for n in 1 2 3 4 5 6 7 8; do
    extra="$levels/A0$n.map"
    cp "$levels/TUTORIAL.map" "$extra"
    printf '\001' | dd of="$extra" bs=1 seek=0 conv=notrunc status=none
    printf '\001\000\000\000' | dd of="$extra" bs=1 seek=34 conv=notrunc status=none
done
click_steps=$("$here/realwin_editor_click_steps.sh" "$levels" "$shots-editor")
set +e
"$here/run_realwindow.sh" --name '^PellorinEditor$' --size 800x600 --settle 5 --expect-code 0 \
    --screenshot "$shots-editor-list.png" --log "$work/editor-clicks.log" \
    --before-quit "$click_steps" "$work/runtime/PellorinEditor"
status=$?
set -e
if [ $status -ne 0 ]; then exit $status; fi

a03=$(count_of "$levels/A03.map")
a02=$(count_of "$levels/A02.map")
[ "$a03" = 2 ] && [ "$a02" = 1 ] && [ "$(byte "$levels/A03.map" $((38 + 257 + 1 + 17)))" = 1 ] ||
    { echo "after dragging the thumb the click opened another mission: A03 has $a03 levels, A02 $a02" >&2; exit 1; }
twice="$levels/TWICE.map"
[ -f "$twice" ] || { echo "no $twice: the double click on CREATE made no mission" >&2; exit 1; }
[ "$(count_of "$twice")" = 1 ] && [ "$(cell "$twice" 2 2)" = 5 ] ||
    { echo "$twice holds $(count_of "$twice") levels and cell (2,2) $(cell "$twice" 2 2)" >&2; exit 1; }
for at in "12 10" "12 7"; do
    # shellcheck disable=SC2086
    value=$(cell "$twice" $at)
    [ "$value" = 0 ] || { echo "the second half of a double click placed kind $value in cell ($at)" >&2; exit 1; }
done
if ! grep -sq "Can't read mission A01" "$work/Log.txt" "$work/runtime/Log.txt"; then
    echo "no notice that A01 could not be read" >&2
    exit 1
fi
kept="$work/runtime/inf/unsaved.inf"
[ -f "$kept" ] || { echo "SIGTERM left no $kept" >&2; exit 1; }
[ "$(cell "$twice" 3 4)" = 0 ] || { echo "the unsaved level went into $twice" >&2; exit 1; }

# The next start asks to restore the level: yes, then SAVE over slot 1 and EXIT.
set +e
"$here/run_realwindow.sh" --name '^PellorinEditor$' --size 800x600 --settle 5 --expect-code 0 \
    --screenshot "$shots-editor-restore.png" --log "$work/editor-restore.log" \
    --before-quit "press Return 1.5; choose 69 455; press Return; press Return 1.5; choose 125 523" \
    "$work/runtime/PellorinEditor"
status=$?
set -e
if [ $status -ne 0 ]; then exit $status; fi
[ "$(cell "$twice" 3 4)" = 5 ] && [ "$(cell "$twice" 2 2)" = 5 ] ||
    { echo "the restored level was not the one on the grid at SIGTERM" >&2; exit 1; }
[ ! -e "$kept" ] || { echo "$kept is still there after the restore" >&2; exit 1; }
echo "thumb, double clicks, an unreadable mission and SIGTERM's kept level all behaved"
