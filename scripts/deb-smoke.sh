#!/usr/bin/env bash
# Builds the Debian package, installs it with apt and starts the installed program under Xvfb:
#
#   scripts/deb-smoke.sh [--purge-build-deps]
#
# With --purge-build-deps (for a throw-away machine only, e.g. ../shared/tools/fresh-machine-test
# "scripts/deb-smoke.sh --purge-build-deps"), every package scripts/setup-deps.sh installed is
# purged again before the package is installed, so that the package's own dependencies must
# bring everything the program needs.
set -euo pipefail
cd "$(dirname "$0")/.."
purge=0
[[ ${1:-} == --purge-build-deps ]] && purge=1
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
apt_get() {
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        -o Acquire::Retries=3 -y -q --no-install-recommends "$@"
}

scripts/setup-deps.sh
build=${VL_DEB_BUILD_DIR:-build-deb}
jobs=${VL_JOBS:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_BUILD_TESTS=OFF \
    -DVL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && cpack -G DEB)
deb=$(ls "$PWD/$build"/virandole_*.deb | head -1)
dpkg-deb -f "$deb" Package Version Depends

if [[ $purge == 1 ]]; then
    # The build's packages, as setup-deps.sh lists them, and what came with them.
    # shellcheck disable=SC1090
    source <(sed -n '/^packages=(/,/^)/p' scripts/setup-deps.sh)
    installed=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" && installed+=("$p")
    done
    apt_get purge --autoremove "${installed[@]}" >/dev/null
    echo "purged the build's packages: ${#installed[@]}"
fi

apt_get install "$deb"
# Only for the start below: a virtual display.
apt_get install xvfb xauth >/dev/null

work=$(mktemp -d /tmp/vl_deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work
# The first-start configuration wizard is answered by a user, not by this script.
mkdir -p "$XDG_CONFIG_HOME/Halvaro"
printf '[5.0]\nConfigWizard=FALSE\n' >"$XDG_CONFIG_HOME/Halvaro/Virandole Lumen.ini"
missing=$(ldd /usr/bin/virandole /usr/bin/virandole-tool | grep "not found" || true)
[[ -z $missing ]] || { echo "libraries not found: $missing" >&2; exit 1; }
/usr/bin/virandole-tool --help | head -3
# The built-in synthesizer with the soundfont the package depends on.
/usr/bin/virandole-tool play test --render "$work/test.wav"
[[ -s $work/test.wav ]] || { echo "no sound rendered" >&2; exit 1; }

printf 'wait-menu\nlog-window\nkey F1\nlog-help installed\nclose-help\nclose\n' >script.txt
QT_QPA_PLATFORM=xcb timeout 180 xvfb-run -a -s '-screen 0 1280x900x24' \
    /usr/bin/virandole --test-script "$work/script.txt" --test-log "$work/log.jsonl"
cat log.jsonl
grep -q '"window":"Virandole Lumen' log.jsonl
grep -q '"help":"exercise-menu.html"' log.jsonl
! grep -q '"error"' log.jsonl
echo "deb smoke: $(basename "$deb") installed with apt, the program started under Xvfb, showed its menu and help, and closed"
