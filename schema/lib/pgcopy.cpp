#include "pgcopy.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QTime>
#include <QtEndian>
#include <cmath>

#include "dal/dal.h"
#include "dal/dberror.h"
#include "dal/dialect.h"
#include "pgschema.h"
#include "serversession.h"
#include "sqlitereader.h"

namespace Schema {
namespace {

using DAL::FieldKind;

[[noreturn]] void refuse(const QString &why) { throw DAL::DbError(0, why); }

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The office file, read-only, in one read transaction: whatever a desk writes meanwhile, the copy
// and its check see the same rows.
struct OfficeFile : SqliteReader {
  explicit OfficeFile(const QString &path)
      : SqliteReader(path, true, QStringLiteral("Il file %1 non si legge").arg(path)) {
    exec(QStringLiteral(
        "BEGIN; SELECT count(*) FROM sqlite_master"));  // the snapshot starts at the first read
  }
};

// One table of the file with the schema's table it goes into: the file's columns, each with the
// kind the schema gives it.
struct TablePlan {
  QString fileName;
  const ServerTable *table = nullptr;
  QList<const ServerColumn *> columns;
  QList<int> keyPositions;  // of the primary key's columns, to name a row
};

QList<TablePlan> plan(OfficeFile &file) {
  static const QList<ServerTable> tables = serverTables();
  QList<TablePlan> out;
  for (const QStringList &t : file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                       "AND name NOT LIKE 'sqlite%' ORDER BY rowid"))) {
    TablePlan p;
    p.fileName = t[0];
    for (const ServerTable &s : tables)
      if (s.name.compare(p.fileName, Qt::CaseInsensitive) == 0) p.table = &s;
    // Nothing of the office is left behind silently.
    if (!p.table)
      refuse(QStringLiteral("Il file contiene la tabella %1, che lo studio sul server non prevede.")
                 .arg(p.fileName));
    for (const QStringList &c : file.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(p.fileName)))) {
      const ServerColumn *col = p.table->column(c[1]);
      if (!col)
        refuse(QStringLiteral("Il file contiene la colonna %1.%2, che lo studio sul server non prevede.")
                   .arg(p.fileName, c[1]));
      if (p.table->primaryKey.contains(col->name)) p.keyPositions << static_cast<int>(p.columns.size());
      p.columns << col;
    }
    out << p;
  }
  return out;
}

QString selectColumns(const TablePlan &p) {
  QStringList names;
  for (const ServerColumn *c : p.columns) names << quoted(c->name);
  return names.join(QStringLiteral(", "));
}

QByteArray rawText(sqlite3_stmt *st, int i) {
  const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
  return QByteArray(t, sqlite3_column_bytes(st, i));
}

bool canonical(FieldKind kind, const QByteArray &v) {
  const QString s = QString::fromLatin1(v);
  switch (kind) {
    case FieldKind::Date: return v.size() == 10 && QDate::fromString(s, Qt::ISODate).isValid();
    case FieldKind::Time: return v.size() == 8 && QTime::fromString(s, QStringLiteral("HH:mm:ss")).isValid();
    case FieldKind::DateTime:
      return v.size() == 19 && QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    default: return false;
  }
}

// Appends the value of column i in COPY's text form, typed by the column's kind; an empty
// result means the value does not fit the column.
bool appendValue(QByteArray &out, sqlite3_stmt *st, int i, FieldKind kind) {
  const int type = sqlite3_column_type(st, i);
  if (type == SQLITE_NULL) {
    out += "\\N";
    return true;
  }
  if (type == SQLITE_BLOB) return false;
  switch (kind) {
    case FieldKind::Int32:
    case FieldKind::Int16: {
      qint64 v;
      if (type == SQLITE_INTEGER) {
        v = sqlite3_column_int64(st, i);
      } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(st, i);
        if (d != std::floor(d) || std::fabs(d) > 2e9) return false;
        v = static_cast<qint64>(d);
      } else {
        return false;
      }
      const qint64 limit = kind == FieldKind::Int16 ? 32767 : 2147483647;
      if (v > limit || v < -limit - 1) return false;
      out += QByteArray::number(v);
      return true;
    }
    case FieldKind::Double:
      if (type == SQLITE_INTEGER)
        out += QByteArray::number(sqlite3_column_int64(st, i));
      else if (type == SQLITE_FLOAT)
        out += QByteArray::number(sqlite3_column_double(st, i), 'g', 17);
      else
        return false;
      return true;
    case FieldKind::YesNo:
      if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return false;
      out += sqlite3_column_double(st, i) != 0 ? "-1" : "0";
      return true;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
      const QByteArray v = rawText(st, i);
      if (type != SQLITE_TEXT || !canonical(kind, v)) return false;
      out += v;
      return true;
    }
    default: {
      const QByteArray v = rawText(st, i);
      if (v.contains('\0')) return false;
      for (const char ch : v) {
        switch (ch) {
          case '\\': out += "\\\\"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          case '\t': out += "\\t"; break;
          default: out += ch;
        }
      }
      return true;
    }
  }
}

QString shown(sqlite3_stmt *st, int i) {
  if (sqlite3_column_type(st, i) == SQLITE_BLOB) return QStringLiteral("(dati binari)");
  return QLatin1Char('\'') + QString::fromUtf8(rawText(st, i)).left(60) + QLatin1Char('\'');
}

[[noreturn]] void refuseValue(const TablePlan &p, sqlite3_stmt *st, qint64 row, int column) {
  QStringList key;
  for (const int k : p.keyPositions)
    key << QStringLiteral("%1=%2").arg(p.columns[k]->name, QString::fromUtf8(rawText(st, k)));
  const QString where = key.isEmpty() ? QStringLiteral("riga %1").arg(row) : key.join(QStringLiteral(", "));
  refuse(
      QStringLiteral("Nel file la tabella %1 (%2) ha nella colonna %3 il valore %4, che non è un valore "
                     "valido per la colonna (%5).")
          .arg(p.fileName, where, p.columns[column]->name, shown(st, column), p.columns[column]->declared));
}

qint64 copyTable(OfficeFile &file, ServerSession &pg, const TablePlan &p) {
  if (p.columns.isEmpty()) return 0;
  QStringList names;
  for (const ServerColumn *c : p.columns) names << c->name;
  pg.copyBegin(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(p.table->name, names.join(", ")));
  sqlite3_stmt *st =
      file.prepare(QStringLiteral("SELECT %1 FROM %2").arg(selectColumns(p), quoted(p.fileName)));
  // A row the server refuses is named by the server's own words.
  const auto send = [&](auto &&step) {
    try {
      step();
    } catch (const DAL::DbError &e) {
      sqlite3_finalize(st);
      refuse(QStringLiteral("Il server non accetta le righe della tabella %1: %2.")
                 .arg(p.fileName, e.description));
    }
  };
  QByteArray buf;
  buf.reserve(1 << 20);
  qint64 rows = 0;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    for (int i = 0; i < p.columns.size(); ++i) {
      if (i) buf += '\t';
      if (!appendValue(buf, st, i, p.columns[i]->kind)) {
        const auto finish = qScopeGuard([st] { sqlite3_finalize(st); });
        refuseValue(p, st, rows + 1, i);
      }
    }
    buf += '\n';
    ++rows;
    if (buf.size() > (1 << 20) - 4096) {
      send([&] { pg.copyData(buf); });
      buf.clear();
    }
  }
  file.checkStep(st, rc);
  send([&] {
    pg.copyData(buf);
    pg.copyEnd();
  });
  sqlite3_finalize(st);
  return rows;
}

// Per table: the row count, and per column how many values it holds and their tally: the sum of
// numbers, the count of yes, or for texts, dates and times the sum of the first 32 bits of each
// value's MD5 (in any row order, the same values give the same tally).
struct Tally {
  qint64 rows = 0;
  QList<qint64> present;
  QList<double> tally;
};

bool isNumber(FieldKind k) {
  return k == FieldKind::Int32 || k == FieldKind::Int16 || k == FieldKind::Double;
}
bool isHashed(FieldKind k) { return !isNumber(k) && k != FieldKind::YesNo; }

Tally fileTally(OfficeFile &file, const TablePlan &p) {
  Tally t;
  QStringList parts{QStringLiteral("count(*)")};
  for (const ServerColumn *c : p.columns) {
    const QString n = quoted(c->name);
    parts << QStringLiteral("count(%1)").arg(n);
    if (c->kind == FieldKind::Double)
      parts << QStringLiteral("total(%1)").arg(n);
    else if (isNumber(c->kind))
      parts << QStringLiteral("coalesce(sum(%1), 0)").arg(n);
    else if (c->kind == FieldKind::YesNo)
      parts << QStringLiteral("coalesce(sum(%1 <> 0), 0)").arg(n);
    else
      parts << QStringLiteral("0");
  }
  const QStringList r =
      file.rows(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(", "), quoted(p.fileName))).first();
  t.rows = r[0].toLongLong();
  for (int i = 0; i < p.columns.size(); ++i) {
    t.present << r[1 + 2 * i].toLongLong();
    t.tally << r[2 + 2 * i].toDouble();
  }
  // The checksums, over the values as the file holds them.
  sqlite3_stmt *st =
      file.prepare(QStringLiteral("SELECT %1 FROM %2").arg(selectColumns(p), quoted(p.fileName)));
  QList<quint64> sums(p.columns.size(), 0);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    for (int i = 0; i < p.columns.size(); ++i) {
      if (!isHashed(p.columns[i]->kind) || sqlite3_column_type(st, i) == SQLITE_NULL) continue;
      const QByteArray md5 = QCryptographicHash::hash(rawText(st, i), QCryptographicHash::Md5);
      sums[i] += qFromBigEndian<quint32>(md5.constData());
    }
  file.checkStep(st, rc);
  sqlite3_finalize(st);
  for (int i = 0; i < p.columns.size(); ++i)
    if (isHashed(p.columns[i]->kind)) t.tally[i] = static_cast<double>(sums[i]);
  return t;
}

Tally serverTally(ServerSession &pg, const TablePlan &p) {
  QStringList parts{QStringLiteral("count(*)")};
  for (const ServerColumn *c : p.columns) {
    const QString &n = c->name;
    parts << QStringLiteral("count(%1)").arg(n);
    if (isNumber(c->kind))
      parts << QStringLiteral("coalesce(sum(%1), 0)").arg(n);
    else if (c->kind == FieldKind::YesNo)
      parts << QStringLiteral("count(*) FILTER (WHERE %1 <> 0)").arg(n);
    else
      parts
          << QStringLiteral("coalesce(sum(('x' || substr(md5(%1::text), 1, 8))::bit(32)::bigint), 0)").arg(n);
  }
  const PgResult r = pg.query(QStringLiteral("SELECT %1 FROM %2").arg(parts.join(", "), p.table->name));
  Tally t;
  t.rows = r.text(0, 0).toLongLong();
  for (int i = 0; i < p.columns.size(); ++i) {
    t.present << r.text(0, 1 + 2 * i).toLongLong();
    t.tally << r.text(0, 2 + 2 * i).toDouble();
  }
  return t;
}

// Whole numbers and checksums must match exactly; sums of decimals up to the rounding of adding
// them in another order.
bool same(FieldKind kind, double a, double b) {
  if (kind != FieldKind::Double) return a == b;
  return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

QList<CopyDifference> compare(OfficeFile &file, ServerSession &pg, const QList<TablePlan> &plans) {
  QList<CopyDifference> out;
  for (const TablePlan &p : plans) {
    const Tally f = fileTally(file, p), s = serverTally(pg, p);
    if (f.rows != s.rows)
      out << CopyDifference{p.fileName, {}, QString::number(f.rows), QString::number(s.rows)};
    for (int i = 0; i < p.columns.size(); ++i) {
      const QString &name = p.columns[i]->name;
      if (f.present[i] != s.present[i])
        out << CopyDifference{p.fileName, name, QStringLiteral("%1 valori").arg(f.present[i]),
                              QStringLiteral("%1 valori").arg(s.present[i])};
      else if (!same(p.columns[i]->kind, f.tally[i], s.tally[i]))
        out << CopyDifference{p.fileName, name, QString::number(f.tally[i], 'g', 17),
                              QString::number(s.tally[i], 'g', 17)};
    }
  }
  return out;
}

QHash<QString, qint64> keyCounters(OfficeFile &file) {
  QHash<QString, qint64> out;
  if (file.rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"))[0][0] ==
      "0")
    return out;
  for (const QStringList &r : file.rows(QStringLiteral("SELECT name, seq FROM sqlite_sequence")))
    out.insert(r[0], r[1].toLongLong());
  return out;
}

}  // namespace

QString officeFilePath(const QString &folderOrFile) {
  const QFileInfo f(folderOrFile);
  return f.isDir() ? QDir(folderOrFile).filePath(QString::fromLatin1(DAL::kDatabaseFile)) : folderOrFile;
}

CopyResult copyOfficeToServer(const QString &path, const QString &conninfo) {
  if (!QFileInfo(path).isFile()) refuse(QStringLiteral("Il file %1 non esiste.").arg(path));
  try {
    OfficeFile file(path);
    const QList<TablePlan> plans = plan(file);
    ServerSession pg(conninfo);
    pg.requireUtf8();
    pg.exec(QStringLiteral("BEGIN"));
    createServerSchema(pg);
    CopyResult done;
    for (const TablePlan &p : plans) {
      done.rows += copyTable(file, pg, p);
      ++done.tables;
    }
    advanceKeySequences(pg, keyCounters(file));
    const QList<CopyDifference> diff = compare(file, pg, plans);
    if (!diff.isEmpty()) {
      const CopyDifference &d = diff.first();
      refuse(
          QStringLiteral("La copia sul server non corrisponde al file: tabella %1%2, file %3, server %4.")
              .arg(d.table,
                   d.column.isEmpty() ? QStringLiteral(" (righe)") : QStringLiteral(", colonna ") + d.column,
                   d.file, d.server));
    }
    pg.exec(QStringLiteral("COMMIT"));
    // The planner knows nothing of the rows just copied until the server gets round to reading
    // them, and the office's lists would be read without their indexes meanwhile; nor can an
    // index answer alone before the table's pages are marked all-visible, which only VACUUM
    // does. The copy is made by now: a failure here loses nothing.
    try {
      pg.exec(QStringLiteral("VACUUM (ANALYZE)"));
    } catch (const DAL::DbError &) {
    }
    return done;
  } catch (const DAL::DbError &e) {
    // Everything went in one transaction, which the closed session has rolled back.
    throw DAL::DbError(
        e.number,
        e.description + QStringLiteral(" La copia non è stata fatta: il server non è stato modificato."),
        e.statement);
  }
}

QList<CopyDifference> compareOfficeCopy(const QString &path, const QString &conninfo) {
  OfficeFile file(path);
  const QList<TablePlan> plans = plan(file);
  ServerSession pg(conninfo);
  return compare(file, pg, plans);
}

}  // namespace Schema
