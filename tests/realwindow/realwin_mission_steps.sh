#!/usr/bin/env bash
# Prints the steps that make the mission REALWIN in the editor on an 800 x 600 screen, for
# run_realwindow.sh --before-quit (the steps of screen_steps.sh): the mission list's NEW MISSION,
# the name typed, kind 5 placed at cells (2,2) and (2,3), a cannon (kind 10) at (1,16), SAVE into
# the first slot, EXIT. The cannon stands in the far corner from where the first ball flies, so the
# game of this mission is not over before the steps that keep it have come.
#
# Usage: realwin_mission_steps.sh [SCREENSHOT]   (a picture of the level taken before saving)
set -eu
cat <<'STEPS'
choose 320 483
xdotool type --delay 80 realwin; sleep 0.5
press Return 1.5
click 331 519
click 89 76
click 137 76
click 443 467
click 761 52
STEPS
if [ $# -gt 0 ]; then echo "import -window root \"$1\""; fi
cat <<'STEPS'
choose 69 455
press Return 1.5
choose 125 523
STEPS
