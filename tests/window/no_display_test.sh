#!/usr/bin/env bash
# Without any display the program prints its one start-up message on standard
# output and ends with status 1 (not Qt's abort).
set -uo pipefail
zolvane=$1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zolvane" </dev/null 2>/dev/null)
status=$?
expected_head='GUI启动失败：'
if [ "$status" -ne 1 ]; then
  echo "exit status $status, expected 1"; exit 1
fi
case "$out" in
  "$expected_head"?*) ;;
  *) echo "stdout does not start with the start-up message: '$out'"; exit 1 ;;
esac
if [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ]; then
  echo "expected one line, got: '$out'"; exit 1
fi
echo "ok: $out"
