#!/bin/sh
# Every word of the manual's PDF lies on its page: read past the pages' edges (a page of 3000
# points from its corner), the text holds no word that the pages themselves do not show.
# Skipped (77) without pdftotext.
set -u
pdf=$1
command -v pdftotext >/dev/null 2>&1 || { echo "pdftotext non disponibile: test saltato"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
words() { tr -s '[:space:]' '\n' | sed '/^$/d' | LC_ALL=C sort; }
pdftotext "$pdf" "$dir/pagine.txt" || exit 1
pdftotext -W 3000 -H 3000 -x 0 -y 0 "$pdf" "$dir/oltre.txt" || exit 1
words < "$dir/pagine.txt" > "$dir/pagine"
words < "$dir/oltre.txt" > "$dir/oltre"
[ -s "$dir/pagine" ] || { echo "nessun testo in $pdf"; exit 1; }
LC_ALL=C comm -13 "$dir/pagine" "$dir/oltre" > "$dir/fuori"
if [ -s "$dir/fuori" ]; then
  echo "parole oltre il bordo della pagina:"
  cat "$dir/fuori"
  exit 1
fi
echo "$(wc -l < "$dir/pagine") parole, tutte nella pagina"
