#include "attesasincronizzazione.h"

#include <QProgressBar>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "dal/dal.h"
#include "dal/literals.h"
#include "esportazione.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

namespace {

QString testo(const DAL::Recordset &rs, const char *campo) {
  return DAL::NullToStr(rs.Fields(QLatin1String(campo)), DAL::vbString);
}

// The rows of a query, or nothing after the query's own error box.
std::optional<DAL::Recordset> apri(const QString &sql) {
  try {
    return DAL::OpenRecordset(sql);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return std::nullopt;
  }
}

// The closing box of a run over rows: the run's own success box, or how many items are
// still to be exported (their flags stay, so the next run tries them again).
void esito(int nonEsportati, Ui::Icon iconaSuccesso) {
  if (nonEsportati == 0)
    Ui::MsgBox(QStringLiteral("Sincronizzazione avvenuta con successo"), Ui::Buttons::Ok,
               QStringLiteral("Sincronizzazione Completata"), iconaSuccesso);
  else
    Ui::MsgBox(QStringLiteral("Non è stato possibile esportare %1 elementi").arg(nonEsportati),
               Ui::Buttons::Ok, QStringLiteral("Sincronizzazione Incompleta"), Ui::Icon::Exclamation);
}

}  // namespace

AttesaSincronizzazioneBase::AttesaSincronizzazioneBase(const QString &name, const QString &caption) {
  setObjectName(name);
  setWindowTitle(caption);
  Barra = new QProgressBar(this);
  Barra->setObjectName(QStringLiteral("Barra"));
  Barra->setRange(0, 1);
  Barra->setValue(0);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Barra);
  resize(360, 70);
}

void AttesaSincronizzazioneBase::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  if (event->spontaneous()) return;
  // After the window has been painted, and inside the modal showing that waits for it.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    ShowChildForm(this, false);
    repaint();
    Sinc();
  });
}

Attesa_Sincronizzazione::Attesa_Sincronizzazione()
    : AttesaSincronizzazioneBase(QStringLiteral("Attesa_Sincronizzazione"),
                                 QStringLiteral("Sincronizzazione Attivita")) {}

void Attesa_Sincronizzazione::Sinc() {
  const QString operatore = QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
  if (!Esportazione::CartellaRaggiungibile(Esportazione::Cartella::Calendario)) {
    Esportazione::DisabilitaSincronizzaAgenda();
    hide();
    return;
  }
  std::optional<DAL::Recordset> rs =
      apri(QStringLiteral("SELECT ACTIVITY_ID AS ID,TITOLO,DESCRIZIONE_ESTESA AS [DESCRIZIONE], "
                          "DATA_PIANIFICATA AS [DATA],ORA_PIANIFICATA AS [ORA] "
                          "FROM ACTIVITY WHERE DOWNLOAD AND TIPO='Appuntamento' AND EMPLOYEE_ID=") +
           operatore);
  if (!rs) {
    hide();
    return;
  }

  QStringList esportate;
  if (rs->isEmpty()) {
    Ui::MsgBox(QStringLiteral("Non Sono state rilevate attivita da sincornizzare"), Ui::Buttons::Ok,
               QStringLiteral("Agenda Sincronizzata"), Ui::Icon::Information);
    hide();
  } else {
    Barra->setRange(0, rs->RecordCount());
    Barra->setValue(0);
    int fatti = 0, nonEsportati = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      Groupware::Appointment a;
      a.id = rs->Fields(QStringLiteral("ID")).toInt();
      a.title = testo(*rs, "TITOLO");
      a.description = testo(*rs, "DESCRIZIONE");
      a.date = rs->Fields(QStringLiteral("DATA")).toDate();
      a.time = rs->Fields(QStringLiteral("ORA")).toTime();
      if (Esportazione::AddAppointment(a))
        esportate << QString::number(a.id);
      else
        ++nonEsportati;
      Barra->setValue(++fatti);
    }
    esito(nonEsportati, Ui::Icon::Exclamation);
    hide();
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
  if (!Esportazione::CartellaRaggiungibile(Esportazione::Cartella::Rubrica)) {
    Esportazione::DisabilitaSincronizzaAgenda();
    hide();
    return;
  }
  std::optional<DAL::Recordset> rs = apri(QStringLiteral("SELECT * FROM CLIENTI"));
  if (!rs) {
    hide();
    return;
  }
  if (rs->isEmpty()) {
    Ui::MsgBox(QStringLiteral("Non sono stati rilevati contatti da sincornizzare"), Ui::Buttons::Ok,
               QStringLiteral("Agenda Sincronizzata"), Ui::Icon::Information);
    hide();
    return;
  }

  Barra->setRange(0, rs->RecordCount());
  Barra->setValue(0);
  QStringList esportati;
  int fatti = 0, nonEsportati = 0;
  for (; !rs->Eof(); rs->MoveNext()) {
    Groupware::Contact c;
    c.id = rs->Fields(QStringLiteral("CLIENTI_ID")).toInt();
    c.firstName = testo(*rs, "NOME");
    c.lastName = testo(*rs, "COGNOME");
    c.company = testo(*rs, "RAGIONE_SOCIALE");
    c.workPhone = testo(*rs, "TELEFONO1");
    c.fax = testo(*rs, "FAX");
    c.mobile = testo(*rs, "Cellulare");
    c.email = testo(*rs, "EMAIL");
    c.street = testo(*rs, "INDIRIZZO");
    c.postalCode = testo(*rs, "CAP");
    c.city = testo(*rs, "CITTA");
    c.province = testo(*rs, "PROVINCIA");
    c.workPhone2 = testo(*rs, "Telefono2");
    // Written in place of the earlier file: a failed write leaves the earlier contact.
    if (Esportazione::AddContact(c))
      esportati << QString::number(c.id);
    else
      ++nonEsportati;
    Barra->setValue(++fatti);
  }
  if (!esportati.isEmpty())
    DAL::ExecuteSQL(QStringLiteral("UPDATE CLIENTI SET DOWNLOAD=0 WHERE CLIENTI_ID IN (") +
                    esportati.join(QLatin1Char(',')) + QLatin1Char(')'));
  esito(nonEsportati, Ui::Icon::Information);
  hide();
}
