#include "connection.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "dialect.h"
#include "jetvalues.h"
#include "pgsession.h"
#include "pgtypes.h"
#include "storedforms.h"

namespace DAL {
namespace {

// Over a join nested in parentheses SQLite names an unaliased column that another joined table
// also has "DESCRIZIONE:1", though the result holds it once; the windows look fields up by the
// column's own name. A suffix is dropped only when no other column of the result has that name.
void plainColumnNames(QStringList &names) {
  static const QRegularExpression suffix(QStringLiteral("^(.+):\\d+$"));
  for (QString &name : names) {
    const auto m = suffix.match(name);
    if (!m.hasMatch()) continue;
    const QString base = m.captured(1);
    const auto same = [&base](const QString &other) { return other.compare(base, Qt::CaseInsensitive) == 0; };
    if (std::none_of(names.cbegin(), names.cend(), same)) name = base;
  }
}

// Whether the folder can be written, asked of the engine's own file layer (the one that will
// have to create the journal files there).
bool folderWritable(sqlite3_vfs *vfs, const QString &folder) {
  if (!vfs || !vfs->xAccess || folder.isEmpty()) return true;
  int writable = 1;
  const QByteArray name = folder.toUtf8();
  if (vfs->xAccess(vfs, name.constData(), SQLITE_ACCESS_READWRITE, &writable) != SQLITE_OK) return true;
  return writable != 0;
}

// A failure of the disk or of the file says what happened in the office's words, the engine's
// text after it; any other failure is the engine's text alone.
QString describe(int code, const QString &engineText, sqlite3_vfs *vfs, const QString &file) {
  QString what;
  switch (code & 0xff) {
    case SQLITE_READONLY: what = QStringLiteral("Il database è in sola lettura"); break;
    case SQLITE_FULL: what = QStringLiteral("Spazio su disco esaurito"); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      what = QStringLiteral("Il database è bloccato: un altro utente o programma lo sta modificando");
      break;
    case SQLITE_CANTOPEN: what = QStringLiteral("Impossibile aprire il file del database"); break;
    case SQLITE_PERM: what = QStringLiteral("Accesso al file del database negato"); break;
    case SQLITE_IOERR: what = QStringLiteral("Errore di lettura o scrittura sul disco"); break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: what = QStringLiteral("Il file del database è danneggiato"); break;
    default: return engineText;
  }
  // The engine writes its journals beside the file: a folder it cannot write shows as a file
  // it cannot open or write.
  const int primary = code & 0xff;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM) &&
      !file.isEmpty()) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!folderWritable(vfs, folder))
      what = QStringLiteral("La cartella del database \"%1\" non è scrivibile")
                 .arg(QDir::toNativeSeparators(folder));
  }
  return what + QStringLiteral(": ") + engineText;
}

sqlite3_vfs *vfsOf(sqlite3 *db) {
  sqlite3_vfs *vfs = nullptr;
  if (db) sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs);
  return vfs ? vfs : sqlite3_vfs_find(nullptr);
}

DbError engineError(sqlite3 *db, const QString &sql) {
  int code = sqlite3_extended_errcode(db);
  // A disk found full by a step the engine counts as an input/output error (the log's index grown,
  // a file made longer) is a full disk all the same.
  if ((code & 0xff) == SQLITE_IOERR && (sqlite3_system_errno(db) == ENOSPC || sqlite3_system_errno(db) == EDQUOT))
    code = SQLITE_FULL;
  const char *file = sqlite3_db_filename(db, "main");
  return DbError(
      code,
      describe(code, QString::fromUtf8(sqlite3_errmsg(db)), vfsOf(db), QString::fromUtf8(file ? file : "")),
      sql);
}

using StoredForms::readDate;
using StoredForms::readDateTime;
using StoredForms::readTime;

void textValue(sqlite3_stmt *st, int i, RecordsetBuilder &out) {
  // The text first: it may convert the value, and the byte count is of the converted form.
  const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
  out.addText(p, sqlite3_column_bytes(st, i));
}

// Adds the value of column i as its declared kind reads it.
void readValue(sqlite3_stmt *st, int i, FieldKind kind, RecordsetBuilder &out) {
  const int type = sqlite3_column_type(st, i);
  if (type == SQLITE_NULL) return out.addNull();
  switch (kind) {
    case FieldKind::Int32:
    case FieldKind::Int16:
      if (type == SQLITE_INTEGER) return out.addInteger(sqlite3_column_int64(st, i));
      if (type == SQLITE_FLOAT) return out.addDouble(sqlite3_column_double(st, i));
      return textValue(st, i, out);
    case FieldKind::Double:
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return out.addDouble(sqlite3_column_double(st, i));
      return textValue(st, i, out);
    case FieldKind::YesNo:
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return out.addBool(sqlite3_column_double(st, i) != 0.0);
      return textValue(st, i, out);
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
      if (type != SQLITE_TEXT) break;
      const unsigned char *p = sqlite3_column_text(st, i);
      const int n = sqlite3_column_bytes(st, i);
      QDate d;
      QTime t;
      if (kind == FieldKind::Date && readDate(p, n, d)) return out.addDate(d);
      if (kind == FieldKind::Time && readTime(p, n, t)) return out.addTime(t);
      if (readDateTime(p, n, d, t)) {
        if (kind == FieldKind::Time && d == QDate(1899, 12, 30)) return out.addTime(t);
        return out.addDateTime(d, t);
      }
      if (kind == FieldKind::DateTime && readDate(p, n, d)) return out.addDateTime(d, QTime(0, 0));
      return out.addText(reinterpret_cast<const char *>(p), n);
    }
    case FieldKind::Text:
    case FieldKind::LongText: return textValue(st, i, out);
    case FieldKind::Unknown:
      if (type == SQLITE_TEXT) {
        // Computed columns carry no declared type: recognise the storage forms.
        const unsigned char *p = sqlite3_column_text(st, i);
        const int n = sqlite3_column_bytes(st, i);
        QDate d;
        QTime t;
        if (readDate(p, n, d)) return out.addDate(d);
        if (readDateTime(p, n, d, t)) return out.addDateTime(d, t);
        if (readTime(p, n, t)) return out.addTime(t);
        return out.addText(reinterpret_cast<const char *>(p), n);
      }
      break;
  }
  switch (type) {
    case SQLITE_INTEGER: return out.addInteger(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return out.addDouble(sqlite3_column_double(st, i));
    case SQLITE_TEXT: return textValue(st, i, out);
    default: {
      const void *blob = sqlite3_column_blob(st, i);
      return out.addBytes(blob, sqlite3_column_bytes(st, i));
    }
  }
}

void readRow(sqlite3_stmt *st, const QVector<FieldKind> &kinds, RecordsetBuilder &out) {
  for (int i = 0; i < kinds.size(); ++i) readValue(st, i, kinds[i], out);
  out.endRow();
}

// A builder for the rows of a prepared statement, its columns named and typed as declared.
std::unique_ptr<RecordsetBuilder> builderFor(sqlite3_stmt *st, QVector<FieldKind> &kinds) {
  const int n = sqlite3_column_count(st);
  QStringList names;
  kinds.clear();
  names.reserve(n);
  kinds.reserve(n);
  for (int i = 0; i < n; ++i) {
    names << QString::fromUtf8(sqlite3_column_name(st, i));
    const char *decl = sqlite3_column_decltype(st, i);
    kinds << (decl ? fieldKindFromDecl(QString::fromLatin1(decl)) : FieldKind::Unknown);
  }
  plainColumnNames(names);
  return std::make_unique<RecordsetBuilder>(std::move(names), kinds);
}

struct Stmt {
  sqlite3_stmt *p = nullptr;
  ~Stmt() { sqlite3_finalize(p); }
};

bool isSchemaChange(const QString &sql) {
  const QString head = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
  return head == QLatin1String("CREATE") || head == QLatin1String("ALTER") || head == QLatin1String("DROP");
}

QString quoteId(const QString &name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

constexpr int kBusyTimeoutMs = 30000;

// Lists read apart at once: the desktop and the windows preloaded behind it keep up to nine reading.
constexpr size_t kReaders = 12;
// Why a value is refused when it is a date (or date-time) outside the years 100 to 9999, the
// office's dates: past them the file would keep a text that no date filter or order reads as a
// date. Nothing for any other value.
std::optional<QString> dateRefused(const QVariant &value) {
  QDate d;
  if (value.typeId() == QMetaType::QDate)
    d = value.toDate();
  else if (value.typeId() == QMetaType::QDateTime)
    d = value.toDateTime().date();
  if (!d.isValid() || (d.year() >= 100 && d.year() <= 9999)) return std::nullopt;
  return QStringLiteral("La data %1/%2/%3 è fuori dalle date che il database può memorizzare (dal 01/01/0100 al "
                        "31/12/9999): correggerla e riprovare")
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.year());
}

}  // namespace

QString nulRefused() {
  return QStringLiteral("Il testo contiene un carattere nullo (codice 0), che il database non può memorizzare: "
                        "toglierlo e riprovare");
}

// The log is moved into the file by a thread of this desk's (LogMover), never in the middle of a save.
constexpr int kMoveLogAt = 1000;  // frames: the engine's own measure for moving it
// Past this the mover has the log moved in whole, so that the next save starts it over: 4,000
// frames, 16 MB of 4 KB pages. It then stays near it, plus what the saves of the desks open
// meanwhile add; a read holding it lets it grow until the read ends.
constexpr int kLogCeiling = 4000;
// A desk saving without pause writes the log far faster than a move reaches it, on a slow disk or
// a busy machine most of all: past this (24 MB) its saves wait for the ceiling's move, never for a
// read, and for a second at most.
constexpr int kLogHeldBackAt = 6000;
constexpr auto kHeldBackAtMost = std::chrono::seconds(1);
// The most a frame of the log takes: a page of the largest size and its header.
constexpr qint64 kLargestFrame = 65536 + 24;

Connection::Connection(const QString &path, bool create) : path_(path) {
  if (!create && !QFileInfo::exists(path))
    throw DbError(SQLITE_CANTOPEN, QStringLiteral("File di database non trovato: %1").arg(path));
  if (create) {
    openFile(true);
    desk_ = std::make_unique<DeskLock>(path_);
  } else {
    // Taken before the engine opens the file: a desk alone may still drop a log that is not the file's.
    desk_ = std::make_unique<DeskLock>(path_);
    openFile(false);
    checkLogAtOpening();
  }
  desk_->share();
  holdLog();
  turns_ = std::make_unique<WriterTurns>(desk_->device(), desk_->inode(), true);
  stamping_ = true;
  // A log left long (a read held it, the disk filled, the desks closed) is moved in now, on the side.
  if (const auto frames = guard_.countedFrames(db_); frames && *frames >= kLogCeiling) askMove(*frames);
}

void Connection::holdLog() {
  if (logFile_ >= 0) ::close(logFile_);
  logPlace_ = {QFile::encodeName(path_ + QLatin1String("-wal")), 0, 0};
  logFile_ = ::open(logPlace_.path.constData(), O_RDONLY | O_CLOEXEC);
  struct stat held {};
  if (logFile_ >= 0 && ::fstat(logFile_, &held) == 0) {
    logPlace_.device = held.st_dev;
    logPlace_.inode = held.st_ino;
  }
}

void Connection::openFile(bool create) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  // The office file holds personal data: owner and group only.
  const mode_t oldMask = create ? ::umask(0007) : 0;
  const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db_, flags, nullptr);
  if (create) ::umask(oldMask);
  if (rc != SQLITE_OK) {
    DbError e(rc,
              describe(rc, db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("apertura fallita"),
                       vfsOf(nullptr), QFileInfo(path_).absoluteFilePath()));
    sqlite3_close(db_);
    db_ = nullptr;
    throw e;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // In place of the engine's own moves after a commit, which would make that save wait for the disk.
  sqlite3_wal_hook(db_, &Connection::onCommit, this);
  if (!registerJetFunctions(db_)) {
    closeHandle();
    throw DbError(SQLITE_ERROR, QStringLiteral("Registrazione delle funzioni SQL non riuscita"));
  }
  // No journal_size_limit: the engine would cut a long log's file inside a save, which then waits
  // seconds for the system to free it; the mover gives it back (LogMover::giveBack).
  try {  // a file that opens but cannot be used (read-only folder, full disk) is closed again
    execScript(
        QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=OFF; "
                       "PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;"));
  } catch (...) {
    closeHandle();
    throw;
  }
}

// No save waits for the log: the commit only asks the mover.
int Connection::onCommit(void *self, sqlite3 *, const char *, int frames) {
  auto *c = static_cast<Connection *>(self);
  if (!c->startsLog_ && frames < kMoveLogAt) {
    // Started over at the head of a file a long read left long: the mover gives the rest back.
    struct stat st {};
    if (c->logFile_ >= 0 && ::fstat(c->logFile_, &st) == 0 &&
        st.st_size > kLogGivenBackPast + (frames + 1) * kLargestFrame)
      c->mover().requestGiveBack();
    return SQLITE_OK;
  }
  c->askMove(frames);
  if (frames >= kLogHeldBackAt && !c->moved_) c->mover_->waitForCeiling(kHeldBackAtMost);
  return SQLITE_OK;
}

LogMover &Connection::mover() {
  if (!mover_) mover_ = std::make_unique<LogMover>(path_, logPlace_, *desk_, kLogCeiling);
  return *mover_;
}

void Connection::askMove(int frames) {
  if (frames >= kLogCeiling && !moved_)
    mover().requestEmpty();
  else
    mover().request();
}

// No save goes through on a full disk until the log is moved in and starts over, which only a move
// asked for does: the saves refused ask it.
DbError Connection::writeFailure(sqlite3 *db, const QString &sql) {
  DbError e = engineError(db, sql);
  if ((e.number & 0xff) == SQLITE_FULL && db_ && !pg_)
    if (const auto frames = guard_.countedFrames(db_)) askMove(int(*frames));
  return e;
}

void Connection::waitForLogMoves() {
  if (mover_) mover_->wait();
}

void Connection::closeHandle() {
  closeReaders();
  sqlite3_finalize(schemaVersion_.statement);
  schemaVersion_.statement = nullptr;
  sqlite3_finalize(std::exchange(stampStatement_, nullptr));
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// The log beside the file holds saves not yet moved into it. Put beside a copy of another office,
// or of a state of this one that the log does not start from, it would be read as part of the copy
// and mixed with it. Only a desk alone with the file drops it: with other desks open the log is
// theirs too, whatever it holds, and the opening is refused until every desk has closed.
void Connection::checkLogAtOpening() {
  const auto judged = [this](bool locked) {
    if (execNative(locked ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
      return LogGuard::Verdict::Unknown;
    const auto verdict = judgeLocked();
    execNative(QStringLiteral("ROLLBACK"));
    return verdict;
  };
  // Looked at first without waiting for a desk that is saving; a doubt is settled under the lock.
  if (!desk_->alone() && judged(false) != LogGuard::Verdict::Foreign) return;
  if (judged(true) != LogGuard::Verdict::Foreign) return;
  if (!desk_->alone()) {
    closeHandle();
    throw DbError(SQLITE_CORRUPT,
                  QStringLiteral("Accanto al file del database c'è il giornale delle modifiche di un altro file, "
                                 "ancora in uso: chiudere il programma su tutte le postazioni e riaprirlo"));
  }
  // Neither into the copy at closing, nor removed by the engine: the files go below.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  closeHandle();
  moved_ = false;
  QFile::remove(path_ + QLatin1String("-wal"));
  QFile::remove(path_ + QLatin1String("-shm"));
  openFile(false);
}

// The last commit's stamp as this connection sees the office (its log included); 0 when unreadable.
qint32 Connection::viewedStamp() {
  if (!stampStatement_ && sqlite3_prepare_v2(db_, "PRAGMA main.user_version", -1, &stampStatement_, nullptr) != SQLITE_OK)
    return 0;
  const qint32 stamp = sqlite3_step(stampStatement_) == SQLITE_ROW ? sqlite3_column_int(stampStatement_, 0) : 0;
  sqlite3_reset(stampStatement_);
  return stamp;
}

LogGuard::Verdict Connection::judgeLocked() {
  if (!filePlaced()) return LogGuard::Verdict::Foreign;
  return guard_.judge(db_, viewedStamp());
}

Connection::Connection(const ServerOffice &server)
    : pg_(std::make_unique<PgSession>(server.conninfo, server.mustHoldOffice)), path_(server.conninfo) {
  pg_->setOnInterrupt([this] { finishOpenCursors(true); });
}

Connection::~Connection() {
  finishCursors();
  if (!db_) return;
  rollback();
  mover_.reset();
  turns_.reset();
  // Every handle of this desk is closed without moving the log in: the last desk to close does it,
  // once no other desk has the file open. Of desks closing together that is the last to let go.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  closeHandle();
  if (!moved_ && desk_->lastOut()) {
    try {
      moveLogInAtClosing();
    } catch (...) {
    }
  }
  if (logFile_ >= 0) ::close(logFile_);
}

// Alone with the file: the engine moves the log in and removes it at the closing of the handle
// opened here, never into a copy put over the office. A program of another kind writing (the shell)
// is waited for a moment; the log then stays for the next opening, which loses nothing.
void Connection::moveLogInAtClosing() {
  openFile(false);
  sqlite3_busy_timeout(db_, 1000);
  bool ours = false;
  if (!execNative(QStringLiteral("BEGIN IMMEDIATE"))) {
    ours = judgeLocked() != LogGuard::Verdict::Foreign;
    execNative(QStringLiteral("ROLLBACK"));
  }
  if (!ours) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  closeHandle();
}

namespace {

// The server's automatic keys, read once per session (null on the file).
const EntryKeys *entryKeysOf(PgSession *pg) {
  if (!pg) return nullptr;
  std::optional<EntryKeys> &known = pg->entryKeys();
  if (known) return &*known;
  if (pg->inTransaction()) return nullptr;  // read outside one: a failed read must not end it
  EntryKeys keys;
  try {
    Recordset rs = pg->query(QStringLiteral(
        "SELECT lower(c.relname::text), lower(a.attname::text) FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = ANY (current_schemas(false)) AND c.relkind IN ('r', 'p') AND a.attidentity <> '' "
        "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY 1"));
    for (; !rs.Eof(); rs.MoveNext()) {
      keys.keys.insert(rs.Fields(0).toString(), rs.Fields(1).toString());
      keys.fingerprint += rs.Fields(0).toString() + QLatin1Char('.') + rs.Fields(1).toString() + QLatin1Char(' ');
    }
  } catch (const DbError &) {
    return nullptr;  // read again next time
  }
  known = std::move(keys);
  return &*known;
}

// On the server a trigger keeps each table's yes/no columns at -1/0: after a definition (the
// upgrade's CREATE TABLE, ALTER TABLE) the table's trigger is made again for the columns it has
// now, so that a column added later stores true as -1 as the schema's own columns do.
std::optional<DbError> followYesNoColumns(PgSession &pg, const QString &native) {
  static const QRegularExpression table(
      QStringLiteral("^\\s*(?:CREATE\\s+(?:TEMP(?:ORARY)?\\s+)?TABLE(?:\\s+IF\\s+NOT\\s+EXISTS)?|ALTER\\s+TABLE(?:\\s+ONLY)?)"
                     "\\s+(\\w+)"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = table.match(native);
  if (!m.hasMatch()) return std::nullopt;
  const QString name = m.captured(1).toLower();
  try {
    Recordset rs = pg.query(QStringLiteral("SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass('%1') "
                                           "AND a.atttypid = to_regtype('calv_yesno') AND a.attnum > 0 "
                                           "AND NOT a.attisdropped ORDER BY a.attnum")
                                .arg(name));
    QStringList columns;
    for (; !rs.Eof(); rs.MoveNext()) columns << rs.Fields(0).toString();
    if (columns.isEmpty() && native.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
      return std::nullopt;
    return pg.execScript(postgresYesNoTrigger(name, columns));
  } catch (const DbError &e) {
    return e;
  }
}

}  // namespace

Recordset Connection::query(const QString &sql) {
  if (pg_) return queryServer(sql);
  const QString native = translateJet(sql);
  followSchema();
  return queryNative(native);
}

std::optional<DbError> Connection::exec(const QString &sql) {
  // A server's lists go over a session of their own, whose cursors hold only what a definition
  // (ALTER, DROP) would wait for; so do the file's lists read apart.
  if (isSchemaChange(sql))
    finishCursors();
  else if (!pg_ || !pg_->streamsApart())
    finishOwnCursors();
  QString native;
  try {
    const EntryOrder order(entryKeysOf(pg_.get()));
    native = translateJet(sql, JoinOrder::LeftToRight, engine());
    followSchema();
    ensureStorageRules();
  } catch (const DbError &e) {
    return DbError(e.number, e.description, sql);
  }
  auto err = pg_ ? pg_->exec(native) : execNative(native);
  if (pg_ && isSchemaChange(native)) {
    pg_->entryKeys().reset();  // a table made or dropped
    if (!err) err = followYesNoColumns(*pg_, native);
  }
  if (err) err->statement = sql;
  return err;
}


// Jet's IIf may give a time on one side and a number on the other; the server wants one type per
// column. Such a statement is read a second time with both sides as text, inside a transaction
// behind a savepoint, so that the first reading's failure does not spoil it.
Recordset Connection::queryServer(const QString &sql) {
  const EntryOrder order(entryKeysOf(pg_.get()));
  if (pg_->mixedBranches().contains(sql)) return pg_->query(translateJetTextBranches(sql), sql);
  const QString native = translateJet(sql, JoinOrder::LeftToRight, Engine::Postgres);
  if (!sql.contains(QLatin1String("iif"), Qt::CaseInsensitive)) return pg_->query(native, sql);
  const bool guard = pg_->inTransaction();
  if (guard)
    if (auto e = pg_->exec(QStringLiteral("SAVEPOINT calv_iif"))) throw *e;
  try {
    Recordset rs = pg_->query(native, sql);
    if (guard) pg_->exec(QStringLiteral("RELEASE SAVEPOINT calv_iif"));
    return rs;
  } catch (const DbError &e) {
    if (guard) {
      pg_->exec(QStringLiteral("ROLLBACK TO SAVEPOINT calv_iif"));
      pg_->exec(QStringLiteral("RELEASE SAVEPOINT calv_iif"));
    }
    if (e.number != SQLITE_MISMATCH) throw;
  }
  Recordset rs = pg_->query(translateJetTextBranches(sql), sql);
  if (pg_->mixedBranches().size() < 1000) pg_->mixedBranches().insert(sql);
  return rs;
}

// A write outside any transaction runs in one of its own, so that it is checked and stamped as
// every other write is and the log is emptied after it. Inside the caller's transaction the
// write is checked alone, as before. Settings, the engine's upkeep and transaction control take none.
struct Connection::OwnWrite {
  OwnWrite(Connection &db, sqlite3_stmt *st, const QString &sql) : db(db), sql(sql) {
    const QString head = QString::fromUtf8(sqlite3_sql(st)).trimmed().section(QLatin1Char(' '), 0, 0);
    // Plain text, no object of its own: the connection's closing may run after the process's
    // other objects have gone.
    constexpr const char *none[] = {"PRAGMA", "VACUUM", "BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"};
    const auto isHead = [&head](const char *word) { return head.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    own = db.stamping_ && !db.inTransaction() && std::none_of(std::begin(none), std::end(none), isHead);
  }
  ~OwnWrite() { abort(); }
  OwnWrite(const OwnWrite &) = delete;
  OwnWrite &operator=(const OwnWrite &) = delete;
  std::optional<DbError> start() {
    if (!own) return db.refuseWriteIfMoved(sql);
    try {
      db.begin();
    } catch (const DbError &e) {
      return DbError(e.number, e.description, sql);
    }
    open = true;
    return std::nullopt;
  }
  std::optional<DbError> finish() {
    if (!open) return std::nullopt;
    open = false;
    try {
      db.commit();
    } catch (const DbError &e) {
      return DbError(e.number, e.description, sql);
    }
    return std::nullopt;
  }
  void abort() {
    if (open) db.rollback();
    open = false;
  }
  Connection &db;
  QString sql;
  bool own = false;
  bool open = false;
};

Recordset Connection::queryNative(const QString &sql) {
  if (pg_) return pg_->query(sql);
  const QByteArray text = sql.toUtf8();
  Stmt st;
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st.p, &tail) != SQLITE_OK)
    throw readFailure(db_, sql);
  if (!st.p) throw DbError(SQLITE_MISUSE, QStringLiteral("Istruzione SQL vuota"), sql);
  const bool writes = !sqlite3_stmt_readonly(st.p);
  if (writes && isSchemaChange(sql))
    finishCursors();
  else if (writes)
    finishOwnCursors();
  if (!rulesCurrent_ && writes) {  // a write through a query
    sqlite3_finalize(st.p);
    st.p = nullptr;
    ensureStorageRules();
    if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st.p, &tail) != SQLITE_OK)
      throw engineError(db_, sql);
  }
  std::optional<OwnWrite> write;
  if (writes) {
    write.emplace(*this, st.p, sql);
    if (auto refused = write->start()) throw *refused;
  }
  QVector<FieldKind> kinds;
  const std::unique_ptr<RecordsetBuilder> rows = builderFor(st.p, kinds);
  while (true) {
    const int rc = sqlite3_step(st.p);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      if (write) {
        const DbError err = writeFailure(db_, sql);
        write->abort();
        throw err;
      }
      const DbError err = engineError(db_, sql);
      sqlite3_finalize(std::exchange(st.p, nullptr));  // no statement left open for the judging
      throw judgeReadFailure(err);
    }
    readRow(st.p, kinds, *rows);
  }
  sqlite3_reset(st.p);  // the statement's own work done before its transaction ends
  if (write)
    if (auto err = write->finish()) throw *err;
  return rows->finish();
}

std::shared_ptr<Cursor> Connection::openCursor(const QString &sql) {
  std::shared_ptr<Cursor> cursor(new Cursor);
  if (pg_) {
    cursor->builder_ = streamServer(sql, cursor->stream_);
    if (!cursor->builder_) {
      cursor->rows_ = queryServer(sql);
      return cursor;
    }
    cursor->rows_ = cursor->builder_->snapshot();
    cursor->sql_ = sql;
    cursor->connection_ = this;
    cursors_.push_back(cursor.get());
    return cursor;
  }
  const QString native = translateJet(sql);
  followSchema();
  const QByteArray text = native.toUtf8();
  // Inside a transaction the list must see the transaction's own writes.
  sqlite3 *reader = inTransaction() ? nullptr : freeReader();
  sqlite3 *db = reader ? reader : db_;
  Stmt st;
  if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &st.p, nullptr) != SQLITE_OK)
    throw readFailure(db, native);
  if (!st.p) throw DbError(SQLITE_MISUSE, QStringLiteral("Istruzione SQL vuota"), native);
  if (!sqlite3_stmt_readonly(st.p)) {
    sqlite3_finalize(std::exchange(st.p, nullptr));
    cursor->rows_ = queryNative(native);
    return cursor;
  }
  cursor->reader_ = reader;
  cursor->builder_ = builderFor(st.p, cursor->kinds_);
  cursor->rows_ = cursor->builder_->snapshot();
  cursor->sql_ = native;
  cursor->statement_ = std::exchange(st.p, nullptr);
  cursor->connection_ = this;
  cursors_.push_back(cursor.get());
  return cursor;
}

int Connection::readCursor(Cursor &cursor, int more) {
  if (pg_) {
    std::optional<DbError> err;
    const int read = pg_->readStream(cursor.stream_, more, *cursor.builder_, err);
    if (err) cursor.error_ = DbError(err->number, err->description, cursor.sql_);
    cursor.rows_ = cursor.builder_->snapshot();
    if (!pg_->streaming(cursor.stream_)) cursor.close();
    return read;
  }
  int read = 0;
  while (read < more) {
    const int rc = sqlite3_step(cursor.statement_);
    if (rc != SQLITE_ROW) {
      std::optional<DbError> failed;
      if (rc != SQLITE_DONE) failed = engineError(cursor.reader_ ? cursor.reader_ : db_, cursor.sql_);
      cursor.rows_ = cursor.builder_->snapshot();
      cursor.close();
      if (failed) cursor.error_ = judgeReadFailure(*failed);
      return read;
    }
    readRow(cursor.statement_, cursor.kinds_, *cursor.builder_);
    ++read;
  }
  cursor.rows_ = cursor.builder_->snapshot();
  return read;
}

void Connection::closeCursor(Cursor &cursor) {
  cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), &cursor), cursors_.end());
  if (pg_) pg_->dropStream(cursor.stream_);
}

// A reader is free when no open cursor reads on it: its snapshot is then taken afresh by the next
// statement, and sees every write committed by then, this desk's and the others'.
sqlite3 *Connection::freeReader() {
  // A file replaced under this desk is not read through a handle opened on its path now.
  if (moved_ || !filePlaced()) return nullptr;
  const auto busy = [this](sqlite3 *reader) {
    return std::any_of(cursors_.begin(), cursors_.end(),
                       [reader](Cursor *c) { return c->reader_ == reader; });
  };
  for (sqlite3 *reader : readers_)
    if (!busy(reader)) return reader;
  if (readers_.size() < kReaders) {
    sqlite3 *reader = nullptr;
    if (sqlite3_open_v2(sqlite3_db_filename(db_, "main"), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !registerJetFunctions(reader) ||
        sqlite3_exec(reader, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(reader);
      return nullptr;  // read on this connection, as it always can
    }
    sqlite3_extended_result_codes(reader, 1);
    sqlite3_busy_timeout(reader, kBusyTimeoutMs);
    sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (trace_.callback) sqlite3_trace_v2(reader, trace_.mask, trace_.callback, trace_.context);
    readers_.push_back(reader);
    return reader;
  }
  // As many lists as readers are being read: the oldest is read to its end for the new one.
  Cursor *oldest = *std::find_if(cursors_.begin(), cursors_.end(), [](Cursor *c) { return c->reader_; });
  sqlite3 *reader = oldest->reader_;
  auto told = oldest->onFinished_;  // the holder may drop the cursor when told
  oldest->finish();
  if (told) told();
  return busy(reader) ? nullptr : reader;
}

void Connection::closeReaders() {
  for (sqlite3 *reader : readers_) sqlite3_close_v2(reader);
  readers_.clear();
}

void Connection::traceStatements(unsigned mask, Trace callback, void *context) {
  trace_ = {callback ? mask : 0u, callback, context};
  if (!db_) return;
  sqlite3_trace_v2(db_, trace_.mask, callback, context);
  for (sqlite3 *reader : readers_) sqlite3_trace_v2(reader, trace_.mask, callback, context);
}

// A read outside a transaction streams its rows; null when the statement is read whole.
std::unique_ptr<RecordsetBuilder> Connection::streamServer(const QString &sql, int &stream) {
  if (!pg_->canStream(sql)) return nullptr;
  const EntryOrder order(entryKeysOf(pg_.get()));
  const bool mixed = pg_->mixedBranches().contains(sql);
  try {
    return pg_->startStream(
        mixed ? translateJetTextBranches(sql) : translateJet(sql, JoinOrder::LeftToRight, Engine::Postgres), sql,
        stream);
  } catch (const DbError &e) {
    if (mixed || e.number != SQLITE_MISMATCH || !sql.contains(QLatin1String("iif"), Qt::CaseInsensitive)) throw;
  }
  auto rows = pg_->startStream(translateJetTextBranches(sql), sql, stream);
  if (pg_->mixedBranches().size() < 1000) pg_->mixedBranches().insert(sql);
  return rows;
}

void Connection::finishOpenCursors(bool all) {
  const auto finishing = [all](Cursor *c) { return all || !c->reader_; };
  while (true) {  // newest first
    const auto it = std::find_if(cursors_.rbegin(), cursors_.rend(), finishing);
    if (it == cursors_.rend()) return;
    Cursor *cursor = *it;
    auto told = cursor->onFinished_;  // the holder may drop the cursor when told
    cursor->finish();
    if (told) told();
  }
}

void Connection::finishOwnCursors() { finishOpenCursors(false); }

std::optional<DbError> Connection::execNative(const QString &sql) {
  finishOwnCursors();
  if (pg_) return pg_->execScript(sql);
  const QByteArray text = sql.toUtf8();
  const char *p = text.constData();
  const char *end = p + text.size();
  // The storage triggers name columns: they are set aside while the schema changes (a column
  // they name could not be dropped or renamed) and rebuilt before the next other statement
  // and at the end, whatever the outcome.
  bool rulesDown = false;
  auto restore = [this, &rulesDown](std::optional<DbError> err) {
    if (!rulesDown) return err;
    rulesDown = false;
    try {
      installStorageRules();
    } catch (const DbError &e) {
      if (!err) err = e;
    }
    return err;
  };
  while (p < end) {
    Stmt st;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db_, p, static_cast<int>(end - p), &st.p, &tail) != SQLITE_OK)
      return restore(engineError(db_, sql));
    if (!st.p) break;  // only blanks or comments left
    const bool writes = sqlite3_stmt_readonly(st.p) == 0;
    const bool schemaChange = writes && isSchemaChange(QString::fromUtf8(p, static_cast<int>(tail - p)));
    if (schemaChange) finishCursors();
    if (schemaChange && !rulesDown) {
      rulesDown = true;
      if (auto err = dropStorageRules()) return restore(err);
    } else if (!schemaChange && rulesDown) {
      if (auto err = restore(std::nullopt)) return err;
    }
    std::optional<OwnWrite> write;
    if (writes) {
      write.emplace(*this, st.p, sql);
      if (auto refused = write->start()) return restore(refused);
    }
    int rc;
    while ((rc = sqlite3_step(st.p)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      const DbError err = writes ? writeFailure(db_, sql) : engineError(db_, sql);
      if (write) write->abort();
      return restore(err);
    }
    sqlite3_reset(st.p);
    if (write)
      if (auto err = write->finish()) return restore(err);
    p = tail;
  }
  return restore(std::nullopt);
}

void Connection::execScript(const QString &script) {
  if (auto err = execNative(script)) throw *err;
}

std::optional<ChangeMark> Connection::changeMark(const QString &table) {
  if (!pg_) return std::nullopt;  // the file says nothing of its writers
  const auto changes = pg_->announcedChanges(table);
  if (!changes) return std::nullopt;
  return ChangeMark{pg_->session(), *changes};
}

qint64 Connection::lastInsertId() const { return pg_ ? pg_->lastInsertId() : sqlite3_last_insert_rowid(db_); }
qint64 Connection::changes() const { return pg_ ? pg_->changes() : sqlite3_changes64(db_); }

std::optional<DbError> Connection::refuseWriteIfMoved(const QString &sql) {
  if (checkedAtCommit_) {
    if (inTransaction()) return std::nullopt;
    checkedAtCommit_ = false;  // ended by the engine itself (a failed commit)
  }
  return refuseIfMoved(sql);
}

std::optional<DbError> Connection::refuseIfMoved(const QString &sql) {
  if (pg_) return std::nullopt;
  if (!moved_ && filePlaced()) return std::nullopt;
  return movedFile(sql);
}

DbError Connection::movedFile(const QString &sql) {
  moved_ = true;
  return DbError(SQLITE_READONLY_DBMOVED,
                 QStringLiteral("Il file del database è stato sostituito o spostato mentre il programma era "
                                "aperto: nessuna modifica è stata scritta. Chiudere e riavviare il programma"),
                 sql);
}

DbError Connection::readFailure(sqlite3 *db, const QString &sql) { return judgeReadFailure(engineError(db, sql)); }

// A read that finds the file damaged after another file was put in its place under this desk
// (pages of the copy read with this office's log) says what happened, not that the file is damaged.
DbError Connection::judgeReadFailure(const DbError &failure) {
  const int primary = failure.number & 0xff;
  if (pg_ || (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)) return failure;
  if (moved_) return movedFile(failure.statement);
  const bool ownListsOpen = std::any_of(cursors_.begin(), cursors_.end(), [](Cursor *c) { return !c->reader_; });
  if (inTransaction() || ownListsOpen || execNative(QStringLiteral("BEGIN IMMEDIATE"))) return failure;
  const bool foreign = judgeLocked() == LogGuard::Verdict::Foreign;
  execNative(QStringLiteral("ROLLBACK"));
  return foreign ? movedFile(failure.statement) : failure;
}

bool Connection::filePlaced() { return logPlace_.holds(db_); }

void Connection::begin() {
  if (pg_) return pg_->begin();
  finishOwnCursors();
  if (turns_->begin(db_) != SQLITE_OK) throw engineError(db_, QStringLiteral("BEGIN IMMEDIATE"));
  // The writers' lock is held: the state seen now is the one this transaction is made on.
  const qint32 committed = viewedStamp();
  startsLog_ = guard_.countedFrames(db_) == std::optional<quint32>(0);
  std::optional<DbError> refused;
  if (moved_) refused = movedFile(QStringLiteral("BEGIN"));
  // Written first, so that every image of the header page the transaction leaves in the log
  // carries them.
  pending_ = {committed, committed};
  while (pending_.stamp == committed || pending_.stamp == 0)
    pending_.stamp = static_cast<qint32>(stamps_.generate());
  const QByteArray stamps = QByteArray("PRAGMA main.application_id=") + QByteArray::number(pending_.previous) +
                            ";PRAGMA main.user_version=" + QByteArray::number(pending_.stamp);
  if (!refused && sqlite3_exec(db_, stamps.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    refused = engineError(db_, QStringLiteral("PRAGMA main.user_version"));
  if (refused) {
    startsLog_ = false;
    if (inTransaction()) execNative(QStringLiteral("ROLLBACK"));
    turns_->end();
    throw *refused;
  }
  checkedAtCommit_ = true;
}
void Connection::commit() {
  if (pg_) return pg_->commit();
  const bool stamped = std::exchange(checkedAtCommit_, false);
  // The file may have been replaced since the transaction began: none of its writes may stay. The
  // writers' lock is still held, so the guard's verdict is certain.
  const bool foreign = moved_ || !filePlaced() ||
                       (stamped && guard_.judge(db_, pending_.previous) == LogGuard::Verdict::Foreign);
  if (foreign) {
    const DbError moved = movedFile(QStringLiteral("COMMIT"));
    rollback();
    throw moved;
  }
  finishOwnCursors();
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  startsLog_ = false;
  if (rc != SQLITE_OK) {
    const DbError failed = writeFailure(db_, QStringLiteral("COMMIT"));
    if (!inTransaction()) turns_->end();
    throw failed;
  }
  turns_->end();
}
void Connection::rollback() {
  if (pg_) return pg_->rollback();
  checkedAtCommit_ = false;
  startsLog_ = false;
  if (inTransaction()) execNative(QStringLiteral("ROLLBACK"));
  if (turns_) turns_->end();
}
bool Connection::inTransaction() const { return pg_ ? pg_->inTransaction() : sqlite3_get_autocommit(db_) == 0; }

int Connection::readSchemaVersion() {
  if (pg_) return -1;  // the server keeps stored forms by its column types
  if (!schemaVersion_.statement && sqlite3_prepare_v2(db_, "PRAGMA main.schema_version", -1,
                                                      &schemaVersion_.statement, nullptr) != SQLITE_OK)
    return -1;
  int version = -1;
  if (sqlite3_step(schemaVersion_.statement) == SQLITE_ROW)
    version = sqlite3_column_int(schemaVersion_.statement, 0);
  sqlite3_reset(schemaVersion_.statement);
  return version;
}

// Another program instance may have changed the schema since the triggers were made: they
// would then miss a new column, or name one that is gone and make every write fail.
void Connection::followSchema() {
  const int version = readSchemaVersion();
  if (version >= 0 && version != schemaVersion_.seen) rulesCurrent_ = false;
}

void Connection::ensureStorageRules() {
  if (!rulesCurrent_ && !pg_) installStorageRules();
}

std::optional<DbError> Connection::dropStorageRules() {
  Recordset old = queryNative(QStringLiteral(
      "SELECT name FROM sqlite_temp_master WHERE type='trigger' AND name LIKE 'calv\\_%' ESCAPE '\\'"));
  QString script;
  for (; !old.Eof(); old.MoveNext())
    script += QStringLiteral("DROP TRIGGER temp.%1;").arg(quoteId(old.Fields(0).toString()));
  if (script.isEmpty()) return std::nullopt;
  const QByteArray text = script.toUtf8();
  if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return engineError(db_, script);
  return std::nullopt;
}

// Whatever a statement writes ('9:30', 1, NOT 0, a date with a time), a date, time,
// date-time or yes/no column ends up holding its one storage form, so comparisons
// and sorting work. Temporary triggers follow the schema the file has now.
void Connection::installStorageRules() {
  if (pg_) return;
  finishOwnCursors();  // the triggers are this handle's own: lists read apart know nothing of them
  // Read first: a change made while the triggers are built shows at the next statement.
  schemaVersion_.seen = readSchemaVersion();
  if (auto err = dropStorageRules()) throw *err;
  QString script;
  Recordset tables = queryNative(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
  for (; !tables.Eof(); tables.MoveNext()) {
    const QString table = tables.Fields(0).toString();
    Recordset cols = queryNative(QStringLiteral("PRAGMA main.table_info(%1)").arg(quoteId(table)));
    QStringList sets, diffs, names;
    for (; !cols.Eof(); cols.MoveNext()) {
      const QString col = cols.Fields(QStringLiteral("name")).toString();
      const char *fn = nullptr;
      switch (fieldKindFromDecl(cols.Fields(QStringLiteral("type")).toString())) {
        case FieldKind::Date: fn = "calv_canon_date"; break;
        case FieldKind::Time: fn = "calv_canon_time"; break;
        case FieldKind::DateTime: fn = "calv_canon_datetime"; break;
        case FieldKind::YesNo: fn = "calv_canon_bool"; break;
        default: continue;
      }
      const QString c = quoteId(col);
      const QString canon = QStringLiteral("%1(%2)").arg(QLatin1String(fn), c);
      sets << QStringLiteral("%1=%2").arg(c, canon);
      diffs << QStringLiteral("%1 IS NOT %2").arg(c, canon);
      names << c;
    }
    if (sets.isEmpty()) continue;
    const QString body =
        QStringLiteral(" BEGIN UPDATE %1 SET %2 WHERE rowid=NEW.rowid AND (%3); END;")
            .arg(quoteId(table), sets.join(QLatin1Char(',')), diffs.join(QLatin1String(" OR ")));
    script += QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON main.%2%3")
                  .arg(quoteId(QStringLiteral("calv_ins_") + table), quoteId(table), body);
    script += QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2 ON main.%3%4")
                  .arg(quoteId(QStringLiteral("calv_upd_") + table), names.join(QLatin1Char(',')),
                       quoteId(table), body);
  }
  if (!script.isEmpty()) {
    const QByteArray text = script.toUtf8();
    if (sqlite3_exec(db_, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw engineError(db_, script);
  }
  rulesCurrent_ = true;
}

std::unique_ptr<Prepared> Connection::prepare(const QString &sql, Outcome outcome) {
  if (!pg_ || !pg_->streamsApart()) finishOwnCursors();
  QString native;
  try {
    const EntryOrder order(entryKeysOf(pg_.get()));
    native = translateJet(sql, JoinOrder::LeftToRight, engine());
    followSchema();
    ensureStorageRules();  // first: making the triggers would make the engine prepare it again
  } catch (const DbError &e) {
    throw DbError(e.number, e.description, sql);
  }
  if (pg_) {
    std::unique_ptr<Prepared> p(new Prepared(*this, nullptr, sql));
    p->serverName_ = QStringLiteral("calv_p%1").arg(++preparedCount_);
    p->later_ = outcome == Outcome::Later;
    if (auto err = pg_->prepare(p->serverName_, numberedParameters(native, &p->parameters_))) {
      p->serverName_.clear();
      throw DbError(err->number, err->description, sql);
    }
    return p;
  }
  const QByteArray text = native.toUtf8();
  sqlite3_stmt *st = nullptr;
  const char *tail = nullptr;
  if (sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &st, &tail) != SQLITE_OK)
    throw engineError(db_, sql);
  if (!st) throw DbError(SQLITE_MISUSE, QStringLiteral("Istruzione SQL vuota"), sql);
  return std::unique_ptr<Prepared>(new Prepared(*this, st, sql));
}

Prepared::~Prepared() {
  if (!serverName_.isEmpty() && db_.pg_) db_.pg_->deallocate(serverName_);
  sqlite3_finalize(st_);
}

std::optional<DbError> Prepared::finish() { return db_.pg_ ? db_.pg_->settle() : std::nullopt; }

std::optional<DbError> Prepared::exec(const QVariantList &values) {
  for (const QVariant &v : values) {
    if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0))) return DbError(0, nulRefused(), sql_);
    if (auto refused = dateRefused(v)) return DbError(0, *refused, sql_);
  }
  if (db_.pg_) {
    if (values.size() != parameters_)
      return DbError(SQLITE_RANGE,
                     QStringLiteral("Valori forniti: %1, segnaposto nell'istruzione: %2").arg(values.size()).arg(parameters_),
                     sql_);
    return db_.pg_->execPrepared(serverName_, values, sql_, later_);
  }
  sqlite3 *db = db_.db_;
  db_.finishOwnCursors();
  try {
    db_.followSchema();
    db_.ensureStorageRules();
  } catch (const DbError &e) {
    return DbError(e.number, e.description, sql_);
  }
  std::optional<Connection::OwnWrite> write;
  if (!sqlite3_stmt_readonly(st_)) {
    write.emplace(db_, st_, sql_);
    if (auto refused = write->start()) return refused;
  }
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  if (values.size() != sqlite3_bind_parameter_count(st_))
    return DbError(SQLITE_RANGE,
                   QStringLiteral("Valori forniti: %1, segnaposto nell'istruzione: %2")
                       .arg(values.size())
                       .arg(sqlite3_bind_parameter_count(st_)),
                   sql_);
  for (int i = 0; i < values.size(); ++i) {
    const QVariant &v = values[i];
    int rc = SQLITE_OK;
    const auto bindText = [&](const QString &t) {
      const QByteArray b = t.toUtf8();
      return sqlite3_bind_text(st_, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    };
    if (v.isNull() || !v.isValid()) {
      rc = sqlite3_bind_null(st_, i + 1);
    } else {
      switch (v.typeId()) {
        case QMetaType::QDate: rc = bindText(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
        case QMetaType::QTime: rc = bindText(v.toTime().toString(QStringLiteral("HH:mm:ss"))); break;
        case QMetaType::QDateTime:
          rc = bindText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
          break;
        case QMetaType::Bool: rc = sqlite3_bind_int(st_, i + 1, v.toBool() ? -1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: rc = sqlite3_bind_int64(st_, i + 1, v.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(st_, i + 1, v.toDouble()); break;
        default: rc = bindText(v.toString()); break;
      }
    }
    if (rc != SQLITE_OK) return engineError(db, sql_);
  }
  int rc;
  while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
  }
  std::optional<DbError> err;
  if (rc != SQLITE_DONE) err = db_.writeFailure(db, sql_);
  sqlite3_reset(st_);
  if (write && !err) err = write->finish();
  return err;
}

}  // namespace DAL
