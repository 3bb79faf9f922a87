#!/bin/bash
# The packages make package makes, installed and used as a user would.
#
#   package_test.sh deb | zip
#
# Environment: PACKAGE_DIR (the release build, which holds the .deb), MINGW_DIR (the mingw build,
# which holds the zip), VERSION (the project's), HEADLESS (the tested build's headless program),
# WORK (a scratch folder), WINEPREFIX (for the zip). Without the package the test is skipped
# (status 77), unless DUSKLIN_REQUIRE_ALL_TESTS is set, as make test does: then it fails.
set -u

CASE=$1
fail() {
    echo "FAIL (package $CASE): $*" >&2
    exit 1
}
missing() {
    [ -n "${DUSKLIN_REQUIRE_ALL_TESTS:-}" ] && fail "$1 is missing: build it with 'make package'"
    echo "SKIP: $1 is missing (make package)"
    exit 77
}

rm -rf "$WORK" && mkdir -p "$WORK" || fail "cannot make $WORK"
cd "$WORK" || exit 1

# has FILE PATTERN WHAT: FILE must hold a line matching the extended regular expression.
has() { grep -Eq "$2" "$1" || fail "$3: no /$2/ in $(cat "$1")"; }

case_deb() {
    local arch debs
    arch=$(dpkg --print-architecture)
    debs=("$PACKAGE_DIR"/dusklin_*_"$arch".deb)
    [ -f "${debs[0]}" ] || missing "$PACKAGE_DIR/dusklin_${VERSION}_$arch.deb"
    [ ${#debs[@]} = 1 ] || fail "more than one package: ${debs[*]}"
    local deb=${debs[0]}
    [ "$(basename "$deb")" = "dusklin_${VERSION}_$arch.deb" ] || fail "the package is $(basename "$deb")"

    # The control fields, and dependencies that dpkg-shlibdeps found in the programs.
    dpkg-deb --info "$deb" >info.txt || fail "dpkg-deb --info failed"
    has info.txt "^ Package: dusklin$" "the package's name"
    has info.txt "^ Version: $VERSION$" "the version"
    has info.txt "^ Architecture: $arch$" "the architecture"
    has info.txt "^ Section: games$" "the section"
    has info.txt "^ Maintainer: .+ <[^ ]+@[^ ]+>$" "the maintainer"
    has info.txt "^ Description: .+" "the description"
    local library
    for library in libc6 libsdl2-2.0-0 libpng16-16 libstdc\\+\\+6 libx11-6; do
        has info.txt "^ Depends: (.*, )?$library( |,|$)" "the dependencies"
    done

    # Unpacked into a root of its own: every file where a desktop looks for it.
    dpkg -x "$deb" root || fail "dpkg -x failed"
    local usr=root/usr path size
    for path in games/dusklin games/dusklin-headless games/dusklin-tty share/applications/dusklin.desktop \
        share/doc/dusklin/README.md share/doc/dusklin/copyright share/doc/dusklin/changelog.gz; do
        [ -f "$usr/$path" ] || fail "no /usr/$path in the package"
    done
    for size in 16 32 48 64 128 256; do
        path=$usr/share/icons/hicolor/${size}x$size/apps/dusklin.png
        [ "$(identify -format '%m %wx%h' "$path" 2>&1)" = "PNG ${size}x$size" ] ||
            fail "the $size px icon: $(identify "$path" 2>&1)"
    done
    # The icons are one picture at every size: the 16 px one scaled up, pixel for pixel.
    convert "$usr/share/icons/hicolor/16x16/apps/dusklin.png" -filter point -resize 256x256 big.png &&
        [ "$(compare -metric AE big.png "$usr/share/icons/hicolor/256x256/apps/dusklin.png" null: 2>&1)" = 0 ] ||
        fail "the 256 px icon is not the 16 px one scaled up"
    [ "$(identify -format '%k' "$usr/share/icons/hicolor/16x16/apps/dusklin.png")" -gt 1 ] || fail "the icon is blank"
    has "$usr/share/applications/dusklin.desktop" "^Exec=dusklin$" "the desktop entry"
    has "$usr/share/applications/dusklin.desktop" "^Icon=dusklin$" "the desktop entry"
    has "$usr/share/doc/dusklin/copyright" "MIT License" "the copyright file"
    has "$usr/share/doc/dusklin/copyright" "SIL OPEN FONT LICENSE" "the copyright file"

    # A manual page for each program, made from its --help.
    local program
    for program in dusklin dusklin-headless dusklin-tty; do
        path=$usr/share/man/man6/$program.6.gz
        [ -f "$path" ] || fail "no manual page for $program"
        zcat "$path" >"$program.6" || fail "$path is no gzip file"
        has "$program.6" "^\\.TH ${program^^} \"6\"" "the manual page of $program"
        has "$program.6" "help" "the manual page of $program"
    done
    has dusklin.6 "continue" "the manual page of dusklin"
    has dusklin.6 "~/.local/share/dusklin/recordings" "the manual page of dusklin"

    lintian --fail-on error "$deb" >lintian.txt 2>&1 || fail "lintian: $(grep -v 'root privileges' lintian.txt)"
    ! grep -q '^E: ' lintian.txt || fail "lintian: $(cat lintian.txt)"

    # The installed programs, run from where the package put them.
    export XDG_DATA_HOME=$WORK/data
    for program in dusklin dusklin-headless dusklin-tty; do
        "$usr/games/$program" --help >help.txt 2>&1 || fail "$program --help failed: $(cat help.txt)"
        has help.txt "^usage: $program " "$program --help"
        [ "$("$usr/games/$program" --version)" = "$program $VERSION" ] || fail "$program --version"
    done
    # A replay of the installed headless program ends where the tested build's ends.
    local keys="DOWN DOWN NEXT NEXT RIGHT SPACE CLEAR Ctrl+D UP UP PRIOR F1 F1 LEFT"
    "$HEADLESS" --seed 1234 --keys "$keys" --write-log run.log --state tested.json >out.txt 2>&1 ||
        fail "the tested headless program failed: $(cat out.txt)"
    "$usr/games/dusklin-headless" run.log --state installed.json >out.txt 2>&1 ||
        fail "the installed headless program failed: $(cat out.txt)"
    cmp -s tested.json installed.json || fail "the installed replay ends elsewhere: $(diff tested.json installed.json | head)"
}

case_zip() {
    local zip=$MINGW_DIR/dusklin-$VERSION-windows.zip
    [ -f "$zip" ] || missing "$zip"
    local top=dusklin-$VERSION-windows
    unzip -Z1 "$zip" | sort >names.txt || fail "unzip cannot read $zip"
    printf '%s\n' "$top/LICENSE" "$top/README.md" "$top/TERMINUS-OFL.txt" "$top/dusklin.exe" | sort >expected.txt
    diff expected.txt names.txt >names.diff || fail "the zip holds: $(cat names.txt)"
    unzip -q "$zip" || fail "unzip failed"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    timeout 120 wine "$top/dusklin.exe" --help >help.txt 2>&1 || fail "dusklin.exe --help failed: $(cat help.txt)"
    # The Wine server of this display-less run must be gone before a Wine test with a display.
    wineserver -w
    has help.txt "^usage: dusklin " "dusklin.exe --help"
}

case "$CASE" in
deb) case_deb ;;
zip) case_zip ;;
*) fail "unknown case $CASE" ;;
esac
echo "ok (package $CASE)"
