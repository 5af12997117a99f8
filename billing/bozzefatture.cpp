/*
 * Defines the draft (Bozze) and invoice (Fatture) lists, both ElencoDocumenti with their own
 * document type and query for the linked reports. A draft can be edited only while none of its
 * reports is also in another document; saving checks its number against other drafts and writes
 * the header inside a transaction, only while the loaded record is unchanged. Invoices add a print
 * button that filters the shared dteBozzeFatture by document and client and builds the report with
 * the client's exclusions; deleting an invoice first copies its number and year into
 * FATTURE_ANNULLATE.
 */
#include "bozzefatture.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "billing/stampadocumento.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "services/costicliente.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// The reports of a document with their item and VAT code; `join` keeps or drops the reports
// whose item has no VAT code.
QString rapportini(const QString &inizio, const QString &join) {
  // With INNER JOIN a report whose item has no VAT code is left out; with LEFT OUTER JOIN it
  // stays, with a null COD IVA.
  return inizio + QStringLiteral("RV.DESCRIZIONE AS PRESTAZIONE, R.TEMPO_IMPIEGATO ") +
         QStringLiteral("AS TEMPO, R.IMPORTO_FATTURAZIONE, CODICI_IVA.DESCRIZIONE AS ") +
         QStringLiteral("[COD IVA], RV.IMPONIBILE_CASSA, RV.IMPONIBILE_RA ") +
         QStringLiteral("FROM ((RAPPORTINI_VOCI AS RV ") + join + QStringLiteral(" CODICI_IVA ") +
         QStringLiteral("ON RV.CODICE_IVA = CODICI_IVA.CODICI_IVA_ID) ") +
         QStringLiteral("INNER JOIN (EMPLOYEE INNER JOIN RAPPORTINI AS R ") +
         QStringLiteral("ON EMPLOYEE.EMPLOYEE_ID = R.EMPLOYEE_ID) ON ") +
         QStringLiteral("RV.RAPPORTINI_VOCI_ID = R.RAPPORTINI_VOCI_ID) ") +
         QStringLiteral("INNER JOIN FATTURE_RAPPORTINI_RT AS RT ON R.RAPPORTINI_ID ") +
         QStringLiteral("= RT.RAPPORTINO ");
}

}  // namespace

Bozze::Bozze()
    : ElencoDocumenti(QStringLiteral("Bozze"), QStringLiteral("Bozze"), QStringLiteral("Bozza"),
                      QStringLiteral("Dettaglio Bozza")) {}

QString Bozze::rapportiniQuery() const {
  // Drafts use INNER JOIN, so a report whose item has no VAT code is not listed.
  return rapportini(QStringLiteral("SELECT R.RAPPORTINI_ID AS ID,R.DATA_CREAZIONE AS DATA, "),
                    QStringLiteral("INNER JOIN"));
}

bool Bozze::CanEdit() { return libera(id_); }

// True when no report of the draft is linked to any other document of any type; a draft with no
// reports is free. A query error shows a box and returns false, so the draft counts as not
// editable.
bool Bozze::libera(qint32 bozza) {
  const QString id = QString::number(bozza);
  try {
    return DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE_RAPPORTINI_RT ") +
                              QStringLiteral("WHERE RAPPORTINO IN ") +
                              QStringLiteral("(SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT ") +
                              QStringLiteral("WHERE FATTURA=") + id + QStringLiteral(") AND FATTURA<>") + id)
        .Eof();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
}

bool Bozze::consentiModifica() {
  // The draft asked for is the list's, which a double click selects without showing it first.
  const qint32 scelta = CList1->RecordID();
  // The list's RecordID is 0 when no row is selected; then the draft already shown is checked.
  if (libera(scelta != 0 ? scelta : id_)) return true;
  Ui::MsgBox(QStringLiteral("Bozza già fatturata,modifica impossibile"), Ui::Buttons::Ok,
             QStringLiteral("Bozza non modificabile"), Ui::Icon::Critical);
  return false;
}

void Bozze::dopoModifica() { SetToolbarButtons(true, true, false, false, true); }

namespace {
// The number held by another draft of any year.
bool numeroBozzaUsato(qint64 numero, qint32 escluso) {
  // Only drafts are compared, with no year condition, so a number clashes with a draft of any
  // year; `escluso` keeps the draft being saved from clashing with its own number.
  return !DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE ") + QStringLiteral("WHERE NUMERO_DOCUMENTO=") +
                             QString::number(numero) + QStringLiteral(" AND TIPO='Bozza'") +
                             QStringLiteral(" AND FATTURE_ID<>") + QString::number(escluso))
              .Eof();
}

void numeroBozzaGiaUsato() {
  Ui::MsgBox(QStringLiteral("Numero Bozza già esistente ,duplicazione impossibile"), Ui::Buttons::Ok,
             QStringLiteral("Errore Duplicazione"), Ui::Icon::Critical);
}
}  // namespace

// The number is checked for clashes only when filled; a bad number or a failing lookup shows its
// box and returns false before the required-field check.
bool Bozze::CheckField() {
  if (!Numero_Documento->text().isEmpty()) {
    qint64 numero = 0;
    try {
      numero = Input::read(Numero_Documento, {.kind = Input::Kind::Whole}).toLongLong();
    } catch (const DAL::FieldError &e) {
      DAL::ShowFieldError(e);
      return false;
    }
    bool usato = true;
    try {
      usato = numeroBozzaUsato(numero, id_);
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
      return false;
    }
    if (usato) {
      numeroBozzaGiaUsato();
      return false;
    }
  }
  // An empty number, a client of 0 or a null date all end in the same required-fields box.
  if (!Numero_Documento->text().isEmpty() && Cliente->GetValue() != 0 && !Data_Documento->Value().isNull())
    return true;
  Ui::MsgBox(QStringLiteral("I campi \"Numero_Documento\",\"Data documento\" e \"Cliente\" sono obbligatori"),
             Ui::Buttons::Ok, QStringLiteral("Campi Obbligatori"), Ui::Icon::Critical);
  return false;
}

void Bozze::SaveRow() {
  // Marks the save as failed and resets the toolbar; SaveRow returns through it on every failure.
  auto rifiuta = [] {
    Main::ErrOnSave = true;
    SetToolbarButtons(true, true, false, false, true);
  };
  // id_ 0 means no draft is loaded, so there is no row to update.
  if (!CheckField() || id_ == 0) return rifiuta();
  Main::ErrOnSave = false;
  const qint64 numero = Input::read(Numero_Documento, {.kind = Input::Kind::Whole}).toLongLong();
  DAL::FieldSet f;
  f.Add(QStringLiteral("Cliente"), QString::number(Cliente->GetValue()));
  f.Add(QStringLiteral("Numero_Documento"), QString::number(numero));
  f.Add(QStringLiteral("Data_Documento"), DAL::SqlDate(Data_Documento->date()));
  // Checked again and written with the other desks' writes held off, as the wizard saves: a
  // number another desk has just given to a draft is not given twice. Boxes wait for the end.
  bool usato = false, scritto = false;
  try {
    DAL::Transaction tx;
    usato = numeroBozzaUsato(numero, id_);
    // Written only while the draft's header is still as shown (another desk may have changed it).
    const DAL::LoadedRecord shown{this, QStringLiteral("FATTURE"), QStringLiteral("FATTURE_ID"), id_,
                                  [this, id = id_] { mostra(id); }};
    // The update writes the client, the number and the date, and only when the number is still
    // free inside the transaction.
    if (!usato && DAL::ExecuteOnRecord(DAL::BuildSQL(f, DAL::sqlUpdate, QStringLiteral("FATTURE")) +
                                           QStringLiteral(" WHERE FATTURE_ID=") + QString::number(id_),
                                       shown, f.Keys())) {
      // The transaction is committed only when the update succeeded.
      tx.commit();
      scritto = true;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  if (usato) numeroBozzaGiaUsato();
  if (!scritto) return rifiuta();  // its box shown; what is shown stays
  // After a successful write the list is refreshed and the detail fields are emptied.
  AggiornaLista();
  CancelEditRow();
}

void Bozze::CancelEditRow() { svuota(); }

bool Bozze::confermaEliminazione() {
  return Ui::MsgBox(QStringLiteral("La bozza sta per essere eliminata,continuare"), Ui::Buttons::YesNo,
                    QStringLiteral("Annullamento Bozza"), Ui::Icon::Question) == Ui::Answer::Yes;
}

Fatture::Fatture()
    : ElencoDocumenti(QStringLiteral("Fatture"), QStringLiteral("Fatture"), QStringLiteral("Fattura"),
                      QStringLiteral("Dettaglio Fattura")) {
  Forms::make(this, {btnStampa, "btnStampa", Forms::Caption("Stampa")});
  // The print button goes at position 1 of the button row, after the first button.
  pulsanti()->insertWidget(1, btnStampa);
  connect(btnStampa, &QPushButton::clicked, this, &Fatture::btnStampa_Click);
}

// Invoices use LEFT OUTER JOIN, so reports whose item has no VAT code are still listed, with an
// empty COD IVA.
QString Fatture::rapportiniQuery() const {
  return rapportini(QStringLiteral("SELECT R.RAPPORTINI_ID AS ID, R.DATA_CREAZIONE AS DATA, "),
                    QStringLiteral("LEFT OUTER JOIN"));
}

void Fatture::activateStep() {
  ElencoDocumenti::activateStep();
  // The toolbar state set here replaces whatever the base activateStep left.
  SetToolbarButtons(false, true, true, true, true);
}

void Fatture::mostraPulsanti(bool visibili) {
  ElencoDocumenti::mostraPulsanti(visibili);
  // The print button is shown and hidden together with the other buttons.
  btnStampa->setVisible(visibili);
}

void Fatture::dopoModifica() { SetToolbarButtons(false, false, true, true, true); }

bool Fatture::confermaEliminazione() {
  return Ui::MsgBox(QStringLiteral("La fattura sta per essere eliminata , dovrà essere ripristinata la "
                                   "numerazione, continuare"),
                    Ui::Buttons::YesNo, QStringLiteral("Annullamento Fattura"),
                    Ui::Icon::Exclamation) == Ui::Answer::Yes;
}

// The INSERT reads the invoice's own FATTURE row, so it can only work while that row still exists.
QStringList Fatture::primaDellEliminazione() const {
  return {QStringLiteral("INSERT INTO FATTURE_ANNULLATE(NUMERO_DOCUMENTO,ANNO_DOCUMENTO) ") +
          QStringLiteral("SELECT NUMERO_DOCUMENTO,YEAR(DATA_DOCUMENTO) ") +
          QStringLiteral("FROM FATTURE WHERE FATTURE_ID=") + QString::number(id_)};
}

// The exclusions are read first; a DbError in any of the three steps shows a box and skips the
// steps after it.
void Fatture::btnStampa_Click() {
  const qint32 cliente = Cliente->GetValue();
  try {
    const Dictionary esclusioni = DAL::GetEsclusioniCliente(QString::number(cliente));
    dteBozzeFatture::instance().AppliFilter(id_, cliente);
    dtrBozzeFatture::instance().MakeReport(esclusioni);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// The names under which the draft and invoice lists are registered with the window registry.
void registerBozzeFattureWindows() {
  WindowRegistry::instance().registerWindow(QStringLiteral("Bozze"), [] { return new Bozze; });
  WindowRegistry::instance().registerWindow(QStringLiteral("Fatture"), [] { return new Fatture; });
}
