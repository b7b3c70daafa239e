#!/usr/bin/env bash
# Runs a program in a real X window (Xvfb with openbox): waits for its window, focuses it,
# takes a screenshot, closes it with Alt+F4 and checks that the program ends.
#
# Usage: run_realwindow.sh [options] PROGRAM [ARGUMENTS...]
#   --screenshot FILE   where the screenshot goes (default: realwindow.png here)
#   --log FILE          where the program's output goes (default: realwindow.log here)
#   --name REGEX        the window title to wait for (default: ^Pellorin$)
#   --size WxH          screen size; 16:9 by default, so the 4:3 frame shows letter-box bars
#   --timeout SECONDS   how long to wait for the window, and again for the program to end
#   --settle SECONDS    time given to the program to draw before the screenshot (default 2)
#   --expect-code N     the exit code the program must end with (default: any)
#   --before-quit CMD   a shell command run after the screenshot and before Alt+F4, with
#                       DISPLAY set, WINDOW holding the window id and PROGRAM_PID the
#                       program's process id (to drive it), and the steps of screen_steps.sh
#                       (press, choose, click, ...) at hand
#
# Exit status: 0 when the window appeared, the screenshot was taken and the program ended in
# time (with the expected code); 1 otherwise; 2 for bad usage; 77 (skip) when a tool is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)

screenshot=realwindow.png
log=realwindow.log
name='^Pellorin$'
size=1280x720
timeout=30
settle=2
expect_code=
before_quit=

while [ $# -gt 0 ]; do
    case "$1" in
    --screenshot) screenshot=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --expect-code) expect_code=$2; shift 2 ;;
    --before-quit) before_quit=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
for tool in Xvfb openbox xdotool xprop import; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing tool: $tool" >&2
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
program_pid=

stop() {
    # Only what this script started, by its own process ids.
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT

fail() {
    echo "realwindow: $*" >&2
    if [ -s "$log" ]; then
        echo "--- program output (last lines) ---" >&2
        tail -n 20 "$log" >&2
    fi
    exit 1
}

# Wait until a condition holds, checking every tenth of a second, at most $timeout seconds.
wait_until() {
    local tries=$((timeout * 10))
    while [ $tries -gt 0 ]; do
        if eval "$1"; then return 0; fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# The X server picks a free display number and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until '[ -s "$work/display" ]' || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"

# A full-screen window keeps its first size on an X server without a window manager.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_until 'xprop -root _NET_SUPPORTED 2>/dev/null | grep -q "(ATOM) ="' ||
    fail "openbox did not start: $(cat "$work/openbox.log")"

# No sound card here: the dummy driver unless the caller chose one (disk, to listen).
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$@" >"$log" 2>&1 &
program_pid=$!

# SDL may replace its first window while it goes full-screen: a window that vanishes before it
# takes the focus is looked up again.
focused=
window=
for attempt in 1 2 3 4 5; do
    window=$(timeout "$timeout" xdotool search --sync --onlyvisible --name "$name" 2>/dev/null | tail -n 1)
    if [ -n "$window" ] && timeout "$timeout" xdotool windowfocus --sync "$window" 2>/dev/null; then
        focused=yes
        break
    fi
    sleep 0.5
done
[ -n "$window" ] || fail "no window named $name within ${timeout}s"
[ -n "$focused" ] || fail "could not focus window $window"

sleep "$settle"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended before the screenshot"
import -window root "$screenshot" || fail "screenshot failed"
echo "realwindow: window $window on $DISPLAY, screenshot in $screenshot"

if [ -n "$before_quit" ]; then
    WINDOW=$window PROGRAM_PID=$program_pid bash -c "source \"$here/screen_steps.sh\"; $before_quit" ||
        fail "--before-quit command failed"
fi

xdotool key --clearmodifiers alt+F4
wait_until '! kill -0 "$program_pid" 2>/dev/null' || fail "the program did not end ${timeout}s after Alt+F4"
wait "$program_pid"
code=$?
program_pid=
echo "realwindow: the program ended with code $code"
if [ -n "$expect_code" ] && [ "$code" != "$expect_code" ]; then
    fail "expected exit code $expect_code"
fi
exit 0
