/*
 * Builds a small window of centred labels: the version line in bold, the revision number, the
 * maker's name and description between two sunken lines, and where to find assistance. mostra
 * shows the window without blocking and brings it forward through Online::mostraFinestra.
 */
#include "orvix.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "online/mostrafinestra.h"
#include "ui/runstate.h"

namespace {

// The maker's details shown in the window.
const char *const kRagioneSociale = "Orvix srl";
const char *const kIndirizzo = "Software per studi professionali";

QFrame *linea(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QLabel *etichetta(QWidget *parent, const QString &name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  // Every label is centred, so the lines stack down the middle of the window.
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

orvix::orvix(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("orvix"));
  setWindowTitle(QStringLiteral("Orvix"));
  auto *layout = new QVBoxLayout(this);
  auto *versione =
      etichetta(this, QStringLiteral("LblVersione"), QStringLiteral("Orvix Studio Versione ") + VersioneDB);
  QFont bold = versione->font();
  bold.setBold(true);
  versione->setFont(bold);
  layout->addWidget(versione);
  layout->addWidget(etichetta(this, QStringLiteral("LblRevisione"),
                              QStringLiteral("Revisione ") + QString::number(kRevisione)));
  layout->addWidget(linea(this));
  layout->addWidget(
      etichetta(this, QStringLiteral("LblDitta"),
                QStringLiteral("%1\n%2").arg(QLatin1String(kRagioneSociale), QLatin1String(kIndirizzo))));
  layout->addWidget(linea(this));
  layout->addWidget(
      etichetta(this, QStringLiteral("LblContatti"), QStringLiteral("Assistenza: menù \"Servizi on-line\"")));
  // The stretch takes the spare height below the labels, keeping them at the top.
  layout->addStretch();
}

void orvix::mostra() { Online::mostraFinestra(this); }
