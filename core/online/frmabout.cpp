/*
 * Builds the information dialog of the remote-assistance service in one grid whose second column
 * takes the spare width. It holds an icon beside the application title, descriptive paragraphs,
 * the support numbers read from the assistance store, a notice and a close button.
 * numeriAssistenza is static and reads the store each time it is called, so the label shows the
 * values present when the dialog is built.
 */
#include "frmabout.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "online/funzregistry.h"
#include "ui/msgbox.h"

namespace {

QLabel *etichetta(QWidget *parent, const QString &name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  // Word wrap lets the long paragraphs break within the stretched second column instead of
  // widening the dialog.
  label->setWordWrap(true);
  return label;
}

}  // namespace

frmAbout::frmAbout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  const QString title = Ui::applicationTitle();
  setWindowTitle(QStringLiteral("Informazioni su ") + title);

  auto *grid = new QGridLayout(this);
  auto *icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("picIcon"));
  // Without an application icon, the style's information icon takes its place, so the first cell
  // is never empty.
  const QIcon appIcon = QApplication::windowIcon().isNull()
                            ? style()->standardIcon(QStyle::SP_MessageBoxInformation)
                            : QApplication::windowIcon();
  icon->setPixmap(appIcon.pixmap(48, 48));
  // The icon spans rows 0 and 1, beside the title and the first paragraph.
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);

  auto *lblTitle = etichetta(this, QStringLiteral("lblTitle"), title);
  QFont big = lblTitle->font();
  big.setBold(true);
  // Scaled from the label's own font: a 10-point font becomes 14 points.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  lblTitle->setFont(big);
  grid->addWidget(lblTitle, 0, 1);

  grid->addWidget(etichetta(this, QStringLiteral("lblDescription"),
                            QStringLiteral("Con l'assistenza remota l'operatore concede a un tecnico del "
                                           "fornitore del servizio il controllo di questo computer.")),
                  1, 1);
  grid->addWidget(etichetta(this, QStringLiteral("Label1"),
                            QStringLiteral("Il collegamento viene concordato prima per telefono. Una volta "
                                           "collegato, il tecnico vede lo schermo e impartisce i comandi "
                                           "come se fosse davanti al computer.")),
                  2, 1);
  grid->addWidget(etichetta(this, QStringLiteral("Label4"), numeriAssistenza()), 3, 1);

  auto *lblDisclaimer = etichetta(this, QStringLiteral("lblDisclaimer"), QStringLiteral("Avviso:"));
  grid->addWidget(lblDisclaimer, 4, 0, Qt::AlignTop);
  grid->addWidget(etichetta(this, QStringLiteral("Label2"),
                            QStringLiteral("Il servizio è riservato a chi ha sottoscritto un contratto di "
                                           "assistenza remota.")),
                  4, 1);

  auto *ok = new QPushButton(QStringLiteral("Chiudi"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  grid->addWidget(ok, 5, 1, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
}

QString frmAbout::numeriAssistenza() {
  // The store keeps values without a terminating character: nothing to drop from them.
  const QString tel = FunzRegistry::GetRegistryValue(FunzRegistry::kChiaveAssistenza, QStringLiteral("Tel"));
  const QString fax = FunzRegistry::GetRegistryValue(FunzRegistry::kChiaveAssistenza, QStringLiteral("Fax"));
  QString text;
  // The tests look for the capitalised word found in kErroreChiave. When both values are
  // unreadable the text is empty and the label stays blank.
  if (!tel.contains(QLatin1String("Errore"))) text = QStringLiteral("Tel: ") + tel;
  if (!fax.contains(QLatin1String("Errore"))) text += QStringLiteral(" - Fax: ") + fax;
  return text;
}
