#!/usr/bin/env bash
# Calvasto: installs what is missing, builds, and then either starts the program on the demo
# office (run) or runs every test (test). Works as root or as a user with sudo, on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
root="$(pwd)"

mode="${1:-}"
case "$mode" in run|test) ;; *) echo "uso: bash setup.sh run|test" >&2; exit 2 ;; esac

# sqlite3: the shell the README suggests for reading an office's file. libpq: offices on a server.
packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev
  qt6-base-dev-tools libsqlite3-dev qt6-charts-dev qt6-webengine-dev libsodium-dev libical-dev
  qt6-translations-l10n xvfb xauth poppler-utils fonts-dejavu-core adwaita-icon-theme sqlite3 libpq-dev)
# The install test checks the desktop entry with desktop-file-validate; the server suites run in
# a throwaway PostgreSQL cluster (pg_virtualenv, from postgresql-common).
[ "$mode" = test ] && packages+=(desktop-file-utils postgresql postgresql-common)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

if [ "$mode" = test ]; then
  cd build
  status=0
  # In the office's time zone, as the program is used; tests about other zones set their own.
  TZ=Europe/Rome QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE server || status=$?
  # The suites that also run on a server, in a cluster made for them and dropped afterwards; -t
  # keeps it in a temporary folder even as root, away from the machine's own clusters. A cluster
  # that is thrown away needs no flush to disk: every test makes and drops a database.
  CALVASTO_TEST_SERVER='' TZ=Europe/Rome QT_QPA_PLATFORM=offscreen pg_virtualenv -t -v 15 -o fsync=off -o full_page_writes=off \
    ctest --output-on-failure -j "$(nproc)" --timeout 600 -L server || status=$?
  exit $status
fi

workdir="${CALVASTO_DIR:-ufficio-demo}"
password="${CALVASTO_DEMO_PASSWORD:-demo}"
mkdir -p "$workdir"
if [ ! -f "$workdir/Vazazuru_Ravarad.mdb" ]; then
  build/schema/calvasto-initdb --demo --password "$password" --demo-password "$password" "$workdir"
fi
cd "$workdir"
exec "$root/build/app/calvasto"
