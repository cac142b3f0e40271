#!/usr/bin/env bash
# Takes docs/brindle-windows.png: the real Brindle.exe under Wine on a virtual X screen, after a
# small batch over a few class files with the recording fake engine; and the same on displays
# of 100 %, 150 % and 200 % (Wine's LogPixels 96, 144 and 192, set before the program starts)
# beside it: docs/brindle-windows-96dpi.png, -144dpi.png and -192dpi.png.
# Runs in a throw-away Wine prefix with a Chinese locale; needs a built Windows tree.
#
#   bash scripts/screenshot-windows.sh [build folder] [picture]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/windows}")
picture=$(realpath -m "${2:-$root/docs/brindle-windows.png}")

cmake --build "$build" --target brindle fake_engine win32_window_driver

work=$(mktemp -d /tmp/brindle-shot.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=zh_CN.UTF-8
wineboot -i >/dev/null 2>&1
# A Wine desktop of the screen's size: Wine then draws the frames and captions itself, which no
# window manager does on the bare X screen. At 200 % the window is some 1500 x 1100 pixels.
screen=2560x1600
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d $screen /f >/dev/null 2>&1
wineserver -w

# The program folder, the engine in the Windows folder, and a source tree at the default
# source folder C:\Tarnwick\Servlets.
prog=$WINEPREFIX/drive_c/Brindle
mkdir -p "$prog"
cp "$build/frontend/app/Brindle.exe" "$prog/"
cp "$build/tests/fakes/fake_engine.exe" "$WINEPREFIX/drive_c/windows/Jad.exe"
src=$WINEPREFIX/drive_c/Tarnwick/Servlets
mkdir -p "$src/com/example/util" "$src/org/demo"
for file in Hello.class com/example/App.class com/example/Main.class \
            'com/example/util/Strings.class' 'com/example/util/Strings$Cache.class' \
            org/demo/Servlet.class org/demo/readme.txt; do
  printf 'class' > "$src/$file"
done

export PROG=$prog PICTURE=$picture DRIVER=$build/tests/win32/win32_window_driver.exe
xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '
  set -euo pipefail
  for dpi in 96 144 192; do
    # Read by each program as it starts; the server is ended after each picture, so the Wine
    # desktop starts anew at the same DPI too.
    wine reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null 2>&1
    wineserver -w
    wine "$PROG/Brindle.exe" &
    read -r x y width height < <(wine "$DRIVER" | tr -d "\r")
    sleep 1
    import -window root -crop "${width}x${height}+${x}+${y}" +repage "${PICTURE%.png}-${dpi}dpi.png"
    wineserver -k || true
    wineserver -w
    echo "wrote ${PICTURE%.png}-${dpi}dpi.png"
  done
  cp "${PICTURE%.png}-96dpi.png" "$PICTURE"
'
echo "wrote $picture"
