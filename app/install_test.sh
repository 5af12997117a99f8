#!/usr/bin/env bash
# `cmake --install` into a scratch folder: the program, its tools, modules, manual, desktop entry
# and icons land where the desktop and the program look for them.
set -euo pipefail
cmake="$1"
build="$2"
prefix="$(mktemp -d /tmp/calvasto-install.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail=0
need() {
  if [ ! -e "$prefix/$1" ]; then echo "manca: $1" >&2; fail=1; fi
}
for exe in calvasto calvasto-screenshot calvasto-initdb; do
  need "bin/$exe"
  [ -x "$prefix/bin/$exe" ] || { echo "non eseguibile: bin/$exe" >&2; fail=1; }
done
for module in libcalvasto_webengine.so libcalvasto_qtcharts.so libcalvasto_qtprint.so libcalvasto_libical.so \
  libcalvasto_sqlext.so; do
  [ -n "$(find "$prefix" -path "*/calvasto/$module" -print -quit)" ] || { echo "manca: $module" >&2; fail=1; }
done
need share/applications/calvasto.desktop
need share/doc/calvasto/Manuale_Utente_V1_5.pdf
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/calvasto.png"
  if [ ! -f "$png" ]; then echo "manca l'icona $size" >&2; fail=1; continue; fi
  # The PNG's own width, big-endian at byte 16.
  width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$width" = "$size" ] || { echo "icona $size larga $width" >&2; fail=1; }
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/calvasto.desktop" || fail=1
else
  echo "desktop-file-validate assente: controllo del lanciatore saltato" >&2
fi

# The launcher makes its working folder when missing and starts the program there.
launcher_home="$(mktemp -d /tmp/calvasto-home.XXXXXX)"
fake_bin="$(mktemp -d /tmp/calvasto-bin.XXXXXX)"
printf '#!/bin/sh\npwd > "$HOME/avviato-in"\n' >"$fake_bin/calvasto"
chmod +x "$fake_bin/calvasto"
exec_line="$(sed -n 's/^Exec=//p' "$prefix/share/applications/calvasto.desktop")"
(export HOME="$launcher_home" PATH="$fake_bin:$PATH"; eval "$exec_line") || true
if [ "$(cat "$launcher_home/avviato-in" 2>/dev/null)" != "$launcher_home/Calvasto" ]; then
  echo "il lanciatore non avvia il programma in ~/Calvasto creata allo scopo" >&2; fail=1
fi
rm -rf "$launcher_home" "$fake_bin"

# The manual holds every chapter, in Italian.
if command -v pdftotext >/dev/null; then
  text="$(pdftotext -layout "$prefix/share/doc/calvasto/Manuale_Utente_V1_5.pdf" -)"
  # Titles short enough to stay on one line of the PDF.
  for title in "Indice" "Il primo avvio" "Accesso e password" "Clienti e contatti" "Rapportini e cronometri" \
    "Fatturazione" "Esportazione nel calendario" "Più operatori sullo stesso" "Lo studio su un server"; do
    grep -qF "$title" <<<"$text" || { echo "manuale senza il capitolo: $title" >&2; fail=1; }
  done
fi
exit $fail
