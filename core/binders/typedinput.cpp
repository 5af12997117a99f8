#include "typedinput.h"

#include <QComboBox>
#include <QLineEdit>

#include "dal/literals.h"

namespace DAL {

QString tagOf(const QWidget *w) { return w ? w->property("tag").toString() : QString(); }

QString SqlValueTextBox(const QLineEdit *box) { return SqlValueTextBox(box->text(), tagOf(box)); }

QString SqlValueCombo(QComboBox *combo) {
  if (combo->currentIndex() < 0) {
    if (combo->count() == 0)
      throw ValueError(QStringLiteral("L'elenco \"%1\" è vuoto").arg(combo->objectName()));
    combo->setCurrentIndex(0);
  }
  const QVariant datum = combo->currentData();
  const QString dt = datum.isValid() ? NullToStr(datum, vbString) : QString();
  const QString tag = tagOf(combo);
  if (tag.isEmpty()) return SqlString(dt);
  const QString t = NormalizzaNome(tag);
  if (t == QLatin1String("DECIMAL")) return decimalLiteral(dt);
  if (t == QLatin1String("KEY")) return keyLiteral(dt.isEmpty() ? QStringLiteral("0") : dt);
  if (t == QLatin1String("DATETIME")) return dateLiteral(dt);
  if (t == QLatin1String("INTEGER")) return integerLiteral(dt.isEmpty() ? QStringLiteral("0") : dt);
  if (t == QLatin1String("STRING")) return SqlString(combo->currentText());
  return SqlString(dt);
}

}  // namespace DAL
