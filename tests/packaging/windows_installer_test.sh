#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh Wine prefix of its own: a
# silent installation per machine and one per user, each checked where the
# user would look (the program with its licence and third-party notices, the
# Start-menu entry, the entry in Programs and Features), the installed
# program started and closed with status 0, and the silent uninstallation
# found in that entry, after which nothing of Zolvane may be left: no file,
# no shortcut, no registry key.
#
#   windows_installer_test.sh WINE64 INSTALLER VERSION WINDOW_TEST SEND_CLOSE OUT_DIR
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

wine=$1
installer=$2
version=$3
window_test=$4
send_close=$5
out_dir=$6
[ -f "$installer" ] || { echo "no installer at $installer (is NSIS installed?)"; exit 1; }

# Nothing of an earlier run, nor of the prefix the other tests share.
export WINEPREFIX="$out_dir/installer-test-prefix"
export WINEDEBUG=-all
# Wine's menu builder would copy the Start-menu entry into this machine's
# own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A prefix with the fonts of its Fonts folder only, as Windows has: not this
# machine's, which Wine would find through fontconfig.
FONTCONFIG_FILE="$out_dir/installer-test-fonts.conf"
export FONTCONFIG_FILE
cat >"$FONTCONFIG_FILE" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig></fontconfig>
CONF
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
cleanup() {
  stop_wine
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
cleanup
mkdir -p "$WINEPREFIX"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
# The fonts that the window test brings, here before the first listing.
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
  "$WINEPREFIX/drive_c/windows/Fonts/"

c="$WINEPREFIX/drive_c"
user=$(id -un)
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zolvane'
# Every file and folder but the scratch folders, which Windows empties
# itself, and the per-user Programs folder, a folder of Windows' own that an
# installation per user creates on first use.
listing() {
  (cd "$c" && find . \( -path '*/[Tt]emp' -o -path "./users/$user/AppData/Local/Programs" \) -prune -o -print |
    LC_ALL=C sort)
}

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# reg_value HIVE NAME: the value NAME of the uninstall key, or nothing.
reg_value() {
  "$wine" reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null </dev/null |
    tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# One row per installation mode: the installer's option, where the program
# goes, where its Start-menu entry goes, and the registry hive of its entry.
modes=(
  "/AllUsers|Program Files/Zolvane|ProgramData/Microsoft/Windows/Start Menu/Programs|HKLM"
  "/CurrentUser|users/$user/AppData/Local/Programs/Zolvane|users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs|HKCU"
)
for row in "${modes[@]}"; do
  IFS='|' read -r option dir menu hive <<<"$row"
  echo "== installing with $option"
  before=$(listing)

  if ! "$wine" "$installer" /S "$option" </dev/null >/dev/null 2>&1; then
    fail "$option: the installer did not end with status 0"
    continue
  fi
  wineserver -w
  [ -f "$c/$dir/zolvane.exe" ] || fail "$option: no $dir/zolvane.exe"
  [ -f "$c/$dir/zolvane-cli.exe" ] || fail "$option: no $dir/zolvane-cli.exe"
  [ -f "$c/$dir/uninstall.exe" ] || fail "$option: no $dir/uninstall.exe"
  [ -f "$c/$dir/translations/qtbase_zh_CN.qm" ] || fail "$option: no Qt's Chinese texts in $dir/translations"
  # The licence and the notices beside the program, with Windows' line ends.
  for doc_row in "LICENSE.txt|GNU GENERAL PUBLIC LICENSE" "THIRD-PARTY-NOTICES.txt|THIRD-PARTY NOTICES FOR ZOLVANE"; do
    IFS='|' read -r doc title <<<"$doc_row"
    if [ ! -f "$c/$dir/$doc" ]; then
      fail "$option: no $dir/$doc"
    elif ! grep -qF "$title" <(head -n 3 "$c/$dir/$doc"); then
      fail "$option: $dir/$doc does not begin with $title"
    elif grep -qv $'\r$' "$c/$dir/$doc"; then
      fail "$option: $dir/$doc has lines without Windows' line end"
    fi
  done
  [ -f "$c/$menu/Zolvane.lnk" ] || fail "$option: no Start-menu entry $menu/Zolvane.lnk"

  # What Programs and Features shows and runs.
  [ "$(reg_value "$hive" DisplayName)" = Zolvane ] || fail "$option: DisplayName in $hive"
  [ "$(reg_value "$hive" DisplayVersion)" = "$version" ] || fail "$option: DisplayVersion is not $version"
  [ "$(reg_value "$hive" Publisher)" = Zolvane ] || fail "$option: Publisher in $hive"
  icon=$(reg_value "$hive" DisplayIcon)
  case "$icon" in
    *'\zolvane.exe,0') ;;
    *) fail "$option: DisplayIcon is '$icon'" ;;
  esac
  quiet=$(reg_value "$hive" QuietUninstallString)
  echo "QuietUninstallString: $quiet"
  [ "$failed" -eq 0 ] || break

  # The command line beside it is a console program that starts by itself.
  help=$("$wine" "$c/$dir/zolvane-cli.exe" --help </dev/null 2>&1) ||
    fail "$option: $dir/zolvane-cli.exe --help did not end with status 0: $help"
  grep -qF completion <<<"$help" || fail "$option: $dir/zolvane-cli.exe --help shows no commands: $help"

  mkdir -p "$out_dir/installer-test"
  "$window_test" --start-only "$wine" "$c/$dir/zolvane.exe" "$send_close" "$out_dir/installer-test" ||
    fail "$option: the installed program"

  # "C:\...\uninstall.exe" /Mode /S, run as Programs and Features would.
  uninstaller=${quiet#\"}
  uninstaller=${uninstaller%%\"*}
  read -r -a arguments <<<"${quiet#*\" }"
  "$wine" "$uninstaller" "${arguments[@]}" </dev/null >/dev/null 2>&1 || fail "$option: the uninstaller did not end with status 0"
  # The uninstaller hands its work to a copy of itself in the scratch folder.
  wineserver -w

  for doc in zolvane.exe zolvane-cli.exe LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [ ! -e "$c/$dir/$doc" ] || fail "$option: the uninstaller left $dir/$doc"
  done
  [ ! -e "$c/$dir" ] || fail "$option: $dir is still there"
  after=$(listing)
  if [ "$before" != "$after" ]; then
    fail "$option: files left behind or removed:"
    diff <(echo "$before") <(echo "$after") || true
  fi
  for h in HKLM HKCU; do
    if "$wine" reg query "$h\\$uninstall_key" </dev/null >/dev/null 2>&1; then
      fail "$option: $h\\$uninstall_key is still there"
    fi
  done
done

# The registry as a whole, as the server saved it on ending.
if grep -il zolvane "$WINEPREFIX"/*.reg; then
  fail "the registry still names Zolvane:"
  grep -i -B3 zolvane "$WINEPREFIX"/*.reg || true
fi
exit "$failed"
