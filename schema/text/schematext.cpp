#include "schematext.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "dal/connection.h"

static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace Schema {
namespace {

QString readResource(const QString &name) {
  initSchemaResources();
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) throw DAL::DbError(0, QStringLiteral("Risorsa mancante: %1").arg(name));
  return QString::fromUtf8(f.readAll());
}

// Names of the file's objects of one kind, upper case (the engine's names ignore letter case).
QSet<QString> objects(DAL::Connection &db, const char *type) {
  QSet<QString> names;
  for (DAL::Recordset rs = db.queryNative(
           QStringLiteral("SELECT name FROM sqlite_master WHERE type='%1'").arg(QLatin1String(type)));
       !rs.Eof(); rs.MoveNext())
    names.insert(rs.Fields(0).toString().toUpper());
  return names;
}

// The tables announce.sql makes a trigger on, lower case as the server names them.
QSet<QString> announcingTables() {
  static const QRegularExpression trigger(QStringLiteral("^CREATE OR REPLACE TRIGGER calv_announce .* ON (\\w+)$"),
                                          QRegularExpression::MultilineOption);
  QSet<QString> out;
  for (auto it = trigger.globalMatch(serverAnnouncementsSql()); it.hasNext();) out.insert(it.next().captured(1));
  return out;
}

QSet<QString> announcingTablesOnServer(DAL::Connection &db) {
  QSet<QString> out;
  for (DAL::Recordset rs = db.queryNative(QStringLiteral(
           "SELECT c.relname::text FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
           "JOIN pg_namespace n ON n.oid = c.relnamespace "
           "WHERE t.tgname = 'calv_announce' AND n.nspname = ANY (current_schemas(false))"));
       !rs.Eof(); rs.MoveNext())
    out.insert(rs.Fields(0).toString());
  return out;
}

// A server office made before its tables announced their changes: its desks work the same, only
// asking the server at every alert check.
int addMissingAnnouncements(DAL::Connection &db) {
  const QSet<QString> wanted = announcingTables();
  if (announcingTablesOnServer(db).contains(wanted)) return 0;
  const bool own = !db.inTransaction();
  if (own) db.begin();
  try {
    const QSet<QString> before = announcingTablesOnServer(db);
    if (!before.contains(wanted)) db.execScript(serverAnnouncementsSql());
    if (own) db.commit();
    return static_cast<int>((wanted - before).size());
  } catch (...) {
    if (own) db.rollback();
    throw;
  }
}

QList<Index> missing(DAL::Connection &db) {
  const QSet<QString> indexes = objects(db, "index"), tables = objects(db, "table");
  QList<Index> out;
  for (const Index &i : schemaIndexes())
    if (!indexes.contains(i.name.toUpper()) && tables.contains(i.table.toUpper())) out << i;
  return out;
}

}  // namespace

QString schemaSql() { return readResource(QStringLiteral(":/schema/schema.sql")); }
QString seedSql() { return readResource(QStringLiteral(":/schema/seed.sql")); }
QString serverAnnouncementsSql() { return readResource(QStringLiteral(":/schema/pg/announce.sql")); }

namespace {

// The functions' version is kept as the comment of one of them, so that a desk tells at a glance
// whether the office's functions are this program's.
const char kStampedFunction[] = "calv_true(text)";

QString functionsStamp() {
  static const QString stamp =
      QStringLiteral("calvasto ") +
      QString::fromLatin1(QCryptographicHash::hash(readResource(QStringLiteral(":/schema/pg/functions.sql")).toUtf8(),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16));
  return stamp;
}

QString stampOnServer(DAL::Connection &db) {
  const DAL::Recordset rs = db.queryNative(
      QStringLiteral("SELECT coalesce(obj_description(to_regprocedure('%1'), 'pg_proc'), '')")
          .arg(QLatin1String(kStampedFunction)));
  return rs.Eof() ? QString() : rs.Fields(0).toString();
}

// An office made by an earlier version of the program keeps that version's functions, and with
// them the faults since mended: its first desk of this version brings them up to date, once.
// A desk whose login may not change them works on with the office's own.
int refreshServerFunctions(DAL::Connection &db) {
  if (stampOnServer(db) == functionsStamp()) return 0;
  const bool own = !db.inTransaction();
  try {
    if (own) db.begin();
    if (stampOnServer(db) == functionsStamp()) {  // another desk did it meanwhile
      if (own) db.commit();
      return 0;
    }
    db.execScript(serverFunctionsSql());
    if (own) db.commit();
    return 1;
  } catch (const DAL::DbError &e) {
    if (own && db.inTransaction()) db.rollback();
    qWarning("Funzioni dello studio sul server non aggiornate: %s", qUtf8Printable(e.description));
    return 0;
  }
}

}  // namespace

QString serverFunctionsSql() {
  return readResource(QStringLiteral(":/schema/pg/functions.sql")) +
         QStringLiteral("\nCOMMENT ON FUNCTION %1 IS '%2';\n").arg(QLatin1String(kStampedFunction), functionsStamp());
}

QList<Index> schemaIndexes() {
  static const QRegularExpression create(
      QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s+ON\\s+(\\w+)([^;]*);"),
      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  static const QList<Index> list = [] {
    QList<Index> out;
    for (auto it = create.globalMatch(schemaSql()); it.hasNext();) {
      const auto m = it.next();
      out << Index{m.captured(3), m.captured(4),
                   QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3%4")
                       .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE "), m.captured(3),
                            m.captured(4), m.captured(5))};
    }
    return out;
  }();
  return list;
}

int addMissingIndexes(DAL::Connection &db) {
  // A server's indexes are made by the init tool from this same text.
  if (db.engine() != DAL::Engine::SQLite) return refreshServerFunctions(db) + addMissingAnnouncements(db);
  // Read first: every start after the first finds them all and writes nothing.
  if (missing(db).isEmpty()) return 0;
  const bool own = !db.inTransaction();
  if (own) db.begin();
  try {
    const QList<Index> todo = missing(db);  // another desk may have added them meanwhile
    for (const Index &i : todo) db.execScript(i.sql);
    if (own) db.commit();
    return static_cast<int>(todo.size());
  } catch (...) {
    if (own) db.rollback();
    throw;
  }
}

}  // namespace Schema
