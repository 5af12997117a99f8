/*
 * Adds two desktop notes, each with an INSERT … SELECT, one for an employee named Rossi and one
 * for the lowest-id client.
 */
#include "demo_desktop.h"

#include "dal/connection.h"

namespace Schema {

void addDemoDesktop(DAL::Connection &db) {
  const char *const notes[] = {
      "INSERT INTO APPUNTI (EMPLOYEE_ID,TESTO) SELECT EMPLOYEE_ID,'Richiamare il commercialista di Alfa per "
      "il bilancio.\nPreparare le deleghe F24 entro venerdì.' FROM EMPLOYEE WHERE COGNOME='Rossi' LIMIT 1",
      "INSERT INTO APPUNTI (CLIENTI_ID,TESTO) SELECT CLIENTI_ID,'Preferisce essere contattato al mattino; "
      "documenti consegnati di persona.' FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' ORDER BY CLIENTI_ID "
      "LIMIT 1",
  };
  // When no matching employee or client exists, the SELECT yields no rows and the note is simply
  // not added, without an error.
  for (const char *sql : notes)
    if (auto e = db.execNative(QString::fromUtf8(sql))) throw *e;
}

}  // namespace Schema
