# Sourced by scripts/test.sh and tests/debian/deb_test.sh: the files each install layout must
# hold.
#   brindle_service_jars        the decompilers' jars, as engine/service/dependencies.sha256
#                               lists them
#   brindle_layout_files NAME   the files of layout NAME, one a line: its lines in
#                               install-layout.txt, and for linux the service jars in lib/
brindle_layout_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
brindle_service_jars() {
  sed -n 's|^[0-9a-f]*  runtime/||p' "$brindle_layout_source/engine/service/dependencies.sha256"
}
brindle_layout_files() {
  awk -v layout="$1" '$1 == layout {print $2}' "$brindle_layout_source/packaging/install-layout.txt"
  if [[ $1 == linux ]]; then brindle_service_jars | sed 's|^|lib/|'; fi
}
