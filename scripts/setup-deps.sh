#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Usage: scripts/setup-deps.sh [--with-extras] [--with-clang]
#   --with-extras  also installs the larger FluidR3 GM soundfont (better sound).
#   --with-clang   also installs clang, its sanitizer and libFuzzer runtimes and clang-format
#                  (the sanitizer, fuzz and format checks that .ci/run makes).
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # Qt 6: widgets, SVG, print support
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  # plots of the results; Debian's Qt Charts package leaves out the OpenGL headers it needs
  qt6-charts-dev libqt6opengl6-dev
  # built-in synthesizer and its General MIDI soundfont
  libfluidsynth-dev timgm6mb-soundfont
  # MIDI devices, mixer, audio capture; name the JACK 2 headers so apt keeps jackd2
  libasound2-dev portaudio19-dev libjack-jackd2-dev libpulse-dev
  # archives, checksums
  libzip-dev zlib1g-dev
  # the desktop's mail client for sending an exported user (xdg-email)
  xdg-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # running under a virtual display, screenshots
  xvfb xauth x11-apps
  # music glyphs
  fonts-freefont-ttf fontconfig
  # sound checks in tests
  sox
  # the text and pictures of PDF reports in tests
  poppler-utils
  # Qt's own standard buttons and dialogs in the program's languages
  qt6-translations-l10n
  # the installation's checks and the Debian package (dpkg-shlibdeps, file)
  desktop-file-utils appstream dpkg-dev file
)
for arg in "$@"; do
  case "$arg" in
    --with-extras) packages+=(fluid-soundfont-gm) ;;
    --with-clang) packages+=(clang libclang-rt-14-dev clang-format) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "error: packages missing (${missing[*]}) and neither root nor sudo available" >&2
    exit 2
  fi
fi
apt_opts=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3 -y -q --no-install-recommends)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 -q update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_opts[@]}" install "${missing[@]}"
