// The database contract the windows rely on: the tables, every column with its declared type
// (the data layer types values by it), the keys, the defaults of the yes/no columns and the
// rows a new office database starts with.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMap>
#include <QStringList>
#include <iterator>
#include <optional>
#include <utility>

#include "dal/connection.h"
#include "dal/recordset.h"
#include "testdb.h"

namespace {

struct ColumnSpec {
  const char *table;
  // Compared case-sensitively against the schema, so mixed-case names such as Telefono2 or
  // Spedizione_Uguale_A_Sede must keep their case here.
  const char *column;
  const char *type;
};

// Every column of every table, in table order.
const ColumnSpec kColumns[] = {
    {"ACCESSO", "EMPLOYEE_ID", "INTEGER"},
    {"ACCESSO", "PASS", "TEXT"},
    {"ACCESSO", "DATA_CREAZIONE", "DATE"},
    {"ACCESSO", "DATA_SCADENZA", "DATE"},
    {"ACCESSO", "INSERITA_DA_ADMIN", "BOOLEAN"},
    {"ACTIVITY", "ACTIVITY_ID", "INTEGER"},
    {"ACTIVITY", "TITOLO", "TEXT"},
    {"ACTIVITY", "DESCRIZIONE_ESTESA", "LONGTEXT"},
    {"ACTIVITY", "TIPO", "TEXT"},
    {"ACTIVITY", "STATO", "TEXT"},
    {"ACTIVITY", "DATA_CREAZIONE", "DATE"},
    {"ACTIVITY", "CREATA_DA", "INTEGER"},
    {"ACTIVITY", "EMPLOYEE_ID", "INTEGER"},
    {"ACTIVITY", "DATA_PIANIFICATA", "DATE"},
    {"ACTIVITY", "ORA_PIANIFICATA", "TIME"},
    {"ACTIVITY", "DATA_SCADENZA", "DATE"},
    {"ACTIVITY", "TEMPO_STIMATO", "TIME"},
    {"ACTIVITY", "TEMPO_IMPIEGATO", "TIME"},
    {"ACTIVITY", "AVVISO", "BOOLEAN"},
    {"ACTIVITY", "TEMPO_ANTICIPO", "INTEGER"},
    {"ACTIVITY", "SHOWALERT", "BOOLEAN"},
    {"ACTIVITY", "PARENT_ACTIVITY_ID", "INTEGER"},
    {"ACTIVITY", "LOCK_CHILD", "BOOLEAN"},
    {"ACTIVITY", "CLIENTI_ID", "INTEGER"},
    {"ACTIVITY", "PRATICHE_ID", "INTEGER"},
    {"ACTIVITY", "SALE_RIUNIONI_ID", "INTEGER"},
    {"ACTIVITY", "RIUNIONI_ID", "INTEGER"},
    {"ACTIVITY", "DOWNLOAD", "BOOLEAN"},
    {"ACTIVITY", "VERIFICATA_DA", "INTEGER"},
    {"ACTIVITY", "VERIFICATA_IL", "DATE"},
    {"APPUNTI", "APPUNTI_ID", "INTEGER"},
    {"APPUNTI", "EMPLOYEE_ID", "INTEGER"},
    {"APPUNTI", "CLIENTI_ID", "INTEGER"},
    {"APPUNTI", "TESTO", "LONGTEXT"},
    {"CATEGORIE", "CATEGORIE_ID", "INTEGER"},
    {"CATEGORIE", "DESCRIZIONE", "TEXT"},
    {"CLIENTI", "CLIENTI_ID", "INTEGER"},
    {"CLIENTI", "TIPO_ANAGRAFICA", "TEXT"},
    {"CLIENTI", "RAGIONE_SOCIALE", "TEXT"},
    {"CLIENTI", "TITOLO", "TEXT"},
    {"CLIENTI", "NOME", "TEXT"},
    {"CLIENTI", "COGNOME", "TEXT"},
    {"CLIENTI", "PARTITA_IVA", "TEXT"},
    {"CLIENTI", "INDIRIZZO", "TEXT"},
    {"CLIENTI", "CAP", "TEXT"},
    {"CLIENTI", "CITTA", "TEXT"},
    {"CLIENTI", "PROVINCIA", "TEXT"},
    {"CLIENTI", "TELEFONO1", "TEXT"},
    {"CLIENTI", "Telefono2", "TEXT"},
    {"CLIENTI", "Cellulare", "TEXT"},
    {"CLIENTI", "FAX", "TEXT"},
    {"CLIENTI", "EMAIL", "TEXT"},
    {"CLIENTI", "STATO", "BOOLEAN"},
    {"CLIENTI", "Spedizione_Uguale_A_Sede", "BOOLEAN"},
    {"CLIENTI", "TIPOLOGIA_COMMERCIALE", "TEXT"},
    {"CLIENTI", "TIPO_CONTABILITA", "INTEGER"},
    {"CLIENTI", "PERIODO_LIQUIDAZIONE", "INTEGER"},
    {"CLIENTI", "MODELLO_REDDITO", "INTEGER"},
    {"CLIENTI", "ESCLUDI_IVA", "BOOLEAN"},
    {"CLIENTI", "ESCLUDI_RA", "BOOLEAN"},
    {"CLIENTI", "CONDIZIONE_PAGAMENTO", "INTEGER"},
    {"CLIENTI", "RAGIONE_SOCIALE_SPED", "TEXT"},
    {"CLIENTI", "INDIRIZZO_SPED", "TEXT"},
    {"CLIENTI", "CAP_SPED", "TEXT"},
    {"CLIENTI", "CITTA_SPED", "TEXT"},
    {"CLIENTI", "PROVINCIA_SPED", "TEXT"},
    {"CLIENTI", "FORFAIT", "DOUBLE"},
    {"CLIENTI", "DOWNLOAD", "BOOLEAN"},
    {"CODICI_IVA", "CODICI_IVA_ID", "INTEGER"},
    {"CODICI_IVA", "CODICE", "TEXT"},
    {"CODICI_IVA", "DESCRIZIONE", "TEXT"},
    {"CODICI_IVA", "PERCENTUALE", "DOUBLE"},
    {"CONDIZIONI_PAGAMENTO", "CONDIZIONI_PAGAMENTO_ID", "INTEGER"},
    {"CONDIZIONI_PAGAMENTO", "DESCRIZIONE", "TEXT"},
    {"CONF_APPLICATION", "NOME", "TEXT"},
    {"CONF_APPLICATION", "VALORE", "TEXT"},
    {"CONSEGNE", "CONSEGNE_ID", "INTEGER"},
    {"CONSEGNE", "TITOLO", "TEXT"},
    {"CONSEGNE", "TIPO", "TEXT"},
    {"CONSEGNE", "CLIENTI_ID", "INTEGER"},
    {"CONSEGNE", "CONSEGNATO", "BOOLEAN"},
    {"CONSEGNE", "CONSEGNATO_DA", "INTEGER"},
    {"CONSEGNE", "DATA_RITIRO", "DATE"},
    {"CONSEGNE", "NOTE_ESTESE", "TEXT"},
    {"COSTI", "COSTI_ID", "INTEGER"},
    {"COSTI", "DESCRIZIONE", "TEXT"},
    {"COSTI", "COSTO", "DOUBLE"},
    {"CRONOMETRI", "ID", "INTEGER"},
    {"CRONOMETRI", "OPERATORE", "INTEGER"},
    {"CRONOMETRI", "CLIENTE", "INTEGER"},
    {"CRONOMETRI", "PRESTAZIONE", "INTEGER"},
    {"CRONOMETRI", "STATO", "TEXT"},
    {"CRONOMETRI", "START_TIME", "TIME"},
    {"CRONOMETRI", "TEMPO_IMPIEGATO", "TIME"},
    {"DIVISION", "DIVISION_ID", "INTEGER"},
    {"DIVISION", "DESCRIZIONE", "TEXT"},
    {"EMPLOYEE", "EMPLOYEE_ID", "INTEGER"},
    {"EMPLOYEE", "NOME", "TEXT"},
    {"EMPLOYEE", "COGNOME", "TEXT"},
    {"EMPLOYEE", "INDIRIZZO", "TEXT"},
    {"EMPLOYEE", "CAP", "TEXT"},
    {"EMPLOYEE", "CITTA", "TEXT"},
    {"EMPLOYEE", "PROVINCIA", "TEXT"},
    {"EMPLOYEE", "TELEFONO", "TEXT"},
    {"EMPLOYEE", "Cellulare", "TEXT"},
    {"EMPLOYEE", "EMAIL", "TEXT"},
    {"EMPLOYEE", "COSTO_ORARIO", "DOUBLE"},
    {"EMPLOYEE", "Supervisore", "BOOLEAN"},
    {"EMPLOYEE", "AGENDA_PUBBLICA", "BOOLEAN"},
    {"EMPLOYEE", "STATO", "BOOLEAN"},
    {"EMPLOYEE", "DIVISION_ID", "INTEGER"},
    {"ENCYCLOPEDIA", "ENCYCLOPEDIA_ID", "INTEGER"},
    {"ENCYCLOPEDIA", "TITOLO", "TEXT"},
    {"ENCYCLOPEDIA", "TIPO", "TEXT"},
    {"ENCYCLOPEDIA", "STATO", "TEXT"},
    {"ENCYCLOPEDIA", "DESCRIZIONE", "TEXT"},
    {"ENCYCLOPEDIA", "PERCORSO", "TEXT"},
    {"ENCYCLOPEDIA", "CLIENTI_ID", "INTEGER"},
    {"ENCYCLOPEDIA", "DATA_SCADENZA", "DATE"},
    {"ENCYCLOPEDIA", "RISERVATO", "BOOLEAN"},
    {"ENCYCLOPEDIA", "CREATO_DA", "INTEGER"},
    {"ENCYCLOPEDIA", "DATA_CREAZIONE", "DATE"},
    {"ENCYCLOPEDIA", "ACTIVITY_ID", "INTEGER"},
    {"ENCYCLOPEDIA", "PRATICHE_ID", "INTEGER"},
    {"ENCYCLOPEDIA", "NEWS_ID", "INTEGER"},
    {"FATTURE", "FATTURE_ID", "INTEGER"},
    {"FATTURE", "NUMERO_DOCUMENTO", "INTEGER"},
    {"FATTURE", "DATA_DOCUMENTO", "DATE"},
    {"FATTURE", "TIPO", "TEXT"},
    {"FATTURE", "CLIENTE", "INTEGER"},
    {"FATTURE", "EMESSA_DA", "INTEGER"},
    {"FATTURE_ANNULLATE", "NUMERO_DOCUMENTO", "INTEGER"},
    {"FATTURE_ANNULLATE", "ANNO_DOCUMENTO", "INTEGER"},
    {"FATTURE_RAPPORTINI_RT", "FATTURA", "INTEGER"},
    {"FATTURE_RAPPORTINI_RT", "RAPPORTINO", "INTEGER"},
    {"FATTURE_TOTALI", "FATTURA", "INTEGER"},
    {"FATTURE_TOTALI", "TOTALE_DOCUMENTO", "DOUBLE"},
    {"FATTURE_TOTALI", "TOTALE_IMPONIBILE", "DOUBLE"},
    {"FATTURE_TOTALI", "TOTALE_IVA", "DOUBLE"},
    {"FATTURE_TOTALI", "RITENUTA_ACCONTO", "DOUBLE"},
    {"FATTURE_TOTALI", "CASSA_PREVIDENZA", "DOUBLE"},
    {"LOOKUP", "LOOKUP_ID", "INTEGER"},
    {"LOOKUP", "NOME_ELENCO", "TEXT"},
    {"LOOKUP_ITEM", "LOOKUP_ITEM_ID", "INTEGER"},
    {"LOOKUP_ITEM", "LOOKUP_ID", "INTEGER"},
    {"LOOKUP_ITEM", "VALORE", "TEXT"},
    {"LOOKUP_ITEM", "STATO", "BOOLEAN"},
    {"LOOKUP_ITEM", "ORDINAMENTO", "SMALLINT"},
    {"MODELLI_REDDITI", "MODELLI_REDDITI_ID", "INTEGER"},
    {"MODELLI_REDDITI", "DESCRIZIONE", "TEXT"},
    {"NEWS", "NEWS_ID", "INTEGER"},
    {"NEWS", "OGGETTO", "TEXT"},
    {"NEWS", "TESTO", "LONGTEXT"},
    {"NEWS", "MITTENTE", "INTEGER"},
    {"NEWS", "DESTINATARI", "TEXT"},
    {"NEWS", "DATA_PUB", "DATE"},
    {"NEWS", "NOTIFICA_LETTURA", "BOOLEAN"},
    {"NEWS", "EMPLOYEE_ID", "INTEGER"},
    {"NEWS", "DATA_SCADENZA", "DATE"},
    {"NEWS", "SHOWALERT", "BOOLEAN"},
    {"NEWS_EMPLOYEE_RT", "NEWS_ID", "INTEGER"},
    {"NEWS_EMPLOYEE_RT", "EMPLOYEE_ID", "INTEGER"},
    {"NEWS_EMPLOYEE_RT", "LETTO", "BOOLEAN"},
    {"NEWS_EMPLOYEE_RT", "SHOWALERT", "BOOLEAN"},
    {"NUMERI_BOZZE", "ANNO", "INTEGER"},
    {"NUMERI_BOZZE", "PROGRESSIVO", "INTEGER"},
    {"NUMERI_FATTURE", "ANNO", "INTEGER"},
    {"NUMERI_FATTURE", "PROGRESSIVO", "INTEGER"},
    {"PERIODI_LIQUIDAZIONE", "PERIODI_LIQUIDAZIONE_ID", "INTEGER"},
    {"PERIODI_LIQUIDAZIONE", "DESCRIZIONE", "TEXT"},
    {"PRATICHE", "PRATICHE_ID", "INTEGER"},
    {"PRATICHE", "NOME", "TEXT"},
    {"PRATICHE", "CLIENTI_ID", "INTEGER"},
    {"PRATICHE", "DATA_APERTURA", "DATE"},
    {"PRATICHE", "DATA_SCADENZA", "DATE"},
    {"PRATICHE", "VALORE_PREVENTIVATO", "DOUBLE"},
    {"PRATICHE", "RESPONSABILE", "INTEGER"},
    {"PRATICHE", "STATO", "TEXT"},
    {"PRATICHE", "DESCRIZIONE_ESTESA", "LONGTEXT"},
    {"RAPPORTINI", "RAPPORTINI_ID", "INTEGER"},
    {"RAPPORTINI", "DATA_CREAZIONE", "DATE"},
    {"RAPPORTINI", "EMPLOYEE_ID", "INTEGER"},
    {"RAPPORTINI", "DIVISION_ID", "INTEGER"},
    {"RAPPORTINI", "CLIENTI_ID", "INTEGER"},
    {"RAPPORTINI", "RAPPORTINI_VOCI_ID", "INTEGER"},
    {"RAPPORTINI", "PRATICHE_ID", "INTEGER"},
    {"RAPPORTINI", "TEMPO_IMPIEGATO", "TIME"},
    {"RAPPORTINI", "QUANTITA", "DOUBLE"},
    {"RAPPORTINI", "IMPORTO", "DOUBLE"},
    {"RAPPORTINI", "IMPORTO_FATTURAZIONE", "DOUBLE"},
    {"RAPPORTINI", "DA_FATTURARE", "BOOLEAN"},
    {"RAPPORTINI", "NOTE_ESTESE", "TEXT"},
    {"RAPPORTINI", "VERIFICATO_DA", "INTEGER"},
    {"RAPPORTINI", "CREATO_DA_PARCELLAZIONE", "BOOLEAN"},
    {"RAPPORTINI_VOCI", "RAPPORTINI_VOCI_ID", "INTEGER"},
    {"RAPPORTINI_VOCI", "DESCRIZIONE", "TEXT"},
    {"RAPPORTINI_VOCI", "CATEGORIE_ID", "INTEGER"},
    {"RAPPORTINI_VOCI", "CODICE_IVA", "INTEGER"},
    {"RAPPORTINI_VOCI", "TIPO", "TEXT"},
    {"RAPPORTINI_VOCI", "TIPO_TARIFFA", "TEXT"},
    {"RAPPORTINI_VOCI", "IMPORTO", "DOUBLE"},
    {"RAPPORTINI_VOCI", "UM", "TEXT"},
    {"RAPPORTINI_VOCI", "IMPONIBILE_RA", "BOOLEAN"},
    {"RAPPORTINI_VOCI", "IMPONIBILE_CASSA", "BOOLEAN"},
    {"RAPPORTINI_VOCI", "ABILITATO", "BOOLEAN"},
    {"RENDITA_CLIENTI", "RAGIONE_SOCIALE", "TEXT"},
    {"RENDITA_CLIENTI", "FORFAIT", "DOUBLE"},
    {"RENDITA_CLIENTI", "COSTO", "DOUBLE"},
    {"RENDITA_CLIENTI", "COSTO_FISSO", "DOUBLE"},
    {"RENDITA_CLIENTI", "RENDITA", "DOUBLE"},
    {"RIUNIONI", "RIUNIONI_ID", "INTEGER"},
    {"RIUNIONI", "ARGOMENTO", "TEXT"},
    {"RIUNIONI", "ANNOTAZIONI", "TEXT"},
    {"RIUNIONI", "DATA", "DATE"},
    {"RIUNIONI", "ORA", "TIME"},
    {"RIUNIONI", "DURATA_PREVISTA", "TIME"},
    {"RIUNIONI", "SALE_RIUNIONI_ID", "INTEGER"},
    {"RIUNIONI", "CLIENTI_ID", "INTEGER"},
    {"RIUNIONI", "CREATA_DA", "INTEGER"},
    {"RIUNIONI_EMPLOYEE_RT", "RIUNIONI_ID", "INTEGER"},
    {"RIUNIONI_EMPLOYEE_RT", "EMPLOYEE_ID", "INTEGER"},
    {"RIUNIONI_EMPLOYEE_RT", "CONFERMATO", "BOOLEAN"},
    {"SALE_RIUNIONI", "SALE_RIUNIONI_ID", "INTEGER"},
    {"SALE_RIUNIONI", "DESCRIZIONE", "TEXT"},
    {"SALE_RIUNIONI", "POSTI_DISPONIBILI", "INTEGER"},
    {"SCADENZE", "SCADENZE_ID", "INTEGER"},
    {"SCADENZE", "DATA", "DATE"},
    {"SCADENZE", "TIPO", "INTEGER"},
    {"SCADENZE", "CLIENTE", "INTEGER"},
    {"SCADENZE", "RESPONSABILE", "INTEGER"},
    {"SCADENZE", "DESCRIZIONE", "TEXT"},
    {"SCADENZE", "ESEGUITA_DA", "INTEGER"},
    {"SCADENZE", "ESEGUITA_IL", "DATE"},
    {"SCADENZE", "VERIFICATA_DA", "INTEGER"},
    {"SCADENZE", "VERIFICATA_IL", "DATE"},
    {"SCADENZE_RITARDO", "TIPO", "TEXT"},
    {"SCADENZE_RITARDO", "RITARDO_MEDIO", "DOUBLE"},
    {"STUDIO", "STUDIO_ID", "INTEGER"},
    {"STUDIO", "RAGIONE_SOCIALE", "TEXT"},
    {"STUDIO", "INDIRIZZO", "TEXT"},
    {"STUDIO", "CAP", "TEXT"},
    {"STUDIO", "CITTA", "TEXT"},
    {"STUDIO", "PROVINCIA", "TEXT"},
    {"STUDIO", "TELEFONO", "TEXT"},
    {"STUDIO", "FAX", "TEXT"},
    {"STUDIO", "EMAIL", "TEXT"},
    {"STUDIO", "PARTITA_IVA", "TEXT"},
    {"STUDIO", "Codice_Fiscale", "TEXT"},
    {"STUDIO", "Stampa_Intestazione_Ft", "BOOLEAN"},
    {"STUDIO", "Applica_Cassa", "BOOLEAN"},
    {"STUDIO", "Percentuale_Cassa", "DOUBLE"},
    {"STUDIO", "Applica_Ra", "BOOLEAN"},
    {"STUDIO", "Percentuale_Ra", "DOUBLE"},
    {"STUDIO", "Applica_Ra_Cassa", "BOOLEAN"},
    {"STUDIO", "Iva_Per_Cassa", "INTEGER"},
    {"TIPI_CONTABILITA", "TIPI_CONTABILITA_ID", "INTEGER"},
    {"TIPI_CONTABILITA", "DESCRIZIONE", "TEXT"},
    {"TIPI_SCADENZE", "TIPI_SCADENZE_ID", "INTEGER"},
    {"TIPI_SCADENZE", "DESCRIZIONE", "TEXT"},
};

// Tables with an automatic key that is never handed out again after a delete.
const std::pair<const char *, const char *> kAutomaticKeys[] = {
    {"ACTIVITY", "ACTIVITY_ID"},
    {"APPUNTI", "APPUNTI_ID"},
    {"CATEGORIE", "CATEGORIE_ID"},
    {"CLIENTI", "CLIENTI_ID"},
    {"CODICI_IVA", "CODICI_IVA_ID"},
    {"CONDIZIONI_PAGAMENTO", "CONDIZIONI_PAGAMENTO_ID"},
    {"CONSEGNE", "CONSEGNE_ID"},
    {"COSTI", "COSTI_ID"},
    {"CRONOMETRI", "ID"},
    {"DIVISION", "DIVISION_ID"},
    {"EMPLOYEE", "EMPLOYEE_ID"},
    {"ENCYCLOPEDIA", "ENCYCLOPEDIA_ID"},
    {"FATTURE", "FATTURE_ID"},
    {"LOOKUP_ITEM", "LOOKUP_ITEM_ID"},
    {"MODELLI_REDDITI", "MODELLI_REDDITI_ID"},
    {"NEWS", "NEWS_ID"},
    {"PERIODI_LIQUIDAZIONE", "PERIODI_LIQUIDAZIONE_ID"},
    {"PRATICHE", "PRATICHE_ID"},
    {"RAPPORTINI", "RAPPORTINI_ID"},
    {"RAPPORTINI_VOCI", "RAPPORTINI_VOCI_ID"},
    {"RIUNIONI", "RIUNIONI_ID"},
    {"SALE_RIUNIONI", "SALE_RIUNIONI_ID"},
    {"SCADENZE", "SCADENZE_ID"},
    {"STUDIO", "STUDIO_ID"},
    {"TIPI_CONTABILITA", "TIPI_CONTABILITA_ID"},
    {"TIPI_SCADENZE", "TIPI_SCADENZE_ID"},
};

// Tables keyed otherwise: their key columns in key order; an empty list means no key.
const std::pair<const char *, QStringList> kOtherKeys[] = {
    {"ACCESSO", {"EMPLOYEE_ID"}},
    {"CONF_APPLICATION", {"NOME"}},
    {"FATTURE_TOTALI", {"FATTURA"}},
    {"LOOKUP", {"LOOKUP_ID"}},
    {"NUMERI_BOZZE", {"ANNO"}},
    {"NUMERI_FATTURE", {"ANNO"}},
    {"FATTURE_RAPPORTINI_RT", {"FATTURA", "RAPPORTINO"}},
    {"NEWS_EMPLOYEE_RT", {"NEWS_ID", "EMPLOYEE_ID"}},
    {"RIUNIONI_EMPLOYEE_RT", {"RIUNIONI_ID", "EMPLOYEE_ID"}},
    {"FATTURE_ANNULLATE", {}},
    {"RENDITA_CLIENTI", {}},
    {"SCADENZE_RITARDO", {}},
};

// The part of sqlite3_table_column_metadata's answer that the key and collation tests read; the
// NOT NULL flag is fetched but not kept.
struct ColumnMeta {
  QString type;
  QString collation;
  bool primaryKey = false;
  bool autoIncrement = false;
};

// Asks SQLite about one column of the "main" schema and returns nullopt when the call fails, for
// instance when the table or column is missing, so callers ASSERT on presence before reading any
// field.
std::optional<ColumnMeta> columnMeta(DAL::Connection &db, const char *table, const char *column) {
  const char *type = nullptr;
  const char *coll = nullptr;
  int notNull = 0, pk = 0, autoinc = 0;
  // The type and collation pointers are owned by SQLite and are valid only until the next SQLite
  // API call, which is why they are copied into QStrings right away; a column without an explicit
  // collation reports BINARY.
  if (sqlite3_table_column_metadata(db.handle(), "main", table, column, &type, &coll, &notNull, &pk,
                                    &autoinc) != SQLITE_OK)
    return std::nullopt;
  // pk is nonzero for any column in the primary key, and autoinc is set only for an INTEGER
  // PRIMARY KEY declared AUTOINCREMENT.
  return ColumnMeta{QString::fromLatin1(type), QString::fromLatin1(coll), pk != 0, autoinc != 0};
}

// Walks the recordset from its current row to Eof and collects the first field of each row as
// text; an empty result gives an empty list.
QStringList strings(DAL::Recordset rs) {
  QStringList out;
  for (; !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toString();
  return out;
}

// Only entries of type 'table' count, so views and indexes are left out. The escaped underscore
// makes LIKE match a literal "sqlite_" prefix, which hides engine tables such as sqlite_sequence.
// Without the escape, '_' would match any character, and because LIKE ignores ASCII case, a table
// named "SQLITEX" would also be dropped.
QStringList userTables(DAL::Connection &db) {
  QStringList t = strings(db.queryNative(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY name")));
  return t;
}

// Values of a value list as the value-list control offers them: enabled items by position.
QStringList listValues(DAL::Connection &db, const QString &list) {
  // A bare li.STATO in WHERE is a truth test, so items whose STATO is 0 or NULL drop out. The rest
  // come in ORDINAMENTO order; items that share an ORDINAMENTO come in no fixed order.
  return strings(db.queryNative(
      QStringLiteral("SELECT li.VALORE FROM LOOKUP L INNER JOIN LOOKUP_ITEM li ON li.LOOKUP_ID=L.LOOKUP_ID "
                     "WHERE L.NOME_ELENCO='%1' AND li.STATO ORDER BY li.ORDINAMENTO")
          .arg(list)));
}

// First field of the first row as text, or the marker "<no row>" for an empty result, so a missing
// row can't pass for an expected value; the tests wrap columns in quote() where NULL must show as
// the word NULL.
QString rawValue(DAL::Connection &db, const QString &sql) {
  DAL::Recordset rs = db.queryNative(sql);
  return rs.Eof() ? QStringLiteral("<no row>") : rs.Fields(0).toString();
}

}  // namespace

// The expected set is derived from kColumns, so a new table must also get its columns there. The
// 38 guards against kColumns itself losing a table. Both sides are sorted by code point (SQL ORDER
// BY under BINARY, QStringList::sort case-sensitive), which agree for these ASCII names.
TEST(Schema, HasExactlyTheThirtyEightTables) {
  TestDb t;
  QStringList expected;
  // Because kColumns is grouped by table, each table name is appended once, at its first column.
  for (const auto &c : kColumns)
    if (!expected.contains(QLatin1String(c.table))) expected << QLatin1String(c.table);
  expected.sort();
  EXPECT_EQ(expected.size(), 38);
  EXPECT_EQ(userTables(t.db()), expected);
}

TEST(Schema, EveryColumnHasItsNameTypeAndPosition) {
  TestDb t;
  QMap<QString, QStringList> expected;  // table -> "NAME TYPE" in column order
  for (const auto &c : kColumns)
    expected[QLatin1String(c.table)] << QStringLiteral("%1 %2").arg(QLatin1String(c.column),
                                                                    QLatin1String(c.type));
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    QStringList actual;
    DAL::Recordset rs = t.db().queryNative(QStringLiteral("PRAGMA table_info(%1)").arg(it.key()));
    for (; !rs.Eof(); rs.MoveNext())
      actual << QStringLiteral("%1 %2").arg(rs.Fields("name").toString(), rs.Fields("type").toString());
    EXPECT_EQ(actual, it.value()) << it.key().toStdString();
  }
}

// Only TEXT and LONGTEXT columns must declare NOCASEIT; DATE, TIME, numeric and BOOLEAN columns
// are skipped, so their collation is not checked.
TEST(Schema, TextColumnsCompareWithoutCaseOrAccents) {
  TestDb t;
  for (const auto &c : kColumns) {
    const QString type = QLatin1String(c.type);
    if (type != QLatin1String("TEXT") && type != QLatin1String("LONGTEXT")) continue;
    auto meta = columnMeta(t.db(), c.table, c.column);
    ASSERT_TRUE(meta) << c.table << "." << c.column;
    // An undeclared collation reads back as BINARY, which fails here just like a wrong one.
    EXPECT_EQ(meta->collation, QStringLiteral("NOCASEIT")) << c.table << "." << c.column;
  }
  // The collation is in force, not only declared: accents and letter case are ignored.
  ASSERT_FALSE(
      t.db().execNative(QStringLiteral("INSERT INTO DIVISION (DESCRIZIONE) VALUES ('Attività Fiscali')")));
  // The row matches only if NOCASEIT folds both letter case and the accent on the final a: under
  // BINARY the count would be 0, and under NOCASE too, since NOCASE folds only ASCII letters.
  // COUNT(*) always yields one row, so "<no row>" can't appear. The expected 1 also requires that
  // the fresh DIVISION holds no other row equal to this text.
  EXPECT_EQ(
      rawValue(t.db(), QStringLiteral("SELECT COUNT(*) FROM DIVISION WHERE DESCRIZIONE='ATTIVITA fiscali'")),
      QStringLiteral("1"));
}

// For every BOOLEAN column in kColumns, the default as written in the schema (dflt_value) must be
// exactly 0 or -1. A column without a default yields a NULL dflt_value, which fails the check.
TEST(Schema, YesNoColumnsAreNeverLeftNull) {
  TestDb t;
  int checked = 0;
  for (const auto &c : kColumns) {
    if (QLatin1String(c.type) != QLatin1String("BOOLEAN")) continue;
    DAL::Recordset rs =
        t.db().queryNative(QStringLiteral("SELECT dflt_value FROM pragma_table_info('%1') WHERE name='%2'")
                               .arg(c.table, c.column));
    // No row means the column doesn't exist under that name; ASSERT stops at the first such
    // column.
    ASSERT_FALSE(rs.Eof()) << c.table << "." << c.column;
    const QString dflt = rs.Fields(0).toString();
    EXPECT_TRUE(dflt == QLatin1String("0") || dflt == QLatin1String("-1"))
        << c.table << "." << c.column << " = " << dflt.toStdString();
    ++checked;
  }
  // The 30 must equal the number of BOOLEAN rows in kColumns, so adding or retyping a yes/no
  // column means changing it too.
  EXPECT_EQ(checked, 30);  // every yes/no column was looked at
}

// Defaults that the program's inserts rely on: they leave these columns out.
TEST(Schema, DefaultsOfColumnsThatInsertsLeaveOut) {
  // Each insert names only the columns the program sets; every column read below takes its schema
  // default. The check reads the first row returned, so it relies on each of these tables holding
  // only the row inserted here.
  TestDb t;
  auto &db = t.db();
  // The tests treat a false return from execNative as success, and the duplicate-year test treats
  // a true return as failure.
  ASSERT_FALSE(db.execNative(
      QStringLiteral("INSERT INTO ACTIVITY (TITOLO, EMPLOYEE_ID, CREATA_DA) VALUES ('x', 1, 2)")));
  ASSERT_FALSE(db.execNative(QStringLiteral("INSERT INTO NEWS (OGGETTO, MITTENTE) VALUES ('x', 1)")));
  ASSERT_FALSE(
      db.execNative(QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID, EMPLOYEE_ID) VALUES (1, 2)")));
  ASSERT_FALSE(db.execNative(QStringLiteral("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('x')")));
  // quote() shows integers as bare digits and NULL as the word NULL, so a default of 0 and a
  // missing default are told apart. A text '0' would read back as '0' with its quotes and fail.
  const struct {
    const char *table;
    const char *column;
    const char *value;  // as quote() shows it
  } cases[] = {
      {"ACTIVITY", "SHOWALERT", "-1"},         {"ACTIVITY", "AVVISO", "0"},
      {"ACTIVITY", "TEMPO_ANTICIPO", "0"},     {"ACTIVITY", "LOCK_CHILD", "0"},
      {"ACTIVITY", "DOWNLOAD", "-1"},          {"ACTIVITY", "RIUNIONI_ID", "NULL"},
      {"ACTIVITY", "VERIFICATA_DA", "NULL"},   {"ACTIVITY", "PRATICHE_ID", "NULL"},
      {"NEWS", "NOTIFICA_LETTURA", "0"},       {"NEWS_EMPLOYEE_RT", "LETTO", "0"},
      {"NEWS_EMPLOYEE_RT", "SHOWALERT", "-1"}, {"CLIENTI", "ESCLUDI_IVA", "0"},
      {"CLIENTI", "ESCLUDI_RA", "0"},          {"CLIENTI", "FORFAIT", "NULL"},
  };
  // The column and table names go straight into the SQL. With no WHERE, rawValue reads whichever
  // row comes first.
  for (const auto &c : cases)
    EXPECT_EQ(rawValue(db, QStringLiteral("SELECT quote(%1) FROM %2").arg(c.column, c.table)),
              QLatin1String(c.value))
        << c.table << "." << c.column;
}

// Worked case: if the two inserts get keys 1 and 2, deleting 2 and inserting again must give 3.
// AUTOINCREMENT remembers 2 in sqlite_sequence, whereas a plain rowid key would take max+1 and
// hand out 2 again. DEFAULT VALUES means any NOT NULL column without a default would fail the
// insert.
TEST(SchemaKeys, AutomaticKeysAreNeverReusedAfterADelete) {
  TestDb t;
  auto &db = t.db();
  // Together with the 12 entries of kOtherKeys this makes 38, and the two lists name each table
  // once.
  EXPECT_EQ(std::size(kAutomaticKeys), 26u);
  for (const auto &[table, key] : kAutomaticKeys) {
    auto meta = columnMeta(db, table, key);
    ASSERT_TRUE(meta) << table;
    EXPECT_TRUE(meta->primaryKey && meta->autoIncrement) << table << "." << key;

    // The key is read back with MAX over the table, as text through rawValue, then converted with
    // toLongLong.
    const QString maxKey = QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table);
    ASSERT_FALSE(db.execNative(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table))) << table;
    ASSERT_FALSE(db.execNative(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table))) << table;
    const qint64 last = rawValue(db, maxKey).toLongLong();
    // The first arg call fills %1 and %2 with the names, and the second fills %3 with the number.
    ASSERT_FALSE(db.execNative(QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(table, key).arg(last)));
    ASSERT_FALSE(db.execNative(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table))) << table;
    EXPECT_GT(rawValue(db, maxKey).toLongLong(), last) << table;
  }
}

// table_info numbers each key column by its place in the key (1, 2, …) and gives 0 to the others,
// so ORDER BY pk returns key order. For the three tables listed with an empty key, no column may
// have pk>0. No key column may be AUTOINCREMENT.
TEST(SchemaKeys, OtherTablesAreKeyedByTheirColumns) {
  TestDb t;
  for (const auto &[table, keys] : kOtherKeys) {
    QStringList actual;
    DAL::Recordset rs = t.db().queryNative(
        QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk>0 ORDER BY pk").arg(table));
    for (; !rs.Eof(); rs.MoveNext()) actual << rs.Fields(0).toString();
    EXPECT_EQ(actual, keys) << table;
    for (const QString &k : keys) {
      // The temporary QByteArray from toLatin1 lives until the end of the statement, long enough
      // for the call to read the name.
      auto meta = columnMeta(t.db(), table, k.toLatin1().constData());
      ASSERT_TRUE(meta) << table;
      EXPECT_FALSE(meta->autoIncrement) << table << "." << k.toStdString();
    }
  }
}

// The insert gives no column list, so values land by position. Reading back PROGRESSIVO 0 for ANNO
// 2007 shows ANNO is first and PROGRESSIVO second. A second 2007 row must be refused because ANNO
// is the key. This assumes the fresh table has no 2007 row.
TEST(SchemaKeys, YearlyCountersTakeRowsByPositionAndRefuseADuplicateYear) {
  TestDb t;
  for (const char *table : {"NUMERI_FATTURE", "NUMERI_BOZZE"}) {
    ASSERT_FALSE(t.db().execNative(QStringLiteral("INSERT INTO %1 VALUES (2007, 0)").arg(table))) << table;
    EXPECT_EQ(rawValue(t.db(), QStringLiteral("SELECT PROGRESSIVO FROM %1 WHERE ANNO=2007").arg(table)),
              QStringLiteral("0"));
    EXPECT_TRUE(t.db().execNative(QStringLiteral("INSERT INTO %1 VALUES (2007, 5)").arg(table))) << table;
  }
}

// Nine rows in total, with all nine distinct names present under case-sensitive comparison, means
// no list is missing, extra or duplicated.
TEST(SchemaSeed, ValueListsHaveTheirFixedIdsAndNames) {
  TestDb t;
  const QStringList names = strings(t.db().queryNative(QStringLiteral("SELECT NOME_ELENCO FROM LOOKUP")));
  EXPECT_EQ(names.size(), 9);
  for (const char *name :
       {"Activity_Stato", "Activity_Tipo", "Clienti_Tipologia_Commerciale", "Clienti_Titolo",
        "Encyclopedia_Tipo", "Encyclopedia_Stato", "Rapportini_Voci_Tipo", "Tariffe_Tipo", "Fatture_Tipo"})
    EXPECT_TRUE(names.contains(QLatin1String(name), Qt::CaseSensitive)) << name;
  // The list editors address these three lists by id.
  for (const auto &[id, name] : {std::pair{2, "Activity_Tipo"}, std::pair{3, "Clienti_Tipologia_Commerciale"},
                                 std::pair{5, "Encyclopedia_Tipo"}})
    EXPECT_EQ(rawValue(t.db(), QStringLiteral("SELECT NOME_ELENCO FROM LOOKUP WHERE LOOKUP_ID=%1").arg(id)),
              QLatin1String(name));
}

// listValues drops disabled items and sorts by ORDINAMENTO. A wrong order, a missing item or an
// extra enabled item changes the compared list. The leading "" entries require an enabled first
// item whose value reads back as empty text.
TEST(SchemaSeed, ListsWithoutAnEditorBringTheirValuesInOrder) {
  TestDb t;
  const std::pair<const char *, QStringList> cases[] = {
      {"Activity_Stato", {"Pianificata", "In Corso", "Sospesa", "Eseguita", "Annullata"}},
      {"Activity_Tipo", {"Telefonata", "Appuntamento", "Riunione"}},
      {"Clienti_Titolo", {"", "Spettabile", "Egregio", "Gentile"}},
      {"Fatture_Tipo", {"Bozza", "Fattura"}},
      {"Rapportini_Voci_Tipo", {"Prestazione", "Spesa", "Fondo"}},
      // The empty first item stands for hourly pricing.
      {"Tariffe_Tipo", {"", "QTA X IMPORTO", "FISSA"}},
  };
  for (const auto &[list, values] : cases) EXPECT_EQ(listValues(t.db(), QLatin1String(list)), values) << list;
}

// The Versione setting must read exactly "V 1.6", and STUDIO must hold exactly one row.
TEST(SchemaSeed, SettingsAndTheSingleOfficeRow) {
  TestDb t;
  EXPECT_EQ(rawValue(t.db(), QStringLiteral("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='Versione'")),
            QStringLiteral("V 1.6"));
  // The concatenation shows each value in turn: four zero flags and a NULL Iva_Per_Cassa give
  // "0000NULL". A NULL flag would put the word NULL in its place, for example "0NULL00NULL".
  EXPECT_EQ(rawValue(t.db(), QStringLiteral("SELECT COUNT(*) FROM STUDIO")), QStringLiteral("1"));
  // Billing starts with no fund contribution and no withholding tax, and no flag is null.
  EXPECT_EQ(
      rawValue(t.db(), QStringLiteral("SELECT quote(Stampa_Intestazione_Ft)||quote(Applica_Cassa)||"
                                      "quote(Applica_Ra)||quote(Applica_Ra_Cassa)||quote(Iva_Per_Cassa) "
                                      "FROM STUDIO")),
      QStringLiteral("0000NULL"));
}

// integrity_check returns the single row "ok" when it finds nothing; otherwise it lists problems,
// and rawValue shows only the first. The TestDb connection must provide NOCASEIT, because the
// check stops with an error on a connection that lacks the collation (as sqlext_test.cpp expects
// of a plain connection).
TEST(Schema, FreshDatabasePassesTheIntegrityCheck) {
  TestDb t;
  EXPECT_EQ(rawValue(t.db(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}
