# Shell helpers shared by the scripts that install and build: sourced, never
# run. Needs bash.

# Runs a command as root: directly when already root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs a deb-src entry for the suites the packages come from:
# one beside the deb entries, made from them, unless `package` (a name, or
# name=version) can be fetched already.
ensure_deb_src() {
  if apt-get source --print-uris "$1" >/dev/null 2>&1; then return 0; fi
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      as_root tee /etc/apt/sources.list.d/zolvane-deb-src.sources >/dev/null
  else
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
      as_root tee /etc/apt/sources.list.d/zolvane-deb-src.list >/dev/null
  fi
  as_root apt-get update -qq >&2
}

# Unpacks the newest source of a package that can be fetched into the
# current folder, with Debian's patches applied, and prints its version. A
# security update's source can be listed before the mirror holds it; the
# version before it is then taken.
fetch_source() {
  local package=$1 version
  ensure_deb_src "$package"
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rVu); do
    if apt-get source -qq "$package=$version" </dev/null >/dev/null 2>&1; then
      echo "$version"
      return 0
    fi
  done
  echo "No source of $package could be fetched" >&2
  return 1
}

# A line on standard error about once a minute while `log` grows, so that a
# long build is never silent: `what`, then configuring or the last
# [done/total] step ninja wrote, then the minutes so far. Runs until killed.
report_progress() {
  local what=$1 log=$2 started=$SECONDS last step
  while sleep 60; do
    step="configuring"
    if [ -s "$log" ]; then
      last=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 || true)
      step="compiling ${last:-(starting)}"
    fi
    echo "$what $step, $(( (SECONDS - started) / 60 )) min" >&2
  done
}
