#include "dal.h"

#include "literals.h"
#include "pgsession.h"
#include "textfile.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <QDir>
#include <QtMath>
#include <memory>
#include <vector>

namespace DAL {
namespace {

std::unique_ptr<Connection> &conn() {
  static std::unique_ptr<Connection> c;
  return c;
}
ErrorReporter &reporter() {
  static ErrorReporter r;
  return r;
}
QString &configuredPath() {
  static QString p;
  return p;
}
std::optional<QString> &configuredServer() {
  static std::optional<QString> s;
  return s;
}
// The outermost transaction scope still open, and what waits for its end.
struct Waiting {
  const Transaction *scope = nullptr;
  std::vector<std::function<void()>> work;
};
Waiting &waiting() {
  static Waiting w;
  return w;
}
void runWaiting() {
  auto work = std::move(waiting().work);
  waiting().work.clear();
  for (auto &fn : work) {
    try {
      fn();
    } catch (...) {  // one failed report does not keep back the others
    }
  }
}
}  // namespace

void setDatabasePath(const QString &path) {
  configuredPath() = path;
  configuredServer().reset();
}

void setServerOffice(const QString &conninfo) { configuredServer() = conninfo; }

std::optional<QString> serverOffice() {
  if (configuredServer()) return configuredServer();
  if (!configuredPath().isEmpty()) return std::nullopt;  // a file named by a test or a tool
  const QString name = QDir::current().filePath(QString::fromLatin1(kServerSettingFile));
  if (!QFile::exists(name)) return std::nullopt;
  // A pipe or a device would hold the start: named, never read.
  QString notRead;
  const std::optional<QString> text = TextFile::read(name, &notRead);
  if (!notRead.isEmpty()) throw DbError(SQLITE_CANTOPEN, QStringLiteral("Il file %1 %2").arg(name, notRead));
  if (!text) {
    QFile file(name);
    (void)file.open(QIODevice::ReadOnly);  // for the reason
    throw DbError(SQLITE_CANTOPEN, QStringLiteral("Impossibile leggere il file %1: %2").arg(name, file.errorString()));
  }
  std::optional<QString> conninfo;
  for (const QString &raw : text->split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) continue;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("server"), Qt::CaseInsensitive) == 0)
      conninfo = line.mid(eq + 1).trimmed();
  }
  if (!conninfo)
    throw DbError(SQLITE_CANTOPEN,
                  QStringLiteral("Il file %1 non indica il server: serve una riga \"server = …\"").arg(name));
  const QString refused = refusedConnectionString(*conninfo);
  if (!refused.isEmpty()) throw DbError(SQLITE_CANTOPEN, QStringLiteral("%1 (%2)").arg(refused, name));
  return conninfo;
}

QString officeDescription() {
  try {
    if (auto server = serverOffice())
      return QStringLiteral("sul server (%1)").arg(server->isEmpty() ? QStringLiteral("connessione predefinita") : *server);
  } catch (const DbError &) {
    // A setting that cannot be used still puts the office on a server: named by its file (its
    // text, which may hold a password, is not repeated), not by the office file it does not use.
    return QStringLiteral("sul server indicato da %1")
        .arg(QDir::toNativeSeparators(QDir::current().filePath(QString::fromLatin1(kServerSettingFile))));
  }
  return QFileInfo(databasePath()).absoluteFilePath();
}

QString databasePath() {
  return configuredPath().isEmpty() ? QDir::current().filePath(QString::fromLatin1(kDatabaseFile))
                                    : configuredPath();
}

void ApriConnessione() {
  conn().reset();
  if (auto server = serverOffice()) {
    const QString refused = refusedConnectionString(*server);
    if (!refused.isEmpty()) throw DbError(SQLITE_CANTOPEN, refused);
    conn() = std::make_unique<Connection>(ServerOffice{*server});
  } else {
    conn() = std::make_unique<Connection>(databasePath());
  }
}

Connection &connection() {
  if (!conn()) ApriConnessione();
  return *conn();
}

bool isOpen() { return conn() != nullptr; }

void ChiudiConnessione() { conn().reset(); }

Recordset OpenRecordset(const QString &sql) { return connection().query(sql); }

std::optional<DbError> ExecuteSQLSilent(const QString &sql) {
  try {
    return connection().exec(sql);
  } catch (const DbError &e) {  // the connection could not be opened
    return e;
  }
}

std::optional<DbError> ExecuteSQL(const QString &sql) {
  auto err = ExecuteSQLSilent(sql);
  if (err && reporter()) {
    DbError shown = *err;
    shown.statement = sql;  // the statement as the caller wrote it
    AfterTransaction([shown, report = reporter()] { report(shown); });
  }
  return err;
}

void AfterTransaction(std::function<void()> fn) {
  if (waiting().scope) {
    waiting().work.push_back(std::move(fn));
    return;
  }
  fn();
}

namespace {
// A prepared command's failure, shown once the transaction it ran in is over.
std::optional<DbError> reportedLater(std::optional<DbError> err) {
  if (err && reporter()) AfterTransaction([shown = *err, report = reporter()] { report(shown); });
  return err;
}
}  // namespace

std::optional<DbError> ExecutePrepared(Prepared &command, const QVariantList &values) {
  return reportedLater(command.exec(values));
}

std::optional<DbError> FinishPrepared(Prepared &command) { return reportedLater(command.finish()); }

void setErrorReporter(ErrorReporter r) { reporter() = std::move(r); }

qint32 GetMaxId(const QString &table) {
  Recordset rs = OpenRecordset(QStringLiteral("SELECT MAX(") + table + QStringLiteral("_ID) FROM ") + table);
  if (rs.Eof()) return 0;
  return rs.Fields(0).toInt();
}

qint64 LastInsertId() { return connection().lastInsertId(); }

qint64 RowsAffected() { return connection().changes(); }

namespace {
// Hundredths of an hour of `righe` rows of one time: whole numbers, so any grouping sums alike.
qint64 centesimiOre(const QVariant &tempo, const QVariant &righe) {
  return qRound64(OreDecimali(tempo) * 100) * righe.toLongLong();
}
}  // namespace

double SommaOre(const QString &colonna, const QString &fromWhere) {
  Recordset rs = OpenRecordset(QStringLiteral("SELECT ") + colonna + QStringLiteral(",COUNT(*) ") + fromWhere +
                               QStringLiteral(" GROUP BY ") + colonna);
  qint64 centesimi = 0;
  for (; !rs.Eof(); rs.MoveNext()) centesimi += centesimiOre(rs.Fields(0), rs.Fields(1));
  return static_cast<double>(centesimi) / 100;
}

QHash<qint64, double> SommaOrePer(const QString &per, const QString &colonna, const QString &fromWhere) {
  Recordset rs = OpenRecordset(QStringLiteral("SELECT ") + per + QLatin1Char(',') + colonna +
                               QStringLiteral(",COUNT(*) ") + fromWhere + QStringLiteral(" GROUP BY ") + per +
                               QLatin1Char(',') + colonna);
  QHash<qint64, qint64> centesimi;
  for (; !rs.Eof(); rs.MoveNext())
    if (!rs.Fields(0).isNull()) centesimi[rs.Fields(0).toLongLong()] += centesimiOre(rs.Fields(1), rs.Fields(2));
  QHash<qint64, double> out;
  out.reserve(centesimi.size());
  for (auto it = centesimi.cbegin(); it != centesimi.cend(); ++it)
    out.insert(it.key(), static_cast<double>(it.value()) / 100);
  return out;
}

Transaction::Transaction() : Transaction(nullptr) {}

Transaction::Transaction(Connection &db) : Transaction(isOpen() && &db == &connection() ? nullptr : &db) {}

Transaction::Transaction(Connection *other) : other_(other) {
  Connection &c = other_ ? *other_ : connection();
  if (!c.inTransaction()) {
    c.begin();
    owner_ = true;
    // Only the program's own transactions hold back its boxes.
    if (!other_ && !waiting().scope) waiting().scope = this;
  }
}

Transaction::~Transaction() {
  if (owner_ && !done_) {
    if (other_) other_->rollback();
    else if (isOpen()) connection().rollback();
  }
  if (waiting().scope == this) {
    waiting().scope = nullptr;
    runWaiting();
  }
}

void Transaction::commit() {
  // A failure is rolled back by the destructor.
  if (owner_ && !done_) (other_ ? *other_ : connection()).commit();
  done_ = true;
  if (waiting().scope == this) {
    waiting().scope = nullptr;
    runWaiting();
  }
}

}  // namespace DAL
