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

display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool -v >/dev/null 2>&1 && DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

cd "$work/runtime"
DISPLAY=$display SDL_AUDIODRIVER=dummy ./Pellorin >"$work/program.log" 2>&1 &
program_pid=$!
for _ in $(seq 100); do
    DISPLAY=$display xdotool search --name '^Pellorin$' >/dev/null 2>&1 && break
    sleep 0.2
done
# Past the init screen, into the start menu.
sleep 4

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=
for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$program_pid" 2>/dev/null; then
    echo "the program still runs 10 s after its display went away" >&2
    cat "$work/program.log" >&2
    exit 1
fi
wait "$program_pid"
status=$?
program_pid=
if [ "$status" -ne 0 ]; then
    echo "the program ended with code $status" >&2
    cat "$work/program.log" >&2
    exit 1
fi
last=$(tail -n 1 "$work/runtime/Log.txt")
if [ "$last" != "DxClose launched" ]; then
    echo "Log.txt does not end with DxClose launched but with: $last" >&2
    exit 1
fi
echo "the program closed cleanly when its display went away"
