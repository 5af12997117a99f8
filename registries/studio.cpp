/*
 * Edits the office's single STUDIO row in a two-column form of text boxes, check boxes and a
 * VAT-code helper. loadStep shows the form and fills it through leggi, which reads every column
 * with DAL::ShowRecord; leggi is also called back when a write is refused. SaveRow turns the boxes
 * into a field set and runs an UPDATE through DAL::ExecuteOnRecord, which is given the loaded
 * row's id. Only on success is the configuration reloaded and the window hidden. CancelEditRow
 * hides the window and reads the row again.
 */
#include "studio.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "startup/configurazione.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

// Check boxes are written as the literals 1 and 0.
QString checkLiteral(const QCheckBox *box) {
  return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

Studio::Studio() {
  setObjectName(QStringLiteral("Studio"));
  setWindowTitle(QStringLiteral("Dati Studio"));
  Forms::make(this, {Dettaglio, "Dettaglio", Forms::Caption("Modifica Dati Studio")});
  Forms::Grid(Dettaglio, 2)
      .add({
          {Ragione_Sociale, "Ragione_Sociale", "Ragione Soc.:"},
          {Indirizzo, "Indirizzo", "Indirizzo:"},
          {Cap, "Cap", "Cap:"},
          {Citta, "Citta", "Città:"},
          {Provincia, "Provincia", "Provincia:"},
          {telefono, "telefono", "Telefono:"},
          {Fax, "Fax", "Fax:"},
          {Email, "Email", "E-Mail:"},
          {Partita_Iva, "Partita_Iva", "Partita Iva:"},
          {Codice_Fiscale, "Codice_Fiscale", "Codice Fiscale:"},
          {Stampa_Intestazione_Ft, "Stampa_Intestazione_Ft", "Stampa int. Fatture:"},
          {Applica_Cassa, "Applica_Cassa", "Applica Cassa:"},
          {Percentuale_Cassa, "Percentuale_Cassa", "Percentuale Cassa:", Forms::Decimal},
          {Applica_RA, "Applica_RA", "Applica RA:"},
          {Percentuale_Ra, "Percentuale_Ra", "Percentuale RA:", Forms::Decimal},
          {Applica_RA_Cassa, "Applica_RA_Cassa", "Applica RA su cassa:"},
          {Iva_Per_Cassa, "Iva_Per_Cassa", "Codice Iva per Cassa:"},
      });
  Iva_Per_Cassa->setTabella(QStringLiteral("CODICI_IVA"));
  Iva_Per_Cassa->setModo(1);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Dettaglio);
  layout->addStretch();
}

void Studio::loadStep() {
  ShowChildForm(this, false);
  leggi();
}

void Studio::leggi() {
  try {
    // Always editing; the framework reads the row again whenever the window comes back untyped.
    DAL::ShowRecord(
        this,
        DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("*")), DAL::sqlSelect, QStringLiteral("STUDIO")),
        1);
  } catch (const DAL::DbError &e) {
    // A failed read is reported in a box and not thrown on, so loadStep and the reread callback
    // carry on.
    Ui::showQueryError(e);
  }
}

void Studio::activateStep() { SetToolbarButtons(true, true, false, false, true); }

void Studio::CancelEditRow() {
  hide();
  leggi();  // what was typed is dropped
}

void Studio::SaveRow() {
  DAL::FieldSet fields;
  try {
    // These are the column names written in the UPDATE: the box telefono goes to Telefono, and
    // Email goes to EMail.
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
    // Ticked by the user: not ticked in the row as read.
    const QVariant letto = DAL::LoadedRow(this).value(QStringLiteral("APPLICA_RA"));
    const bool applicaRaDaUtente = letto.isNull() || !letto.toBool();
    // Traced: a stored NULL or 0 with the box ticked gives -1; a stored 1 with the box still
    // ticked gives 1; a cleared box gives 0 whatever was stored.
    fields.setItem(QStringLiteral("Applica_Ra"), !Applica_RA->isChecked() ? QStringLiteral("0")
                                                 : applicaRaDaUtente      ? QStringLiteral("-1")
                                                                          : QStringLiteral("1"));
    fields.setItem(QStringLiteral("Percentuale_Ra"), DAL::SqlValueTextBox(Percentuale_Ra));
    fields.setItem(QStringLiteral("Percentuale_Cassa"), DAL::SqlValueTextBox(Percentuale_Cassa));
    fields.setItem(QStringLiteral("Iva_Per_Cassa"), Iva_Per_Cassa->boundLiteral());
    fields.setItem(QStringLiteral("Applica_Ra_Cassa"), checkLiteral(Applica_RA_Cassa));
  } catch (const DAL::FieldError &e) {
    DAL::ShowFieldError(e);
    // The window stays shown with what was typed.
    Main::ErrOnSave = true;
    return;
  }
  // The table holds the office's one row: no key needed.
  // Refused, or the row deleted meanwhile: its box says so.
  // Written only while the row holds what the window showed.
  const QPointer<Studio> self(this);
  const DAL::LoadedRecord loaded{this, QStringLiteral("STUDIO"), QStringLiteral("STUDIO_ID"),
                                 DAL::LoadedRow(this).value(QStringLiteral("STUDIO_ID")).toInt(), [self] {
                                   if (self) self->leggi();
                                 }};
  // A false result returns with the window still shown.
  if (!DAL::ExecuteOnRecord(DAL::BuildSQL(fields, DAL::sqlUpdate, QStringLiteral("STUDIO")), loaded,
                            fields.Keys()))
    return;
  CaricaConfigurazione();  // the new billing parameters apply at once
  // The window is hidden only once the write and the configuration reload are done.
  hide();
}
