/*
 * Registers the meeting windows with the window registry by name, and builds the demo office's
 * meeting. Registration only records factories, so no window is made until the registry calls one;
 * the participant and room pickers are registered as top-level windows. addDemoMeeting reads three
 * employees and the first room, then inserts the meeting. For each employee it adds a participant
 * row and that participant's agenda entry through Riunioni_Partecipanti. All of these writes run
 * in one transaction, which is committed only after every write has returned.
 */
#include "riunioniwindows.h"

#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "riunioni.h"
#include "riunionipicker.h"
#include "ui/windowregistry.h"

void registerRiunioniWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("Sale_Riunioni"), [] { return new Sale_Riunioni; });
  registry.registerWindow(QStringLiteral("Riunioni"), [] { return new Riunioni; });
  registry.registerWindow(QStringLiteral("Riunioni_Da_Agenda"), [] { return new Riunioni_Da_Agenda; });
  registry.registerWindow(
      QStringLiteral("Riunioni_Partecipanti"), [] { return new Riunioni_Partecipanti; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(
      QStringLiteral("Selezione_Sala_Riunioni"), [] { return new Selezione_Sala_Riunioni; },
      WindowRegistry::Kind::TopLevel);
}

namespace AgendaDemo {

void addDemoMeeting() {
  // The lowest EMPLOYEE_ID is left out, and ordering by id makes the first three read the lowest
  // remaining ones: ids 1, 2, 5 and 7 give 2, 5 and 7.
  DAL::Recordset staff =
      DAL::OpenRecordset(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE "
                                        "EMPLOYEE_ID>(SELECT MIN(EMPLOYEE_ID) FROM EMPLOYEE) "
                                        "ORDER BY EMPLOYEE_ID"));
  QList<qint32> employees;  // the staff: the administrator, made first, stays out
  for (; !staff.Eof() && employees.size() < 3; staff.MoveNext()) employees << staff.Fields(0).toInt();
  // With fewer than three employees no meeting is made, and nothing has been written yet.
  if (employees.size() < 3) return;
  DAL::Recordset room =
      DAL::OpenRecordset(QStringLiteral("SELECT TOP 1 SALE_RIUNIONI_ID FROM SALE_RIUNIONI "
                                        "ORDER BY SALE_RIUNIONI_ID"));
  // With no room, the literal NULL goes into the statement, so the meeting is made without a room.
  const QString sala = room.Eof() ? QStringLiteral("NULL") : QString::number(room.Fields(0).toInt());
  // The next working day at half past ten, in the first room; the second participant confirmed.
  QDate giorno = Clock::today().addDays(1);
  while (giorno.dayOfWeek() > 5) giorno = giorno.addDays(1);
  const qint32 creatore = employees.first();

  DAL::Transaction tx;
  if (auto e = DAL::ExecuteSQLSilent(
          QStringLiteral(
              "INSERT INTO RIUNIONI (ARGOMENTO,ANNOTAZIONI,DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID,"
              "CREATA_DA) VALUES ('Pianificazione dichiarazioni',"
              "'Distribuzione delle pratiche fra i collaboratori',%1,'10:30','01:00',%2,%3)")
              .arg(DAL::SqlDate(giorno), sala)
              .arg(creatore)))
    throw *e;
  // Taken right after the insert and before any other statement, so it refers to the meeting row
  // just written.
  const auto riunione = static_cast<qint32>(DAL::LastInsertId());
  for (qint32 employee : employees) {
    // The second employee read is the confirmed one; the first is also the creator of every agenda
    // entry.
    Riunioni_Partecipanti::inserisciPartecipante(riunione, employee, employee == employees[1]);
    Riunioni_Partecipanti::creaAttivita(riunione, employee, creatore);
  }
  tx.commit();
}

}  // namespace AgendaDemo
