/*
 * Builds the benchmarks' shared office: the schema, then the clients and time reports, inserted in
 * one transaction that the commit below closes.
 */
#pragma once

#include <QString>

#include "dal/connection.h"
#include "dbinit.h"

// A new office database at `path` with 20 clients and 100,000 time reports.
inline void createTimeReportOffice(const QString &path) {
  Schema::createDatabase(path);
  DAL::Connection db(path);
  db.begin();
  // Row i takes client 1+i%20, so it names one of the 20 clients; for example, i=23 gives client
  // 4, employee 4, entry 6 and time 07:45:00.
  db.execScript(QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20) "
      "INSERT INTO CLIENTI (RAGIONE_SOCIALE, TIPO_ANAGRAFICA) SELECT 'Cliente numero ' || i, 'Cliente' "
      "FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100000) "
      "INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,"
      "IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,NOTE_ESTESE) "
      "SELECT date('2025-01-01', '+' || (i % 365) || ' days'), 1 + i % 5, 1 + i % 20, 1 + i % 9, "
      "printf('%02d:%02d:00', i % 8, (i * 15) % 60), round(i * 0.37, 2), round(i * 0.55, 2), -1, "
      "'Nota ' || i FROM n"));
  db.commit();
}
