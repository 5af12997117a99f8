/*
 * Runs the office-database creation tool through runInitdb, with command-line arguments and
 * optional standard-input text, and treats zero as success. Each test works in its own temporary
 * directory, where the tool writes the office file. The test then opens that file with
 * DAL::Connection to check the stored administrator password, the refusal to overwrite, and the
 * contents of the demo office. digest fingerprints the file, so a refused second run can be shown
 * to leave it byte for byte unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "dal/connection.h"
#include "dal/dal.h"
#include "dal/password.h"
#include "dbinit.h"
#include "demo.h"
#include "initdbrun.h"

namespace {
// SHA-256 of the whole file. A failed open is reported as a test failure, and the hash of whatever
// readAll returns still comes back, so the comparisons that follow still run.
QByteArray digest(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
}  // namespace

TEST(InitDb, CreatesAPrivateFileAndRefusesToOverwriteIt) {
  QTemporaryDir dir;
  // Non-interactive run: password given as an option, target directory last.
  ASSERT_EQ(runInitdb({"--password", "Segreto", dir.path()}), 0);
  const QString path = dir.filePath("Vazazuru_Ravarad.mdb");
  struct stat st {};
  ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
  // Masking with 0777 drops the file-type bits: read and write for owner and group, nothing for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0660u);

  {
    DAL::Connection db(path);
    DAL::Recordset rs = db.query(
        "SELECT A.PASS, A.INSERITA_DA_ADMIN, E.SUPERVISORE, E.STATO FROM ACCESSO A "
        "INNER JOIN EMPLOYEE E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID");
    ASSERT_EQ(rs.RecordCount(), 1);
    const QString stored = rs.Fields("PASS").toString();
    // The stored value must be an argon2id hash string and must not hold the password itself in
    // any letter case.
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("Segreto", Qt::CaseInsensitive));
    // Verification accepts surrounding spaces and a different letter case but not a space inside
    // the word.
    EXPECT_TRUE(Password::verify(stored, " segreto "));
    EXPECT_FALSE(Password::verify(stored, "Se greto"));
    // INSERITA_DA_ADMIN is set for the administrator; the demo test expects it clear for demo
    // operators, who log in without changing their password.
    EXPECT_TRUE(rs.Fields("INSERITA_DA_ADMIN").toBool());
    EXPECT_TRUE(rs.Fields("SUPERVISORE").toBool());
    EXPECT_TRUE(rs.Fields("STATO").toBool());
  }
  const QByteArray before = digest(path);
  // A second run over an existing file must fail and leave the file untouched. Calling
  // Schema::createDatabase directly must throw DAL::DbError, with the file again unchanged.
  EXPECT_NE(runInitdb({"--password", "Altro", dir.path()}), 0);
  EXPECT_EQ(digest(path), before);
  EXPECT_THROW(Schema::createDatabase(path), DAL::DbError);
  EXPECT_EQ(digest(path), before);
}

TEST(InitDb, AsksThePasswordWhenNotGivenAndRefusesAnEmptyOne) {
  QTemporaryDir dir;
  // Two empty lines on standard input, a password and its confirmation presumably, are refused and
  // no file is created. The next run, with the same line twice, is accepted.
  EXPECT_NE(runInitdb({dir.path()}, "\n\n"), 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("Vazazuru_Ravarad.mdb")));
  EXPECT_EQ(runInitdb({dir.path()}, "Prima1\nPrima1\n"), 0);
}

TEST(InitDb, DemoOfficeIsALivingOffice) {
  QTemporaryDir dir;
  // Demo run: administrator and demo operators both get a password from the options.
  ASSERT_EQ(runInitdb({"--demo", "--password", "demo", "--demo-password", "demo", dir.path()}), 0);
  DAL::Connection db(dir.filePath("Vazazuru_Ravarad.mdb"));
  auto count = [&](const char *sql) { return db.query(QString::fromUtf8(sql)).Fields(0).toInt(); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM DIVISION"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM EMPLOYEE WHERE STATO AND COSTO_ORARIO>0"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente'"), 20);
  EXPECT_EQ(count("SELECT COUNT(*) FROM SALE_RIUNIONI"), 2);
  EXPECT_GE(count("SELECT COUNT(*) FROM RAPPORTINI"), 200);
  // DateAdd('m',-4,Date()) is four months before today, so every report falls within the last four
  // months.
  EXPECT_EQ(count("SELECT COUNT(*) FROM RAPPORTINI WHERE DATA_CREAZIONE < DateAdd('m',-4,Date())"), 0);
  // IIf/IsNull turns a NULL rate type into '', so "no rate type" counts as one of the three
  // distinct values.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT IIf(IsNull(TIPO_TARIFFA),'',TIPO_TARIFFA)) FROM RAPPORTINI_VOCI"),
            3);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT TIPO) FROM RAPPORTINI_VOCI"), 3);
  EXPECT_GT(count("SELECT COUNT(*) FROM ACTIVITY"), 0);
  // One meeting of three, one confirmed, each participant with the meeting's agenda entry.
  EXPECT_EQ(count("SELECT COUNT(*) FROM RIUNIONI"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM RIUNIONI_EMPLOYEE_RT"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM RIUNIONI_EMPLOYEE_RT WHERE CONFERMATO"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ACTIVITY A INNER JOIN RIUNIONI_EMPLOYEE_RT RT ON "
                  "A.RIUNIONI_ID=RT.RIUNIONI_ID AND A.EMPLOYEE_ID=RT.EMPLOYEE_ID WHERE A.TIPO='Riunione'"),
            3);
  // The address book and the clients' classification have something to show.
  EXPECT_GE(
      count("SELECT COUNT(*) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Contatto' AND COGNOME<>'' AND NOME<>'' "
            "AND TELEFONO1<>'' AND Telefono2<>'' AND Cellulare<>'' AND FAX<>'' AND EMAIL<>''"),
      8);
  EXPECT_GE(count("SELECT COUNT(DISTINCT Left(COGNOME,1)) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Contatto'"), 8);
  EXPECT_GE(count("SELECT COUNT(*) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' AND TITOLO IN "
                  "(SELECT li.VALORE FROM LOOKUP_ITEM li INNER JOIN LOOKUP L ON li.LOOKUP_ID=L.LOOKUP_ID "
                  "WHERE L.NOME_ELENCO='Clienti_Titolo' AND li.VALORE<>'')"),
            3);
  EXPECT_GE(count("SELECT COUNT(*) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' AND INDIRIZZO_SPED<>''"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' AND FORFAIT>0"), 10);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LOOKUP_ITEM li INNER JOIN LOOKUP L ON li.LOOKUP_ID=L.LOOKUP_ID "
                  "WHERE L.NOME_ELENCO='Clienti_Tipologia_Commerciale'"),
            3);
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM CLIENTI C WHERE TIPO_ANAGRAFICA='Cliente' AND TIPOLOGIA_COMMERCIALE IN "
            "(SELECT li.VALORE FROM LOOKUP_ITEM li INNER JOIN LOOKUP L ON li.LOOKUP_ID=L.LOOKUP_ID "
            "WHERE L.NOME_ELENCO='Clienti_Tipologia_Commerciale')"),
      20);
  // Demo operators log in at once; only the administrator must change the password.
  int n = 0;
  // The operator array comes back from the function and its length through the pointer.
  const Schema::DemoOperator *ops = Schema::demoOperators(&n);
  for (int i = 0; i < n; ++i) {
    DAL::Recordset rs =
        db.query(QStringLiteral("SELECT A.PASS,A.INSERITA_DA_ADMIN FROM ACCESSO A INNER JOIN "
                                "EMPLOYEE E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID WHERE E.COGNOME='%1'")
                     .arg(QString::fromUtf8(ops[i].cognome)));
    ASSERT_EQ(rs.RecordCount(), 1);
    // The demo password was given as "demo"; "DEMO" verifies because the check ignores letter
    // case, as the first test shows.
    EXPECT_TRUE(Password::verify(rs.Fields(0).toString(), "DEMO"));
    EXPECT_FALSE(rs.Fields(1).toBool());
    // Each has appointments waiting for the calendar export.
    EXPECT_GE(
        db.query(QStringLiteral("SELECT COUNT(*) FROM ACTIVITY A INNER JOIN EMPLOYEE E ON "
                                "A.EMPLOYEE_ID=E.EMPLOYEE_ID WHERE A.DOWNLOAD AND A.TIPO='Appuntamento' "
                                "AND A.DATA_PIANIFICATA>=Date() AND E.COGNOME='%1'")
                     .arg(QString::fromUtf8(ops[i].cognome)))
            .Fields(0)
            .toInt(),
        2);
  }
  // SQLite's own integrity check on the file, run natively, must report exactly "ok".
  EXPECT_EQ(db.queryNative("PRAGMA integrity_check").Fields(0).toString(), "ok");
}

TEST(InitDb, DemoClientsLiveWhereTheirPostalCodesAndProvincesSay) {
  QTemporaryDir dir;
  ASSERT_EQ(runInitdb({"--demo", "--password", "demo", "--demo-password", "demo", dir.path()}), 0);
  DAL::Connection db(dir.filePath("Vazazuru_Ravarad.mdb"));
  const QMap<QString, QPair<QString, QString>> towns = {
      {"Milano", {"20121", "MI"}}, {"Bergamo", {"24121", "BG"}}, {"Brescia", {"25121", "BS"}},
      {"Monza", {"20900", "MB"}},  {"Como", {"22100", "CO"}},    {"Lecco", {"23900", "LC"}},
      {"Varese", {"21100", "VA"}}, {"Pavia", {"27100", "PV"}},   {"Segrate", {"20090", "MI"}},
      {"Stezzano", {"24040", "BG"}}};
  int seen = 0;
  // Checks both the main and the shipping address columns. A client without a shipping town is
  // skipped, so seen counts only addresses actually filled in, at least 23 over both sets.
  for (const char *columns : {"CITTA,CAP,PROVINCIA", "CITTA_SPED,CAP_SPED,PROVINCIA_SPED"}) {
    DAL::Recordset rs = db.query(QStringLiteral("SELECT %1,RAGIONE_SOCIALE FROM CLIENTI WHERE "
                                                "TIPO_ANAGRAFICA='Cliente'")
                                     .arg(QLatin1String(columns)));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const QString town = rs.Fields(0).toString();
      if (town.isEmpty()) continue;
      // Field 3 is RAGIONE_SOCIALE, after the three address columns, and names the client in a
      // failure.
      SCOPED_TRACE((rs.Fields(3).toString() + " in " + town).toStdString());
      ASSERT_TRUE(towns.contains(town));
      EXPECT_EQ(rs.Fields(1).toString(), towns[town].first);
      EXPECT_EQ(rs.Fields(2).toString(), towns[town].second);
      ++seen;
    }
  }
  EXPECT_GE(seen, 23);
}

TEST(InitDb, DemoOfficeHidesSupervisorEntriesFromOtherOperatorsAndKeepsItsArchiveBesideIt) {
  QTemporaryDir dir;
  ASSERT_EQ(runInitdb({"--demo", "--password", "demo", "--demo-password", "demo", dir.path()}), 0);
  DAL::Connection db(dir.filePath("Vazazuru_Ravarad.mdb"));
  QStringList hidden;
  // The entries with value '0' are the functions hidden from operators who are not supervisors;
  // ORDER BY NOME makes the list comparable as written.
  DAL::Recordset rs = db.query("SELECT NOME FROM CONF_APPLICATION WHERE VALORE='0' ORDER BY NOME");
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) hidden << rs.Fields(0).toString();
  EXPECT_EQ(hidden,
            (QStringList{"AnalisiDipendenti", "AnalisiFatt", "ConfApp", "mnGestione_Password", "RenditaClienti"}));
  // The archive is named relative to the office's folder, which holds it.
  EXPECT_EQ(db.query("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='Directory_Encyclopedia'")
                .Fields(0)
                .toString(),
            "Archivio");
  // The relative name resolves against the office file's folder, where the demo run created the
  // Clienti subfolder.
  EXPECT_TRUE(QFileInfo(dir.filePath("Archivio/Clienti")).isDir());
}
