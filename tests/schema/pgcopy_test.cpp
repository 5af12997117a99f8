#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dal/connection.h"
#include "dbinit.h"
#include "initdbrun.h"
#include "pgcopy.h"
#include "serverdb.h"

namespace {

QString fileScalar(const QString &path, const QString &sql) {
  DAL::Connection db(path);
  DAL::Recordset rs = db.queryNative(sql);
  return rs.Fields(0).toString();
}

// Writes straight into the file, past the program's storage rules: rows the program would never
// write, as an old or damaged file may hold.
void rawExec(const QString &path, const QString &sql) {
  DAL::Connection db(path);
  char *err = nullptr;
  ASSERT_EQ(sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << err;
}

// The differences a comparison found, one a line, to show when there should be none.
std::string listed(const QList<Schema::CopyDifference> &diff) {
  QString out;
  for (const Schema::CopyDifference &d : diff)
    out += QStringLiteral("%1.%2: %3 / %4\n").arg(d.table, d.column, d.file, d.server);
  return out.toStdString();
}

QString publicTables(Schema::ServerSession &pg) {
  return pg
      .query(
          "SELECT coalesce(string_agg(tablename, ',' ORDER BY tablename), '') FROM pg_tables "
          "WHERE schemaname = 'public'")
      .text(0, 0);
}

class CopyToServer : public ::testing::Test {
 protected:
  // One demo office for the suite, copied afresh for each test that changes it.
  static void SetUpTestSuite() {
    if (!ServerDb::available()) return;
    demo_ = new QTemporaryDir;
    ASSERT_EQ(runInitdb({"--demo", "--password", "demo", "--demo-password", "demo", demo_->path()}), 0);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  QString demoCopy() {
    const QString path = work_.filePath("Vazazuru_Ravarad.mdb");
    EXPECT_TRUE(QFile::copy(QDir(demo_->path()).filePath("Vazazuru_Ravarad.mdb"), path));
    return path;
  }
  QString emptyFile() {
    const QString path = work_.filePath("Vazazuru_Ravarad.mdb");
    Schema::createDatabase(path);
    return path;
  }
  static QTemporaryDir *demo_;
  QTemporaryDir work_;
};
QTemporaryDir *CopyToServer::demo_ = nullptr;

}  // namespace

TEST_F(CopyToServer, DemoOfficeCopiedByTheToolWithEqualCountsAndSums) {
  SKIP_WITHOUT_SERVER();
  const QString file = demoCopy();
  // The newest client deleted: its key stays spent on the server as in the file.
  const int spent = fileScalar(file, "SELECT MAX(CLIENTI_ID) FROM CLIENTI").toInt();
  rawExec(file, QStringLiteral("DELETE FROM CLIENTI WHERE CLIENTI_ID = %1").arg(spent));
  ServerDb office;
  QString errors;
  ASSERT_EQ(runInitdb({"--copy-from", work_.path(), "--server", office.conninfo()}, {}, &errors), 0)
      << errors.toStdString();

  Schema::ServerSession pg = office.session();
  DAL::Connection db(file);
  for (DAL::Recordset t =
           db.queryNative("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
       !t.Eof(); t.MoveNext()) {
    const QString table = t.Fields(0).toString();
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(pg.query("SELECT count(*) FROM " + table).text(0, 0),
              db.queryNative("SELECT count(*) FROM " + table).Fields(0).toString());
  }
  struct Sum {
    const char *file, *server;
  };
  const Sum sums[] = {
      {"SELECT printf('%.2f', total(IMPORTO)) FROM RAPPORTINI",
       "SELECT to_char(sum(importo), 'FM999999990.00') FROM rapportini"},
      {"SELECT printf('%.2f', total(TOTALE_DOCUMENTO)) FROM FATTURE_TOTALI",
       "SELECT to_char(sum(totale_documento), 'FM999999990.00') FROM fatture_totali"},
      {"SELECT sum(EMPLOYEE_ID) FROM RAPPORTINI", "SELECT sum(employee_id) FROM rapportini"},
      {"SELECT count(*) FROM RAPPORTINI WHERE DA_FATTURARE",
       "SELECT count(*) FROM rapportini WHERE da_fatturare = -1"},
      {"SELECT max(DATA_CREAZIONE) || ' / ' || max(TEMPO_IMPIEGATO) FROM RAPPORTINI",
       "SELECT max(data_creazione) || ' / ' || max(tempo_impiegato) FROM rapportini"},
      {"SELECT group_concat(RAGIONE_SOCIALE, '|') FROM (SELECT RAGIONE_SOCIALE FROM CLIENTI ORDER BY "
       "CLIENTI_ID)",
       "SELECT string_agg(ragione_sociale, '|' ORDER BY clienti_id) FROM clienti"},
  };
  for (const Sum &s : sums) {
    SCOPED_TRACE(s.server);
    EXPECT_EQ(pg.query(s.server).text(0, 0), db.queryNative(s.file).Fields(0).toString());
  }
  const auto diff = Schema::compareOfficeCopy(file, office.conninfo());
  EXPECT_TRUE(diff.isEmpty()) << listed(diff);
  // Planned from the first start: the copy is analysed, and its pages are marked all-visible so
  // that a covering index answers without reading the table.
  EXPECT_EQ(pg.query("SELECT count(*) FROM pg_stat_user_tables WHERE relname='rapportini' AND last_analyze IS NOT "
                     "NULL AND last_vacuum IS NOT NULL")
                .text(0, 0),
            "1");
  EXPECT_EQ(pg.query("SELECT relallvisible = relpages AND relpages > 0 FROM pg_class WHERE relname='rapportini'").text(0, 0),
            "t");
  EXPECT_GT(pg.query("INSERT INTO clienti (ragione_sociale) VALUES ('Nuovo') RETURNING clienti_id")
                .text(0, 0)
                .toInt(),
            spent);
}

TEST_F(CopyToServer, TextsArriveExactlyAndTheCheckSeesEveryChange) {
  SKIP_WITHOUT_SERVER();
  const QString file = emptyFile();
  const QString tricky = QStringLiteral("Rossi\t& Figli\\ \"Srl\"\nvia dell'Università\r, 3 — Forlì");
  {
    DAL::Connection db(file);
    ASSERT_FALSE(db.exec(QStringLiteral("INSERT INTO CLIENTI (RAGIONE_SOCIALE, FORFAIT) VALUES (%1, 1200.1)")
                             .arg("'" + QString(tricky).replace("'", "''") + "'")));
    ASSERT_FALSE(
        db.exec("INSERT INTO RAPPORTINI (CLIENTI_ID, DATA_CREAZIONE, TEMPO_IMPIEGATO, IMPORTO, DA_FATTURARE) "
                "VALUES (1, DateSerial(2026,3,1), '1:30', 45.67, 1)"));
  }
  ServerDb office;
  Schema::copyOfficeToServer(file, office.conninfo());
  Schema::ServerSession pg = office.session();
  EXPECT_EQ(pg.query("SELECT ragione_sociale FROM clienti").text(0, 0), tricky);
  EXPECT_EQ(pg.query("SELECT data_creazione || ' ' || tempo_impiegato || ' ' || da_fatturare FROM rapportini")
                .text(0, 0),
            "2026-03-01 01:30:00 -1");
  EXPECT_TRUE(Schema::compareOfficeCopy(file, office.conninfo()).isEmpty());

  pg.exec("UPDATE rapportini SET importo = importo + 0.01");
  pg.exec("UPDATE clienti SET ragione_sociale = upper(ragione_sociale)");  // equal to calv_ci, not the same
  pg.exec("DELETE FROM lookup_item WHERE valore = 'Spesa'");
  pg.exec("UPDATE studio SET applica_cassa = -1");
  QStringList found;
  for (const Schema::CopyDifference &d : Schema::compareOfficeCopy(file, office.conninfo()))
    found << d.table.toUpper() + "." + d.column.toUpper();
  found.sort();
  EXPECT_EQ(found, QStringList({"CLIENTI.RAGIONE_SOCIALE", "LOOKUP_ITEM.", "LOOKUP_ITEM.LOOKUP_ID",
                                "LOOKUP_ITEM.LOOKUP_ITEM_ID", "LOOKUP_ITEM.ORDINAMENTO", "LOOKUP_ITEM.STATO",
                                "LOOKUP_ITEM.VALORE", "RAPPORTINI.IMPORTO", "STUDIO.APPLICA_CASSA"}));
}

TEST_F(CopyToServer, ARowTheServerCannotTakeRefusesTheWholeCopy) {
  SKIP_WITHOUT_SERVER();
  struct Case {
    const char *sql;
    const char *named;  // what the message must name
  };
  const Case cases[] = {
      {"INSERT INTO RAPPORTINI (DATA_CREAZIONE) VALUES ('domani')", "DATA_CREAZIONE"},
      {"INSERT INTO RAPPORTINI (TEMPO_IMPIEGATO) VALUES ('25:99:00')", "TEMPO_IMPIEGATO"},
      {"INSERT INTO RAPPORTINI (QUANTITA) VALUES ('tre')", "QUANTITA"},
      {"INSERT INTO CLIENTI (TIPO_CONTABILITA) VALUES (2.5)", "TIPO_CONTABILITA"},
      {"INSERT INTO LOOKUP_ITEM (ORDINAMENTO) VALUES (70000)", "ORDINAMENTO"},
      {"INSERT INTO NEWS (SHOWALERT) VALUES ('sì')", "SHOWALERT"},
      {"INSERT INTO PRATICHE (DESCRIZIONE_ESTESA) VALUES (x'00')", "DESCRIZIONE_ESTESA"},
      {"INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES (CAST(x'C328' AS TEXT))", "CLIENTI"},
      {"CREATE TABLE APPUNTI_VECCHI (X TEXT)", "APPUNTI_VECCHI"},
      {"ALTER TABLE CLIENTI ADD COLUMN NOTE_PRIVATE TEXT", "NOTE_PRIVATE"},
  };
  ServerDb office;  // one database for every case: each refusal must leave it empty
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sql);
    QTemporaryDir dir;
    const QString file = dir.filePath("studio.mdb");
    Schema::createDatabase(file);
    rawExec(file, "INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('Prima del guasto')");
    rawExec(file, QString::fromUtf8(c.sql));
    try {
      Schema::copyOfficeToServer(file, office.conninfo());
      ADD_FAILURE() << "copied";
    } catch (const DAL::DbError &e) {
      EXPECT_TRUE(e.description.contains(QLatin1String(c.named))) << e.description.toStdString();
      EXPECT_TRUE(e.description.contains("non è stata fatta")) << e.description.toStdString();
    }
    Schema::ServerSession pg = office.session();
    EXPECT_EQ(publicTables(pg), "");
  }
  // The database is as good as new: a sound file goes in.
  QTemporaryDir dir;
  const QString file = dir.filePath("studio.mdb");
  Schema::createDatabase(file);
  EXPECT_EQ(Schema::copyOfficeToServer(file, office.conninfo()).rows, 9 + 23 + 1 + 1);  // the seed rows
}

TEST_F(CopyToServer, ADatabaseNotEmptyIsRefusedByTheTool) {
  SKIP_WITHOUT_SERVER();
  emptyFile();
  ServerDb office;
  office.session().exec("CREATE TABLE clienti (x integer)");
  QString errors;
  EXPECT_NE(runInitdb({"--copy-from", work_.path(), "--server", office.conninfo()}, {}, &errors), 0);
  EXPECT_TRUE(errors.contains("contiene già delle tabelle")) << errors.toStdString();
  Schema::ServerSession pg = office.session();
  EXPECT_EQ(publicTables(pg), "clienti");
  EXPECT_EQ(pg.query("SELECT count(*) FROM pg_proc WHERE proname LIKE 'calv_yesno%'").text(0, 0), "0");
}

TEST(InitDbOnServer, MakesAnOfficeWithItsFirstOperatorOnceOnly) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  QString errors;
  ASSERT_EQ(runInitdb({"--server", office.conninfo(), "--password", "Segreto"}, {}, &errors), 0)
      << errors.toStdString();
  Schema::ServerSession pg = office.session();
  EXPECT_EQ(pg.query("SELECT e.supervisore || ' ' || a.inserita_da_admin || ' ' || left(a.pass, 10) "
                     "FROM employee e JOIN accesso a ON a.employee_id = e.employee_id")
                .text(0, 0),
            "-1 -1 $argon2id$");
  EXPECT_EQ(pg.query("SELECT count(*) FROM lookup_item").text(0, 0), "23");
  EXPECT_EQ(runInitdb({"--server", office.conninfo(), "--password", "Altra"}), 3);
  EXPECT_EQ(pg.query("SELECT count(*) FROM employee").text(0, 0), "1");
  // Nothing of a server run is named by a folder, and a copy needs a server to go to.
  EXPECT_EQ(runInitdb({"--server", office.conninfo(), "--password", "Altra", "/tmp"}), 2);
  EXPECT_EQ(runInitdb({"--copy-from", "/tmp", "/tmp"}), 2);
}

TEST(InitDbOnServer, RefusesAPasswordWrittenIntoTheConnection) {
  QTemporaryDir dir;
  Schema::createDatabase(dir.filePath("Vazazuru_Ravarad.mdb"));
  const char *servers[] = {"host=localhost dbname=studio password=segreto",
                           "postgresql://studio:segreto@localhost/studio"};
  for (const char *server : servers) {
    SCOPED_TRACE(server);
    for (const QStringList &args : {QStringList{"--server", server, "--password", "x"},
                                    QStringList{"--copy-from", dir.path(), "--server", server}}) {
      QString errors;
      EXPECT_EQ(runInitdb(args, {}, &errors), 1);
      EXPECT_TRUE(errors.contains(".pgpass")) << errors.toStdString();
    }
  }
}

// Accented letters would be changed or refused by a database that does not keep UTF-8: the tool
// says so before it makes or copies anything.
TEST(InitDbOnServer, RefusesADatabaseNotInUtf8) {
  SKIP_WITHOUT_SERVER();
  QTemporaryDir dir;
  Schema::createDatabase(dir.filePath("Vazazuru_Ravarad.mdb"));
  ServerDb office;
  Schema::ServerSession admin(ServerDb::adminConninfo());
  admin.exec(QStringLiteral("DROP DATABASE %1").arg(office.name()));
  admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                 .arg(office.name()));
  for (const QStringList &args : {QStringList{"--server", office.conninfo(), "--password", "x"},
                                  QStringList{"--copy-from", dir.path(), "--server", office.conninfo()}}) {
    SCOPED_TRACE(args.first().toStdString());
    QString errors;
    EXPECT_EQ(runInitdb(args, {}, &errors), 1);
    EXPECT_TRUE(errors.contains("codifica LATIN1") && errors.contains("UTF-8")) << errors.toStdString();
    Schema::ServerSession pg = office.session();
    EXPECT_EQ(publicTables(pg), "");
  }
}

TEST(InitDbOnServer, MakesTheDemoOffice) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  QTemporaryDir condivisa;
  const QString archivio = condivisa.filePath("Archivio");
  QString errors;
  ASSERT_EQ(runInitdb({"--server", office.conninfo(), "--demo", "--password", "demo", "--demo-password", "demo",
                       "--archivio", archivio},
                      {}, &errors),
            0)
      << errors.toStdString();
  Schema::ServerSession pg = office.session();
  // No desk has the office's folder: the archive is one folder every desk reaches at one path.
  EXPECT_EQ(pg.query("SELECT valore FROM conf_application WHERE nome = 'Directory_Encyclopedia'").text(0, 0), archivio);
  EXPECT_TRUE(QFileInfo(archivio + "/Clienti/Contratto consulenza.txt").isFile());
  EXPECT_EQ(pg.query("SELECT count(*) FROM clienti WHERE tipo_anagrafica = 'cliente'").text(0, 0), "20");
  EXPECT_GE(pg.query("SELECT count(*) FROM rapportini").text(0, 0).toInt(), 200);
  EXPECT_EQ(pg.query("SELECT count(*) FROM riunioni_employee_rt").text(0, 0), "3");
}

// Every office the tool puts on a server comes with the table the desks' saves leave their marks
// in, made by the tool's login: the rights given to the desks on the office's tables cover it.
TEST(InitDbOnServer, EveryOfficeMadeOnAServerHasTheSaveMarks) {
  SKIP_WITHOUT_SERVER();
  QTemporaryDir dir;
  Schema::createDatabase(dir.filePath("Vazazuru_Ravarad.mdb"));
  const QStringList ways[] = {
      {"--password", "x"},
      {"--demo", "--password", "demo", "--demo-password", "demo", "--archivio", dir.filePath("Archivio")},
      {"--copy-from", dir.path()},
  };
  for (const QStringList &way : ways) {
    SCOPED_TRACE(way.join(' ').toStdString());
    ServerDb office;
    QString errors;
    ASSERT_EQ(runInitdb(way + QStringList{"--server", office.conninfo()}, {}, &errors), 0) << errors.toStdString();
    EXPECT_EQ(office.session()
                  .query("SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_database d ON d.datname = "
                         "current_database() WHERE c.oid = to_regclass('public.calv_salvataggi') "
                         "AND c.relowner = d.datdba)")
                  .text(0, 0),
              "t");
  }
}
