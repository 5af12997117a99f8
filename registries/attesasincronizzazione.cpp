/*
 * Two dialogs that export the current operator's appointments, or every customer as a contact, to
 * a groupware folder while a progress bar advances. The base class starts Sinc once the window is
 * shown by the program and supplies the shared steps. righe opens the rows only when the folder is
 * reachable, esporta writes each row through a callback and collects written keys and failures,
 * and nienteDaEsportare and concludi report and close. Each Sinc also prunes the folder through
 * Sfoltisci and clears DOWNLOAD flags only for rows that were written.
 */
#include "attesasincronizzazione.h"

#include <QProgressBar>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

namespace {

// Reads a column as text, with Null turned into a string by NullToStr.
QString testo(const DAL::Recordset &rs, const char *campo) {
  return DAL::NullToStr(rs.Fields(QLatin1String(campo)), DAL::vbString);
}

}  // namespace

AttesaSincronizzazioneBase::AttesaSincronizzazioneBase(const QString &name, const QString &caption) {
  setObjectName(name);
  setWindowTitle(caption);
  Forms::Grid(this).addRow({Barra, "Barra"});
  // A 0..1 range at 0 shows an empty bar until esporta sets the range to the row count.
  Barra->setRange(0, 1);
  Barra->setValue(0);
  resize(360, 70);
}

void AttesaSincronizzazioneBase::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // Spontaneous show events come from the window system; only the program's own showing starts a
  // sync.
  if (event->spontaneous()) return;
  // After the window has been painted, and inside the modal showing that waits for it.
  QTimer::singleShot(0, this, [this] {
    // The window may have been closed before the queued call runs; then nothing is synced.
    if (!isVisible()) return;
    ShowChildForm(this, false);
    repaint();
    Sinc();
  });
}

std::optional<DAL::Recordset> AttesaSincronizzazioneBase::righe(Esportazione::Cartella cartella,
                                                                const QString &sql) {
  // An unreachable folder switches agenda sync off and closes the dialog; the callers return on
  // nullopt.
  if (!Esportazione::CartellaRaggiungibile(cartella)) {
    Esportazione::DisabilitaSincronizzaAgenda();
    hide();
    return std::nullopt;
  }
  try {
    return DAL::OpenRecordset(sql);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    hide();
    return std::nullopt;
  }
}

void AttesaSincronizzazioneBase::nienteDaEsportare(const QString &testo) {
  Ui::MsgBox(testo, Ui::Buttons::Ok, QStringLiteral("Agenda Sincronizzata"), Ui::Icon::Information);
  hide();
}

AttesaSincronizzazioneBase::Esportati AttesaSincronizzazioneBase::esporta(
    DAL::Recordset &rs, const std::function<std::optional<qint32>(const DAL::Recordset &)> &scrivi) {
  // The maximum is the row count, so 40 rows move the bar from 0 to 40, one step per row whether
  // it was written or not.
  Barra->setRange(0, rs.RecordCount());
  Barra->setValue(0);
  Esportati esito;
  int fatti = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    // The callback gives the written key or nullopt; keys are kept as text for building SQL IN
    // lists.
    if (const auto chiave = scrivi(rs))
      esito.chiavi << QString::number(*chiave);
    else
      ++esito.nonEsportati;
    Barra->setValue(++fatti);
  }
  return esito;
}

// Callers add Sfoltisci's return to the write failures, so any nonzero sum shows the warning
// instead of the success message.
void AttesaSincronizzazioneBase::concludi(int nonEsportati, Ui::Icon iconaSuccesso) {
  // Items not written keep their flags, so the next run tries them again.
  if (nonEsportati == 0)
    Ui::MsgBox(QStringLiteral("Sincronizzazione avvenuta con successo"), Ui::Buttons::Ok,
               QStringLiteral("Sincronizzazione Completata"), iconaSuccesso);
  else
    Ui::MsgBox(QStringLiteral("Non è stato possibile esportare %1 elementi").arg(nonEsportati),
               Ui::Buttons::Ok, QStringLiteral("Sincronizzazione Incompleta"), Ui::Icon::Exclamation);
  hide();
}

int Attesa_Sincronizzazione::sfoltisciCalendario() {
  // Appointments of every operator stay: the folder may be shared by the operators of one
  // desk. Deleted activities and those no longer appointments leave.
  QStringList presenti;
  // IDs now in the calendar folder; with none there is nothing to prune and 0 is returned.
  for (const qint32 id : Esportazione::Presenti(Esportazione::Cartella::Calendario))
    presenti << QString::number(id);
  if (presenti.isEmpty()) return 0;
  QSet<qint32> esportate;
  try {
    // Only IDs that are still appointments in ACTIVITY go into the set passed to Sfoltisci.
    for (DAL::Recordset rs = DAL::OpenRecordset(
             QStringLiteral("SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO='Appuntamento' AND ACTIVITY_ID IN (") +
             presenti.join(QLatin1Char(',')) + QLatin1Char(')'));
         !rs.Eof(); rs.MoveNext())
      esportate << rs.Fields(0).toInt();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return 0;  // without the rows nothing is known to be gone
  }
  return Esportazione::Sfoltisci(Esportazione::Cartella::Calendario, esportate);
}

Attesa_Sincronizzazione::Attesa_Sincronizzazione()
    : AttesaSincronizzazioneBase(QStringLiteral("Attesa_Sincronizzazione"),
                                 QStringLiteral("Sincronizzazione Attivita")) {}

void Attesa_Sincronizzazione::Sinc() {
  // Employee id of the current operator as a number string to splice into the SQL; a null value
  // gives 0 through toInt.
  const QString operatore = QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
  std::optional<DAL::Recordset> rs =
      righe(Esportazione::Cartella::Calendario,
            QStringLiteral("SELECT ACTIVITY_ID AS ID,TITOLO,DESCRIZIONE_ESTESA AS [DESCRIZIONE], "
                           "DATA_PIANIFICATA AS [DATA],ORA_PIANIFICATA AS [ORA],TEMPO_STIMATO AS [DURATA],STATO "
                           "FROM ACTIVITY WHERE DOWNLOAD AND TIPO='Appuntamento' AND EMPLOYEE_ID=") +
                operatore);
  if (!rs) return;

  QStringList esportate;
  // With nothing flagged the calendar is still pruned, but its result is not reported.
  if (rs->isEmpty()) {
    sfoltisciCalendario();
    nienteDaEsportare(QStringLiteral("Non Sono state rilevate attivita da sincornizzare"));
  } else {
    const Esportati esito = esporta(*rs, [](const DAL::Recordset &r) -> std::optional<qint32> {
      Groupware::Appointment a;
      a.id = r.Fields(QStringLiteral("ID")).toInt();
      a.title = testo(r, "TITOLO");
      a.description = testo(r, "DESCRIZIONE");
      a.date = r.Fields(QStringLiteral("DATA")).toDate();
      a.time = r.Fields(QStringLiteral("ORA")).toTime();
      a.duration = r.Fields(QStringLiteral("DURATA")).toTime();
      a.cancelled = testo(r, "STATO") == QLatin1String("Annullata");
      if (!Esportazione::AddAppointment(a)) return std::nullopt;
      return a.id;
    });
    // Only written keys are kept, for the flag update below; the failures go into the message.
    esportate = esito.chiavi;
    // Appointments show the exclamation icon even when everything succeeds.
    concludi(esito.nonEsportati + sfoltisciCalendario(), Ui::Icon::Exclamation);
  }

  // The operator's flags are cleared, flagged activities of other kinds included, but not
  // those of appointments still unwritten: those are what the next run exports.
  DAL::ExecuteSQL(QStringLiteral("UPDATE ACTIVITY SET DOWNLOAD=0 WHERE DOWNLOAD AND EMPLOYEE_ID=") +
                  operatore + QStringLiteral(" AND (TIPO IS NULL OR TIPO<>'Appuntamento'") +
                  (esportate.isEmpty() ? QString()
                                       : QStringLiteral(" OR ACTIVITY_ID IN (") +
                                             esportate.join(QLatin1Char(',')) + QLatin1Char(')')) +
                  QLatin1Char(')'));
}

Attesa_Sincronizzazione_Contatti::Attesa_Sincronizzazione_Contatti()
    : AttesaSincronizzazioneBase(QStringLiteral("Attesa_Sincronizzazione_Contatti"),
                                 QStringLiteral("Sincronizzazione Contatti")) {}

void Attesa_Sincronizzazione_Contatti::Sinc() {
  std::optional<DAL::Recordset> rs =
      righe(Esportazione::Cartella::Rubrica, QStringLiteral("SELECT * FROM CLIENTI"));
  if (!rs) return;
  if (rs->isEmpty()) {
    // An empty table prunes the folder against an empty set.
    Esportazione::Sfoltisci(Esportazione::Cartella::Rubrica, {});
    return nienteDaEsportare(QStringLiteral("Non sono stati rilevati contatti da sincornizzare"));
  }

  QSet<qint32> soggetti;
  const Esportati esito = esporta(*rs, [&soggetti](const DAL::Recordset &r) -> std::optional<qint32> {
    Groupware::Contact c;
    c.id = r.Fields(QStringLiteral("CLIENTI_ID")).toInt();
    // Added before the write, so a contact whose write fails is still in the set passed to
    // Sfoltisci.
    soggetti << c.id;
    c.firstName = testo(r, "NOME");
    c.lastName = testo(r, "COGNOME");
    c.company = testo(r, "RAGIONE_SOCIALE");
    c.workPhone = testo(r, "TELEFONO1");
    c.fax = testo(r, "FAX");
    c.mobile = testo(r, "Cellulare");
    c.email = testo(r, "EMAIL");
    c.street = testo(r, "INDIRIZZO");
    c.postalCode = testo(r, "CAP");
    c.city = testo(r, "CITTA");
    c.province = testo(r, "PROVINCIA");
    c.workPhone2 = testo(r, "Telefono2");
    // Written in place of the earlier file: a failed write leaves the earlier contact.
    if (!Esportazione::AddContact(c)) return std::nullopt;
    return c.id;
  });
  // Skipped when nothing was written, so no empty IN list is sent.
  if (!esito.chiavi.isEmpty())
    DAL::ExecuteSQL(QStringLiteral("UPDATE CLIENTI SET DOWNLOAD=0 WHERE CLIENTI_ID IN (") +
                    esito.chiavi.join(QLatin1Char(',')) + QLatin1Char(')'));
  // Deleted subjects leave the folder; one whose card could not be written keeps its old one.
  concludi(esito.nonEsportati + Esportazione::Sfoltisci(Esportazione::Cartella::Rubrica, soggetti),
           Ui::Icon::Information);
}
