#!/usr/bin/env bash
# Installs the built program into a temporary directory, checks that the
# desktop integration lands where desktops look for it and passes the
# freedesktop validators, that a design file is recognised as a Vardelo design,
# then builds the Debian package and checks its contents and dependencies the
# same way. Usage: scripts/check-install.sh [BUILD_DIR]  (default: build; the
# program must be built there already). Needs no display; fine as root.
set -euo pipefail
# A command that stops the script names itself: no step may fail in silence.
set -o errtrace
trap 'echo "check-install: FAIL: line $LINENO: \"$BASH_COMMAND\" exited with $?" >&2' ERR
cd "$(dirname "$0")/.."
build=${1:-build}
id=io.github.orvenhal.Vardelo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "check-install: FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli update-mime-database gio xdg-mime mimetype \
  lintian file dpkg-deb dpkg-shlibdeps readelf ldd man gzip; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ "$failures" -eq 0 ] || exit 1

# The MIME type of a file as GIO and as xdg-mime see it, with only the MIME
# database in $1: "gio-type xdg-type".
file_types() {
  local data=$1 file=$2 gio_type xdg_type
  gio_type=$(XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$data \
    gio info -a standard::content-type "$file" | sed -n 's/^ *standard::content-type: //p')
  xdg_type=$(XDG_DATA_HOME=$work/none XDG_DATA_DIRS=$data XDG_CURRENT_DESKTOP= DE= \
    xdg-mime query filetype "$file")
  echo "$gio_type $xdg_type"
}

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
  # A design as Vardelo saves it, by its name and by its content alone (the
  # same bytes without .ini); other .ini files keep their own type.
  printf '[General]\r\nVersionMajor=1\r\nVersionMinor=1\r\nType=0\r\nUnit=0\r\n' >"$work/trough.ini"
  cp "$work/trough.ini" "$work/trough-design"
  printf '[PHP]\nengine = On\nshort_open_tag = Off\nprecision = 14\n' >"$work/php.ini"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$work/entry.ini"
  printf '[General]\ngeometry=@ByteArray(01)\n[Recent]\nfiles=a.txt\n' >"$work/settings.ini"
  local file types
  for file in trough.ini trough-design; do
    types=$(file_types "$data" "$work/$file")
    [ "$types" = "application/x-vardelo-design application/x-vardelo-design" ] ||
      fail "$what: the design file $file is '$types' (gio, xdg-mime), not application/x-vardelo-design"
  done
  for file in php.ini entry.ini settings.ini; do
    types=$(file_types "$data" "$work/$file")
    case " $types " in
    *vardelo*) fail "$what: $file, not a design, is taken for one: '$types' (gio, xdg-mime)" ;;
    esac
  done
  # The manual page is there and man renders it without a warning.
  local page=$prefix/share/man/man1/vardelo.1.gz warnings
  if [ -s "$page" ]; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
      fail "$what: man cannot show vardelo(1)"
    [ -z "$warnings" ] || fail "$what: man warns about vardelo(1): $warnings"
  else
    fail "$what: share/man/man1/vardelo.1.gz is missing"
  fi
  for f in share/doc/vardelo/copyright share/doc/vardelo/changelog.gz; do
    [ -s "$prefix/$f" ] || fail "$what: $f is missing"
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
# The loader's view of the program, read once: a pipe into a reader that
# stops early would make ldd fail at random under pipefail.
ldd_out=$(ldd "$build/app/vardelo") || fail "ldd $build/app/vardelo failed"
sonames=$(readelf -d "$build/app/vardelo" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$sonames" ] || fail "readelf lists no library that $build/app/vardelo needs"
while read -r soname; do
  [ -n "$soname" ] || continue
  # ldd names a library "soname => path", the loader only by its path.
  path=$(awk -v so="$soname" '
    $2 == "=>" && $1 == so { print $3; exit }
    $2 != "=>" && $1 ~ ("/" so "$") { print $1; exit }' <<<"$ldd_out")
  [ -n "$path" ] || { fail "ldd does not find $soname"; continue; }
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null || true)
  [ -n "$owner" ] || { fail "no package holds $soname ($path)"; continue; }
  # "pkg:arch, pkg2:arch: /path" -> pkg
  owner=${owner%%: /*}
  owner=${owner%%,*}
  needed+=("${owner%%:*}")
done <<<"$sonames"
for p in $(printf '%s\n' "${needed[@]}" | sort -u); do
  grep -qx "$p" <<<"$names" || fail "the package does not depend on $p"
done
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb/usr" package

# The program in the package is stripped and hardened. Each tool's output is
# read once into a variable: grep -q on a pipe would stop reading early and
# fail the writer under pipefail.
packaged=$work/deb/usr/bin/vardelo
kind=$(file -b "$packaged")
dynamic=$(readelf -d "$packaged")
header=$(readelf -h "$packaged")
segments=$(readelf -lW "$packaged")
symbols=$(readelf --dyn-syms -W "$packaged")
[[ $kind == *", stripped"* ]] || fail "the packaged program is not stripped: $kind"
[[ $dynamic == *BIND_NOW* ]] || fail "the packaged program is not linked with -z now"
[[ $header == *"DYN (Position-Independent Executable file)"* || $header == *"Type:"*DYN* ]] ||
  fail "the packaged program is not position-independent"
[[ $segments == *GNU_RELRO* ]] || fail "the packaged program has no RELRO segment"
grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || fail "the packaged program calls no fortified function"
[[ $symbols == *__stack_chk_fail* ]] || fail "the packaged program has no stack protector"

echo "== lintian"
# Root is fine here; lintian only reads the package.
lintian_out=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) ||
  fail "lintian: errors or warnings:"$'\n'"$lintian_out"
[ -z "$lintian_out" ] || echo "$lintian_out"

if [ "$failures" -ne 0 ]; then
  echo "check-install: $failures check(s) failed" >&2
  exit 1
fi
echo "check-install: all checks passed"
