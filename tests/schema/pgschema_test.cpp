#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "dal/connection.h"
#include "dal/dialect.h"
#include "dal/pgtypes.h"
#include "dbinit.h"
#include "pgschema.h"
#include "schematext.h"
#include "serverdb.h"

namespace {

struct TypeCase {
  const char *declared;
  const char *server;
};

// The server's plan of a statement of the program's dialect, as the session would send it.
QString serverPlan(Schema::ServerSession &pg, const char *jet, const char *explain = "EXPLAIN ") {
  const Schema::PgResult plan =
      pg.query(explain + DAL::translateJet(jet, DAL::JoinOrder::AsWritten, DAL::Engine::Postgres));
  QString text;
  for (int r = 0; r < plan.rows(); ++r) text += plan.text(r, 0) + QLatin1Char('\n');
  return text;
}

}  // namespace

TEST(ServerTypes, EachDeclaredTypeHasItsServerType) {
  const TypeCase cases[] = {
      {"TEXT", "text COLLATE calv_ci"},
      {"TEXT(50)", "text COLLATE calv_ci"},
      {"VARCHAR(20)", "text COLLATE calv_ci"},
      {"LONGTEXT", "calv_memo"},
      {"INTEGER", "integer"},
      {"SMALLINT", "smallint"},
      {"DOUBLE", "double precision"},
      {"BOOLEAN", "calv_yesno"},
      {"DATE", "date"},
      {"TIME", "time(0)"},
      {"DATETIME", "timestamp(0)"},
      {"integer", "integer"},
      {"BLOB", "BLOB"},  // not a type of the office: left to the caller
  };
  for (const TypeCase &c : cases) {
    SCOPED_TRACE(c.declared);
    EXPECT_EQ(DAL::postgresColumnType(QString::fromLatin1(c.declared)), QString::fromLatin1(c.server));
  }
}

// The server's column types as its catalog shows them, for each declared type of the file.
TEST(ServerSchema, EveryTableAndColumnOfTheFileWithItsServerType) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  Schema::createServerOffice(office.conninfo());

  QTemporaryDir dir;
  const QString path = dir.filePath("studio.mdb");
  Schema::createDatabase(path);
  DAL::Connection file(path);
  Schema::ServerSession pg = office.session();
  const QHash<QString, QString> expected{
      {"TEXT", "text calv_ci"}, {"LONGTEXT", "calv_memo calv_ci"},     {"INTEGER", "integer"},
      {"SMALLINT", "smallint"}, {"DOUBLE", "double precision"},        {"BOOLEAN", "calv_yesno"},
      {"DATE", "date"},         {"TIME", "time(0) without time zone"},
  };
  int columns = 0;
  for (DAL::Recordset t =
           file.queryNative("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'");
       !t.Eof(); t.MoveNext()) {
    const QString table = t.Fields(0).toString();
    for (DAL::Recordset c = file.queryNative(QStringLiteral("PRAGMA table_info(%1)").arg(table)); !c.Eof();
         c.MoveNext()) {
      const QString column = c.Fields("name").toString(), declared = c.Fields("type").toString();
      SCOPED_TRACE((table + "." + column + " " + declared).toStdString());
      const Schema::PgResult r = pg.query(
          QStringLiteral("SELECT format_type(a.atttypid, a.atttypmod) || coalesce(' ' || co.collname, ''), "
                         "col_description(a.attrelid, a.attnum) FROM pg_attribute a "
                         "LEFT JOIN pg_collation co ON co.oid = a.attcollation AND co.collname <> 'default' "
                         "WHERE a.attrelid = '%1'::regclass AND a.attname = '%2'")
              .arg(table.toLower(), column.toLower()));
      ASSERT_EQ(r.rows(), 1);
      ASSERT_TRUE(expected.contains(declared.toUpper()));
      EXPECT_EQ(r.text(0, 0), expected.value(declared.toUpper()));
      EXPECT_EQ(r.text(0, 1), column);  // the spelling results are named with
      ++columns;
    }
  }
  // The file's columns, and none more but those of the desks' save marks.
  EXPECT_EQ(pg.query("SELECT count(*) FROM information_schema.columns WHERE table_schema = 'public' "
                     "AND table_name <> 'calv_salvataggi'")
                .text(0, 0)
                .toInt(),
            columns);
  for (const Schema::Index &i : Schema::schemaIndexes()) {
    SCOPED_TRACE(i.name.toStdString());
    EXPECT_EQ(
        pg.query(
              QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = '%1'").arg(i.name.toLower()))
            .text(0, 0),
        "1");
  }
  // A partial index on a yes/no column keeps only the rows that hold yes, tested as the
  // statements test it.
  EXPECT_EQ(pg.query("SELECT indexdef FROM pg_indexes WHERE indexname = 'activity_showalert'")
                .text(0, 0)
                .toStdString(),
            "CREATE INDEX activity_showalert ON public.activity USING btree (employee_id NULLS FIRST) "
            "WHERE calv_true((showalert)::double precision)");
  EXPECT_EQ(
      pg.query("SELECT indexdef FROM pg_indexes WHERE indexname = 'rapportini_da_verificare'")
          .text(0, 0)
          .toStdString(),
      "CREATE INDEX rapportini_da_verificare ON public.rapportini USING btree (rapportini_id NULLS FIRST) "
      "WHERE (verificato_da IS NULL)");
}

// A long list in date order, either way, is read through the date's index as it comes, with no
// sort of the whole before its first row: the index keeps empty dates where the statements want
// them, first going up and last going down.
TEST(ServerSchema, ListsInDateOrderReadTheDatesIndexInOrder) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  Schema::createServerOffice(office.conninfo());
  Schema::ServerSession pg = office.session();
  pg.exec(
      "INSERT INTO news (oggetto, data_pub) SELECT 'n' || g, DATE '2020-01-01' + g % 2000 "
      "FROM generate_series(1, 20000) g");
  pg.exec("ANALYZE");
  for (const char *jet :
       {"SELECT NEWS_ID,OGGETTO FROM NEWS WHERE DATA_PUB>=#1/1/2021# ORDER BY DATA_PUB DESC",
        "SELECT NEWS_ID,OGGETTO FROM NEWS WHERE DATA_PUB>=#1/1/2021# ORDER BY DATA_PUB"}) {
    SCOPED_TRACE(jet);
    const QString text = serverPlan(pg, jet, "EXPLAIN DECLARE c CURSOR FOR ");
    EXPECT_TRUE(text.contains(QLatin1String("news_data_pub"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Sort"))) << text.toStdString();
  }
}

// The alert checks run every few seconds for every desk: on the server, as on the file, they read
// only the operator's flagged rows, through the partial indexes made for them.
TEST(ServerSchema, AlertChecksReadTheFlaggedRowsThroughTheirIndexes) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  Schema::createServerOffice(office.conninfo());
  Schema::ServerSession pg = office.session();
  // Many rows already seen, a few flagged: the shape of an office after some years.
  pg.exec(
      "INSERT INTO activity (tipo, employee_id, creata_da, showalert) "
      "SELECT CASE WHEN g % 3 = 0 THEN 'Telefonata' ELSE 'Riunione' END, g % 7, 1, "
      "CASE WHEN g % 500 = 0 THEN -1 ELSE 0 END FROM generate_series(1, 5000) g");
  pg.exec("INSERT INTO news (oggetto) SELECT 'n' || g FROM generate_series(1, 500) g");
  pg.exec(
      "INSERT INTO news_employee_rt (news_id, employee_id, showalert) "
      "SELECT n.news_id, e, CASE WHEN n.news_id % 100 = 0 THEN -1 ELSE 0 END "
      "FROM news n CROSS JOIN generate_series(1, 7) e");
  pg.exec("ANALYZE");
  const struct {
    const char *jet;
    const char *index;
  } cases[] = {
      {"SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO<>'Telefonata' AND EMPLOYEE_ID<>CREATA_DA AND "
       "EMPLOYEE_ID=3 "
       "AND SHOWALERT",
       "activity_showalert"},
      {"SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO='Telefonata' AND EMPLOYEE_ID<>CREATA_DA AND "
       "EMPLOYEE_ID=3 "
       "AND SHOWALERT",
       "activity_showalert"},
      {"SELECT RT.NEWS_ID FROM NEWS N INNER JOIN NEWS_EMPLOYEE_RT RT ON N.NEWS_ID=RT.NEWS_ID "
       "WHERE RT.EMPLOYEE_ID=3 AND rt.SHOWALERT",
       "news_employee_rt_showalert"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.jet);
    const QString text = serverPlan(pg, c.jet);
    EXPECT_TRUE(text.contains(QLatin1String(c.index))) << text.toStdString();
  }
}

TEST(ServerSchema, SeededOfficeKeepsItsRulesOnTheServer) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  Schema::createServerOffice(office.conninfo());
  Schema::ServerSession pg = office.session();
  const auto value = [&](const char *sql) { return pg.query(QString::fromUtf8(sql)).text(0, 0); };

  EXPECT_EQ(value("SELECT count(*) FROM lookup_item"), "23");
  EXPECT_EQ(value("SELECT valore FROM conf_application WHERE nome = 'Versione'"), "V 1.6");
  // A new row gets the key after the seed's, its yes/no defaults, and any non-zero yes/no is -1.
  EXPECT_EQ(value("INSERT INTO lookup_item (lookup_id, valore, stato) VALUES (2, 'Visita', 1) "
                  "RETURNING lookup_item_id::text || ' ' || stato"),
            "24 -1");
  EXPECT_EQ(value("INSERT INTO lookup (nome_elenco) VALUES ('Nuovo') RETURNING lookup_id"), "10");
  EXPECT_EQ(value("INSERT INTO clienti (ragione_sociale) VALUES ('Città Srl') "
                  "RETURNING stato || ' ' || escludi_iva || ' ' || download"),
            "-1 0 -1");
  EXPECT_EQ(value("UPDATE clienti SET escludi_iva = 7 RETURNING escludi_iva"), "-1");
  EXPECT_EQ(value("INSERT INTO cronometri (stato) VALUES ('x') RETURNING start_time::text"), "00:00:00");
  // Text compares without regard to letter case and accents.
  EXPECT_EQ(value("SELECT count(*) FROM clienti WHERE ragione_sociale = 'CITTA SRL'"), "1");
}

TEST(ServerSchema, ADatabaseThatHoldsTablesIsLeftAlone) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  office.session().exec("CREATE TABLE altro (x integer)");
  try {
    Schema::createServerOffice(office.conninfo());
    FAIL() << "a database with tables was used";
  } catch (const DAL::DbError &e) {
    EXPECT_TRUE(e.description.contains("contiene già delle tabelle")) << e.description.toStdString();
  }
  EXPECT_EQ(office.session()
                .query("SELECT string_agg(tablename, ',') FROM pg_tables WHERE schemaname = 'public'")
                .text(0, 0),
            "altro");
}

// The tables the alert checks read announce their writes; an office made on a server before
// they did gets the announcements when the program opens it, once.
// An office made by an earlier version keeps that version's functions, faults and all: the first
// desk of this version that opens it brings them up to date, once.
TEST(ServerSchema, AnOfficeWithOlderFunctionsGetsThisVersionsWhenOpened) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  Schema::createServerOffice(office.conninfo());
  {
    DAL::Connection db(DAL::ServerOffice{office.conninfo()});
    EXPECT_EQ(Schema::addMissingIndexes(db), 0);  // a new office has this version's
  }
  // As an earlier version left it: another stamp, and a NOT of a text column that fails.
  office.session().exec("COMMENT ON FUNCTION calv_true(text) IS 'calvasto 0000'");
  office.session().exec(
      "CREATE OR REPLACE FUNCTION calv_not(t text) RETURNS smallint LANGUAGE sql IMMUTABLE "
      "AS $$ SELECT CASE WHEN btrim(t) ~ '^[0-9]+$' THEN 0 END::smallint $$");
  DAL::Connection db(DAL::ServerOffice{office.conninfo()});
  EXPECT_EQ(Schema::addMissingIndexes(db), 1);
  EXPECT_EQ(Schema::addMissingIndexes(db), 0);
  EXPECT_EQ(office.session().query("SELECT calv_not('0'::text)").text(0, 0), "-1");
}

TEST(ServerSchema, AnOfficeWithoutAnnouncementsGetsThemWhenOpened) {
  SKIP_WITHOUT_SERVER();
  ServerDb office;
  Schema::createServerOffice(office.conninfo());
  const QStringList tables{"ACTIVITY", "NEWS_EMPLOYEE_RT", "NEWS"};
  {
    DAL::Connection db(DAL::ServerOffice{office.conninfo()});
    EXPECT_EQ(Schema::addMissingIndexes(db), 0);  // a new office has them
    for (const QString &t : tables) EXPECT_TRUE(db.changeMark(t)) << t.toStdString();
    EXPECT_EQ(db.changeMark("CLIENTI"), std::nullopt);
  }
  office.session().exec("DROP FUNCTION calv_announce() CASCADE");
  DAL::Connection db(DAL::ServerOffice{office.conninfo()});
  EXPECT_EQ(db.changeMark("ACTIVITY"), std::nullopt);
  EXPECT_EQ(Schema::addMissingIndexes(db), tables.size());
  EXPECT_EQ(Schema::addMissingIndexes(db), 0);
  DAL::Connection desk(DAL::ServerOffice{office.conninfo()});
  for (const QString &t : tables) EXPECT_TRUE(desk.changeMark(t)) << t.toStdString();
}
