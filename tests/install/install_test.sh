#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that it is a usable installation:
#   tests/install/install_test.sh BUILD_DIR
# The validators and Xvfb are part of the project's packages (scripts/setup-deps.sh); a missing
# one fails the test.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/vl_install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in desktop-file-validate appstreamcli xvfb-run; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-deps.sh installs it)"
done

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

id=org.halvaro.VirandoleLumen
data=$prefix/share/virandole
for f in bin/virandole bin/virandole-tool; do
    [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for f in Language/English.lan Language/Stdtut_English.tut Language/Jzztut_English.tut \
         Media/Correct.wav Media/Wrong.wav help/English/index.html help/English/exercise-menu.html \
         soundfonts; do
    [ -f "$data/$f" ] || fail "share/virandole/$f is not installed"
    [ ! -L "$data/$f" ] || fail "share/virandole/$f is a link, not a file"
done
# Every page of the sources is installed.
for page in "$(dirname "$0")"/../../help/English/*.html; do
    [ -f "$data/help/English/$(basename "$page")" ] || fail "help page $(basename "$page") missing"
done
[ -f "$prefix/share/applications/$id.desktop" ] || fail "no desktop file"
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "no AppStream metainfo"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
for size in 16 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    # A PNG of that size: width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
# Nothing of the build or source tree leaks into the installation.
if grep -rl --exclude='*.tut' -e "$build" "$data" "$prefix/share/applications" \
        "$prefix/share/metainfo" >/dev/null 2>&1; then
    fail "the installation names the build folder"
fi

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# The installed programs, started from a folder outside the trees with a home of their own.
cd "$work"
mkdir -p home
# The first-start configuration wizard is answered by a user, not by this script.
mkdir -p home/.config/Halvaro
printf '[5.0]\nConfigWizard=FALSE\n' >"home/.config/Halvaro/Virandole Lumen.ini"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/data \
       XDG_RUNTIME_DIR=$work/home
"$prefix/bin/virandole-tool" --help >"$work/tool.txt" 2>&1 || { cat "$work/tool.txt"; fail "virandole-tool --help"; }
grep -q "course" "$work/tool.txt" || fail "virandole-tool --help lists no commands"
"$prefix/bin/virandole-tool" course show "$data/Language/Stdtut_English.tut" >/dev/null \
    || fail "the installed tool cannot read the installed course"

printf 'wait-menu\nlog-window\nkey F1\nlog-help installed\nclose-help\nclose\n' >script.txt
QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s '-screen 0 1280x900x24' \
    "$prefix/bin/virandole" --test-script "$work/script.txt" --test-log "$work/log.jsonl" \
    >"$work/program.txt" 2>&1 || { cat "$work/program.txt" "$work/log.jsonl" 2>/dev/null; fail "the installed program did not start and close"; }
cat "$work/log.jsonl"
grep -q '"error"' "$work/log.jsonl" && fail "the script of the installed program stopped"
grep -q '"window"' "$work/log.jsonl" || fail "the installed program showed no exercise menu"
grep -q '"help":"exercise-menu.html"' "$work/log.jsonl" || fail "the installed help pages did not open"
# The program took its texts from the installed language file: the window has its title.
grep -q '"window":"Virandole Lumen' "$work/log.jsonl" || fail "unexpected window title"
# The program takes its data from beside its own bin folder: without the installed help pages
# it says that they are missing (and never falls back on the source tree's).
mv "$data/help" "$work/help-away"
printf 'wait-menu\nkey F1\nlog-help missing\nclose\n' >script2.txt
QT_QPA_PLATFORM=xcb timeout 120 xvfb-run -a -s '-screen 0 1280x900x24' \
    "$prefix/bin/virandole" --test-script "$work/script2.txt" --test-log "$work/log2.jsonl" \
    >"$work/program2.txt" 2>&1 || { cat "$work/program2.txt"; fail "the program without help did not close"; }
mv "$work/help-away" "$data/help"
cat "$work/log2.jsonl"
grep -q '"help":""' "$work/log2.jsonl" || fail "help pages were found elsewhere than in the installation"
grep -q 'not installed' "$work/log2.jsonl" || fail "no message that the help pages are missing"
echo "installation in $prefix: layout, validators and start OK"
