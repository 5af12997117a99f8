// Libraries loaded by the first call that needs them, not at start: the PostgreSQL client (an
// office on a file never loads it) and libsodium (loaded when a password is checked or set).
// What goes through them works as when they were linked.
#include <gtest/gtest.h>

#include "dal/connection.h"
#include "dal/password.h"
#include "dal/pgsession.h"
#include "loadedlibs.h"
#include "testdb.h"

TEST(ServerLibrary, LoadedByTheFirstServerCallNotByAnOfficeOnAFile) {
  if (TestDb::engine() == DAL::Engine::Postgres) GTEST_SKIP() << "l'ufficio di prova è sul server";
  inFreshProcess([]() -> const char * {
    if (libraryLoaded("libpq")) return "libpq caricata all'avvio";
    {
      TestDb office;
      office.exec(QStringLiteral("UPDATE STUDIO SET RAGIONE_SOCIALE='Studio'"));
      if (office.scalar(QStringLiteral("SELECT COUNT(*) FROM STUDIO")).toInt() < 0) return "lettura fallita";
    }
    if (libraryLoaded("libpq")) return "libpq caricata per uno studio su file";
    // Reading a connection string is libpq's own parser.
    if (!DAL::refusedConnectionString(QStringLiteral("host=127.0.0.1 dbname=studio")).isEmpty())
      return "stringa valida rifiutata";
    if (!libraryLoaded("libpq")) return "libpq non caricata dalla prima chiamata";
    return nullptr;
  });
}

// Each kind of answer crosses the loaded library: a pointer with its list, the error text it
// allocates, and a refusal read from its options.
TEST(ServerLibrary, ConnectionStringsAreReadThroughTheLoadedLibrary) {
  struct Case {
    const char *conninfo;
    const char *said;  // empty: accepted
  } cases[] = {
      {"host=127.0.0.1 dbname=studio", ""},
      {"service=studio", ""},
      {"host=127.0.0.1 dbname=studio password=segreta", ".pgpass"},
      {"host=127.0.0.1 nonesiste=1", "nonesiste"},
      {"host='127.0.0.1", "non è scritta correttamente"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.conninfo);
    const QString refused = DAL::refusedConnectionString(QString::fromUtf8(c.conninfo));
    if (*c.said)
      EXPECT_TRUE(refused.contains(QString::fromUtf8(c.said))) << refused.toStdString();
    else
      EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
  }
}

TEST(PasswordLibrary, LoadedByTheFirstPasswordNotByOpeningTheOffice) {
  if (TestDb::engine() == DAL::Engine::Postgres) GTEST_SKIP() << "l'ufficio di prova è sul server";
  inFreshProcess([]() -> const char * {
    if (libraryLoaded("libsodium")) return "libsodium caricata all'avvio";
    TestDb office;
    office.scalar(QStringLiteral("SELECT COUNT(*) FROM ACCESSO"));
    if (libraryLoaded("libsodium")) return "libsodium caricata aprendo lo studio";
    const QString stored = Password::hash(QStringLiteral(" Segreta "));
    if (!libraryLoaded("libsodium")) return "libsodium non caricata dalla prima password";
    if (!stored.startsWith(QStringLiteral("$argon2id$"))) return "hash non Argon2id";
    // Checked as the login compares it: trimmed, letter case folded.
    if (!Password::verify(stored, QStringLiteral("segreta"))) return "password giusta rifiutata";
    if (Password::verify(stored, QStringLiteral("segreto"))) return "password sbagliata accettata";
    return nullptr;
  });
}
