#!/bin/sh
# Drives calvasto-screenshot on a demo office under its own X server: the main window with a
# menu open, a window opened by name, the web view window (its engine module must load), the
# print and chart modules loaded by the windows that need them and by nothing before, and
# runs that must fail with the reason (wrong password, unknown window). Skipped (77) without
# xvfb-run.
set -u
tool=$(realpath "$1")
initdb=$(realpath "$2")
if [ -z "${CALVASTO_SCREENSHOT_TEST_X:-}" ]; then
  command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run non disponibile: test saltato"; exit 77; }
  CALVASTO_SCREENSHOT_TEST_X=1 exec xvfb-run -a "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$initdb" --demo --password prova --demo-password prova "$dir" >/dev/null 2>&1 || { echo "initdb fallito"; exit 1; }
cd "$dir" || exit 1
failed=0
fail() { echo "FALLITO: $*"; failed=1; }

# shoot PASSWORD OUT [options...]: exit code in $rc, standard error in $dir/err
shoot() {
  password=$1
  out=$2
  shift 2
  CALVASTO_TEST_PASSWORD=$password "$tool" --operatore Rossi --password-env CALVASTO_TEST_PASSWORD \
    --timeout 90 --out "$out" "$@" 2>"$dir/err"
  rc=$?
}

# A PNG of the whole main window: signature, then width and height from its header.
check_png() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { fail "$1 non è un PNG"; return; }
  width=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  height=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$width" -ge 600 ] && [ "$height" -ge 400 ] || fail "$1 misura ${width}x${height}"
}

# The loader's log of the last logged run's own process (not of the web engine's helpers).
mainlog() { grep -l 'initialize program: .*calvasto-screenshot' "$dir"/ld.* 2>/dev/null | head -n 1; }
# loaded NAME [UNTIL]: the run loaded a library whose file name holds NAME (before the first
# line naming UNTIL, when given).
loaded() {
  log=$(mainlog)
  [ -n "$log" ] || return 1
  awk -v until="${2:-}" 'until != "" && index($0, until) { exit } { print }' "$log" | grep -q "calling init: .*$1"
}
# shoot with the loader's log of the run in $dir/ld.*
shoot_logged() {
  rm -f "$dir"/ld.*
  export LD_DEBUG=files LD_DEBUG_OUTPUT="$dir/ld"
  shoot "$@"
  unset LD_DEBUG LD_DEBUG_OUTPUT
}

# Login and the desktop need neither charts nor calendars; printing and the web engine come
# only with the desktop's news view (the engine needs Qt Print Support).
shoot_logged prova menu.png --menu Amministrazione
[ $rc -eq 0 ] || fail "menù: codice $rc: $(cat "$dir/err")"
check_png menu.png
[ -n "$(mainlog)" ] || fail "nessun registro del caricatore"
for lib in libQt6Charts libical; do
  loaded "$lib" && fail "$lib caricata con il desktop"
done
for lib in libQt6PrintSupport libQt6WebEngineCore; do
  loaded "$lib" libcalvasto_webengine && fail "$lib caricata prima della vista web"
done

shoot prova dipendenti.png --window Dipendenti
[ $rc -eq 0 ] || fail "Dipendenti: codice $rc: $(cat "$dir/err")"
check_png dipendenti.png
cmp -s menu.png dipendenti.png && fail "le due schermate sono uguali"

shoot prova plumedo.png --window Plumedo
[ $rc -eq 0 ] || fail "Plumedo: codice $rc: $(cat "$dir/err")"
grep -q "vista web non disponibile" "$dir/err" && fail "modulo della vista web non caricato: $(cat "$dir/err")"

# A window that opens the print dialog as it is shown: captured with the dialog over it.
shoot_logged prova stampa.png --window Agenda_Stampa
[ $rc -eq 0 ] || fail "Agenda_Stampa: codice $rc: $(cat "$dir/err")"
check_png stampa.png
grep -q "stampa non disponibile" "$dir/err" && fail "modulo di stampa non caricato: $(cat "$dir/err")"
loaded libQt6PrintSupport || fail "Agenda_Stampa: Qt Print Support non caricata"

# A window that shows its chart as it opens: the chart module loads.
shoot_logged prova grafico.png --window AnalisiFatturato
[ $rc -eq 0 ] || fail "AnalisiFatturato: codice $rc: $(cat "$dir/err")"
grep -q "grafico non disponibile" "$dir/err" && fail "modulo dei grafici non caricato: $(cat "$dir/err")"
loaded libQt6Charts || fail "AnalisiFatturato: Qt Charts non caricata"

shoot sbagliata no.png --window Dipendenti
[ $rc -eq 2 ] || fail "password errata: codice $rc"
grep -q "Password non valida" "$dir/err" || fail "password errata: messaggio: $(cat "$dir/err")"
[ -e no.png ] && fail "password errata: schermata scritta"

shoot prova no.png --window NessunaFinestra
[ $rc -eq 2 ] || fail "finestra sconosciuta: codice $rc"
grep -q "finestra non aperta: NessunaFinestra" "$dir/err" || fail "finestra sconosciuta: $(cat "$dir/err")"

exit $failed
