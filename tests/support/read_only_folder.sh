#!/usr/bin/env bash
# Runs a test program with a folder that it cannot write, as an installed program's folder is:
#
#   read_only_folder.sh [--wine] FOLDER [SOURCE NAME]... -- COMMAND [ARGUMENT]...
#
# FOLDER is made afresh holding a copy of each SOURCE under its NAME; COMMAND finds it in
# BRINDLE_TEST_READ_ONLY_FOLDER. Root writes through any file mode, so as root the folder is a
# read-only bind mount in a mount namespace of COMMAND's own, which ends with it; anyone else
# gets the folder with mode 0555. With --wine, Wine's server is started anew inside that
# namespace, and ended there afterwards: the server opens the files for every Windows program,
# so it must see the mount too. The folder is removed at the end; the exit status is COMMAND's.
set -euo pipefail

wine=false
if [[ ${1:-} == --wine ]]; then
  wine=true
  shift
fi
folder=$1
shift
rm -rf "$folder"
mkdir -p "$folder"
while (($#)) && [[ $1 != -- ]]; do
  cp "$1" "$folder/$2"
  shift 2
done
shift
export BRINDLE_TEST_READ_ONLY_FOLDER=$folder

status=0
if ((EUID == 0)); then
  unshare --mount --propagation private bash -c '
    set -u
    folder=$1 wine=$2
    shift 2
    if ! { mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder"; }; then
      echo "read_only_folder.sh: cannot mount $folder read-only" >&2
      exit 125
    fi
    if $wine; then wineserver -k 2>/dev/null; wineserver -w; fi
    status=0
    "$@" || status=$?
    if $wine; then wineserver -k 2>/dev/null; wineserver -w; fi
    exit $status' bash "$folder" "$wine" "$@" || status=$?
else
  chmod 0555 "$folder"
  "$@" || status=$?
  chmod 0755 "$folder"
fi
rm -rf "$folder"
exit $status
