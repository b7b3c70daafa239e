#!/usr/bin/env bash
# The real-window test of the game: a copy of the built runtime folder runs under Xvfb, its
# start menu is photographed, the window is closed, and the run must have ended cleanly.
#
# Usage: check_pellorin.sh RUNTIME_DIR SCREENSHOT
set -eu
runtime=$1
screenshot=$2
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$runtime" "$work/runtime"
cd "$work"

# The init screen stays 1.5 s and the start menu fades in after it.
set +e
SDL_AUDIODRIVER=dummy "$here/run_realwindow.sh" --settle 5 --expect-code 0 \
    --screenshot "$screenshot" --log "$work/program.log" "$work/runtime/Pellorin"
status=$?
set -e
if [ $status -ne 0 ]; then
    cat "$work/program.log" >&2 || true
    exit $status
fi

if [ -e "$work/runtime/Error.rep" ]; then
    echo "Error.rep was written: $(cat "$work/runtime/Error.rep")" >&2
    exit 1
fi
# Started from another folder, the game writes nothing there: its log is with its files.
if [ -e "$work/Log.txt" ]; then
    echo "the game wrote Log.txt into the folder it was started from" >&2
    exit 1
fi
last=$(tail -n 1 "$work/runtime/Log.txt")
if [ "$last" != "DxClose launched" ]; then
    echo "Log.txt does not end with DxClose launched but with: $last" >&2
    exit 1
fi
# A screen that shows the menu has structure; a blank or black one does not.
spread=$(convert "$screenshot" -colorspace Gray -format "%[fx:standard_deviation]" info:)
if awk -v s="$spread" 'BEGIN { exit !(s < 0.02) }'; then
    echo "the screenshot looks blank (standard deviation $spread)" >&2
    exit 1
fi
echo "start menu shown (standard deviation $spread), program ended cleanly"
