#!/usr/bin/env bash
# The installed program on the whole road, in a real window.
#   onXServer.sh bash installed_program.sh <build-dir>
# Installs the build into a temporary prefix and makes the installation
# read-only, as a system folder is; its menu entry, metadata and the trace
# file's MIME type must validate. Started from its menu entry's Exec line
# with a drawing, the program prepares the picture, is calibrated, traces a
# line and exports it; paint.bmp and the recovery file must be in the
# per-user folder and nothing may be written into the installation. After a
# kill the next start offers the recovery, and the restored trace exports the
# same DXF. Run as root, the program runs as "nobody", for whom the
# read-only installation is truly read-only.
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail

build=$(cd "$1" && pwd)
appId=org.quorline.Quorline

for tool in xdotool desktop-file-validate appstreamcli update-mime-database; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
chmod 755 "$work"
prefix=$work/prefix
userHome=$work/home
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if command -v import >/dev/null; then
        import -window root "$build/installed_program_failure.png" 2>/dev/null || true
        echo "screen: $build/installed_program_failure.png" >&2
    fi
    [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2
    exit 1
}

# The installation and what validates its menu entry and metadata.
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/$appId.desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$appId.metainfo.xml" >/dev/null ||
    fail "the AppStream metadata does not validate"
for file in bin/quorline share/quorline/help_q.html share/quorline/test.bmp \
    share/icons/hicolor/scalable/apps/$appId.svg share/icons/hicolor/48x48/apps/$appId.png \
    share/icons/hicolor/256x256/apps/$appId.png share/man/man1/quorline.1.gz share/mime/packages/$appId.xml; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
# The trace file's type: shared-mime-info takes the definition, knows
# *.quorline by it, and the menu entry opens it.
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" 2>"$work/mime.log" && ! [ -s "$work/mime.log" ] ||
    fail "shared-mime-info refuses the trace file's type: $(cat "$work/mime.log")"
grep -qx 'application/x-quorline-trace:\*\.quorline' <(cut -d: -f2- "$prefix/share/mime/globs2") ||
    fail "*.quorline is not registered"
grep -q '^MimeType=.*application/x-quorline-trace;' "$prefix/share/applications/$appId.desktop" ||
    fail "the menu entry does not open trace files"
chmod -R a-w "$prefix"
touch "$work/installed"

# A fresh person: settings of their own, the recovery file written every
# second press.
mkdir -p "$userHome/.config"
printf '[jouken]\nlogTiming=1\n' >"$userHome/.config/Quorlinetracker.ini"
cp "$prefix/share/quorline/test.bmp" "$work/drawing.bmp"
runAs=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$userHome"
    chmod 777 "$work"
    runAs=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
perUser=$userHome/.local/share/Quorlinetracker

execLine=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$appId.desktop")
start() {
    local command=${execLine//%f/$1}
    # shellcheck disable=SC2086
    "${runAs[@]}" env -i HOME="$userHome" DISPLAY="$DISPLAY" PATH="$prefix/bin:/usr/bin:/bin" LANG=C.UTF-8 \
        QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        $command >"$work/program.log" 2>&1 &
    program=$!
    pids+=("$program")
}

# The first visible window whose title is exactly $1, within $2 seconds.
# Searched again and again rather than with --sync: a window that closes
# while xdotool looks at it ends a synced search at once, with nothing found.
window() {
    local deadline=$((SECONDS + ${2:-60})) found
    while [ "$SECONDS" -lt "$deadline" ]; do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits for the box titled $1, presses $2 in it and waits until it is gone.
answer() {
    local box
    box=$(window "$1" 120) || true
    [ -n "$box" ] || fail "no box titled '$1'"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    sleep 0.3
    xdotool key "$2"
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the box titled '$1' stayed open"
}

# Types the whole path $2 into the file dialog titled $1.
saveAs() {
    local dialog
    dialog=$(window "$1") || true
    [ -n "$dialog" ] || fail "no dialog titled '$1'"
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
}

# Types $2 into the input box titled $1 and accepts it.
typeInto() {
    local box
    box=$(window "$1") || true
    [ -n "$box" ] || fail "no input box titled '$1'"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    sleep 0.3
    xdotool type "$2"
    xdotool key Return
}

mainWindow() {
    main=$(window "クオーライン" 120) || true
    [ -n "$main" ] || fail "the main window did not open"
}

click() {
    xdotool mousemove --window "$main" "$1" "$2" click 1
    sleep 0.3
}

menuKeys() {
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key "$@"
    sleep 0.5
}

# The menu takes no keys while a picture is still being prepared (a restore
# under the sanitizers is slow): the command is tried again until its dialog opens.
exportDxf() {
    for _ in $(seq 12); do
        menuKeys alt+f o
        [ -n "$(window "名前を付けて保存" 5)" ] && break
        xdotool key Escape
    done
    saveAs "名前を付けて保存" "$1"
    answer "完了" Return
    [ -s "$1" ] || fail "no DXF file $1"
}

# The first start with a drawing: the maximum zoom is probed on the
# delivered test.bmp, then the drawing is prepared and calibrated.
start "$work/drawing.bmp"
mainWindow
answer "設定完了" Return
answer "Ｘ方向の測定" Return
click 150 250
answer "Ｘ方向の測定" Return
click 450 250
answer "確認" Return
typeInto "スケール設定" "100"
answer "Y方向の測定" Return
answer "スケール設定終了" Return

# A line, confirmed, then two more points so that the file holds it.
menuKeys l
click 150 300
click 450 350
menuKeys Return
click 200 220
click 300 220
exportDxf "$work/before.dxf"
grep -q "^LINE" "$work/before.dxf" || fail "the exported DXF holds no line"

[ -s "$perUser/paint.bmp" ] || fail "paint.bmp is not in the per-user folder"
[ -s "$perUser/Backimage.log" ] || fail "the recovery file is not in the per-user folder"
[ "$(ls -A "$prefix/bin")" = "quorline" ] || fail "files beside the executable: $(ls -A "$prefix/bin")"
written=$(find "$prefix" -newer "$work/installed")
[ -z "$written" ] || fail "written into the installation: $written"

# A crash, and the next start offers the recovery from the per-user folder.
kill -9 "$program"
wait "$program" 2>/dev/null || true
start ""
answer "ログファイルが見つかりました" Return
mainWindow
exportDxf "$work/after.dxf"
cmp -s "$work/before.dxf" "$work/after.dxf" || fail "the restored trace exports another DXF"

# A normal end removes the recovery file.
menuKeys alt+f q
answer "確認" Return
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program did not end"
[ ! -e "$perUser/Backimage.log" ] || fail "the recovery file is left after a normal end"
written=$(find "$prefix" -newer "$work/installed")
[ -z "$written" ] || fail "written into the installation: $written"
echo "installed program: prepared, recovered and ended in $perUser"
