#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vardelo need.
# Packages already present are left alone; sudo is used only when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libjpeg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fontconfig
  poppler-utils
  # a second PDF reader for the tests of roll-paper templates (mutool)
  mupdf-tools
  libdxflib-dev
  # the rib DXF checked by programs that read it: ezdxf's audit, LibreCAD
  python3-ezdxf librecad
  desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev
  # make package (dpkg-shlibdeps runs file) and make install-check
  file lintian libfile-mimeinfo-perl xdg-utils man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
