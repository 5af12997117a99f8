/*
 * Inserts one copy of a saved activity for each date that the RicorrenzaForm pattern yields.
 * btnOk_Click reads the source's planned day so that skips() leaves it out. It then counts the
 * dates with genera(false) and asks for confirmation. Finally it writes every copy through
 * WriteOnDb inside one transaction, committing only when fallita() reports no failure.
 */
#include "attivitaricorrenti.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

#include "controls/dtpicker.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"

namespace {
const QString kTitolo = QStringLiteral("Generazione Attivita");
}

Attivita_Ricorrenti::Attivita_Ricorrenti()
    : RicorrenzaForm(QStringLiteral("Fine Dopo"), Ricorrenza::Confronto::Calendario) {
  setObjectName(QStringLiteral("Attivita_Ricorrenti"));
  setWindowTitle(QStringLiteral("Attivita Ricorrente"));
  setChildWindow(false);
  corpo->addLayout(Forms::buttonRow(
      this, {{btnOk, "btnOk", Forms::Caption("Ok")}, {btnAnnulla, "btnAnnulla", Forms::Caption("Annulla")}}));
  // Ok stays disabled until setActivity_id is given a non-zero id.
  btnOk->setEnabled(false);
  connectSave(btnOk, this, [this] { btnOk_Click(); });
  connect(btnAnnulla, &QPushButton::clicked, this, &QWidget::hide);
  Forms::setDefaultButton(this, btnOk);
}

void Attivita_Ricorrenti::setActivity_id(int id) {
  activityId_ = id;
  btnOk->setEnabled(id != 0);
}

void Attivita_Ricorrenti::showEvent(QShowEvent *event) {
  RicorrenzaForm::showEvent(event);
  // A spontaneous show event, such as the window being restored, keeps what was entered. Only a
  // show from the program resets the pattern to daily, starting today.
  if (event->spontaneous()) return;
  selezionaGiornaliero();
  DataInizio->setValue(Clock::today());
}

QString Attivita_Ricorrenti::GetQuery(const QDate &data) const { return copia(DAL::SqlDate(data)); }

// giorno is used as both DATA_SCADENZA and DATA_PIANIFICATA, which is why WriteOnDb passes the
// date twice. The copy is created today by the current operator and has no parent activity.
QString Attivita_Ricorrenti::copia(const QString &giorno) const {
  return QStringLiteral("INSERT INTO ACTIVITY(TITOLO,DESCRIZIONE_ESTESA, ") +
         QStringLiteral("DATA_CREAZIONE,ORA_PIANIFICATA,DATA_SCADENZA,") +
         QStringLiteral("EMPLOYEE_ID,CLIENTI_ID,STATO,TEMPO_IMPIEGATO,") +
         QStringLiteral("TEMPO_STIMATO,SALE_RIUNIONI_ID,PARENT_ACTIVITY_ID,TIPO,CREATA_DA,") +
         QStringLiteral("DATA_PIANIFICATA) ") + QStringLiteral("SELECT A.TITOLO, A.DESCRIZIONE_ESTESA,") +
         DAL::SqlDate(Clock::today()) + QStringLiteral(" AS DATA_CREAZIONE, A.ORA_PIANIFICATA,") + giorno +
         QStringLiteral(" AS DATA_SCADENZA, A.EMPLOYEE_ID, A.CLIENTI_ID,") +
         QStringLiteral("A.STATO, A.TEMPO_IMPIEGATO, A.TEMPO_STIMATO,") +
         QStringLiteral("A.SALE_RIUNIONI_ID,NULL") + QStringLiteral(" AS PARENT_ACTIVITY_ID, A.TIPO,") +
         QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt()) +
         QStringLiteral(" AS CREATA_DA,") + giorno + QStringLiteral(" AS DATA_PIANIFICATA ") +
         QStringLiteral("FROM ACTIVITY AS A ") + QStringLiteral("WHERE ACTIVITY_ID=") +
         QString::number(activityId_);
}

// GetQuery's copy, through one command prepared for the whole run, the date its only value.
bool Attivita_Ricorrenti::WriteOnDb(const QDate &data) {
  // Outside a run, comandoCorsa_ is empty, so the statement is built again on each call.
  return esegui(comandoCorsa_.isEmpty() ? copia(QStringLiteral("?")) : comandoCorsa_, {data, data});
}

void Attivita_Ricorrenti::btnOk_Click() {
  if (!schema()) return;
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT DATA_PIANIFICATA FROM ACTIVITY WHERE ACTIVITY_ID=") + QString::number(activityId_));
    // When the source is not found, the day is a null QDate, which matches no valid date, so
    // skips() leaves nothing out.
    giornoSorgente_ = rs.Eof() ? QDate() : rs.Fields(0).toDate();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  const int n = genera(false);
  if (!ammessa(n, kTitolo)) return;
  if (Ui::MsgBox(QStringLiteral("Verranno generate %1,Continuare?").arg(n), Ui::Buttons::YesNo, kTitolo,
                 Ui::Icon::Question) != Ui::Answer::Yes)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool scritte = false;
  try {
    // The whole series or nothing: a copy refused takes the earlier ones back.
    DAL::Transaction transazione;
    comandoCorsa_ = copia(QStringLiteral("?"));
    // The guard clears the prepared text on every way out, exceptions included, so a later
    // WriteOnDb builds its own.
    const auto fine = qScopeGuard([this] { comandoCorsa_.clear(); });
    genera(true);
    if (!fallita()) {
      transazione.commit();
      scritte = true;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // The catch does not return, so the cursor is restored on both the success and the error path.
  QApplication::restoreOverrideCursor();
  if (!scritte) return;
  Ui::MsgBox(QStringLiteral("Attivita Generate con successo"), Ui::Buttons::Ok,
             QStringLiteral("Generazione Completata"), Ui::Icon::Information);
  hide();
}
