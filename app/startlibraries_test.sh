#!/bin/sh
# The libraries loaded on first use must not be loaded at start by any executable that shows the
# login window: neither linked directly nor pulled in by another library.
# Usage: startlibraries_test.sh EXECUTABLE...
status=0
for exe in "$@"; do
  loaded=$(ldd "$exe") || { echo "ldd failed on $exe"; exit 1; }
  for lib in libpq.so libsodium.so libQt6Charts libQt6PrintSupport libical.so libQt6WebEngine; do
    if printf '%s\n' "$loaded" | grep -q "$lib"; then
      echo "$exe loads $lib at start"
      status=1
    fi
  done
done
exit $status
