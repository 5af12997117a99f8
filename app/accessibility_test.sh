#!/bin/sh
# The login window stays reachable by screen readers: on X11 its accessibility bridge asks the
# operator's session bus for the accessibility service, although the program's start connects
# to that bus on a thread of its own before any window exists. Skipped (77) without xvfb-run
# or the D-Bus tools.
# Usage: accessibility_test.sh PROGRAM INITDB
set -u
program=$(realpath "$1")
initdb=$(realpath "$2")
if [ -z "${CALVASTO_A11Y_TEST_X:-}" ]; then
  for tool in xvfb-run dbus-daemon dbus-monitor; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool non disponibile: test saltato"; exit 77; }
  done
  CALVASTO_A11Y_TEST_X=1 exec xvfb-run -a "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset AT_SPI_BUS_ADDRESS

dir=$(mktemp -d)
pids=""
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; rm -rf "$dir"' EXIT
"$initdb" --demo --password prova --demo-password prova "$dir/studio" >/dev/null 2>&1 || { echo "initdb fallito"; exit 1; }

# A session bus of the test's own, and a monitor of what is said on it.
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$dir/bus" || { echo "dbus-daemon fallito"; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$dir/bus")
export DBUS_SESSION_BUS_ADDRESS
pids=$(sed -n 2p "$dir/bus")
dbus-monitor --session >"$dir/monitor" 2>&1 &
pids="$pids $!"
# The monitor is listening once the bus has told it of its own name.
tries=0
until grep -q NameAcquired "$dir/monitor" 2>/dev/null; do
  tries=$((tries + 1)); [ $tries -le 300 ] || { echo "dbus-monitor non risponde"; exit 1; }
  sleep 0.1
done

cd "$dir/studio" || exit 1
"$program" >"$dir/out" 2>&1 &
pids="$pids $!"
tries=0
until grep -q "org.a11y.Bus" "$dir/monitor"; do
  tries=$((tries + 1))
  if [ $tries -gt 600 ]; then
    echo "FALLITO: il programma non ha chiesto al bus di sessione il servizio di accessibilità"
    cat "$dir/out"
    exit 1
  fi
  sleep 0.1
done
exit 0
