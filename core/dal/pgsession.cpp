#include "pgsession.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <memory>
#include <utility>

#include "storedforms.h"
#include "waiting.h"

namespace DAL {
namespace {

// Type identifiers of the server's built-in types (stable across versions).
enum : Oid {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kOid = 26,
  kFloat4 = 700,
  kFloat8 = 701,
  kNumeric = 1700,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
};

// Every transaction that writes takes this lock first: as on the office file, one writing
// transaction at a time, so a number read and then used, or a report checked and then billed,
// cannot be taken by another desk in between. Readers never wait for it.
constexpr qint64 kWriterLock = 0x43616c7661;

// The session's own table of the marks its writing transactions leave (see PgSession::mark_).
// Marks older than a day are of sessions long ended: a lost COMMIT is asked after within a minute.
constexpr char kMarks[] = "public.calv_salvataggi";
// Whether the login may leave its marks and look them up (null: no table). A table made by
// another login is not covered by rights given on the tables before it was made.
constexpr char kMarksUsable[] =
    "coalesce(has_table_privilege(to_regclass('public.calv_salvataggi'), 'SELECT') AND "
    "has_table_privilege(to_regclass('public.calv_salvataggi'), 'INSERT') AND "
    "has_table_privilege(to_regclass('public.calv_salvataggi'), 'DELETE'), false)";

// Commands queued before their outcomes are read: their answers must fit the socket's buffers
// while the program is still sending, or both sides would wait on each other.
constexpr int kQueuedAtMost = 500;

// Repeated reads kept ready on the server at once, and the longest text worth keeping.
constexpr int kRepeatedAtMost = 200;
constexpr qsizetype kRepeatedLongest = 8000;
// A window's first screen, then the rest in batches that each take the server a few ms.
constexpr int kFirstBatch = 200;
constexpr int kNextBatches = 2000;

PgSession::Limits &currentLimits() {
  static PgSession::Limits *const limits = new PgSession::Limits;  // a session may close at the process's end
  return *limits;
}

quint64 newSession() {
  static std::atomic<quint64> last{0};
  return ++last;
}

// A statement that changes rows (as the translator writes them): outside a transaction it is a
// save of its own.
bool isWrite(const QString &sql) {
  static const auto *const write = new QRegularExpression(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE)\\b"),
                                                          QRegularExpression::CaseInsensitiveOption);
  return write->match(sql).hasMatch();
}

QByteArray newMark() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

bool isRead(const QString &sql) {
  qsizetype i = 0;
  while (i < sql.size() && sql[i].isSpace()) ++i;
  return QStringView(sql).mid(i, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
}

struct Result {
  PGresult *p = nullptr;
  ~Result() { PQclear(p); }
};

QString primaryMessage(PGresult *res, PGconn *conn) {
  const char *m = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  return QString::fromUtf8(m ? m : PQerrorMessage(conn)).trimmed();
}

FieldKind kindOfTypeName(const QByteArray &type) {
  if (type == "calv_yesno" || type == "bool") return FieldKind::YesNo;
  if (type == "calv_memo") return FieldKind::LongText;
  if (type == "text" || type == "varchar" || type == "bpchar") return FieldKind::Text;
  if (type == "int4" || type == "int8") return FieldKind::Int32;
  if (type == "int2") return FieldKind::Int16;
  if (type == "float8" || type == "float4" || type == "numeric") return FieldKind::Double;
  if (type == "date") return FieldKind::Date;
  if (type == "time") return FieldKind::Time;
  if (type == "timestamp") return FieldKind::DateTime;
  return FieldKind::Unknown;
}

// The spellings of the names a statement writes: a result column the server names in lower case
// is named as the statement wrote it, as the file's engine does.
QHash<QString, QString> spellingsOf(const QString &sql) {
  QHash<QString, QString> out;
  static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*|\\[([^\\]]+)\\]"));
  for (auto it = word.globalMatch(sql); it.hasNext();) {
    const auto m = it.next();
    const QString name = m.captured(1).isEmpty() ? m.captured(0) : m.captured(1);
    const QString key = name.toLower();
    if (!out.contains(key)) out.insert(key, name);  // the select list comes first
  }
  return out;
}

QTime timeOf(const char *p, int n) {
  QTime t;
  if (StoredForms::readTime(reinterpret_cast<const unsigned char *>(p), n, t)) return t;
  return QTime::fromString(QString::fromLatin1(p, n), Qt::ISODateWithMs);
}

void readValue(PGresult *res, int r, int c, Oid type, FieldKind kind, RecordsetBuilder &out) {
  if (PQgetisnull(res, r, c)) return out.addNull();
  const char *p = PQgetvalue(res, r, c);
  const int n = PQgetlength(res, r, c);
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
      const qint64 v = std::strtoll(p, nullptr, 10);
      if (kind == FieldKind::YesNo) return out.addBool(v != 0);
      if (kind == FieldKind::Double) return out.addDouble(static_cast<double>(v));
      return out.addInteger(v);
    }
    case kFloat4:
    case kFloat8:
    case kNumeric: {
      const double v = std::strtod(p, nullptr);
      if (kind == FieldKind::YesNo) return out.addBool(v != 0.0);
      return out.addDouble(v);
    }
    // A comparison's truth, as the file's engine gives it: 1 or 0.
    case kBool: return kind == FieldKind::YesNo ? out.addBool(p[0] == 't') : out.addInteger(p[0] == 't' ? 1 : 0);
    case kDate: {
      QDate d;
      if (!StoredForms::readDate(u, n, d)) break;
      return kind == FieldKind::DateTime ? out.addDateTime(d, QTime(0, 0)) : out.addDate(d);
    }
    case kTime: return out.addTime(timeOf(p, n));
    case kTimestamp: {
      QDate d;
      QTime t;
      if (!StoredForms::readDateTime(u, n, d, t)) {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(p, n), Qt::ISODateWithMs);
        if (!dt.isValid()) break;
        d = dt.date();
        t = dt.time();
      }
      if (kind == FieldKind::Date && t == QTime(0, 0)) return out.addDate(d);
      if (kind == FieldKind::Time && d == QDate(1899, 12, 30)) return out.addTime(t);
      return out.addDateTime(d, t);
    }
    case kBytea: {
      size_t size = 0;
      unsigned char *bytes = PQunescapeBytea(u, &size);
      out.addBytes(bytes, static_cast<int>(size));
      PQfreemem(bytes);
      return;
    }
    default:
      if (kind == FieldKind::Unknown) {
        // Computed texts carry no type of their own: the storage forms read as on the file.
        QDate d;
        QTime t;
        if (StoredForms::readDate(u, n, d)) return out.addDate(d);
        if (StoredForms::readDateTime(u, n, d, t)) return out.addDateTime(d, t);
        if (StoredForms::readTime(u, n, t)) return out.addTime(t);
      }
      break;
  }
  out.addText(p, n);
}

}  // namespace

QString refusedConnectionString(const QString &conninfo) {
  char *error = nullptr;
  PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
  if (!options) {
    const QString why = QString::fromUtf8(error ? error : "").trimmed();
    PQfreemem(error);
    return QStringLiteral("La connessione al server non è scritta correttamente: %1").arg(why);
  }
  bool password = false;
  for (PQconninfoOption *o = options; o->keyword; ++o)
    if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(options);
  if (password)
    return QStringLiteral("La connessione al server contiene una password: la password va nel file .pgpass "
                          "dell'utente (o in quello indicato da PGPASSFILE), mai nella cartella dello studio");
  return {};
}

QString numberedParameters(const QString &sql, int *count) {
  QString out;
  out.reserve(sql.size() + 16);
  int n = 0;
  QChar quote;
  for (const QChar ch : sql) {
    if (!quote.isNull()) {
      if (ch == quote) quote = QChar();
      out += ch;
    } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
      quote = ch;
      out += ch;
    } else if (ch == QLatin1Char('?')) {
      out += QLatin1Char('$') + QString::number(++n);
    } else {
      out += ch;
    }
  }
  if (count) *count = n;
  return out;
}

PgSession::PgSession(const QString &conninfo, bool mustHoldOffice) : conninfo_(conninfo) {
  const QByteArray info = conninfo.toUtf8();
  // Defaults first: what the office's setting names wins over them. A server gone from the
  // network is noticed within half a minute, not when the system gives up on the line (hours).
  static const bool userTimeout = [] {
    char *error = nullptr;
    PQconninfoOption *known = PQconninfoParse("tcp_user_timeout=30000", &error);
    PQfreemem(error);
    PQconninfoFree(known);
    return known != nullptr;
  }();
  const char *keys[] = {"connect_timeout", "application_name", "client_encoding", "keepalives", "keepalives_idle",
                        "keepalives_interval", "keepalives_count", userTimeout ? "tcp_user_timeout" : "application_name",
                        "dbname", nullptr};
  const char *values[] = {"10", "calvasto", "UTF8", "1", "10", "5", "3", userTimeout ? "30000" : "calvasto",
                          info.constData(), nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (PQstatus(conn_) != CONNECTION_OK) {
    const QString engine = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    PQfinish(conn_);
    conn_ = nullptr;
    int code = SQLITE_CANTOPEN;
    QString what;
    switch (PQpingParams(keys, values, 1)) {
      case PQPING_NO_RESPONSE: what = QStringLiteral("Impossibile raggiungere il server del database"); break;
      case PQPING_NO_ATTEMPT:
        what = QStringLiteral("I parametri di connessione al server del database non sono validi");
        break;
      case PQPING_REJECT: what = QStringLiteral("Il server del database non accetta connessioni"); break;
      case PQPING_OK:
        if (engine.contains(QRegularExpression(QStringLiteral("database \".*\" does not exist")))) {
          what = QStringLiteral("Il database dello studio non esiste sul server");
        } else {
          code = SQLITE_AUTH;
          what = QStringLiteral("Il server del database ha rifiutato l'accesso");
        }
        break;
    }
    throw DbError(code, what + QStringLiteral(": ") + engine);
  }
  PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
  session_ = newSession();
  try {
    setUp();
    if (mustHoldOffice) {
      Recordset rs = query(QStringLiteral("SELECT to_regclass('conf_application') IS NOT NULL"));
      if (rs.Eof() || rs.Fields(0).toInt() == 0)
        throw DbError(SQLITE_NOTADB,
                      QStringLiteral("Il database \"%1\" sul server non contiene uno studio: crearlo o copiarvi "
                                     "lo studio con calvasto-initdb --server")
                          .arg(QString::fromUtf8(PQdb(conn_))));
    }
  } catch (...) {
    PQfinish(conn_);
    conn_ = nullptr;
    throw;
  }
}

PgSession::~PgSession() {
  PQclear(stream_.pending);
  for (auto &[stream, l] : listings_)
    for (PGresult *res : l.rows) PQclear(res);
  if (conn_) PQfinish(conn_);
}

void PgSession::setUp() {
  // Set here whatever the database's or the login's defaults (any administrator may change them):
  // texts are quoted only by doubling their quotes, so a backslash must be a plain character;
  // texts travel as UTF-8; dates and numbers come back in the forms the reader expects; "= NULL"
  // is never true; the writers' lock keeps numbers unique only if each statement sees what was
  // committed before it began. A lock held by another desk is waited for as long as the file's
  // engine waits.
  // The office's tables and functions are those of the schema "public" (where calvasto-initdb
  // makes them; the server's own, pg_catalog, are searched first unnamed): a table of the same
  // name in a schema of the login's name, or one put ahead in the database's path, is never read
  // nor written.
  // A desk gone from the network in the middle of a save (no word to the server) leaves its
  // transaction idle with the writers' lock: the server ends it, and notices a dead line
  // itself, within a minute.
  if (auto err = execScript(QStringLiteral(
          "SET search_path TO public; "
          "SET standard_conforming_strings TO on; SET backslash_quote TO safe_encoding; "
          "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, DMY'; SET IntervalStyle TO 'postgres'; "
          "SET extra_float_digits TO 3; SET transform_null_equals TO off; "
          "SET default_transaction_isolation TO 'read committed'; SET lock_timeout TO '30s'; "
          "SET idle_in_transaction_session_timeout TO %1; SET tcp_keepalives_idle TO 10; "
          "SET tcp_keepalives_interval TO 5; SET tcp_keepalives_count TO 3; SET tcp_user_timeout TO 30000")
                                .arg(currentLimits().idleInTransactionMs)))
    throw *err;
  Result who;
  who.p = PQexec(conn_, (QByteArray("SELECT pg_backend_pid(), (SELECT backend_start::text FROM pg_stat_activity "
                                    "WHERE pid = pg_backend_pid()), to_regclass('") +
                         kMarks + "') IS NOT NULL, to_regclass('public.conf_application') IS NOT NULL, " +
                         kMarksUsable)
                            .constData());
  if (PQresultStatus(who.p) != PGRES_TUPLES_OK || PQntuples(who.p) != 1) throw failure(who.p, QStringLiteral("SET"));
  backendPid_ = std::atoi(PQgetvalue(who.p, 0, 0));
  backendStart_ = QByteArray(PQgetvalue(who.p, 0, 1));
  // A login that may not write a mark saves without one: its lost COMMITs are then left unknown.
  marks_ = PQgetvalue(who.p, 0, 4)[0] == 't';
  // An office made before the init tool made the table gets it from the first desk that opens it
  // (never a database that holds no office: the office is made there in an empty one).
  if (PQgetvalue(who.p, 0, 2)[0] != 't' && PQgetvalue(who.p, 0, 3)[0] == 't') saveMarkTable();
  if (marks_)
    PQclear(PQexec(conn_, (QByteArray("DELETE FROM ") + kMarks + " WHERE fatto < now() - interval '1 day'").constData()));
}

// A login that may not make the table works on: its lost COMMITs are then left unknown.
void PgSession::saveMarkTable() {
  PQclear(PQexec(conn_, saveMarksTableSql().toUtf8().constData()));
  Result made;  // two desks making it at once: one of them fails, and finds it made, maybe not its own
  made.p = PQexec(conn_, (QByteArray("SELECT ") + kMarksUsable).constData());
  marks_ = PQresultStatus(made.p) == PGRES_TUPLES_OK && PQntuples(made.p) == 1 && PQgetvalue(made.p, 0, 0)[0] == 't';
}

QString saveMarksTableSql() {
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (segno text PRIMARY KEY, "
                        "fatto timestamptz NOT NULL DEFAULT now())")
      .arg(QLatin1String(kMarks));
}

// The mark of the transaction about to commit, and the deletion of the one before it: only a
// transaction that wrote (the server has given it a number) leaves one, so that one that only
// read commits as cheaply as before.
QByteArray PgSession::saveMark() const {
  return QByteArray("WITH gone AS (DELETE FROM ") + kMarks + " WHERE segno = '" + previousMark_ +
         "' AND pg_current_xact_id_if_assigned() IS NOT NULL) INSERT INTO " + kMarks + " (segno) SELECT '" + mark_ +
         "' WHERE pg_current_xact_id_if_assigned() IS NOT NULL";
}

bool PgSession::reconnectIfLost() {
  if (PQstatus(conn_) == CONNECTION_OK) return true;
  PQreset(conn_);
  repeated_.clear();  // the new session holds none of them
  // Nor does it listen, and what was announced meanwhile never reached this desk.
  channels_.clear();
  session_ = newSession();
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  columns_.clear();
  knownTables_.clear();
  try {
    setUp();
  } catch (const DbError &) {
    return false;
  }
  return true;
}

DbError PgSession::failure(PGresult *res, const QString &sql) const {
  const QString engine = primaryMessage(res, conn_);
  const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  const QByteArray code = state ? QByteArray(state) : QByteArray();
  const auto said = [&](int number, const char *what) {
    return DbError(number, QString::fromUtf8(what) + QStringLiteral(": ") + engine, sql);
  };
  if (PQstatus(conn_) != CONNECTION_OK || code.startsWith("08") || code.startsWith("57P"))
    return said(SQLITE_IOERR, transaction_ ? "La connessione al server del database si è interrotta: nessuna "
                                             "modifica dell'operazione è stata scritta"
                                           : "La connessione al server del database si è interrotta");
  if (code == "53100") return said(SQLITE_FULL, "Spazio su disco esaurito sul server del database");
  if (code == "55P03" || code == "40001" || code == "40P01")
    return said(SQLITE_BUSY, "Il database è bloccato: un altro utente o programma lo sta modificando");
  if (code == "25006") return said(SQLITE_READONLY, "Il database è in sola lettura");
  if (code == "42501") return said(SQLITE_PERM, "Accesso al database negato");
  if (code.startsWith("23")) return DbError(SQLITE_CONSTRAINT, engine, sql);
  if (code == "42804") return DbError(SQLITE_MISMATCH, engine, sql);
  return DbError(SQLITE_ERROR, engine, sql);
}

PGresult *PgSession::run(const QString &sql, std::optional<DbError> &err) {
  // What follows may read the queued writes, and must not run after one that failed.
  if ((err = settle())) return nullptr;
  if ((err = ready(sql))) return nullptr;
  const QByteArray text = sql.toUtf8();
  sending(text);
  // The extended protocol takes one statement: text after it is refused, not run.
  PGresult *res = PQexecParams(conn_, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  const auto status = PQresultStatus(res);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    changes_ = std::strtoll(PQcmdTuples(res), nullptr, 10);
    return res;
  }
  err = failure(res, sql);
  PQclear(res);
  return nullptr;
}

// The name of the statement made ready on the server for a read, or empty: read it as it is.
QByteArray PgSession::preparedFor(const QString &sql) {
  auto it = repeated_.find(sql);
  if (it == repeated_.end()) {
    // A text read once is likely a one-off (a record by its key): only a second reading makes
    // it ready on the server.
    if (!seenOnce_.contains(sql)) {
      if (seenOnce_.size() >= 10 * kRepeatedAtMost) seenOnce_.clear();
      seenOnce_.insert(sql);
      return {};
    }
    seenOnce_.remove(sql);
    if (repeated_.size() >= kRepeatedAtMost) forgetRepeated();
    Repeated r;
    const QByteArray name = "calv_r" + QByteArray::number(++repeatedCount_);
    Result made;
    made.p = PQprepare(conn_, name.constData(), sql.toUtf8().constData(), 0, nullptr);
    // One the server will not prepare fails the same way when run: it is run as it is.
    if (PQresultStatus(made.p) == PGRES_COMMAND_OK) r.name = name;
    it = repeated_.insert(sql, r);
  }
  return it->name;
}

// A table changed under a prepared read since (its columns differ now), or the statement is gone:
// it is read afresh. Any other failure is the statement's own.
static bool preparedIsStale(PGresult *res) {
  const char *state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
  return state && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
}

PGresult *PgSession::runRepeated(const QString &sql, std::optional<DbError> &err) {
  if ((err = settle())) return nullptr;
  if (!reconnectIfLost()) {
    err = failure(nullptr, sql);
    return nullptr;
  }
  const QByteArray name = preparedFor(sql);
  if (name.isEmpty()) return run(sql, err);
  sending(sql);
  PGresult *res = PQexecPrepared(conn_, name.constData(), 0, nullptr, nullptr, nullptr, 0);
  const auto status = PQresultStatus(res);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    changes_ = std::strtoll(PQcmdTuples(res), nullptr, 10);
    return res;
  }
  if (preparedIsStale(res)) {
    PQclear(res);
    PQclear(PQexec(conn_, ("DEALLOCATE " + name).constData()));
    repeated_.remove(sql);
    return run(sql, err);
  }
  err = failure(res, sql);
  PQclear(res);
  return nullptr;
}

void PgSession::forgetRepeated() {
  QByteArray script;
  for (const Repeated &r : std::as_const(repeated_))
    if (!r.name.isEmpty()) script += "DEALLOCATE " + r.name + ";";
  repeated_.clear();
  if (!script.isEmpty()) PQclear(PQexec(conn_, script.constData()));
}

// Every table's columns at the first result, or one table's again when a result shows a column
// the session has not seen (added since by ALTER TABLE, as the upgrade does).
void PgSession::loadColumns(unsigned onlyTable) {
  Result res;
  QByteArray sql =
      "SELECT a.attrelid::int8, a.attnum, t.typname, coalesce(col_description(a.attrelid, a.attnum), '') "
      "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_type t ON t.oid = a.atttypid "
      "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p') "
      "AND a.attnum > 0 AND NOT a.attisdropped";
  if (onlyTable != InvalidOid) sql += " AND a.attrelid = " + QByteArray::number(onlyTable);
  res.p = PQexec(conn_, sql.constData());
  if (PQresultStatus(res.p) != PGRES_TUPLES_OK) return;
  if (onlyTable == InvalidOid) columns_.clear();
  for (int r = 0; r < PQntuples(res.p); ++r) {
    const quint64 table = std::strtoull(PQgetvalue(res.p, r, 0), nullptr, 10);
    const int attnum = std::atoi(PQgetvalue(res.p, r, 1));
    Column c;
    c.kind = kindOfTypeName(QByteArray(PQgetvalue(res.p, r, 2)));
    c.spelling = QString::fromUtf8(PQgetvalue(res.p, r, 3));
    columns_.insert((table << 16) | static_cast<quint16>(attnum), c);
    knownTables_.insert(static_cast<unsigned>(table), true);
  }
}

const PgSession::Column *PgSession::tableColumn(unsigned tableOid, int attnum) {
  if (tableOid == InvalidOid || attnum <= 0) return nullptr;
  const quint64 key = (quint64(tableOid) << 16) | static_cast<quint16>(attnum);
  if (const auto it = columns_.constFind(key); it != columns_.cend()) return &*it;
  if (stream_.active) return nullptr;  // the server is busy sending
  loadColumns(knownTables_.isEmpty() ? InvalidOid : tableOid);
  knownTables_.insert(tableOid, true);
  // A column the catalog does not show (a system table's) is remembered as untyped: looked up
  // once, not at every result.
  auto it = columns_.find(key);
  if (it == columns_.end()) it = columns_.insert(key, Column{});
  return &*it;
}

// A builder for the rows of a result, its columns named as the statement writes them and typed
// as the office's schema declares them.
std::unique_ptr<RecordsetBuilder> PgSession::builderFor(PGresult *res, const QString &sql, const QString &written,
                                                         bool repeated, QVector<unsigned> &types,
                                                         QVector<FieldKind> &kinds) {
  const int n = PQnfields(res);
  const QString &shown = written.isEmpty() ? sql : written;
  QHash<QString, QString> spelled;
  if (const auto again = repeated ? repeated_.find(sql) : repeated_.end(); again != repeated_.end()) {
    if (again->written != shown || again->spelled.isEmpty()) {
      again->written = shown;
      again->spelled = spellingsOf(shown);
    }
    spelled = again->spelled;
  } else {
    spelled = spellingsOf(shown);
  }
  QStringList names;
  kinds.clear();
  types.clear();
  for (int c = 0; c < n; ++c) {
    QString name = QString::fromUtf8(PQfname(res, c));
    const Column *col = tableColumn(PQftable(res, c), PQftablecol(res, c));
    const QString lower = name.toLower();
    if (const auto it = spelled.constFind(lower); it != spelled.cend()) name = *it;
    else if (col && col->spelling.compare(name, Qt::CaseInsensitive) == 0) name = col->spelling;
    names << name;
    kinds << (col ? col->kind : FieldKind::Unknown);
    types << PQftype(res, c);
  }
  // Two columns of one name (the same column of two joined tables): the later ones are numbered
  // as the file's engine numbers them, so that neither hides the other.
  for (int c = 1; c < names.size(); ++c) {
    int seen = 0;
    for (int e = 0; e < c; ++e)
      if (names[e].compare(names[c], Qt::CaseInsensitive) == 0) ++seen;
    if (seen) names[c] += QLatin1Char(':') + QString::number(seen);
  }
  return std::make_unique<RecordsetBuilder>(std::move(names), kinds);
}

Recordset PgSession::query(const QString &sql, const QString &written) {
  std::optional<DbError> err;
  Result res;
  const bool repeatable = !inTransaction() && sql.size() <= kRepeatedLongest && isRead(sql);
  res.p = repeatable ? runRepeated(sql, err) : run(sql, err);
  if (err) throw *err;
  QVector<unsigned> types;
  QVector<FieldKind> kinds;
  const std::unique_ptr<RecordsetBuilder> out = builderFor(res.p, sql, written, repeatable, types, kinds);
  const int n = static_cast<int>(types.size());
  const int rows = PQntuples(res.p);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < n; ++c) readValue(res.p, r, c, types[c], kinds[c], *out);
    out->endRow();
  }
  return out->finish();
}

bool PgSession::canStream(const QString &sql) const {
  return conn_ && !inTransaction() && isRead(sql);
}

// Whether every column of a result is one the session has looked up: a lookup asks the server,
// which cannot be done while it is sending a stream.
bool PgSession::columnsKnown(PGresult *res) const {
  for (int c = 0; c < PQnfields(res); ++c) {
    const Oid table = PQftable(res, c);
    const int attnum = PQftablecol(res, c);
    if (table == InvalidOid || attnum <= 0) continue;
    if (!columns_.contains((quint64(table) << 16) | static_cast<quint16>(attnum))) return false;
  }
  return true;
}

PgSession *PgSession::streams() {
  if (!streams_ && !forStreams_ && !streamsRefused_) {
    try {
      streams_ = std::make_unique<PgSession>(conninfo_, false);
      streams_->forStreams_ = true;
    } catch (const DbError &) {
      streamsRefused_ = true;  // a server that refuses a second session: asked once
    }
  }
  return streams_.get();
}

std::unique_ptr<RecordsetBuilder> PgSession::startStream(const QString &sql, const QString &written, int &stream) {
  if (PgSession *other = streams()) return other->openListing(sql, written, stream);
  stream = 0;
  if (auto failed = settle()) throw *failed;  // also ends any stream still open
  if (!reconnectIfLost()) throw failure(nullptr, sql);
  if (knownTables_.isEmpty()) loadColumns(InvalidOid);
  const bool repeatable = sql.size() <= kRepeatedLongest;
  const QByteArray text = sql.toUtf8();
  // Sent at most three times: once more read unprepared when the prepared form is stale, once
  // more when the result shows a column not looked up yet.
  bool prepared = repeatable;
  for (int attempt = 0; attempt < 3; ++attempt) {
    stream_.sql = written.isEmpty() ? sql : written;
    const QByteArray name = prepared ? preparedFor(sql) : QByteArray();
    sending(text);
    const int sent = name.isEmpty()
                         ? PQsendQueryParams(conn_, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                         : PQsendQueryPrepared(conn_, name.constData(), 0, nullptr, nullptr, nullptr, 0);
    if (!sent) throw failure(nullptr, sql);
    PQsetSingleRowMode(conn_);
    stream_.active = true;
    PGresult *first = PQgetResult(conn_);
    const auto status = PQresultStatus(first);
    if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
      if (!name.isEmpty() && preparedIsStale(first)) {
        PQclear(first);
        dropStream();
        PQclear(PQexec(conn_, ("DEALLOCATE " + name).constData()));
        repeated_.remove(sql);
        prepared = false;
        continue;
      }
      const DbError err = failure(first, sql);
      PQclear(first);
      dropStream();
      throw err;
    }
    if (!columnsKnown(first) && attempt < 2) {
      // A table new to the session (made since it began): its columns are looked up and the
      // read sent again, once.
      std::vector<std::pair<Oid, int>> columns;
      for (int c = 0; c < PQnfields(first); ++c) columns.emplace_back(PQftable(first, c), PQftablecol(first, c));
      PQclear(first);
      dropStream();
      for (const auto &[table, attnum] : columns) tableColumn(table, attnum);
      continue;
    }
    stream_.pending = first;
    return builderFor(first, sql, written, repeatable, stream_.types, stream_.kinds);
  }
  throw DbError(SQLITE_ERROR, QStringLiteral("Lettura non riuscita"), sql);
}

// One statement of the lists' transaction behind a savepoint, so that its failure ends neither
// the transaction nor the other lists being read in it. The statement's own result, or none.
PGresult *PgSession::guarded(const QByteArray &statement, const QString &sql, std::optional<DbError> &err) {
  // On a line of its own: a comment at the statement's end ends there.
  if (!PQsendQuery(conn_, ("SAVEPOINT calv_l; " + statement + "\n; RELEASE calv_l").constData())) {
    err = failure(nullptr, sql);
    return nullptr;
  }
  PGresult *kept = nullptr;
  for (int i = 0; PGresult *res = PQgetResult(conn_); ++i) {
    const auto status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      if (!err) err = failure(res, sql);
      PQclear(res);
    } else if (i == 1) {
      kept = res;
    } else {
      PQclear(res);
    }
  }
  if (!err) return kept;
  PQclear(kept);
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR)
    PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT calv_l; RELEASE calv_l"));
  return nullptr;
}

// On the session kept for lists every list is a cursor of its own, read a batch at a time, in
// one read-only transaction: a new list, or a statement sent meanwhile on the other session,
// waits for no list to be read to its end. The server plans a cursor for its first rows.
std::unique_ptr<RecordsetBuilder> PgSession::openListing(const QString &sql, const QString &written, int &stream) {
  if (listings_.empty() && !reconnectIfLost()) throw failure(nullptr, sql);
  if (knownTables_.isEmpty()) loadColumns(InvalidOid);
  Listing l;
  l.name = "calv_lista" + QByteArray::number(++listingCount_);
  l.sql = written.isEmpty() ? sql : written;
  l.text = sql.toUtf8();
  sending(l.text);
  // One exchange: the transaction begun when no list is open, then behind a savepoint the
  // cursor declared and its first batch read.
  const QByteArray text = (PQtransactionStatus(conn_) == PQTRANS_IDLE ? "BEGIN READ ONLY; " : "") +
                          QByteArray("SAVEPOINT calv_l; DECLARE ") + l.name + " NO SCROLL CURSOR FOR " + l.text +
                          "\n; FETCH " + QByteArray::number(kFirstBatch) + " FROM " + l.name + "; RELEASE calv_l";
  std::optional<DbError> err;
  bool declared = false;
  PGresult *first = nullptr;
  if (!PQsendQuery(conn_, text.constData())) err = failure(nullptr, l.sql);
  while (PGresult *res = PQgetResult(conn_)) {
    const auto status = PQresultStatus(res);
    if (status == PGRES_TUPLES_OK && !first) {
      first = res;
      continue;
    }
    if (status == PGRES_COMMAND_OK && qstrcmp(PQcmdStatus(res), "DECLARE CURSOR") == 0) declared = true;
    else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !err) err = failure(res, l.sql);
    PQclear(res);
  }
  if (!err && !first) err = failure(nullptr, l.sql);
  if (err) {
    PQclear(std::exchange(first, nullptr));
    if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR)
      PQclear(PQexec(conn_, !declared && listings_.empty() ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT calv_l; RELEASE calv_l"));
    // The statement itself refused (a name, a type): the caller hears it at once.
    if (!declared) {
      if (listings_.empty() && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        PQclear(PQexec(conn_, "ROLLBACK"));
      throw *err;
    }
  }
  stream = listingCount_;
  Listing &kept = listings_[stream] = std::move(l);
  if (err) {
    // The first rows failed, and the cursor went with its savepoint: those before the failure
    // are read plainly.
    kept.closed = true;
    readAgainToTheFailure(kept, *err);
    if (kept.rows.empty()) {
      const DbError failed = kept.failure.value_or(*err);
      closeListing(stream);
      throw failed;
    }
    return builderFor(kept.rows.front(), sql, written, false, kept.types, kept.kinds);
  }
  if (PQntuples(first) < kFirstBatch) kept.more = false;
  std::unique_ptr<RecordsetBuilder> out = builderFor(first, sql, written, false, kept.types, kept.kinds);
  if (PQntuples(first) > 0) kept.rows.push_back(first);
  else PQclear(first);
  return out;
}

void PgSession::fetchListing(Listing &l, int rows) {
  std::optional<DbError> err;
  PGresult *res = guarded("FETCH " + QByteArray::number(rows) + " FROM " + l.name, l.sql, err);
  if (err) return readAgainToTheFailure(l, *err);
  if (PQntuples(res) < rows) l.more = false;
  if (PQntuples(res) > 0) l.rows.push_back(res);
  else PQclear(res);
}

// A batch that fails gives none of its rows: the statement is read again, plainly, to the row
// that fails, so that every row before it is kept as on the file.
void PgSession::readAgainToTheFailure(Listing &l, const DbError &err) {
  l.more = false;
  l.failure = err;
  if (PQstatus(conn_) != CONNECTION_OK) return;
  PQclear(PQexec(conn_, "SAVEPOINT calv_l"));
  if (PQsendQueryParams(conn_, l.text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)) {
    PQsetSingleRowMode(conn_);
    l.failure.reset();
    qint64 skip = l.delivered;
    while (PGresult *res = PQgetResult(conn_)) {
      const auto status = PQresultStatus(res);
      if (status == PGRES_SINGLE_TUPLE && skip-- <= 0) {
        l.rows.push_back(res);
        continue;
      }
      if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && !l.failure) l.failure = failure(res, l.sql);
      PQclear(res);
    }
  }
  if (PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT calv_l; RELEASE calv_l"));
}

int PgSession::readListing(int stream, int more, RecordsetBuilder &out, std::optional<DbError> &err) {
  const auto it = listings_.find(stream);
  if (it == listings_.end()) return 0;
  Listing &l = it->second;
  const int n = static_cast<int>(l.types.size());
  int read = 0;
  while (read < more && !l.rows.empty()) {
    PGresult *res = l.rows.front();
    const int rows = PQntuples(res);
    for (; l.row < rows && read < more; ++l.row, ++read, ++l.delivered) {
      for (int c = 0; c < n; ++c) readValue(res, l.row, c, l.types[c], l.kinds[c], out);
      out.endRow();
    }
    if (l.row < rows) break;
    PQclear(res);
    l.rows.pop_front();
    l.row = 0;
    if (l.rows.empty() && l.more && !l.failure) fetchListing(l, kNextBatches);
  }
  if (l.rows.empty() && (!l.more || l.failure)) {
    err = l.failure;
    closeListing(stream);
  }
  return read;
}

void PgSession::closeListing(int stream) {
  const auto it = listings_.find(stream);
  if (it == listings_.end()) return;
  for (PGresult *res : it->second.rows) PQclear(res);
  const QByteArray name = it->second.name;
  const bool closed = it->second.closed;
  listings_.erase(it);
  if (PQstatus(conn_) != CONNECTION_OK) return;
  // With the last list the transaction ends: the session holds no snapshot between lists.
  if (listings_.empty()) PQclear(PQexec(conn_, "ROLLBACK"));
  else if (!closed) PQclear(PQexec(conn_, ("CLOSE " + name).constData()));
}

int PgSession::readStream(int stream, int more, RecordsetBuilder &out, std::optional<DbError> &err) {
  if (stream) return streams_ ? streams_->readListing(stream, more, out, err) : 0;
  int read = 0;
  const int n = static_cast<int>(stream_.types.size());
  while (stream_.active && read < more) {
    PGresult *res = std::exchange(stream_.pending, nullptr);
    if (!res) res = PQgetResult(conn_);
    const auto status = PQresultStatus(res);
    if (status == PGRES_SINGLE_TUPLE) {
      for (int c = 0; c < n; ++c) readValue(res, 0, c, stream_.types[c], stream_.kinds[c], out);
      out.endRow();
      ++read;
      PQclear(res);
      continue;
    }
    if (status == PGRES_TUPLES_OK) changes_ = std::strtoll(PQcmdTuples(res), nullptr, 10);
    else err = failure(res, stream_.sql);
    PQclear(res);
    dropStream();
  }
  return read;
}

bool PgSession::streaming(int stream) const {
  if (stream) return streams_ && streams_->listings_.count(stream) > 0;
  return stream_.active;
}

void PgSession::dropStream(int stream) {
  if (stream) {
    if (streams_) streams_->closeListing(stream);
    return;
  }
  dropStream();
}

void PgSession::dropStream() {
  PQclear(std::exchange(stream_.pending, nullptr));
  if (!stream_.active) return;
  stream_.active = false;
  while (PGresult *res = PQgetResult(conn_)) PQclear(res);
}

// The connection answers one statement at a time: an open stream is read to its end by its
// holder, so that it keeps every row, before anything else is sent.
void PgSession::finishStream() {
  if (!stream_.active) return;
  if (onInterrupt_ && !interrupting_) {
    interrupting_ = true;
    try {
      onInterrupt_();
    } catch (...) {
      interrupting_ = false;
      dropStream();
      throw;
    }
    interrupting_ = false;
  }
  dropStream();
}

std::optional<DbError> PgSession::exec(const QString &sql) {
  settledKey_.reset();
  if (marks_ && !inTransaction() && isWrite(sql)) return execSaved(sql);
  std::optional<DbError> err;
  PQclear(run(sql, err));
  return err;
}

std::optional<DbError> PgSession::execScript(const QString &script) {
  if (auto failed = settle()) return failed;
  if (auto lost = ready(script)) return lost;
  const QByteArray text = script.toUtf8();
  sending(text);
  // The simple protocol runs a script's statements in turn and stops at the first failure.
  if (!PQsendQuery(conn_, text.constData())) return failure(nullptr, script);
  std::optional<DbError> err;
  while (PGresult *res = PQgetResult(conn_)) {
    const auto status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) changes_ = std::strtoll(PQcmdTuples(res), nullptr, 10);
    else if (!err && status != PGRES_EMPTY_QUERY) err = failure(res, script);
    PQclear(res);
  }
  return err;
}

std::optional<DbError> PgSession::prepare(const QString &name, const QString &sql) {
  if (auto failed = settle()) return failed;
  if (auto lost = ready(sql)) return lost;
  Result res;
  res.p = PQprepare(conn_, name.toUtf8().constData(), sql.toUtf8().constData(), 0, nullptr);
  if (PQresultStatus(res.p) != PGRES_COMMAND_OK) return failure(res.p, sql);
  return std::nullopt;
}

std::optional<DbError> PgSession::execPrepared(const QString &name, const QVariantList &values,
                                               const QString &shown, bool later) {
  settledKey_.reset();
  later = later && inTransaction();
  if (!later || queuedFailure_) {
    // A write after a failed one is not sent: the caller learns of the failure now.
    if (auto failed = settle()) return failed;
  }
  std::vector<QByteArray> texts(values.size());
  std::vector<const char *> params(values.size(), nullptr);
  for (int i = 0; i < values.size(); ++i) {
    const QVariant &v = values[i];
    if (v.isNull() || !v.isValid()) continue;
    switch (v.typeId()) {
      case QMetaType::QDate: texts[i] = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1(); break;
      case QMetaType::QTime: texts[i] = v.toTime().toString(QStringLiteral("HH:mm:ss")).toLatin1(); break;
      case QMetaType::QDateTime:
        texts[i] = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        break;
      case QMetaType::Bool: texts[i] = v.toBool() ? "-1" : "0"; break;
      case QMetaType::Double:
      case QMetaType::Float: texts[i] = QByteArray::number(v.toDouble(), 'g', 17); break;
      default: texts[i] = v.toString().toUtf8(); break;
    }
    params[i] = texts[i].constData();
  }
  if (later) {
    if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && !PQenterPipelineMode(conn_)) return failure(nullptr, shown);
    if (!PQsendQueryPrepared(conn_, name.toUtf8().constData(), static_cast<int>(values.size()), params.data(),
                             nullptr, nullptr, 0)) {
      if (!queuedFailure_) queuedFailure_ = failure(nullptr, shown);
      return settle();
    }
    queued_ << shown;
    if (queued_.size() >= kQueuedAtMost) return settle();
    return std::nullopt;
  }
  Result res;
  res.p = PQexecPrepared(conn_, name.toUtf8().constData(), static_cast<int>(values.size()), params.data(),
                         nullptr, nullptr, 0);
  const auto status = PQresultStatus(res.p);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    changes_ = std::strtoll(PQcmdTuples(res.p), nullptr, 10);
    return std::nullopt;
  }
  return failure(res.p, shown);
}

std::optional<DbError> PgSession::settle() {
  drain();
  return std::exchange(queuedFailure_, std::nullopt);
}

// Reads the outcome of every queued command and leaves the queue; the first failure is kept for
// the next caller to be told. After a failure the server skips the rest of the queue, and the
// transaction can only be rolled back.
void PgSession::drain() {
  finishStream();
  if (!conn_ || PQpipelineStatus(conn_) == PQ_PIPELINE_OFF) return;
  const QStringList shown = std::exchange(queued_, {});
  const auto fail = [&](PGresult *res, int i) {
    if (!queuedFailure_) queuedFailure_ = failure(res, shown.value(std::min<int>(i, shown.size() - 1)));
  };
  if (!PQpipelineSync(conn_)) {
    fail(nullptr, 0);
  } else {
    int i = 0;
    bool endOfOne = false;  // one null follows each command's results; two, nothing more comes
    while (true) {
      PGresult *res = PQgetResult(conn_);
      if (!res) {
        if (endOfOne) {
          fail(nullptr, i);
          break;
        }
        endOfOne = true;
        continue;
      }
      endOfOne = false;
      const auto status = PQresultStatus(res);
      if (status == PGRES_PIPELINE_SYNC) {
        PQclear(res);
        break;
      }
      if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) changes_ = std::strtoll(PQcmdTuples(res), nullptr, 10);
      else if (status != PGRES_PIPELINE_ABORTED) fail(res, i);
      ++i;
      PQclear(res);
    }
  }
  if (!PQexitPipelineMode(conn_)) fail(nullptr, static_cast<int>(shown.size()) - 1);
}

void PgSession::deallocate(const QString &name) {
  drain();  // a failure found there waits for the transaction's end
  if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
  PQclear(PQexec(conn_, QStringLiteral("DEALLOCATE %1").arg(name).toUtf8().constData()));
}

// Nothing is being sent or read, and no transaction is open: the server delivers announcements
// only between transactions, and whatever is waiting in the socket is announcements alone.
bool PgSession::quiet() const {
  return conn_ && !stream_.active && queued_.isEmpty() && PQpipelineStatus(conn_) == PQ_PIPELINE_OFF &&
         PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

PgSession::Channel PgSession::listen(const QByteArray &channel) {
  Channel c;
  // A table without the trigger announces nothing: its silence would be taken for no change.
  const QByteArray name = QByteArray(channel).replace('"', "\"\"");
  const QByteArray text = QByteArray(channel).replace('\'', "''");
  const QByteArray sql = "LISTEN \"" + name + "\"; SELECT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = "
                         "to_regclass('" + text + "') AND tgname = 'calv_announce' AND tgenabled <> 'D')";
  Result res;
  res.p = PQexec(conn_, sql.constData());  // a failed LISTEN runs nothing after it
  c.announced =
      PQresultStatus(res.p) == PGRES_TUPLES_OK && PQntuples(res.p) == 1 && PQgetvalue(res.p, 0, 0)[0] == 't';
  return c;
}

std::optional<quint64> PgSession::announcedChanges(const QString &table) {
  if (!quiet()) return std::nullopt;
  // A connection lost meanwhile missed whatever was announced while it was away.
  if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) return std::nullopt;
  while (PGnotify *n = PQnotifies(conn_)) {
    if (const auto it = channels_.find(QByteArray(n->relname)); it != channels_.end()) ++it->changes;
    PQfreemem(n);
  }
  const QByteArray channel = table.toLower().toUtf8();
  auto it = channels_.find(channel);
  if (it == channels_.end()) it = channels_.insert(channel, listen(channel));
  if (!it->announced) return std::nullopt;
  return it->changes;
}

qint64 PgSession::lastInsertId() {
  if (settledKey_) return *settledKey_;
  drain();
  if (transaction_ && PQstatus(conn_) != CONNECTION_OK)
    throw failure(nullptr, QStringLiteral("SELECT lastval()"));
  if (PQtransactionStatus(conn_) == PQTRANS_INERROR) return 0;
  // Keys come from sequences, and the session's own last one is this desk's row, whatever other
  // desks insert meanwhile.
  Result res;
  sending(QByteArrayLiteral("SELECT lastval()"));
  res.p = PQexec(conn_, "SELECT lastval()");
  if (PQresultStatus(res.p) != PGRES_TUPLES_OK || PQntuples(res.p) == 0) {
    // Inside a transaction an answer lost with the connection is no key: what follows would
    // be written under a key that does not exist.
    if (transaction_ && PQstatus(conn_) != CONNECTION_OK) throw failure(res.p, QStringLiteral("SELECT lastval()"));
    // Before any insert the server has no value; inside a transaction the failed read would
    // spoil it, so it is never asked there first.
    return 0;
  }
  return std::strtoll(PQgetvalue(res.p, 0, 0), nullptr, 10);
}

void PgSession::begin() {
  settledKey_.reset();
  if (auto err = exec(QStringLiteral("BEGIN"))) throw *err;
  transaction_ = true;
  std::optional<DbError> err;
  Result res;
  res.p = run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriterLock), err);
  if (err) {
    rollback();
    throw *err;
  }
}

void PgSession::commit() {
  if (auto failed = settle()) {
    rollback();
    throw *failed;
  }
  mark_ = newMark();
  const QString commit = QStringLiteral("COMMIT");
  // A transaction with a failed statement can only be undone: no mark is asked of it.
  const bool failedBefore = PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR;
  bool marked = marks_ && !failedBefore;
  std::optional<DbError> err;
  QByteArray status;
  bool uncommitted = failedBefore;  // a connection lost now took the transaction unsent
  if (marked && !(err = ready(commit))) {
    sending(QByteArrayLiteral("COMMIT"));
    // The mark goes with the COMMIT, in one exchange: it costs no wait of its own. It is written
    // past a savepoint, so that a mark refused (the login's rights taken away since the session
    // began) leaves the transaction's own writes whole, to be committed without it.
    const QByteArray text = "SAVEPOINT calv_segno; " + saveMark() + "; RELEASE SAVEPOINT calv_segno; COMMIT";
    if (!PQsendQuery(conn_, text.constData())) err = failure(nullptr, commit);
    bool refused = false;
    for (int step = 0; PGresult *res = PQgetResult(conn_); ++step) {
      if (PQresultStatus(res) == PGRES_COMMAND_OK) {
        status = PQcmdStatus(res);
      } else if (!err) {
        err = failure(res, commit);
        refused = step == 1;
      }
      PQclear(res);
    }
    if (refused && PQstatus(conn_) == CONNECTION_OK) {
      marks_ = marked = false;
      uncommitted = true;  // the COMMIT after the mark was not run
      Result back;
      back.p = PQexec(conn_, "ROLLBACK TO SAVEPOINT calv_segno");
      if (PQresultStatus(back.p) == PGRES_COMMAND_OK) {
        err.reset();
        uncommitted = false;
      }
    }
  }
  if (!marked && !err) {
    Result res;
    res.p = run(commit, err);
    if (res.p) status = PQcmdStatus(res.p);
  }
  const bool lost = err && PQstatus(conn_) != CONNECTION_OK;
  transaction_ = false;  // whatever the answer, the transaction is over
  if (lost) {
    if (uncommitted) throw notSaved(primaryMessage(nullptr, conn_));
    settleLostCommit(primaryMessage(nullptr, conn_));
    previousMark_ = mark_;
    return;
  }
  if (err) {
    rollback();  // refused before the COMMIT: it was not run
    throw *err;
  }
  if (marked) previousMark_ = mark_;
  // A transaction with a failed statement is rolled back by COMMIT, which does not fail.
  if (status == "ROLLBACK")
    throw DbError(SQLITE_ABORT,
                  QStringLiteral("Una delle istruzioni non è riuscita: nessuna modifica è stata scritta"), commit);
}

// A write outside a transaction, in a transaction of its own that carries its mark, so that a
// lost answer is settled as a COMMIT's is. Sent in one exchange with its BEGIN, mark and COMMIT.
std::optional<DbError> PgSession::execSaved(const QString &sql) {
  if (auto failed = settle()) return failed;
  if (auto lost = ready(sql)) return lost;
  mark_ = newMark();
  const QByteArray text = sql.toUtf8(), mark = saveMark();
  sending(text);
  std::optional<DbError> err;
  int failedStep = -1;
  QByteArray status;
  if (!PQenterPipelineMode(conn_)) return failure(nullptr, sql);
  bool sent = true;
  for (const char *step : {"BEGIN", text.constData(), mark.constData(), "COMMIT"})
    sent = sent && PQsendQueryParams(conn_, step, 0, nullptr, nullptr, nullptr, nullptr, 0);
  if (!sent || !PQpipelineSync(conn_)) {
    err = failure(nullptr, sql);
  } else {
    int step = 0;
    bool endOfOne = false;  // one null follows each step's results; two, nothing more comes
    while (true) {
      PGresult *res = PQgetResult(conn_);
      if (!res) {
        if (endOfOne || PQstatus(conn_) != CONNECTION_OK) {
          if (!err) err = failure(nullptr, sql);
          break;
        }
        endOfOne = true;
        ++step;
        continue;
      }
      endOfOne = false;
      const auto st = PQresultStatus(res);
      if (st == PGRES_PIPELINE_SYNC) {
        PQclear(res);
        break;
      }
      if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        if (step == 1) changes_ = std::strtoll(PQcmdTuples(res), nullptr, 10);
        if (step == 3) status = PQcmdStatus(res);
      } else if (st != PGRES_PIPELINE_ABORTED && !err) {
        err = failure(res, sql);
        failedStep = step;
      }
      PQclear(res);
    }
  }
  PQexitPipelineMode(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    try {
      const QByteArray number = settleLostCommit(primaryMessage(nullptr, conn_));
      previousMark_ = mark_;
      readBackSaved(sql, number);
      return std::nullopt;
    } catch (const DbError &e) {
      return DbError(e.number, e.description, sql);
    }
  }
  // A step refused leaves the transaction to be undone.
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PQclear(PQexec(conn_, "ROLLBACK"));
  // The mark refused (the login's rights taken away since the session began): nothing was
  // stored, and the statement is sent again without one.
  if (err && failedStep == 2 && PQstatus(conn_) == CONNECTION_OK) {
    marks_ = false;
    return exec(sql);
  }
  if (err) return err;
  if (status != "COMMIT") return failure(nullptr, sql);
  previousMark_ = mark_;
  return std::nullopt;
}

// What a single statement whose lost answer the server holds did: the rows its transaction
// wrote carry its number. A deletion leaves none: it removed at least one row (only a
// transaction that wrote leaves a mark).
void PgSession::readBackSaved(const QString &sql, const QByteArray &number) {
  changes_ = 1;
  static const QRegularExpression target(QStringLiteral("^\\s*(INSERT\\s+INTO|UPDATE)\\s+\"?([A-Za-z_][A-Za-z0-9_.]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = target.match(sql);
  if (!m.hasMatch()) return;
  const QByteArray table = m.captured(2).toUtf8();
  Result key;
  key.p = PQexec(conn_, ("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass('" + table +
                         "') AND attidentity <> '' AND NOT attisdropped")
                            .constData());
  const QByteArray column = PQresultStatus(key.p) == PGRES_TUPLES_OK && PQntuples(key.p) == 1
                                ? QByteArray(PQgetvalue(key.p, 0, 0)).replace('"', "\"\"")
                                : QByteArray();
  Result rows;
  rows.p = PQexec(conn_, ("SELECT count(*)" + (column.isEmpty() ? QByteArray() : ", max(\"" + column + "\")::int8") +
                          " FROM " + table + " WHERE xmin = '" + number + "'::xid")
                             .constData());
  if (PQresultStatus(rows.p) != PGRES_TUPLES_OK || PQntuples(rows.p) != 1) return;
  changes_ = std::strtoll(PQgetvalue(rows.p, 0, 0), nullptr, 10);
  const bool insert = m.captured(1).startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive);
  if (insert && !column.isEmpty() && !PQgetisnull(rows.p, 0, 1))
    settledKey_ = std::strtoll(PQgetvalue(rows.p, 0, 1), nullptr, 10);
}

DbError PgSession::notSaved(const QString &engine) {
  return DbError(SQLITE_IOERR,
                 QStringLiteral("La connessione al server del database si è interrotta prima della fine del "
                                "salvataggio: nessuna modifica è stata salvata (%1)")
                     .arg(engine),
                 QStringLiteral("COMMIT"));
}

// The connection was lost with the COMMIT sent, or about to be: the server may have stored the
// transaction or not. A new session looks for the transaction's mark once the session that
// sent it is gone (until then its COMMIT may still land), so that the desk is told what is true
// and does not write the same thing twice. A server that is restarting, or a network that is
// back in a moment, is waited for.
QByteArray PgSession::settleLostCommit(const QString &engine) {
  const auto unknown = [&] {
    return DbError(SQLITE_IOERR,
                   QStringLiteral("La connessione al server del database si è interrotta durante il salvataggio e "
                                  "non è stato possibile sapere se le modifiche sono state salvate: controllare "
                                  "i dati prima di ripetere l'operazione (%1)")
                       .arg(engine),
                   QStringLiteral("COMMIT"));
  };
  if (!marks_) throw unknown();
  const Waiting waiting;
  const QDeadlineTimer deadline(currentLimits().lostCommitWaitMs);
  // The session that sent it, by its process and when that started: after a restart of the
  // server another one may have the same process number.
  const QByteArray sender = "pid = " + QByteArray::number(backendPid_) +
                            (backendStart_.isEmpty() ? QByteArray()
                                                     : " AND backend_start = '" + backendStart_ + "'::timestamptz");
  const QByteArray present = "SELECT EXISTS (SELECT 1 FROM pg_stat_activity WHERE " + sender + ")";
  const QByteArray ask = QByteArray("SELECT xmin::text FROM ") + kMarks + " WHERE segno = '" + mark_ + "'";
  // One still busy with it after a moment (waiting for a client that is gone) is ended here.
  QDeadlineTimer grace(QDeadlineTimer::Forever);
  bool terminated = false;
  while (true) {
    if (reconnectIfLost()) {
      Result there;
      there.p = PQexec(conn_, present.constData());
      if (PQresultStatus(there.p) == PGRES_TUPLES_OK && PQntuples(there.p) == 1) {
        if (PQgetvalue(there.p, 0, 0)[0] == 'f') {
          Result res;
          res.p = PQexec(conn_, ask.constData());
          if (PQresultStatus(res.p) == PGRES_TUPLES_OK) {
            if (PQntuples(res.p) == 1) return QByteArray(PQgetvalue(res.p, 0, 0));
            throw notSaved(engine);
          }
          if (PQstatus(conn_) == CONNECTION_OK) throw unknown();  // the server answers, but not this
        } else {
          if (grace.isForever()) grace.setRemainingTime(2000);
          if (grace.hasExpired() && !terminated) {
            terminated = true;
            PQclear(PQexec(conn_, ("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE " + sender).constData()));
          }
        }
      } else if (PQstatus(conn_) == CONNECTION_OK) {
        throw unknown();
      }
    }
    if (deadline.hasExpired()) throw unknown();
    QThread::msleep(grace.isForever() ? 250 : 100);
  }
}

void PgSession::rollback() {
  drain();  // what was queued is being undone, failed or not
  queuedFailure_.reset();
  // A connection lost inside the transaction took it with it on the server: nothing to undo.
  transaction_ = false;
  if (PQstatus(conn_) == CONNECTION_OK && inTransaction()) PQclear(PQexec(conn_, "ROLLBACK"));
}

bool PgSession::inTransaction() const {
  if (stream_.active) return false;  // streams are read outside transactions only
  if (transaction_) return true;      // also when the connection was lost: it must still end
  const auto s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Before a statement: outside a transaction a lost connection is made again; inside one the
// server has already undone the transaction, and nothing more of it may be sent anywhere.
std::optional<DbError> PgSession::ready(const QString &sql) {
  if (PQstatus(conn_) == CONNECTION_OK) return std::nullopt;
  if (transaction_) return failure(nullptr, sql);
  if (!reconnectIfLost()) return failure(nullptr, sql);
  return std::nullopt;
}

namespace {
std::function<void(const PgSession::Sending &)> &sendingHook() {
  static auto *const hook = new std::function<void(const PgSession::Sending &)>;  // as long as any session
  return *hook;
}
}  // namespace

void PgSession::setLimits(const Limits &limits) { currentLimits() = limits; }
PgSession::Limits PgSession::limits() { return currentLimits(); }

void PgSession::setBeforeSending(std::function<void(const Sending &)> hook) { sendingHook() = std::move(hook); }

void PgSession::sending(const QByteArray &statement) {
  if (const auto &hook = sendingHook())
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) hook({PQbackendPID(conn_), PQsocket(conn_), statement});
}

void PgSession::sending(const QString &statement) {
  if (sendingHook()) sending(statement.toUtf8());
}

}  // namespace DAL
