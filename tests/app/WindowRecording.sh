#!/usr/bin/env bash
# A recording made in the window replays headless to the same end state: the game's
# window under a virtual display, driven with real key presses and a click, ended by
# a polite kill (which writes the recording), then replayed without a window.
# Usage: WindowRecording.sh GAME WORK_DIR. Exits 77 (skipped) without a virtual display
# or a way to press keys.
set -euo pipefail
game=$1
work=$2
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "no xvfb-run or xdotool: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work"

cat >"$work/drive.sh" <<SCRIPT
#!/usr/bin/env bash
"$game" --data-dir "$work/data" --no-sound --scene Gameplay --record "$work/window.rec" >"$work/window.out" 2>"$work/window.err" &
pid=\$!
for _ in \$(seq 1 120); do
  window=\$(xdotool search --name "Trash Route" 2>/dev/null | head -1 || true)
  [ -n "\$window" ] && break
  sleep 0.5
done
[ -n "\$window" ] || { kill \$pid; echo "the window never showed"; exit 1; }
sleep 2
xdotool windowfocus --sync "\$window" || true
xdotool keydown Up; sleep 3; xdotool keydown Left; sleep 1; xdotool keyup Left; sleep 2; xdotool keyup Up
xdotool mousemove 900 300 click 1
sleep 1
kill -TERM \$pid
wait \$pid
SCRIPT
chmod +x "$work/drive.sh"
xvfb-run -a -s "-screen 0 1280x720x24" "$work/drive.sh"

window_state=$(grep '^state ' "$work/window.out" || true)
[ -n "$window_state" ] || { echo "the window printed no end state:"; cat "$work/window.out" "$work/window.err"; exit 1; }
grep -q 'key-down Up' "$work/window.rec" || { echo "the recording holds no key press"; exit 1; }
replayed=$("$game" --headless --replay "$work/window.rec" 2>/dev/null | grep '^state ' || true)
echo "window: $window_state"
echo "replay: $replayed"
[ "$window_state" = "$replayed" ] || { echo "the headless replay ends elsewhere than the window did"; exit 1; }
