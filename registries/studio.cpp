#include "studio.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "startup/configurazione.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

QString checkLiteral(const QCheckBox *box) {
  return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

Studio::Studio() {
  setObjectName(QStringLiteral("Studio"));
  setWindowTitle(QStringLiteral("Dati Studio"));
  Dettaglio = new QGroupBox(QStringLiteral("Modifica Dati Studio"), this);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  auto *grid = new QGridLayout(Dettaglio);
  int cell = 0;
  const auto place = [&](QWidget *control, const QString &name, const QString &label) {
    control->setObjectName(name);
    auto *caption = new QLabel(label, Dettaglio);
    caption->setObjectName(QStringLiteral("lbl") + name);
    caption->setBuddy(control);
    grid->addWidget(caption, cell / 2, (cell % 2) * 2);
    grid->addWidget(control, cell / 2, (cell % 2) * 2 + 1);
    ++cell;
  };
  const auto text = [&](const QString &name, const QString &label) {
    auto *box = new QLineEdit(Dettaglio);
    place(box, name, label);
    return box;
  };
  const auto check = [&](const QString &name, const QString &label) {
    auto *box = new QCheckBox(Dettaglio);
    place(box, name, label);
    return box;
  };
  Ragione_Sociale = text(QStringLiteral("Ragione_Sociale"), QStringLiteral("Ragione Soc.:"));
  Indirizzo = text(QStringLiteral("Indirizzo"), QStringLiteral("Indirizzo:"));
  Cap = text(QStringLiteral("Cap"), QStringLiteral("Cap:"));
  Citta = text(QStringLiteral("Citta"), QStringLiteral("Città:"));
  Provincia = text(QStringLiteral("Provincia"), QStringLiteral("Provincia:"));
  telefono = text(QStringLiteral("telefono"), QStringLiteral("Telefono:"));
  Fax = text(QStringLiteral("Fax"), QStringLiteral("Fax:"));
  Email = text(QStringLiteral("Email"), QStringLiteral("E-Mail:"));
  Partita_Iva = text(QStringLiteral("Partita_Iva"), QStringLiteral("Partita Iva:"));
  Codice_Fiscale = text(QStringLiteral("Codice_Fiscale"), QStringLiteral("Codice Fiscale:"));
  Stampa_Intestazione_Ft =
      check(QStringLiteral("Stampa_Intestazione_Ft"), QStringLiteral("Stampa int. Fatture:"));
  Applica_Cassa = check(QStringLiteral("Applica_Cassa"), QStringLiteral("Applica Cassa:"));
  Percentuale_Cassa = text(QStringLiteral("Percentuale_Cassa"), QStringLiteral("Percentuale Cassa:"));
  Percentuale_Cassa->setProperty("tag", QStringLiteral("Decimal"));
  Applica_RA = check(QStringLiteral("Applica_RA"), QStringLiteral("Applica RA:"));
  connect(Applica_RA, &QCheckBox::clicked, this, [this] { applicaRaDaUtente_ = true; });
  Percentuale_Ra = text(QStringLiteral("Percentuale_Ra"), QStringLiteral("Percentuale RA:"));
  Percentuale_Ra->setProperty("tag", QStringLiteral("Decimal"));
  Applica_RA_Cassa = check(QStringLiteral("Applica_RA_Cassa"), QStringLiteral("Applica RA su cassa:"));
  Iva_Per_Cassa = new help(Dettaglio);
  place(Iva_Per_Cassa, QStringLiteral("Iva_Per_Cassa"), QStringLiteral("Codice Iva per Cassa:"));
  Iva_Per_Cassa->setTabella(QStringLiteral("CODICI_IVA"));
  Iva_Per_Cassa->setModo(1);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Dettaglio);
  layout->addStretch();
}

void Studio::loadStep() {
  ShowChildForm(this, false);
  try {
    DAL::RecordToForm(this, DAL::OpenRecordset(DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("*")),
                                                             DAL::sqlSelect, QStringLiteral("STUDIO"))));
    applicaRaDaUtente_ = false;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Studio::activateStep() { SetToolbarButtons(true, true, false, false, true); }

void Studio::CancelEditRow() { hide(); }

void Studio::SaveRow() {
  DAL::FieldSet fields;
  try {
    const std::pair<const char *, QLineEdit *> testi[] = {{"Ragione_Sociale", Ragione_Sociale},
                                                          {"Indirizzo", Indirizzo},
                                                          {"Cap", Cap},
                                                          {"Citta", Citta},
                                                          {"Provincia", Provincia},
                                                          {"Telefono", telefono},
                                                          {"Fax", Fax},
                                                          {"EMail", Email},
                                                          {"Partita_Iva", Partita_Iva},
                                                          {"Codice_Fiscale", Codice_Fiscale}};
    for (const auto &[colonna, box] : testi)
      fields.setItem(QString::fromLatin1(colonna), DAL::SqlValueTextBox(box));
    fields.setItem(QStringLiteral("Stampa_Intestazione_Ft"), checkLiteral(Stampa_Intestazione_Ft));
    fields.setItem(QStringLiteral("Applica_Cassa"), checkLiteral(Applica_Cassa));
    // This box is of the boolean kind: ticked by the user it gives true (-1), filled ticked
    // from the row it gives 1. Both store true.
    fields.setItem(QStringLiteral("Applica_Ra"), !Applica_RA->isChecked() ? QStringLiteral("0")
                                                 : applicaRaDaUtente_     ? QStringLiteral("-1")
                                                                          : QStringLiteral("1"));
    fields.setItem(QStringLiteral("Percentuale_Ra"), DAL::SqlValueTextBox(Percentuale_Ra));
    fields.setItem(QStringLiteral("Percentuale_Cassa"), DAL::SqlValueTextBox(Percentuale_Cassa));
    fields.setItem(QStringLiteral("Iva_Per_Cassa"), Iva_Per_Cassa->boundLiteral());
    fields.setItem(QStringLiteral("Applica_Ra_Cassa"), checkLiteral(Applica_RA_Cassa));
  } catch (const DAL::FieldError &e) {
    DAL::ShowFieldError(e);
    Main::ErrOnSave = true;
    return;
  }
  // The table holds the office's one row: no key needed.
  if (DAL::ExecuteSQL(DAL::BuildSQL(fields, DAL::sqlUpdate, QStringLiteral("STUDIO")))) {
    Main::ErrOnSave = true;
    return;
  }
  CaricaConfigurazione();  // the new billing parameters apply at once
  hide();
}
