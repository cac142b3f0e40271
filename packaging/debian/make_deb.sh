#!/usr/bin/env bash
# Makes the Debian package from the Linux install layout; the brindle_deb target runs it with:
#   BUILD         the build folder, laid out with `cmake --install --strip` into the program
#                 folder
#   WORK          a folder of its own for the package's tree (emptied first)
#   OUT           the .deb to write
#   PACKAGE, VERSION, ARCHITECTURE
#   PROGRAM_DIR   the program folder inside the package (usr/lib/brindle)
#   LINKS         the programs of the program folder that get a link in /usr/bin, the
#                 front-end first: the desktop entry starts it
#   XDG_FILES     the program that writes the desktop entry and the MIME package
#   APP_ICON      "<file in the program folder>:<icon-theme name>" of the program's icon
#   TYPE_ICON     the same for the class-file icon
#   DEPENDS       what the programs need besides the shared libraries dpkg-shlibdeps finds
#   RECOMMENDS    what makes them better
#   SOURCE        this folder: control.in, copyright, changelog, lintian-overrides, the manual
#                 pages
# No maintainer scripts: Debian's triggers of shared-mime-info, desktop-file-utils and the
# icon-theme cache update their databases when the package's files come and go.
set -euo pipefail
for name in BUILD WORK OUT PACKAGE VERSION ARCHITECTURE PROGRAM_DIR LINKS XDG_FILES APP_ICON \
            TYPE_ICON DEPENDS SOURCE; do
  [[ -n ${!name:-} ]] || { echo "make_deb.sh: $name is not set" >&2; exit 1; }
done

changelog_version=$(dpkg-parsechangelog -l "$SOURCE/changelog" -S Version)
if [[ $changelog_version != "$VERSION" ]]; then
  echo "packaging/debian/changelog is at $changelog_version, the project at $VERSION:" \
       "add an entry for $VERSION" >&2
  exit 1
fi

rm -rf "$WORK"
root=$WORK/root
program=$root/$PROGRAM_DIR
mkdir -p "$program"
cmake --install "$BUILD" --prefix "$program" --strip >/dev/null

# The programs on PATH: relative links, so that the tree means the same wherever it lies.
mkdir -p "$root/usr/bin"
up=$(realpath -m --relative-to=/usr/bin "/$PROGRAM_DIR")
for name in $LINKS; do
  [[ -x $program/$name ]] || { echo "make_deb.sh: $PROGRAM_DIR/$name is not a program" >&2; exit 1; }
  ln -s "$up/$name" "$root/usr/bin/$name"
done

share=$root/usr/share
app_icon=${APP_ICON#*:} type_icon=${TYPE_ICON#*:}
"$XDG_FILES" "$share" "/usr/bin/${LINKS%% *}" "$app_icon" "$type_icon"

# The icons in the theme's folder for their size, read from the PNG header.
install_icon() {  # file in the program folder, icon-theme context, icon name
  local file=$program/$1
  [[ $(od -An -N8 -tx1 "$file") == " 89 50 4e 47 0d 0a 1a 0a" ]] \
    || { echo "make_deb.sh: $PROGRAM_DIR/$1 is not a PNG image" >&2; exit 1; }
  local size
  size=$(od -An -j16 -N8 -tu1 "$file" |
         awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8}')
  install -D -m 644 "$file" "$share/icons/hicolor/$size/$2/$3.png"
}
install_icon "${APP_ICON%%:*}" apps "$app_icon"
install_icon "${TYPE_ICON%%:*}" mimetypes "$type_icon"

doc=$share/doc/$PACKAGE
install -D -m 644 "$SOURCE/copyright" "$doc/copyright"
gzip -9n <"$SOURCE/changelog" >"$doc/changelog.gz"
install -D -m 644 "$SOURCE/lintian-overrides" "$share/lintian/overrides/$PACKAGE"
mkdir -p "$share/man/man1"
for page in "$SOURCE"/*.1; do
  gzip -9n <"$page" >"$share/man/man1/$(basename "$page").gz"
done

# Folders and programs 0755, every other file 0644, whatever the umask made of them.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -perm /111 -exec chmod 0755 {} +
find "$root" -type f ! -perm /111 -exec chmod 0644 {} +

# The shared libraries of every ELF file, as Debian's shlibs files name their packages.
elf=()
while IFS= read -r -d '' file; do
  [[ $(od -An -N4 -tx1 "$file") == " 7f 45 4c 46" ]] && elf+=("$file")
done < <(find "$root" -type f -print0)
mkdir -p "$WORK/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$PACKAGE" "$PACKAGE" >"$WORK/debian/control"
shlibs=$(cd "$WORK" && dpkg-shlibdeps -O "${elf[@]}" 2>"$WORK/shlibdeps.log") \
  || { cat "$WORK/shlibdeps.log" >&2; exit 1; }
shlibs=${shlibs#shlibs:Depends=}

mkdir -m 0755 "$root/DEBIAN"
installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
control=$(<"$SOURCE/control.in")
for field in PACKAGE VERSION ARCHITECTURE INSTALLED_SIZE DEPENDS RECOMMENDS; do
  case $field in
    INSTALLED_SIZE) value=$installed_size ;;
    DEPENDS) value="$shlibs, $DEPENDS" ;;
    *) value=${!field:-} ;;
  esac
  control=${control//"@$field@"/"$value"}
done
grep -v '^Recommends: *$' <<<"$control" >"$root/DEBIAN/control"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum) \
  >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

rm -f "$OUT.partial"
dpkg-deb --root-owner-group -Zxz --build "$root" "$OUT.partial" >/dev/null
mv "$OUT.partial" "$OUT"
rm -rf "$WORK"
