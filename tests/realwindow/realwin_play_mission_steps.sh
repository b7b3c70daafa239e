#!/usr/bin/env bash
# Prints the steps that play the mission on row ROW_Y of the game's mission choice on an
# 800 x 600 screen, for run_realwindow.sh --before-quit (the steps of screen_steps.sh): New
# Game opens the mission choice, a click on the row starts a game of that mission, Escape
# opens the main menu, Escape asks whether to quit and Enter confirms, which saves the game.
# The game must not be the first one (that plays the tutorial). Escape follows the start at
# once: the ball can reach a lone cannon within seconds, and a cleared mission is no game to
# keep.
#
# Usage: realwin_play_mission_steps.sh ROW_Y [SHOT_PREFIX]   (pictures of the choice and the
#                                                            game under its menu)
set -eu
row_y=$1
shots=${2:-}
shot() { if [ -n "$shots" ]; then echo "import -window root \"$shots-$1.png\""; fi; }
echo "press n 1.5"
shot choice
echo "choose 290 $row_y 0.5"
echo "press Escape 1.5"
shot game
echo "press Escape"
echo "press Return 2"
