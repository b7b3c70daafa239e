#!/usr/bin/env bash
# The game when its X server goes away (the session ends, the server crashes): it must close as
# if its window had been closed, promptly and cleanly, not hang on the dead connection.
#
# Usage: check_display_loss.sh RUNTIME_DIR
set -u
runtime=$1
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "missing tool: $tool" >&2; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill -9 "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$runtime" "$work/runtime"
rm -f "$work/runtime/Log.txt"

fail() {
    echo "$*" >&2
    cat "$work/program.log" >&2 2>/dev/null
    exit 1
}

# The X server picks a free display number and writes it once it accepts connections; a
# program started before that would find no display at all.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(head -n 1 "$work/display")"

cd "$work/runtime"
DISPLAY=$display SDL_AUDIODRIVER=dummy ./Pellorin >"$work/program.log" 2>&1 &
program_pid=$!
shown=
for _ in $(seq 300); do
    DISPLAY=$display xdotool search --name '^Pellorin$' >/dev/null 2>&1 && { shown=1; break; }
    sleep 0.1
done
[ -n "$shown" ] || fail "the game's window did not appear"
# The options window is the last screen loaded before the start menu shows.
for _ in $(seq 300); do
    grep -q "Options loading" Log.txt 2>/dev/null && break
    sleep 0.1
done
grep -q "Options loading" Log.txt 2>/dev/null || fail "the game did not reach its start menu"
sleep 2

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$program_pid" 2>/dev/null; then
    fail "the program still runs 10 s after its display went away"
fi
wait "$program_pid"
status=$?
program_pid=
if [ "$status" -ne 0 ]; then
    fail "the program ended with code $status"
fi
last=$(tail -n 1 "$work/runtime/Log.txt")
if [ "$last" != "DxClose launched" ]; then
    echo "Log.txt does not end with DxClose launched but with: $last" >&2
    exit 1
fi
echo "the program closed cleanly when its display went away"
