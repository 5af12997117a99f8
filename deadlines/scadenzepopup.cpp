/*
 * Shows one stored deadline and offers the state changes that its state and the current operator's
 * supervisor flag allow. The constructor lays out the read-only detail and a row of action
 * buttons. extDetail records the id, then loads and shows the window; Detail reads the row and
 * enables the buttons. Every action goes through applica. It rereads the row inside a transaction
 * under the offered state's condition and compares its stamps with those shown. It writes only
 * when both still hold, then asks the open analysis grid to refresh that cell and hides the
 * window.
 */
#include "scadenzepopup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"

using Scadenze::Stato;

Scadenze_PopUp::Scadenze_PopUp() {
  setObjectName(QStringLiteral("Scadenze_PopUp"));
  setWindowTitle(QStringLiteral("Scadenze"));

  Forms::make(this, {MainContainer, "MainContainer", Forms::Caption("Dettaglio/Modifica")});
  Dettaglio = new QWidget(MainContainer);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  // These fields only display; Detail fills them from the stored row.
  Forms::Grid(Dettaglio).add({
      {Descrizione, "Descrizione", "Descrizione:"},
      {Data, "Data", "Data Scadenza:"},
      {Cliente, "Cliente", "Cliente:"},
      {Tipo, "Tipo", "Tipo Scadenza:"},
      {Responsabile, "Responsabile", "Responsabile:"},
  });
  (new QVBoxLayout(MainContainer))->addWidget(Dettaglio);

  Forms::make(this, {Frame1, "Frame1"});
  auto *azioni = new QHBoxLayout(Frame1);
  for (QWidget *w :
       {Forms::make(Frame1, {btnEsegui, "btnEsegui", Forms::Caption("Esegui")}),
        Forms::make(Frame1, {InsRapportino, "InsRapportino", Forms::Caption("Inserisci Rapp.")}),
        Forms::make(Frame1,
                    {btnEsegui_E_Verifica, "btnEsegui_E_Verifica", Forms::Caption("Esegui e verifica")}),
        Forms::make(Frame1, {btnVerifica, "btnVerifica", Forms::Caption("Verifica")}),
        Forms::make(Frame1, {btnDelExec, "btnDelExec", Forms::Caption("Annulla Esecuzione")}),
        Forms::make(Frame1, {btnDelVerifica, "btnDelVerifica", Forms::Caption("Annulla Verifica")})})
    azioni->addWidget(w);
  // Nothing to act on until a deadline is loaded.
  for (QWidget *w : Frame1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) w->setEnabled(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(MainContainer);
  layout->addWidget(Frame1);
  layout->addStretch();

  // Evaluated at click time, so a window left open past midnight stamps the date of the click, not
  // of its creation.
  const auto oggi = [] { return DAL::SqlDate(Clock::today()); };
  connect(btnEsegui, &QPushButton::clicked, this, &Scadenze_PopUp::Esegui_Click);
  // Stamps execution and verification together with the same operator and date, and is offered
  // only for an open deadline.
  connect(btnEsegui_E_Verifica, &QPushButton::clicked, this, [this, oggi] {
    const QString op = QString::number(operatore());
    applica(QStringLiteral("ESEGUITA_DA=") + op + QStringLiteral(",") + QStringLiteral("ESEGUITA_IL=") +
                oggi() + QStringLiteral(",") + QStringLiteral("VERIFICATA_DA=") + op +
                QStringLiteral(",VERIFICATA_IL=") + oggi(),
            Stato::Aperta);
  });
  connect(btnVerifica, &QPushButton::clicked, this, [this, oggi] {
    applica(QStringLiteral("VERIFICATA_DA=") + QString::number(operatore()) +
                QStringLiteral(",VERIFICATA_IL=") + oggi(),
            Stato::Eseguita);
  });
  // Clearing the execution also clears any verification stamps on the row.
  connect(btnDelExec, &QPushButton::clicked, this, [this] {
    // Only a supervisor undoes someone else's execution.
    applica(QStringLiteral("ESEGUITA_DA=NULL,ESEGUITA_IL=NULL,VERIFICATA_DA=NULL,VERIFICATA_IL=NULL"),
            Stato::Eseguita, !supervisore());
  });
  // Offered from the verified state only; the execution stamps stay as they are.
  connect(btnDelVerifica, &QPushButton::clicked, this,
          [this] { applica(QStringLiteral("VERIFICATA_DA=NULL,VERIFICATA_IL=NULL"), Stato::Verificata); });
}

QSize Scadenze_PopUp::sizeHint() const { return {640, 280}; }

void Scadenze_PopUp::loadStep() {
  Cliente->setTabella(QStringLiteral("Clienti"));
  Tipo->setTabella(QStringLiteral("Tipi_Scadenze"));
  Responsabile->setTabella(QStringLiteral("Employee"));
  DAL::SetFormEditMode(this, 0);
}

// Both read the current operator's row at each call; a missing Employee_Id converts to 0.
qint32 Scadenze_PopUp::operatore() { return OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(); }

bool Scadenze_PopUp::supervisore() {
  return OperatoreCorrente().Item(QStringLiteral("Supervisore")).toBool();
}

void Scadenze_PopUp::extDetail(int scadenzeId) {
  id_ = scadenzeId;
  WindowRegistry &registry = WindowRegistry::instance();
  // When the registry already holds this window under its name, loading and showing go through the
  // registry; otherwise the window loads and shows itself.
  if (registry.nameOf(this) == objectName()) {
    registry.load(objectName());
    Detail();
    registry.showNormal(objectName());
  } else {
    Load();
    Detail();
    show();
  }
  activateWindow();
  setFocus();
}

void Scadenze_PopUp::Detail() {
  Dettaglio->setEnabled(true);
  DAL::SetFormEditMode(this, 0);
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM Scadenze WHERE Scadenze_Id=") +
                            QString::number(id_));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // When no row is found, every flag below is false. All actions stay disabled, cliente_ becomes 0
  // and the form fields keep what they held.
  const bool trovata = !rs.Eof();
  const Stato stato = trovata ? Scadenze::statoDi(rs) : Stato::Verificata;
  const bool sup = supervisore();
  const bool aperta = trovata && stato == Stato::Aperta;
  const bool eseguita = trovata && stato == Stato::Eseguita;
  const bool verificata = trovata && stato == Stato::Verificata;
  const bool suaEsecuzione = eseguita && rs.Fields(QStringLiteral("ESEGUITA_DA")).toInt() == operatore();
  // Open: execute and the report tick, plus execute-and-verify for a supervisor. Executed: undo
  // for its executor or a supervisor, and verify for a supervisor. Verified: undo verification for
  // a supervisor only.
  btnEsegui->setEnabled(aperta);
  btnEsegui_E_Verifica->setEnabled(aperta && sup);
  InsRapportino->setEnabled(aperta);
  btnDelExec->setEnabled(eseguita && (suaEsecuzione || sup));
  btnVerifica->setEnabled(eseguita && sup);
  btnDelVerifica->setEnabled(verificata && sup);
  cliente_ = trovata ? rs.Fields(QStringLiteral("CLIENTE")).toInt() : 0;
  if (trovata) DAL::RecordToForm(this, rs);
}

bool Scadenze_PopUp::comeMostrata(const DAL::Recordset &rs) const {
  // An execution or verification undone and stamped again by another desk keeps the state but is
  // not the one shown: its stamps are never overwritten unseen.
  const QVariantMap mostrata = DAL::LoadedRow(this);
  // Only stamp columns present in the loaded row are compared. Any difference, such as a date
  // shown but a null now stored, returns false.
  for (const char *timbro : {"ESEGUITA_DA", "ESEGUITA_IL", "VERIFICATA_DA", "VERIFICATA_IL"}) {
    const QString colonna = QString::fromLatin1(timbro);
    if (mostrata.contains(colonna) && !DAL::SameStoredValue(mostrata.value(colonna), rs.Fields(colonna)))
      return false;
  }
  return true;
}

bool Scadenze_PopUp::applica(const QString &assignments, Stato offerta, bool soloEsecutore) {
  // Stays Fallita when the row was deleted (its own box shown), when the update is refused or when
  // a query throws; only Cambiata adds the message below.
  enum class Esito { Scritta, Cambiata, Fallita } esito = Esito::Fallita;
  const QString id = QString::number(id_);
  const QString esecutore = QStringLiteral(" AND ESEGUITA_DA=") + QString::number(operatore());
  try {
    // The state is read again under the write lock: what was offered at the load may no longer
    // hold (another operator acted meanwhile).
    DAL::Transaction transazione;
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT * FROM SCADENZE WHERE SCADENZE_ID=") + id + QStringLiteral(" AND ") +
        Scadenze::condizione(offerta) + (soloEsecutore ? esecutore : QString()));
    // Example: a non-supervisor undoes an execution stamped by someone else. The select filtered
    // on ESEGUITA_DA finds nothing, but the plain select finds the id, so the outcome is Cambiata.
    if (rs.Eof() || !comeMostrata(rs)) {
      // Gone altogether, or no longer in the state offered (or stamped again since it was shown).
      if (DAL::OpenRecordset(QStringLiteral("SELECT SCADENZE_ID FROM SCADENZE WHERE SCADENZE_ID=") + id)
              .Eof())
        DAL::ShowRecordDeleted();
      else
        esito = Esito::Cambiata;
    } else if (DAL::ExecuteOnRecord(QStringLiteral("UPDATE SCADENZE SET ") + assignments +
                                    QStringLiteral(" WHERE SCADENZE_ID=") + id)) {
      // The commit comes only after the update succeeds; otherwise the transaction object ends
      // uncommitted.
      transazione.commit();
      esito = Esito::Scritta;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  if (esito == Esito::Cambiata)
    Ui::MsgBox(QStringLiteral("Lo stato della scadenza è cambiato,operazione annullata"), Ui::Buttons::Ok,
               QStringLiteral("Blocco Scadenza"), Ui::Icon::Critical);
  // The cell shows what the database now holds, whatever happened.
  if (QWidget *griglia = WindowRegistry::instance().existing(QStringLiteral("Analisi_Scadenze")))
    QMetaObject::invokeMethod(griglia, "Refresh_Cell", Qt::DirectConnection, Q_ARG(int, id_));
  hide();
  return esito == Esito::Scritta;
}

// Executing also clears any verification stamps. The report opens only after the write succeeded
// and only with the tick set.
void Scadenze_PopUp::Esegui_Click() {
  const QString oggi = DAL::SqlDate(Clock::today());
  const bool scritta = applica(QStringLiteral("ESEGUITA_DA=") + QString::number(operatore()) +
                                   QStringLiteral(",") + QStringLiteral("ESEGUITA_IL=") + oggi +
                                   QStringLiteral(",VERIFICATA_DA=NULL,VERIFICATA_IL=NULL"),
                               Stato::Aperta);
  if (!scritta || !InsRapportino->isChecked()) return;
  // A time report for the work just done: today, the deadline's client, no time yet. The
  // time-report window keeps the grid disabled until that report is saved or cancelled.
  QWidget *rapportini = WindowRegistry::instance().open(QStringLiteral("Rapportini"));
  if (!rapportini) return;
  // The previous OpenFromScadenze value is kept so it can be put back when ExtNew returns false.
  const QVariant daScadenze = rapportini->property("OpenFromScadenze");
  rapportini->setProperty("OpenFromScadenze", true);
  // A report being typed there and kept by the user ("No") does not hold the grid back.
  if (!Ui::OpenRecord(rapportini, "ExtNew", this, QDateTime(Clock::today(), QTime(0, 0)), cliente_,
                      QDateTime(QDate(1899, 12, 30), QTime(0, 0))))
    rapportini->setProperty("OpenFromScadenze", daScadenze);
}
