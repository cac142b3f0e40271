#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix made for this run alone and removed after
# it: in_fresh_prefix.sh PROGRAM [ARGUMENTS...]. The prefix has a Chinese locale (the ANSI code
# page is 936), and Wine's menu builder is off, so that a Start-menu entry stays inside it.
set -euo pipefail
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
wine "$@"
