#!/usr/bin/env bash
# Installs the built program into a temporary directory, checks that the
# desktop integration lands where desktops look for it and passes the
# freedesktop validators, that a design file is recognised as a Vardelo design,
# then builds the Debian package and checks its contents and dependencies the
# same way. Usage: scripts/check-install.sh [BUILD_DIR]  (default: build; the
# program must be built there already). Needs no display; fine as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
id=io.github.orvenhal.Vardelo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "check-install: FAIL: $*" >&2; failures=$((failures + 1)); }

# Checks one installed tree; $1 is the prefix directory (holding bin/ and share/).
check_tree() {
  local prefix=$1 what=$2
  echo "== $what"
  local expected=(
    bin/vardelo
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/mime/packages/$id.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
  )
  for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
  for f in "${expected[@]}"; do
    [ -s "$prefix/$f" ] || fail "$what: $f is missing or empty"
  done
  [ -x "$prefix/bin/vardelo" ] || fail "$what: bin/vardelo is not executable"
  # The PNGs must be the size their directory says.
  for size in 16 24 32 48 64 128 256; do
    local png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -s "$png" ] || continue
    local dims
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$what: $png is $dims, not ${size}x${size}"
  done

  desktop-file-validate "$prefix/share/applications/$id.desktop" ||
    fail "$what: desktop-file-validate"
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "$what: appstreamcli validate"
  # The metadata, the desktop entry it launches and the icon, as one tree.
  appstreamcli validate-tree --no-net "$prefix/.." || fail "$what: appstreamcli validate-tree"

  # The program the menu entry starts is the one installed, and it runs.
  grep -qx 'Exec=vardelo %f' "$prefix/share/applications/$id.desktop" ||
    fail "$what: the desktop entry does not start 'vardelo %f'"
  if [ -x "$prefix/bin/vardelo" ]; then
    local version
    version=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/vardelo" --version 2>&1) ||
      fail "$what: bin/vardelo --version failed: $version"
    echo "bin/vardelo --version: $version"
  fi

  # Compile the MIME database of this tree alone and ask GIO what a design
  # file and some other INI file are.
  local data=$work/data-$what
  mkdir -p "$data/mime/packages"
  cp "$prefix/share/mime/packages/$id.xml" "$data/mime/packages/"
  cp /usr/share/mime/packages/freedesktop.org.xml "$data/mime/packages/"
  update-mime-database "$data/mime" >"$work/update-mime.log" 2>&1 ||
    { cat "$work/update-mime.log" >&2; fail "$what: update-mime-database"; }
  # A design as Vardelo saves it, by its name; and by its content alone,
  # without the .ini (the same bytes under another name).
  printf '[General]\r\nVersionMajor=1\r\nVersionMinor=1\r\nType=0\r\nUnit=0\r\n' >"$work/trough.ini"
  cp "$work/trough.ini" "$work/trough-design"
  local file type
  for file in "$work/trough.ini" "$work/trough-design"; do
    type=$(XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$data \
      gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = application/x-vardelo-design ] ||
      fail "$what: the design file ${file##*/} is '$type', not application/x-vardelo-design"
  done
  grep -q '^MimeType=application/x-vardelo-design;$' "$prefix/share/applications/$id.desktop" ||
    fail "$what: the desktop entry does not open application/x-vardelo-design"
}

echo "== installing $build into a temporary directory"
DESTDIR=$work/destdir cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/destdir/usr" install

echo "== building the Debian package"
rm -f "$build"/vardelo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/vardelo_*.deb)
[ -f "${debs[0]}" ] || { fail "no vardelo_*.deb in $build"; exit 1; }
deb=${debs[0]}
echo "$deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = vardelo ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.0 ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Package names alone, one a line, without versions or alternatives.
names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g' | sort -u)
# Every library the program loads directly must come from a package it
# depends on; the fonts of the printouts are named by hand.
needed=(fonts-liberation)
while read -r soname; do
  # ldd names a library "soname => path", the loader only by its path.
  path=$(ldd "$build/app/vardelo" | awk -v so="$soname" '
    $2 == "=>" && $1 == so { print $3; exit }
    $2 != "=>" && $1 ~ ("/" so "$") { print $1; exit }')
  [ -n "$path" ] || { fail "ldd does not find $soname"; continue; }
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true)
  [ -n "$owner" ] || { fail "no package holds $soname ($path)"; continue; }
  # "pkg:arch, pkg2:arch: /path" -> pkg
  owner=${owner%%: /*}
  owner=${owner%%,*}
  needed+=("${owner%%:*}")
done < <(readelf -d "$build/app/vardelo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for p in $(printf '%s\n' "${needed[@]}" | sort -u); do
  grep -qx "$p" <<<"$names" || fail "the package does not depend on $p"
done
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb/usr" package

if [ "$failures" -ne 0 ]; then
  echo "check-install: $failures check(s) failed" >&2
  exit 1
fi
echo "check-install: all checks passed"
