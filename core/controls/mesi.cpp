/*
 * Fills a combo with the twelve Italian standalone month names, capitalised, each carrying its
 * number 1 to 12.
 */
#include "mesi.h"

#include <QComboBox>
#include <QLocale>

void riempiMesi(QComboBox *mese) {
  const QLocale italiano(QLocale::Italian, QLocale::Italy);
  mese->clear();
  for (int m = 1; m <= 12; ++m) {
    QString nome = italiano.standaloneMonthName(m);
    if (!nome.isEmpty()) nome[0] = nome[0].toUpper();
    mese->addItem(nome, m);
  }
}
