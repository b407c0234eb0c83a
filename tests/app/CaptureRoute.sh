#!/usr/bin/env bash
# A capture of the benchmark drive is the same picture for picture on every run (the
# fixed step, no adaptation), lists its switches, and the frame comparison reads it.
# A capture folder that cannot be made is an error line and status 1.
# Usage: CaptureRoute.sh GAME COMPARE WORK_DIR. Exits 77 (skipped) without a virtual display.
set -euo pipefail
game=$1
compare=$2
work=$3
command -v xvfb-run >/dev/null || { echo "no xvfb-run: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work"

for run in a b; do
  xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$work/data-$run" --no-sound --quality 1 \
    --capture "$work/$run" --bench 0.5 --capture-every 5 >"$work/$run.out" 2>&1 ||
    { echo "capture $run failed:"; cat "$work/$run.out"; exit 1; }
done
grep -q '^capture: 6 frames' "$work/a.out" || { echo "expected 6 frames:"; cat "$work/a.out"; exit 1; }
for f in 00000 00005; do
  [ -f "$work/a/frame-$f.png" ] || { echo "frame-$f.png missing"; exit 1; }
done
[ ! -e "$work/a/frame-00006.png" ] || { echo "more frames than asked for"; exit 1; }
head -1 "$work/a/switches.tsv" | grep -q '^# frame' || { echo "switches.tsv has no header"; exit 1; }
for f in "$work"/a/*; do
  cmp -s "$f" "$work/b/$(basename "$f")" || { echo "$(basename "$f") differs between two runs"; exit 1; }
done

status=0
"$compare" "$work/a" >"$work/compare.out" 2>&1 || status=$?
[ "$status" -le 1 ] || { echo "the comparison could not read the capture:"; cat "$work/compare.out"; exit 1; }
grep -q '^capture: 6 frames' "$work/compare.out" || { echo "the comparison saw another capture:"; cat "$work/compare.out"; exit 1; }
[ -f "$work/a/switch-changes.tsv" ] || { echo "no switch-changes.tsv"; exit 1; }

# A file where the folder should be.
touch "$work/in-the-way"
status=0
xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$work/data-c" --no-sound --capture "$work/in-the-way" \
  --bench 0.1 >"$work/bad.out" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q 'cannot make the capture folder' "$work/bad.out" ||
  { echo "a file in the way gave status $status:"; cat "$work/bad.out"; exit 1; }
echo "two captures alike; comparison status $(grep '^pops:' "$work/compare.out")"
