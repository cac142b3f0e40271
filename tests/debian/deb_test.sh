#!/usr/bin/env bash
# The Debian package end to end: made by the brindle_deb target, checked by lintian, its files
# compared with packaging/layout.sh's list and with the install layout itself, installed with
# apt-get, samples/Hello.class decompiled by the installed brindle as an unprivileged user (to
# whom /usr/lib/brindle is read-only), then removed, leaving nothing of it behind. Installing
# needs root (sudo otherwise). A brindle package installed before is removed first; the
# package is removed at the end, also when a check fails.
#
#   bash tests/debian/deb_test.sh [build folder, default build/linux]
set -uo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source_root/build/linux}" && pwd)
sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

failed=0 passed=0
check() {  # name, then a command that must succeed; fails as the command does
  local name=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $name"; failed=$((failed + 1)); return 1; fi
}
fail() { echo "FAILED: $*"; echo "$passed passed, $((failed + 1)) failed"; exit 1; }

work=$(mktemp -d)
chmod 0755 "$work"  # apt reads the package as its own unprivileged user
remove_package() {
  if dpkg-query -W -f='${Status}' brindle 2>/dev/null | grep -q 'installed\|config-files'; then
    "${sudo[@]}" apt-get purge -y -qq brindle >"$work/purge.log" 2>&1 || cat "$work/purge.log"
  fi
}
cleanup() {
  remove_package
  rm -rf "$work"
}
trap cleanup EXIT
remove_package

cmake --build "$build" --target brindle_deb >"$work/build.log" 2>&1 \
  || { cat "$work/build.log"; fail "cmake --build $build --target brindle_deb"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/brindle_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"
cp "$deb" "$work/"
deb=$work/$(basename "$deb")

echo "-- lintian"
lintian --tag-display-limit 0 --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root'
check "lintian reports no error and no warning" test "${PIPESTATUS[0]}" -eq 0

echo "-- contents"
source "$source_root/packaging/layout.sh"
# Every path in the package, without "./" and a folder's trailing "/" (a link's target cut off).
dpkg-deb -c "$deb" | awk '{print $6}' | sed -e 's|^\./||' -e 's|/$||' | grep -v '^$' | sort >"$work/contents"
program=usr/lib/brindle
missing=$( { brindle_layout_files linux | sed "s|^|$program/|"; brindle_layout_files deb; } | sort | comm -23 - "$work/contents")
check "the package holds every file the layout lists${missing:+ (missing: $missing)}" test -z "$missing"
# The program folder is the install layout as it is; outside it only what the list names and
# the folders that hold it.
cmake --install "$build" --prefix "$work/layout" >/dev/null
(cd "$work/layout" && find . -mindepth 1 -printf "$program/%P\n") | sort >"$work/layout.list"
check "its program folder is exactly what cmake --install lays out" \
  diff <(grep "^$program/" "$work/contents") "$work/layout.list"
brindle_layout_files deb | while read -r file; do
  while [[ $file == */* ]]; do echo "$file"; file=${file%/*}; done; echo "$file"
done | sort -u >"$work/outside.list"
printf '%s\n' usr usr/lib "$program" >>"$work/outside.list"
check "outside the program folder it holds only the listed files" \
  diff <(grep -v "^$program/" "$work/contents") <(sort -u "$work/outside.list")
check "every file belongs to root" test -z "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
check "brindle and typebind on PATH are links into the program folder" \
  test "$(dpkg-deb -c "$deb" | awk '$1 ~ /^l/ {print $6, $8}')" = \
       "$(printf './usr/bin/brindle ../lib/brindle/brindle\n./usr/bin/typebind ../lib/brindle/typebind')"

echo "-- installing"
# The package's folders that are not there yet: its removal takes them away again.
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ {print $6}' | sed -e 's|^\.||' -e 's|/$||' | grep -v '^$' |
  while read -r folder; do [[ -e $folder ]] || echo "$folder"; done >"$work/new-folders"
"${sudo[@]}" apt-get install -y -qq "$deb" >"$work/install.log" 2>&1
check "apt-get installs the package" test $? -eq 0 || cat "$work/install.log"
check "it is installed" bash -c "dpkg-query -W -f='\${Status}' brindle | grep -qx 'install ok installed'"
dpkg -L brindle | sort >"$work/installed"
# (The type's name stays that of freedesktop.org's own package, which is read after it.)
check "class files get its icon in the MIME database and open in it by the desktop database" \
  bash -c 'grep -q "<icon name=\"brindle-classfile\"/>" /usr/share/mime/application/x-java.xml &&
           grep -q "^application/x-java=.*CoolBrindle.desktop" /usr/share/applications/mimeinfo.cache'
check "the icon cache names the class-file icon" \
  grep -q brindle-classfile /usr/share/icons/hicolor/icon-theme.cache

echo "-- Hello.class, decompiled by the installed brindle as user nobody"
home=$work/home
install -d -o 65534 -g 65534 -m 0700 "$home"
cp "$source_root/samples/Hello.class" "$work/Hello.class"
chmod 0644 "$work/Hello.class"
# The viewer: a recording fake that keeps what it was asked to show.
cat >"$work/viewer" <<'VIEWER'
#!/bin/sh
cp "$1" "$HOME/viewed.java.part" && mv "$HOME/viewed.java.part" "$HOME/viewed.java"
VIEWER
chmod 0755 "$work/viewer"
as_nobody() {  # in a PID namespace of its own, so that no service it starts outlives it
  "${sudo[@]}" unshare --pid --fork --kill-child \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    env -i HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_RUNTIME_DIR="$home/run" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
as_nobody sh -c 'mkdir -m 0700 "$XDG_RUNTIME_DIR" && mkdir -p "$XDG_CONFIG_HOME/brindle" &&
  printf "%s\r\n" "$1" >"$XDG_CONFIG_HOME/brindle/ShellApp.ini" &&
  printf "%s\r\n" "$HOME/out" >"$XDG_CONFIG_HOME/brindle/CodeOut.ini"' sh "$work/viewer"
check "the program folder is read-only to the user" as_nobody sh -c '! test -w /usr/lib/brindle'
# brindle does not wait for its viewer: the namespace's first process waits for what it kept.
as_nobody sh -c 'brindle "$1"; status=$?
  i=0; while [ ! -f "$HOME/viewed.java" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  exit $status' sh "$work/Hello.class" >"$work/brindle.log" 2>&1
check "brindle Hello.class ends with status 0" test $? -eq 0 || cat "$work/brindle.log"
check "the source is in the output folder" grep -qs 'public class Hello' "$home/out/Hello.java"
check "the viewer was given the source" cmp -s "$home/out/Hello.java" "$home/viewed.java"
as_nobody typebind
check "typebind registers the installed brindle for the user" \
  test "$(readlink "$home/data/CoolBrindle/brindle")" = /usr/lib/brindle/brindle
check "the program folder holds only the package's files, unchanged" \
  bash -c 'diff <(find /usr/lib/brindle | sort) <(grep "^/usr/lib/brindle" "$1") &&
           cd / && md5sum --quiet -c /var/lib/dpkg/info/brindle.md5sums' _ "$work/installed"

echo "-- removing"
"${sudo[@]}" apt-get remove -y -qq brindle >"$work/remove.log" 2>&1
check "apt-get removes the package" test $? -eq 0 || cat "$work/remove.log"
status=$(dpkg-query -W -f='${db:Status-Status}' brindle 2>/dev/null)
check "nothing is left to purge (status: ${status:-unknown})" \
  test "$status" = "" -o "$status" = not-installed
left=$(while read -r path; do [[ -e $path || -L $path ]] && [[ ! -d $path ]] && echo "$path"; done <"$work/installed")
check "no file of the package is left${left:+: $left}" test -z "$left"
left=$(while read -r folder; do [[ -e $folder ]] && echo "$folder"; done <"$work/new-folders")
check "no folder it brought is left${left:+: $left}" test -z "$left"
check "the program folder was among them" grep -qx /usr/lib/brindle "$work/new-folders"
check "the MIME and desktop databases no longer name it" \
  bash -c '! grep -q brindle-classfile /usr/share/mime/application/x-java.xml &&
           ! grep -q CoolBrindle /usr/share/applications/mimeinfo.cache'
check "the icon cache no longer names its icons" \
  bash -c '! grep -q brindle-classfile /usr/share/icons/hicolor/icon-theme.cache'

echo "$passed passed, $failed failed"
((failed == 0))
