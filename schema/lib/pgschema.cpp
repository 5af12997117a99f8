#include "pgschema.h"

#include <QHash>
#include <QRegularExpression>

#include "dal/dberror.h"
#include "dal/dialect.h"
#include "dal/pgsession.h"
#include "dal/pgtypes.h"
#include "schematext.h"
#include "serversession.h"
#include "sqlitereader.h"

namespace Schema {
namespace {

// schema.sql made in a private in-memory database, read back through the engine's own catalog:
// no second parser of the schema's text.
struct SchemaCatalog : SqliteReader {
  SchemaCatalog()
      : SqliteReader(QStringLiteral(":memory:"), false,
                     QStringLiteral("Lo schema dello studio non si legge")) {
    exec(schemaSql());
  }
};

QString sqlText(const QString &s) {
  return QLatin1Char('\'') + QString(s).replace('\'', "''") + QLatin1Char('\'');
}

// A partial index's condition, written as the translator writes the same condition in the
// program's statements: the server uses a partial index only for a statement whose test it can
// match to the index's, and "SHOWALERT <> 0" does not match the statements' calv_true(SHOWALERT).
QString serverCondition(const QString &where, const ServerTable &t) {
  const QString head = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(t.name);
  const QString sql = DAL::translateJet(head + where.trimmed(), DAL::JoinOrder::AsWritten, DAL::Engine::Postgres);
  if (!sql.startsWith(head))
    throw DAL::DbError(0, QStringLiteral("Condizione di indice non riportabile sul server: %1").arg(where));
  return sql.mid(head.size());
}

// The file keeps NULL before every value, both ways; so do the translated ORDER BYs. An index whose
// NULLs sit elsewhere gives no order the statements ask for, and a list must then be sorted whole
// before its first row.
QString nullsAsOnFile(const QString &columns) {
  QStringList out;
  for (const QString &c : columns.split(QLatin1Char(','))) {
    const QString column = c.trimmed();
    out << column + (column.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive) ? QStringLiteral(" NULLS LAST")
                                                                                   : QStringLiteral(" NULLS FIRST"));
  }
  return out.join(QStringLiteral(", "));
}

QString yesNoTrigger(const ServerTable &t) {
  QStringList columns;
  for (const ServerColumn &c : t.columns)
    if (c.kind == DAL::FieldKind::YesNo) columns << c.name;
  return columns.isEmpty() ? QString() : DAL::postgresYesNoTrigger(t.name, columns);
}

}  // namespace

const ServerColumn *ServerTable::column(const QString &n) const {
  for (const ServerColumn &c : columns)
    if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

QList<ServerTable> serverTables() {
  static const QList<ServerTable> tables = [] {
    SchemaCatalog catalog;
    QList<ServerTable> out;
    for (const QStringList &t :
         catalog.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite%' ORDER BY rowid"))) {
      ServerTable table;
      table.name = t[0];
      // cid, name, type, notnull, dflt_value, pk
      const auto info = catalog.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name));
      QMap<int, QString> keys;
      for (const QStringList &c : info) {
        ServerColumn col;
        col.name = c[1];
        col.declared = c[2];
        col.kind = DAL::fieldKindFromDecl(col.declared);
        col.type = DAL::postgresColumnType(col.declared);
        if (col.kind == DAL::FieldKind::Unknown)
          throw DAL::DbError(0, QStringLiteral("Tipo %1 della colonna %2.%3 sconosciuto sul server")
                                    .arg(col.declared, table.name, col.name));
        col.notNull = c[3] == QLatin1String("1");
        col.defaultValue = c[4];
        if (c[5].toInt() > 0) keys.insert(c[5].toInt(), col.name);
        table.columns << col;
      }
      table.primaryKey = keys.values();
      // A lone INTEGER key is the file's row number: the engine hands out new ones by itself.
      if (table.primaryKey.size() == 1) {
        for (ServerColumn &k : table.columns)
          if (k.name == table.primaryKey.first() &&
              k.declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
            table.identity = k.name;
            k.type = DAL::postgresAutoKey();
          }
      }
      out << table;
    }
    return out;
  }();
  return tables;
}

QString serverSchemaSql() {
  const QList<ServerTable> tables = serverTables();
  QString sql;
  for (const ServerTable &t : tables) {
    QStringList lines;
    for (const ServerColumn &c : t.columns) {
      QString line = QStringLiteral("  %1 %2").arg(c.name, c.type);
      if (c.notNull) line += QStringLiteral(" NOT NULL");
      if (!c.defaultValue.isEmpty()) line += QStringLiteral(" DEFAULT ") + c.defaultValue;
      lines << line;
    }
    if (!t.primaryKey.isEmpty() && t.identity.isEmpty())
      lines << QStringLiteral("  PRIMARY KEY (%1)").arg(t.primaryKey.join(", "));
    sql += QStringLiteral("CREATE TABLE %1 (\n%2\n);\n").arg(t.name, lines.join(",\n"));
    // The catalog keeps names in lower case; results name columns as the program spells them.
    for (const ServerColumn &c : t.columns)
      sql += QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3;\n").arg(t.name, c.name, sqlText(c.name));
    sql += yesNoTrigger(t) + QLatin1Char('\n');
  }
  static const QRegularExpression index(
      QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s+ON\\s+(\\w+)\\s*"
                     "\\(([^)]*)\\)\\s*(?:WHERE\\s+(.*))?$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  for (const Index &i : schemaIndexes()) {
    const auto m = index.match(i.sql.trimmed());
    const auto t = std::find_if(tables.cbegin(), tables.cend(), [&](const ServerTable &s) {
      return s.name.compare(i.table, Qt::CaseInsensitive) == 0;
    });
    if (!m.hasMatch() || t == tables.cend())
      throw DAL::DbError(0, QStringLiteral("Indice %1 non riportabile sul server").arg(i.name));
    sql += QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
               .arg(m.captured(1).isEmpty() ? QString() : QStringLiteral("UNIQUE "), i.name, t->name,
                    nullsAsOnFile(m.captured(4)));
    if (!m.captured(5).trimmed().isEmpty())
      sql += QStringLiteral(" WHERE ") + serverCondition(m.captured(5), *t);
    sql += QStringLiteral(";\n");
  }
  return sql;
}

void createServerSchema(ServerSession &pg) {
  if (pg.holdsTables())
    throw DAL::DbError(0, QStringLiteral("Il database \"%1\" contiene già delle tabelle: lo studio va creato "
                                         "in un database vuoto.")
                              .arg(pg.database()));
  // The program's functions, the collation and the column domains come first: the tables use them.
  pg.exec(serverFunctionsSql());
  pg.exec(serverSchemaSql());
  pg.exec(serverAnnouncementsSql());
  // Made with the office, by its owner: rights given to the desks' logins on every table of the
  // office then cover it too.
  pg.exec(DAL::saveMarksTableSql());
}

void advanceKeySequences(ServerSession &pg, const QHash<QString, qint64> &floors) {
  for (const ServerTable &t : serverTables()) {
    if (t.identity.isEmpty()) continue;
    qint64 floor = 0;
    for (auto it = floors.cbegin(); it != floors.cend(); ++it)
      if (it.key().compare(t.name, Qt::CaseInsensitive) == 0) floor = it.value();
    pg.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                           "GREATEST(COALESCE(MAX(%2), 0), %3) + 1, false) FROM %1")
                .arg(t.name.toLower(), t.identity.toLower())
                .arg(floor));
  }
}

void createServerOffice(const QString &conninfo) {
  ServerSession pg(conninfo);
  pg.exec(QStringLiteral("BEGIN"));
  createServerSchema(pg);
  pg.exec(seedSql());
  advanceKeySequences(pg);
  pg.exec(QStringLiteral("COMMIT"));
}

}  // namespace Schema
