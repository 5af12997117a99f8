// The office's file opened as the standard SQLite tools open it: the engine alone, then with the
// program's loadable extension, against the program's own connection on the same data.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "dal/connection.h"

namespace {

// A connection with no function or collation of the program's, as the sqlite3 shell makes it.
class PlainConnection {
 public:
  explicit PlainConnection(const QString &path) {
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~PlainConnection() { sqlite3_close(db_); }
  PlainConnection(const PlainConnection &) = delete;
  PlainConnection &operator=(const PlainConnection &) = delete;

  // What ".load" does in the shell; returns the engine's message on failure.
  QString load(const QString &library) {
    sqlite3_enable_load_extension(db_, 1);
    char *message = nullptr;
    const int rc = sqlite3_load_extension(db_, library.toUtf8().constData(), nullptr, &message);
    const QString text = rc == SQLITE_OK ? QString() : QString::fromUtf8(message ? message : "failed");
    sqlite3_free(message);
    return text;
  }
  sqlite3 *handle() const { return db_; }

 private:
  sqlite3 *db_ = nullptr;
};

// Every row of a statement as the engine's texts ("NULL" for null), or "error: " and the message.
QStringList rowsOf(sqlite3 *db, const QString &sql) {
  sqlite3_stmt *st = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db))};
  QStringList rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QStringList values;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
      values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
    }
    rows << values.join(QLatin1Char('|'));
  }
  if (rc != SQLITE_DONE) rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(st);
  return rows;
}

QStringList rowsOf(const DAL::Recordset &rs) {
  QStringList rows;
  for (int r = 0; r < rs.rawRowCount(); ++r) {
    QStringList values;
    for (int i = 0; i < rs.FieldCount(); ++i) values << rs.rawRow(r)[i].toString();
    rows << values.join(QLatin1Char('|'));
  }
  return rows;
}

class ShellOnOfficeFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    QProcess p;
    p.start(QStringLiteral(CALVASTO_INITDB),
            {"--demo", "--password", "demo", "--demo-password", "demo", dir_->path()});
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // Administrators check a copy, as the program's notes advise.
    ASSERT_TRUE(QFile::copy(dir_->filePath("Vazazuru_Ravarad.mdb"), dir_->filePath("copia.mdb")));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static QString office() { return dir_->filePath("Vazazuru_Ravarad.mdb"); }
  static QString copy() { return dir_->filePath("copia.mdb"); }
  static QTemporaryDir *dir_;
};
QTemporaryDir *ShellOnOfficeFile::dir_ = nullptr;

const char *kClientByName =
    "SELECT CLIENTI_ID, RAGIONE_SOCIALE FROM CLIENTI WHERE RAGIONE_SOCIALE = 'CITTA verde SOCIETA "
    "cooperativa'";

TEST_F(ShellOnOfficeFile, WithoutTheExtensionTheEngineRefusesTheTextColumns) {
  PlainConnection shell(copy());
  EXPECT_EQ(rowsOf(shell.handle(), "PRAGMA integrity_check"),
            QStringList{"error: no such collation sequence: NOCASEIT"});
  EXPECT_EQ(rowsOf(shell.handle(), kClientByName),
            QStringList{"error: no such collation sequence: NOCASEIT"});
}

TEST_F(ShellOnOfficeFile, WithTheExtensionChecksAndReadsAsTheProgram) {
  PlainConnection shell(copy());
  ASSERT_EQ(shell.load(QStringLiteral(CALVASTO_SQLEXT)), QString());
  EXPECT_EQ(rowsOf(shell.handle(), "PRAGMA integrity_check"), QStringList{"ok"});

  DAL::Connection program(office());
  const QStringList client = rowsOf(program.query(kClientByName));
  ASSERT_EQ(client.size(), 1);
  EXPECT_TRUE(client[0].endsWith("|Città Verde Società Cooperativa")) << client[0].toStdString();
  EXPECT_EQ(rowsOf(shell.handle(), kClientByName), client);

  // Texts compared, matched and ordered, and the program's own functions: the same results on
  // the program's connection and on the shell's.
  const char *statements[] = {
      "SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE LIKE '%societa%' ORDER BY CLIENTI_ID",
      "SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA <> 'CLIENTE' OR CITTA = 'milano'",
      "SELECT RAGIONE_SOCIALE FROM CLIENTI ORDER BY RAGIONE_SOCIALE COLLATE NOCASEIT DESC",
      "SELECT COUNT(*), MIN(DATA_CREAZIONE), SUM(Round(IMPORTO, 1)) FROM RAPPORTINI",
      "SELECT DateSerial(2024, 2, 30), TimeSerial(9, 75, 0), DateAdd('m', 1, '2024-01-31'), "
      "DateDiff('d', '2024-01-01', '2024-03-01'), Year('2024-03-05'), Hour('10:20:00')",
      "SELECT Format('2006-05-04', 'dddd d mmmm yyyy'), Format(1234.5, '#,##0.00'), "
      "Format('01:30:00', 'h:m'), Round(2.5), Round(3.5), IIf(0, 'Si', 'No'), CStr(12.5)",
  };
  for (const char *sql : statements) {
    SCOPED_TRACE(sql);
    const QStringList expected = rowsOf(program.handle(), QString::fromUtf8(sql));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_FALSE(expected.first().startsWith("error:")) << expected.first().toStdString();
    EXPECT_EQ(rowsOf(shell.handle(), QString::fromUtf8(sql)), expected);
  }
}

}  // namespace
