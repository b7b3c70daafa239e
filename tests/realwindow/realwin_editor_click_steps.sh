#!/usr/bin/env bash
# Prints the steps that drive the editor on an 800 x 600 screen through the clicks that went
# wrong before, for run_realwindow.sh --before-quit (the steps of screen_steps.sh). The list must
# hold 16 missions, the shipped seven (order bytes 9 to 15) and A01 ... A08 and REALWIN (order 1),
# so that the thumb is 112 pixels high and entry 10 is A03.
#
#  1. The thumb dragged 19 pixels down in one move: 16 x 19 x 22 / 200 = 33 pixels of list, half
#     a row past a row's start; then a click on the letters of row 8, which shows A03: A03 opens
#     (a list that hit-tested with another offset than it drew opened A02). Kind 1 goes into
#     cell (2,2) and the level is saved into slot 2 of A03.
#  2. A new mission TWICE made by a double click on CREATE; kind 5 into cell (2,2); saved; saved
#     again over slot 1 with a double click on YES. The second halves land on cells (12,10) and
#     (12,7), which must stay empty.
#  3. With the list shown, A01.map is replaced by a folder and its name clicked: a notice, the
#     list stays, CLOSE goes back to the grid, as it was.
#  4. Kind 5 into cell (3,4), not saved, and SIGTERM.
#
# Usage: realwin_editor_click_steps.sh LEVELS_DIR [SHOT_PREFIX]
set -eu
levels=$1
shots=${2:-}
shot() { if [ -n "$shots" ]; then echo "import -window root \"$shots-$1.png\""; fi; }
cat <<'STEPS'
drag 510 210 229
choose 270 362
click 89 76
choose 69 455
click 472 244
press Return 1.5
choose 181 489
choose 320 483
xdotool type --delay 80 twice; sleep 0.5
doubleclick 470 327 1.5
click 331 519
click 89 76
choose 69 455
press Return 1.5
choose 69 455
press Return
doubleclick 334 320 1.5
choose 181 489
STEPS
echo "rm -f \"$levels/A01.map\"; mkdir \"$levels/A01.map\""
echo "choose 270 362"
shot unreadable
cat <<'STEPS'
press Return
choose 480 483
click 185 100
end_program TERM
STEPS
