// The guard against a file put over the open office, beside a long log: what a save and an opening
// read of the log and of the file stays what it is beside a short one, and the verdicts stay sound
// whichever of the log's states the file holds.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

#include <QFile>

#include "dal/dal.h"
#include "dbinit.h"
#include "filelayer.h"
#include "testdb.h"

using namespace DAL;

namespace {

// The engine's default file layer, counting the reads each thread makes of the files it opens.
// Made the default for as long as it lives; connections opened through it keep working after.
namespace counting {

thread_local quint64 reads = 0;

sqlite3_vfs &vfs() {
  static const sqlite3_io_methods methods = [] {
    sqlite3_io_methods m = FileLayer::passThrough();
    m.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) {
      ++reads;
      return FileLayer::real(f)->pMethods->xRead(FileLayer::real(f), b, n, at);
    };
    return m;
  }();
  static sqlite3_vfs *const layer = FileLayer::make("calvasto-counted-reads", &methods);
  return *layer;
}
sqlite3_vfs *real() { return FileLayer::engines(); }

}  // namespace counting

struct CountedReads {
  CountedReads() { sqlite3_vfs_register(&counting::vfs(), 1); }
  ~CountedReads() {
    sqlite3_vfs_register(counting::real(), 1);
    sqlite3_vfs_unregister(&counting::vfs());
  }
  CountedReads(const CountedReads &) = delete;
  CountedReads &operator=(const CountedReads &) = delete;
  // The reads the calling thread makes while `work` runs.
  template <typename Work>
  static quint64 of(Work &&work) {
    const quint64 before = counting::reads;
    work();
    return counting::reads - before;
  }
};

qint64 logFrames(const QString &office) {
  struct stat st {};
  const QByteArray log = QFile::encodeName(office + "-wal");
  return ::stat(log.constData(), &st) == 0 && st.st_size > 32 ? (st.st_size - 32) / (4096 + 24) : 0;
}

QStringList column_of(Connection &db, const QString &sql) {
  QStringList out;
  for (Recordset rs = db.query(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toString();
  return out;
}

// A move on the side (the engine's passive checkpoint) by a handle of its own, as another program's;
// the frames of the log and those moved in.
std::pair<int, int> moveOnTheSide(const QString &office) {
  sqlite3 *mover = nullptr;
  int frames = -1, copied = -1;
  if (sqlite3_open(office.toUtf8().constData(), &mover) == SQLITE_OK) {
    sqlite3_db_config(mover, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(mover, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);  // finds the log
    sqlite3_wal_checkpoint_v2(mover, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
  }
  sqlite3_close(mover);
  return {frames, copied};
}

bool refusedAsReplaced(const std::optional<DbError> &err) {
  return err && err->description.contains(QString::fromUtf8("sostituito o spostato"));
}

}  // namespace

// A desk idle while a read held the log and another desk saved, and a desk opening beside that log
// and closing: what each reads of the files is the same beside a log ten times as long. (Its guard
// once read every frame the log had gained since the desk last looked, under the writers' lock.)
TEST(LogGuard, AnIdleDesksSaveAndAnOpeningReadNoMoreBesideALongLog) {
  CountedReads counted;
  TestDb t;
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('prima')");
  Connection other(t.path());
  std::optional<Connection> reader(std::in_place, t.path());
  ASSERT_FALSE(reader->execNative("BEGIN"));
  ASSERT_EQ(column_of(*reader, "SELECT COUNT(*) FROM CATEGORIE"), QStringList{"1"});
  int saves = 0;
  const auto growTo = [&](qint64 frames) {
    while (logFrames(t.path()) < frames) {
      const auto err = other.execNative(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
          "INSERT INTO CATEGORIE (DESCRIZIONE) SELECT 'altra ' || i || replace(hex(zeroblob(1500)), '0', 'x') FROM n");
      ASSERT_FALSE(err) << err->description.toStdString();
      ++saves;
    }
  };
  struct Costs {
    quint64 save = 0, opening = 0, closing = 0;
  };
  const auto costs = [&] {
    Costs c;
    c.save = CountedReads::of([&] {
      const auto err = ExecuteSQLSilent(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('idle %1')").arg(saves));
      EXPECT_FALSE(err) << err->description.toStdString();
    });
    std::optional<Connection> desk;
    c.opening = CountedReads::of([&] { desk.emplace(t.path()); });
    c.closing = CountedReads::of([&] { desk.reset(); });
    return c;
  };
  ASSERT_NO_FATAL_FAILURE(growTo(4000));
  const Costs beside4k = costs();
  ASSERT_NO_FATAL_FAILURE(growTo(40000));
  const Costs beside40k = costs();
  EXPECT_GE(logFrames(t.path()), 40000);
  // The engine's own reads are the same both times; a few more of the guard's may be, to find
  // its way through a longer log.
  EXPECT_LE(beside40k.save, beside4k.save + 24) << beside4k.save;
  EXPECT_LE(beside40k.opening, beside4k.opening + 24) << beside4k.opening;
  EXPECT_LE(beside40k.closing, beside4k.closing + 24) << beside4k.closing;
  reader.reset();
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE 'idle %'").toInt(), 2);
}

// The file's header page holds the state of whichever save a move last found with nothing after
// it: here a save in the middle of a long log, a read holding back the saves made since. The
// desks save and open as ever; another office's file put over it is refused.
TEST(LogGuard, AFileHoldingAStateFromTheMiddleOfTheLogIsJudgedAsItIs) {
  constexpr int kSaves = 300;
  for (const int movedAt : {1, 2, 77, 150, kSaves - 1}) {
    SCOPED_TRACE(movedAt);
    TestDb t;
    t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('prima')");
    connection().waitForLogMoves();
    ASSERT_FALSE(connection().execNative("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::optional<Connection> desk(std::in_place, t.path());
    const auto save = [&](int i) {
      const auto err = desk->exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('riga %1')").arg(i));
      ASSERT_FALSE(err) << err->description.toStdString();
    };
    for (int i = 1; i <= movedAt; ++i) ASSERT_NO_FATAL_FAILURE(save(i));
    desk->waitForLogMoves();
    std::optional<Connection> reader(std::in_place, t.path());
    ASSERT_FALSE(reader->execNative("BEGIN"));
    (void)reader->queryNative("SELECT COUNT(*) FROM CATEGORIE");
    const auto [frames, copied] = moveOnTheSide(t.path());
    ASSERT_GT(frames, 0);
    EXPECT_EQ(copied, frames);  // the read holds the last save: the header page as it left it
    for (int i = movedAt + 1; i <= kSaves; ++i) ASSERT_NO_FATAL_FAILURE(save(i));
    // The program's desk has not looked at the log since it was empty.
    EXPECT_FALSE(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo')"));
    {
      Connection opening(t.path());
      EXPECT_FALSE(opening.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('aperta')"));
    }
    const QString other = t.dir() + "/altro.mdb";
    Schema::createDatabase(other);
    {
      Connection office(other);
      for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(office.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altro %1')").arg(i)));
    }
    {
      QFile from(other), to(t.path());
      ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadWrite));
      const QByteArray bytes = from.readAll();
      ASSERT_TRUE(to.resize(0));
      ASSERT_EQ(to.write(bytes), bytes.size());
    }
    EXPECT_TRUE(refusedAsReplaced(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('sopra')")));
    EXPECT_TRUE(refusedAsReplaced(desk->exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('sopra')")));
    reader.reset();
    desk.reset();
    ChiudiConnessione();
  }
}

// A desk saving alone leaves the same change counter in every image of the header page it writes,
// so the file's header can lie far back among hundreds of them: here the 150th of a desk's saves
// in the log, moved in while a read kept the log from starting over, the moves since held back by
// another read. Another desk, idle meanwhile, looks through a few of them at each save, its saves
// going through meanwhile, and reads no more for it. A file put over the office with that same
// counter is refused once they have all been looked through.
TEST(LogGuard, AFileFarBackAmongOneDesksSavesIsSoughtAFewImagesAtATime) {
  CountedReads counted;
  TestDb t;
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('prima')");
  connection().waitForLogMoves();
  ASSERT_FALSE(connection().execNative("PRAGMA wal_checkpoint(TRUNCATE)"));
  {
    // Another program writes first, so that no save of the desk starts the log (and asks a move).
    sqlite3 *program = nullptr;
    ASSERT_EQ(sqlite3_open(t.path().toUtf8().constData(), &program), SQLITE_OK);
    sqlite3_db_config(program, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(program, "INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altro programma')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(program);
  }
  Connection desk(t.path());
  const auto save = [&desk](int i) {
    const auto err = desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('riga %1')").arg(i));
    ASSERT_FALSE(err) << err->description.toStdString();
  };
  const auto holdTheLog = [&t](std::optional<Connection> &reader) {
    reader.emplace(t.path());
    ASSERT_FALSE(reader->execNative("BEGIN"));
    (void)reader->queryNative("SELECT COUNT(*) FROM CATEGORIE");
  };
  for (int i = 1; i <= 150; ++i) ASSERT_NO_FATAL_FAILURE(save(i));
  std::optional<Connection> reader;
  ASSERT_NO_FATAL_FAILURE(holdTheLog(reader));
  {
    const auto [frames, copied] = moveOnTheSide(t.path());
    ASSERT_GT(frames, 0);
    EXPECT_EQ(copied, frames);
  }
  for (int i = 151; i <= 300; ++i) ASSERT_NO_FATAL_FAILURE(save(i));
  ASSERT_NO_FATAL_FAILURE(holdTheLog(reader));
  for (int i = 301; i <= 305; ++i) ASSERT_NO_FATAL_FAILURE(save(i));
  {
    const auto [frames, copied] = moveOnTheSide(t.path());
    EXPECT_GT(copied, 0);
    EXPECT_LT(copied, frames);  // up to the read: not the header page, written again since
  }
  quint64 most = 0;
  for (int i = 0; i < 30; ++i) {
    most = std::max(most, CountedReads::of([&] {
      const auto err = ExecuteSQLSilent(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('qui %1')").arg(i));
      EXPECT_FALSE(err) << err->description.toStdString();
    }));
  }
  EXPECT_LE(most, 64u);
  {
    Connection opening(t.path());
    EXPECT_FALSE(opening.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('aperta')"));
  }

  // Another office, its header's change counter made the file's.
  const QString other = t.dir() + "/altro.mdb";
  Schema::createDatabase(other);
  {
    Connection office(other);
    ASSERT_FALSE(office.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altro')"));
  }
  QFile ours(t.path()), from(other);
  ASSERT_TRUE(ours.open(QIODevice::ReadWrite) && from.open(QIODevice::ReadOnly));
  const QByteArray counter = ours.read(100).mid(24, 4);
  QByteArray bytes = from.readAll();
  bytes.replace(24, 4, counter);
  bytes.replace(92, 4, counter);
  ASSERT_TRUE(ours.resize(0));
  ASSERT_EQ(ours.write(bytes), bytes.size());
  ASSERT_TRUE(ours.flush());
  for (Connection *saving : {&desk, &connection()}) {
    int saved = 0;
    while (saved < 40 && !refusedAsReplaced(saving->exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('sopra')"))) ++saved;
    EXPECT_LT(saved, 40) << "never refused";
  }
  reader.reset();
}
