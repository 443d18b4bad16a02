#!/usr/bin/env bash
# Builds the Debian package, checks its contents and dependencies, runs
# lintian on it, installs it with apt, starts the installed program on a
# virtual display, closes its window (status 0) and removes the package. Runs
# unattended as root: no question is asked, and a dpkg lock held by someone
# else is waited for.
set -euo pipefail
build_dir=$1
window_test=$2
send_close=$3
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
app_id=example.zolvane.Zolvane

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "installing a package needs root or sudo without a password; skipped"
  exit 77
fi
export DEBIAN_FRONTEND=noninteractive
apt_get() { "${as_root[@]}" apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" </dev/null; }
is_installed() { dpkg-query -W -f='${Status}' zolvane 2>/dev/null | grep -q 'ok installed'; }

if is_installed; then
  echo "a zolvane package is already installed on this machine; this test would replace and remove it"
  exit 1
fi

out=$(mktemp -d)
# apt reads the package as its own unprivileged user.
chmod 755 "$out"
installed=
cleanup() {
  if [ -n "$installed" ]; then apt_get purge zolvane >/dev/null || true; fi
  rm -rf "$out"
}
trap cleanup EXIT

(cd "$out" && cpack --config "$build_dir/CPackConfig.cmake" -B "$out" >/dev/null)
debs=("$out"/zolvane_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no package"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  ./usr/bin/zolvane
  ./usr/bin/zolvane-cli
  ./usr/share/man/man1/zolvane.1.gz
  ./usr/share/man/man1/zolvane-cli.1.gz
  ./usr/share/bash-completion/completions/zolvane-cli
  ./usr/share/doc/zolvane/copyright
  ./usr/share/doc/zolvane/changelog.gz
  ./usr/share/doc/zolvane/THIRD-PARTY-NOTICES.gz
  "./usr/share/applications/$app_id.desktop"
  "./usr/share/metainfo/$app_id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$contents" || fail "package lacks $f"
done

# The libraries are found in the binary, the font and the translations are
# named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in 'libqt6widgets6 (' 'libqt6core6 (' 'libc6 (' \
           'fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei'; do
  grep -qF "$dep" <<<"$depends" || fail "Depends lacks $dep"
done
# The case tables are compiled in: ICU comes, if at all, through Qt.
! grep -qF libicu <<<"$depends" || fail "Depends names ICU, which the program does not link"
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = qt6-translations-l10n ] || fail "Recommends is '$recommends'"

# The copyright in Debian's machine-readable form, Zolvane under the GNU GPL
# version 3 or later; the notices as written in the source.
extracted=$out/extracted
dpkg-deb -x "$deb" "$extracted"
doc=$extracted/usr/share/doc/zolvane
[ "$(head -n 1 "$doc/copyright")" = \
  'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
  fail "the copyright file is not in Debian's machine-readable format"
for line in 'Files: *' 'Copyright: 2026 The Zolvane developers' 'License: GPL-3+' \
            'Files: base/unicode_case_table.h' 'License: Unicode-DFS-2016'; do
  grep -qxF "$line" "$doc/copyright" || fail "the copyright file lacks the line '$line'"
done
if [ -f "$doc/THIRD-PARTY-NOTICES.gz" ]; then
  cmp -s <(gzip -dc "$doc/THIRD-PARTY-NOTICES.gz") "$source_dir/packaging/THIRD-PARTY-NOTICES.txt" ||
    fail "THIRD-PARTY-NOTICES.gz is not packaging/THIRD-PARTY-NOTICES.txt"
fi

# Debian's own checks of a package (copyright, changelog, manual page, file
# places and rights): no error and no warning; its notes do not count.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>/dev/null ||
  fail "lintian finds errors or warnings (above)"
[ "$failed" -eq 0 ] || exit 1

installed=yes
apt_get install "$deb"
is_installed || { echo "apt did not install the package"; exit 1; }
[ "$(command -v zolvane)" = /usr/bin/zolvane ] || { echo "zolvane is not /usr/bin/zolvane on the PATH"; exit 1; }

"$window_test" /usr/bin/zolvane "$send_close" "$out"

# The command line beside it: it starts without Qt, its manual page is found
# by man, and bash loads its completion by the command's name.
[ "$(command -v zolvane-cli)" = /usr/bin/zolvane-cli ] || { echo "zolvane-cli is not /usr/bin/zolvane-cli on the PATH"; exit 1; }
/usr/bin/zolvane-cli --help >/dev/null || { echo "zolvane-cli --help failed"; exit 1; }
! ldd /usr/bin/zolvane-cli | grep -qi qt || { echo "zolvane-cli links Qt"; exit 1; }
[ "$(man -w zolvane-cli)" = /usr/share/man/man1/zolvane-cli.1.gz ] || { echo "man does not find zolvane-cli(1)"; exit 1; }
offered=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/completions/zolvane-cli
  COMP_WORDS=(zolvane-cli completion b); COMP_CWORD=2; _zolvane_cli; echo "${COMPREPLY[*]}"')
[ "$offered" = bash ] || { echo "the installed bash completion offers '$offered' for 'zolvane-cli completion b'"; exit 1; }

apt_get purge zolvane
installed=
if is_installed || [ -e /usr/bin/zolvane ] || [ -e /usr/bin/zolvane-cli ] ||
   [ -e "/usr/share/applications/$app_id.desktop" ]; then
  echo "the package did not go"; exit 1
fi
echo "installed, ran, closed with status 0 and removed"
