#!/usr/bin/env bash
# zolvane-cli.exe under Wine over a folder with a Chinese name, as cmd or
# PowerShell would start it: plan, run and undo with their exit codes, the
# plan's lines in Chinese and English, redirected output as UTF-8, and a bad
# option and a run that cannot ask refused with the usage code.
#
#   wine_cli_test.sh WINE64 CLI_EXE WITH_STATE_FOLDER_EXE OUT_DIR
# Uses $WINEPREFIX (default OUT_DIR/wine-prefix, as scripts/test-windows sets
# it up).
set -euo pipefail
wine=$1
exe=$2
with_state=$3
out_dir=$(cd "$4" && pwd)
export WINEPREFIX="${WINEPREFIX:-$out_dir/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

work=$(mktemp -d "$out_dir/wine-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
folder="$work/照片 2024"
mkdir -p "$folder" "$work/state"
printf 'a' >"$folder/海边.jpg"
printf 'b' >"$folder/b.jpg"
# The Windows form of a path on Wine's Z: drive.
win() { printf 'Z:%s' "${1//\//\\}"; }
exe_path=$(win "$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")")

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# cli EXPECTED_CODE OUT_FILE ARGS...: runs the program with no terminal, its
# standard output into OUT_FILE and its standard error into OUT_FILE.err,
# and a state folder of this test's own.
cli() {
  local expected=$1 out=$2 code=0
  shift 2
  "$wine" "$with_state" "$(win "$work/state")" "$exe_path" "$@" </dev/null >"$out" 2>"$out.err" || code=$?
  if [ "$code" != "$expected" ]; then
    fail "zolvane-cli $* exited $code, not $expected; stderr: $(cat "$out.err")"
  fi
}
expect_text() {
  local file=$1 text=$2
  if ! grep -qF -- "$text" "$file"; then
    fail "$file lacks '$text'; it holds: $(cat "$file")"
  fi
}

cli 0 "$work/plan-zh" --lang zh plan "$(win "$folder")" --mode prefix --name 旅行_
expect_text "$work/plan-zh" "[改名] 海边.jpg  ->  旅行_海边.jpg"
expect_text "$work/plan-zh" "[改名] b.jpg  ->  旅行_b.jpg"
iconv -f UTF-8 -t UTF-8 "$work/plan-zh" >/dev/null || fail "the redirected plan is not UTF-8"

cli 0 "$work/plan-en" --lang en plan "$(win "$folder")" --mode prefix --name 旅行_
expect_text "$work/plan-en" "[RENAME] 海边.jpg  ->  旅行_海边.jpg"

cli 1 "$work/no-name" --lang zh plan "$(win "$folder")" --mode prefix
expect_text "$work/no-name.err" "请输入新文件名称"

cli 64 "$work/no-such-option" plan "$(win "$folder")" --no-such-option
cli 64 "$work/no-yes" run "$(win "$folder")" --mode prefix --name 旅行_
expect_text "$work/no-yes.err" "--yes"
[ -f "$folder/海边.jpg" ] || fail "a refused run touched the folder"

cli 0 "$work/run" --lang zh run "$(win "$folder")" --mode prefix --name 旅行_ --yes
[ -f "$folder/旅行_海边.jpg" ] && [ -f "$folder/旅行_b.jpg" ] || fail "the run did not rename: $(ls "$folder")"
[ "$(cat "$folder/旅行_海边.jpg")" = a ] || fail "the renamed file's contents changed"

[ -n "$(find "$work/state" -name '*.journal')" ] || fail "the run's record is not in the test's own state folder"

cli 0 "$work/runs" runs
expect_text "$work/runs" "照片 2024"

cli 0 "$work/undo" undo --yes
[ -f "$folder/海边.jpg" ] && [ -f "$folder/b.jpg" ] || fail "the undo did not bring the names back: $(ls "$folder")"

cli 0 "$work/plan-json" --json plan "$(win "$folder")" --mode prefix --name 旅行_
expect_text "$work/plan-json" '"旅行_海边.jpg"'

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "zolvane-cli.exe: plan, run, undo, runs and JSON over a Chinese folder name as expected"
