#!/usr/bin/env bash
# Starts the real window on a virtual display, finds it by its title, saves a
# screenshot into the build folder, closes it as a window manager would and
# expects status 0.
set -euo pipefail
if [ -z "${ZOLVANE_IN_XVFB:-}" ]; then
  export ZOLVANE_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

zolvane=$1
send_close=$2
build_dir=$3
shot="$build_dir/window_test_screenshot.png"

env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$zolvane" </dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Zolvane$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "no window titled Zolvane appeared"; exit 1
fi

geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry"
case "$geometry" in
  *"Geometry: 900x600"*) ;;
  *) echo "window is not 900x600"; exit 1 ;;
esac

sleep 0.5  # let the first paint land
rm -f "$shot"
import -window "$window" "$shot"
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
echo "screenshot: $shot"

"$send_close" "$window"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running after close"; exit 1
fi
trap - EXIT
set +e
wait "$pid"
status=$?
set -e
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"; exit 1
fi
echo "closed with status 0"
