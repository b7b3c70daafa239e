# Steps that drive a program in a real window and wait for each to show on the screen, so a
# slow machine (a sanitizer build, a busy CI host) gets as long as it needs and no longer.
# Sourced by run_realwindow.sh for its --before-quit commands; needs DISPLAY, xdotool and
# ImageMagick. A step whose effect never shows ends the commands with status 1 and says which.

# More than this share of the screen's pixels must differ for a step to count as shown: a new
# screen, window or fade does; the programs' own pointer, a moving ball or a placed block do not.
screen_steps_changed_share=0.01
screen_steps_timeout=20

screen_steps_dir=$(mktemp -d)
trap 'rm -rf "$screen_steps_dir"' EXIT

# Runs the command, then waits until the screen differs from how it looked just before.
screen_changes_after() {
    local before="$screen_steps_dir/before.png" now="$screen_steps_dir/now.png"
    import -window root "$before"
    local total differing
    total=$(identify -format '%[fx:w*h]' "$before")
    "$@"
    local tries=$((screen_steps_timeout * 5))
    while [ $tries -gt 0 ]; do
        sleep 0.2
        import -window root "$now"
        # compare prints the count of differing pixels on standard error.
        differing=$(compare -metric AE -fuzz 3% "$before" "$now" null: 2>&1 >/dev/null)
        if awk -v d="$differing" -v t="$total" -v s="$screen_steps_changed_share" \
            'BEGIN { exit !(d + 0 > t * s) }'; then
            return 0
        fi
        tries=$((tries - 1))
    done
    echo "the screen did not change within ${screen_steps_timeout}s after: $*" >&2
    exit 1
}

# press KEY [SETTLE]: a key that opens or closes a screen, then SETTLE seconds (default 1) for
# its fade to end.
press() {
    screen_changes_after xdotool key "$1"
    sleep "${2:-1}"
}

# choose X Y [SETTLE]: a click that opens or closes a screen. The pointer moves there first:
# its own drawing is not the change waited for.
choose() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.3
    screen_changes_after xdotool click 1
    sleep "${3:-1}"
}

# click X Y: a click whose effect is small (a cell, a palette entry), given a second.
click() {
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 1
}

# doubleclick X Y [SETTLE]: a double click whose first click opens or closes a screen; the
# second follows 100 ms later, well within any double-click time.
doubleclick() {
    xdotool mousemove --sync "$1" "$2"
    sleep 0.3
    screen_changes_after xdotool click --repeat 2 --delay 100 1
    sleep "${3:-1}"
}

# drag X Y1 Y2: presses at (X, Y1), moves to (X, Y2) in one step and releases there.
drag() {
    xdotool mousemove --sync "$1" "$2" mousedown 1
    sleep 0.3
    xdotool mousemove --sync "$1" "$3"
    sleep 0.3
    xdotool mouseup 1
    sleep 1
}

# end_program SIGNAL: sends the program the signal (as a logout does) and waits until it ends.
end_program() {
    kill -s "$1" "$PROGRAM_PID"
    local tries=$((screen_steps_timeout * 10))
    while kill -0 "$PROGRAM_PID" 2>/dev/null; do
        tries=$((tries - 1))
        if [ $tries -le 0 ]; then
            echo "the program still runs ${screen_steps_timeout}s after SIG$1" >&2
            exit 1
        fi
        sleep 0.1
    done
}
