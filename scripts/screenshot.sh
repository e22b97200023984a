#!/usr/bin/env bash
# Developer script: runs Vardelo under Xvfb, presses "OK" on the start design
# and saves a screenshot of the window (default docs/screenshot.png).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}

need=()
for p in xvfb xdotool imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake --build build >/dev/null
mkdir -p "$(dirname "$out")"
display=:77
Xvfb $display -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
./build/app/vardelo &
app=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
win=""
for _ in $(seq 50); do
  win=$(xdotool search --name "Vardelo by Orvenhal" 2>/dev/null | head -n1) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "window did not appear" >&2; exit 1; }
sleep 1
# "OK" sits at (152, 294) in the left panel, 75 x 25, below the menu bar.
menu=${MENU_HEIGHT:-24}
xdotool mousemove --window "$win" $((152 + 37)) $((menu + 294 + 12)) click 1
sleep 1
import -window "$win" "$out"
echo "saved $out"
