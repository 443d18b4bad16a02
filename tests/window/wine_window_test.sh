#!/usr/bin/env bash
# Starts zolvane.exe under Wine on a virtual display, finds its window by its
# title, saves a screenshot into the build folder, checks that the Chinese
# texts are drawn with the characters of a Chinese font, closes the window as
# a window manager would and expects status 0.
#
# Boxes in place of characters are a drawing like any other, so the window is
# drawn once more with the Chinese font taken away from Wine: where the first
# picture shows the characters, the two differ; where it shows boxes, they do
# not.
#
#   wine_window_test.sh [--start-only] WINE64 ZOLVANE_EXE SEND_CLOSE OUT_DIR
# Uses $WINEPREFIX (default OUT_DIR/wine-prefix, as scripts/test-windows sets
# it up). With --start-only, the program is started and closed once, without
# the second picture.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

start_only=
if [ "${1:-}" = --start-only ]; then
  start_only=yes
  shift
fi
wine=$1
exe=$2
send_close=$3
out_dir=$4
export WINEPREFIX="${WINEPREFIX:-$out_dir/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
shot="$out_dir/wine_window_test_screenshot.png"
control="$out_dir/wine_window_test_without_chinese_font.png"

# The fonts in the prefix's Fonts folder and Wine's own, as on Windows: Wine
# would otherwise add this machine's fonts through fontconfig, and the second
# picture would still find a Chinese font.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
mkdir -p "$fonts"
cp -u "$cjk_font" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$fonts/"
no_fonts="$out_dir/wine_window_test_fonts.conf"
cat >"$no_fonts" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig></fontconfig>
CONF
export FONTCONFIG_FILE="$no_fonts"
# What Wine once found through fontconfig stays in the prefix's registry.
if grep -qF 'Z:\\usr\\share\\fonts' "$WINEPREFIX/system.reg" 2>/dev/null; then
  echo "the prefix $WINEPREFIX knows this machine's fonts (made without FONTCONFIG_FILE=$no_fonts): remove it"
  exit 1
fi

pid=
aside=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  if [ -n "$aside" ]; then mv -f "$aside" "$fonts/" 2>/dev/null || true; fi
}
trap cleanup EXIT

# shoot FILE: starts the program, saves its window into FILE, closes it and
# fails unless the program ends with status 0.
shoot() {
  local file=$1 window= status
  # The window as the user gets it: the platform and the fonts of Windows.
  env -u WINEQT_QPA_PLATFORM -u WINEQT_QPA_FONTDIR "$wine" "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  # Wine starts slowly on a busy machine.
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --name '^Zolvane$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "no window titled Zolvane appeared"
    return 1
  fi
  xdotool getwindowgeometry "$window"
  sleep 1  # let the first paint land
  rm -f "$file"
  import -window "$window" "$file"
  [ -s "$file" ] || { echo "no screenshot"; return 1; }
  echo "screenshot: $file"

  "$send_close" "$window"
  # Up to a minute and a half: under a full test run's load Wine can take
  # half a minute to end a program.
  for _ in $(seq 900); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "still running after close"
    return 1
  fi
  set +e
  wait "$pid"
  status=$?
  set -e
  pid=
  if [ "$status" -ne 0 ]; then
    echo "exit status $status, expected 0"
    return 1
  fi
  echo "closed with status 0"
}

shoot "$shot"
[ -z "$start_only" ] || exit 0

aside="$out_dir/wine_window_test_font_aside"
mkdir -p "$aside"
mv "$fonts/$(basename "$cjk_font")" "$aside/"
aside="$aside/$(basename "$cjk_font")"
shoot "$control"
mv -f "$aside" "$fonts/"
aside=

# The number of pixels that differ; different sizes differ throughout.
differing=$(compare -metric AE "$shot" "$control" null: 2>&1 || true)
echo "pixels that the Chinese font changes: $differing"
case "$differing" in
  '' | *[!0-9]*) ;;
  *)
    if [ "$differing" -lt 1000 ]; then
      echo "the window looks the same without a Chinese font: its Chinese texts are not drawn"
      exit 1
    fi
    ;;
esac
