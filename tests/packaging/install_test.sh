#!/usr/bin/env bash
# Installs into a staging folder, as a distribution's packaging does, and
# validates what lands there: the desktop entry, the AppStream metadata and
# the icon in every size.
set -euo pipefail
build_dir=$1
app_id=example.zolvane.Zolvane

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr >/dev/null
cd "$stage/usr"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

[ -x bin/zolvane ] || fail "bin/zolvane is not an installed program"
[ -x bin/zolvane-cli ] || fail "bin/zolvane-cli is not an installed program"
[ -f share/man/man1/zolvane-cli.1.gz ] || fail "missing share/man/man1/zolvane-cli.1.gz"
[ -f share/bash-completion/completions/zolvane-cli ] || fail "missing share/bash-completion/completions/zolvane-cli"
desktop=share/applications/$app_id.desktop
metainfo=share/metainfo/$app_id.metainfo.xml
for f in "$desktop" "$metainfo" "share/icons/hicolor/scalable/apps/$app_id.svg"; do
  [ -f "$f" ] || fail "missing $f"
done
for size in 16 24 32 48 64 128 256; do
  png=share/icons/hicolor/${size}x${size}/apps/$app_id.png
  case "$(file -b "$png" 2>&1)" in
    "PNG image data, $size x $size,"*) ;;
    *) fail "$png is not a $size x $size PNG: $(file -b "$png" 2>&1)" ;;
  esac
done

desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"

# What the validators accept but a user would miss.
while IFS= read -r line; do
  grep -qxF "$line" "$desktop" || fail "$desktop lacks: $line"
done <<LINES
Categories=Utility;FileTools;
Icon=$app_id
Exec=zolvane
Name[zh_CN]=Zolvane
Comment[zh_CN]=一次为文件夹中的所有文件改名
LINES
for pattern in '<summary xml:lang="zh_CN">' '<p xml:lang="zh_CN">' '<screenshot type="default">' \
               '<project_license>' "<launchable type=\"desktop-id\">$app_id.desktop</launchable>"; do
  grep -qF "$pattern" "$metainfo" || fail "$metainfo lacks $pattern"
done

exit "$failed"
