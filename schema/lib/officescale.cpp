/*
 * Grows an existing office database with generated, realistic-looking data inside one transaction.
 * growToOfficeScale installs storage rules, begins, runs a Generator and commits, and on any
 * exception rolls back and rethrows. Generator first reads the office's lookup rows, then adds
 * employees, clients, cases, time reports, drafts and invoices, activities, deadlines and
 * messages. Each step draws from the ids that earlier steps collected in its members. Every row is
 * built as a comma-separated value list by Row and sent through Bulk, which packs many rows into
 * one multi-row INSERT. All choices come from one seeded generator, and row counts are
 * OfficeScaleSize figures multiplied by the requested scale.
 */
#include "officescale.h"

#include "dal/literals.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "timereports/pricing.h"

namespace Schema {
namespace {

// Many rows per statement: parsing one statement per row would be most of the time.
class Bulk {
 public:
  // head is the "INSERT INTO T (columns)" prefix that every batch starts with; the connection is
  // held by reference and must outlive the Bulk.
  Bulk(DAL::Connection &db, QString head) : db_(db), head_(std::move(head)) {}
  ~Bulk() = default;  // rows not flushed are dropped: the caller's transaction is failing anyway
  // The first row of an empty batch restarts sql_ from head, and later rows append ",(...)".
  // Reaching kRows sends the batch at once, so callers only need one final flush for the
  // remainder.
  void add(const QString &values) {
    if (rows_ == 0) {
      sql_ = head_;
      sql_ += QLatin1String(" VALUES (");
    } else {
      sql_ += QLatin1String(",(");
    }
    sql_ += values;
    sql_ += QLatin1Char(')');
    if (++rows_ == kRows) flush();
  }
  void flush() {
    if (rows_ == 0) return;
    // rows_ is reset before executing, so after a failing statement the next add starts a new
    // batch instead of appending to the failed text; the connection's error is thrown as it is.
    rows_ = 0;
    if (auto e = db_.execNative(sql_)) throw *e;
  }

 private:
  static constexpr int kRows = 400;
  DAL::Connection &db_;
  QString head_, sql_;
  int rows_ = 0;
};

// One row's values in storage form, comma separated.
class Row {
 public:
  // The methods append values in call order, so the chain must follow the column list of the
  // INSERT the row is added to.
  Row &id(qint64 v) { return put(QString::number(v)); }
  // Zero means "no id" and is written as NULL; optional keys such as division, case and payment
  // terms are left empty this way.
  Row &idOrNull(qint64 v) { return v ? id(v) : null(); }
  // Always two decimals, e.g. 18 → "18.00"; quantities are written through it too.
  Row &money(double v) { return put(QString::number(v, 'f', 2)); }
  Row &text(const QString &v) { return put(DAL::SqlString(v)); }
  // Expects text already quoted, as Days produces; nothing is added around it.
  Row &date(const QString &isoQuoted) { return put(isoQuoted); }
  // Minutes since midnight become a quoted time, zero-padded: 135 → '02:15:00', 30 → '00:30:00'.
  Row &time(int minutes) {
    return put(QStringLiteral("'%1:%2:00'")
                   .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                   .arg(minutes % 60, 2, 10, QLatin1Char('0')));
  }
  // Booleans are stored as -1 for true and 0 for false.
  Row &yes(bool v) { return put(v ? QStringLiteral("-1") : QStringLiteral("0")); }
  Row &null() { return put(QStringLiteral("NULL")); }
  const QString &str() const { return s_; }

 private:
  // A comma goes only between values, so the result never starts or ends with one.
  Row &put(const QString &v) {
    if (!s_.isEmpty()) s_ += QLatin1Char(',');
    s_ += v;
    return *this;
  }
  QString s_;
};

// The few date texts of the period, quoted, made once.
class Days {
 public:
  // One quoted ISO text per day, both ends included, built once so rows reuse the strings instead
  // of formatting each date again.
  Days(const QDate &from, const QDate &to) : from_(from) {
    for (QDate d = from; d <= to; d = d.addDays(1))
      text_ << QLatin1Char('\'') + d.toString(Qt::ISODate) + QLatin1Char('\'');
  }
  // The day offset is clamped to 0..size-1, so a date before the range returns the first day's
  // text and one after it the last day's.
  const QString &operator()(const QDate &d) const {
    const qint64 i = std::clamp<qint64>(from_.daysTo(d), 0, text_.size() - 1);
    return text_[static_cast<int>(i)];
  }

 private:
  QDate from_;
  QStringList text_;
};

// The pools hold 40 surnames, 25 trades and 5 forms; the client naming arithmetic below depends on
// these sizes.
const char *kSurnames[] = {"Rossi",   "Russo",    "Ferrari", "Esposito", "Bianchi", "Romano",  "Colombo",
                           "Ricci",   "Marino",   "Greco",   "Bruno",    "Gallo",   "Conti",   "De Luca",
                           "Mancini", "Costa",    "Giordano", "Rizzo",   "Lombardi", "Moretti", "Barbieri",
                           "Fontana", "Santoro",  "Mariani", "Rinaldi",  "Caruso",  "Ferrara", "Galli",
                           "Martini", "Leone",    "Longo",   "Gentile",  "Martinelli", "Vitale", "Lombardo",
                           "Serra",   "Coppola",  "De Santis", "D'Angelo", "Marchetti"};
const char *kNames[] = {"Alessandro", "Francesca", "Matteo", "Giulia", "Lorenzo", "Sara", "Andrea",
                        "Martina", "Davide", "Elisa", "Simone", "Valentina", "Federico", "Chiara", "Paolo"};
const char *kTrades[] = {"Impianti",     "Costruzioni", "Trasporti", "Alimentari",   "Arredamenti",
                         "Meccanica",    "Elettronica", "Ceramiche", "Tessuti",      "Consulenze",
                         "Immobiliare",  "Ristorazione", "Carpenteria", "Autoriparazioni", "Ottica",
                         "Gioielleria",  "Tipografia",  "Serramenti", "Calzature",   "Vini",
                         "Informatica",  "Logistica",   "Edilizia",  "Giardinaggio", "Farmaceutica"};
// The last form is a pattern: "di %1" takes the surname after the trade instead of ending the
// name.
const char *kForms[] = {"Srl", "Spa", "Snc", "Sas", "di %1"};
const char *kCities[] = {"Milano", "Bergamo", "Brescia", "Monza", "Como", "Lecco", "Varese", "Pavia",
                         "Cremona", "Lodi", "Mantova", "Sondrio"};
const char *kTipologie[] = {"Azienda", "Professionista", "Ente"};
const char *kReportNotes[] = {"Registrazione fatture acquisti", "Liquidazione IVA", "Prima nota",
                              "Telefonata con il cliente", "Quadratura conti di banca",
                              "Predisposizione F24", "Cedolini del mese", "Controllo registri"};
const char *kActivityTitles[] = {"Incontro per bilancio", "Verifica F24",       "Chiusura IVA trimestrale",
                                 "Predisposizione 730",   "Revisione cedolini", "Riunione di studio",
                                 "Visita cliente",        "Firma del mandato"};
const char *kCaseNames[] = {"Bilancio d'esercizio", "Dichiarazione di successione", "Contenzioso tributario",
                            "Costituzione società", "Trasformazione societaria", "Ravvedimento operoso",
                            "Pratica di finanziamento", "Perizia di stima"};
const char *kSubjects[] = {"Documenti del cliente", "Scadenze della settimana", "Richiesta di ferie",
                           "Aggiornamento normativo", "Riunione di studio", "Pratica in sospeso",
                           "Chiusura del mese", "Telefonata da richiamare"};
const char *kTexts[] = {"Il cliente ha consegnato le fatture del mese; mancano gli estratti conto.",
                        "Ricordo le scadenze di questa settimana: controllare i versamenti.",
                        "Vorrei prendere due giorni la prossima settimana, se per te va bene.",
                        "È uscita la circolare sulle nuove detrazioni: leggerla prima del 730.",
                        "Ci vediamo giovedì alle 17 in Sala Grande."};

// The pools are UTF-8 text (accents and apostrophes), so they are decoded rather than taken as
// Latin-1.
QString fromUtf8(const char *s) { return QString::fromUtf8(s); }

// An employee as read back after insertion: costo feeds report costs, division is 0 for none,
// cognome fills message recipient lists.
struct Employee {
  qint64 id;
  double costo;
  qint64 division;  // 0: none
  QString cognome;
};

// A report item; prestazione is true only when its TIPO is "Prestazione", and only such items'
// reports go into documents.
struct Item {
  qint64 id;
  double importo;
  Timereports::Tariffa tariffa;
  bool prestazione;
};

// A billable report kept for documents, with the price computed when it was inserted.
struct Report {
  qint64 id;
  qint64 client;
  QDate day;
  double billed;
};

// A draft ("Bozza") or invoice ("Fattura") being planned; id and numero stay 0 until numbering
// assigns them after sorting.
struct Document {
  QString tipo;
  QDate day;
  qint64 client;
  QVector<int> reports;  // indexes into the report list
  qint64 id = 0;
  qint64 numero = 0;
};

// First column of the first row, or 0 when there is no row; used for MIN/MAX lookups where the
// result + 1 is the next free id.
qint64 scalar(DAL::Connection &db, const QString &sql) {
  const DAL::Recordset rs = db.queryNative(sql);
  return rs.Eof() ? 0 : rs.Fields(0).toLongLong();
}

// Collects the first column of every row, in the order the query returns them.
QVector<qint64> ids(DAL::Connection &db, const QString &sql) {
  QVector<qint64> out;
  for (DAL::Recordset rs = db.queryNative(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toLongLong();
  return out;
}

// Runs a statement with no result and throws the connection's error, as Bulk::flush does.
void execute(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

// Rounds n × scale to nearest but never below 1: 250 at 0.1 gives 25, while 3 at 0.1 gives 0.3 → 0
// → 1, so every kind of row gets at least one.
int scaled(int n, double scale) { return std::max(1, static_cast<int>(std::lround(n * scale))); }

// Keeps state across the steps of run: lookup ids read from the office, and the ids each step
// inserts so later steps can reference them.
class Generator {
 public:
  // The period is the five years up to Clock's today; days_ covers 400 days either side of it, so
  // creation dates before the start and due dates after today still get their own text.
  Generator(DAL::Connection &db, const OfficeScale &o)
      : db_(db),
        rng_(o.seed),
        scale_(o.scale),
        validated_(o.validated),
        openActivities_(o.openActivities),
        busyOperator_(o.busyOperator),
        today_(Clock::today()),
        start_(today_.addYears(-5)),
        days_(start_.addDays(-400), today_.addDays(400)) {}

  // readOffice must run first because it throws when the office lacks items, deadline types or a
  // supervisor; addOpenActivities finds its operator by surname, so it must follow addEmployees.
  void run() {
    readOffice();
    addEmployees();
    addClients();
    addCases();
    addReports();
    addDocuments();
    addActivities();
    addOpenActivities(openActivities_, busyOperator_);
    addDeadlines();
    addMessages();
  }

 private:
  // Index 0..n-1 by modulo of a 32-bit draw; for n of 0 or 1 it returns 0 without consuming a
  // draw, so list sizes change the sequence of later draws.
  int pick(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  // pick(100) < percent is true for percent of the 100 values, e.g. 30 of them for chance(30).
  bool chance(int percent) { return pick(100) < percent; }
  // Decided by the report's key, not by the generator's draws: the rest of the office is the
  // same whatever the share.
  bool validatedAt(qint64 report) const {
    // A share of 1 or more verifies every report; a share of 0 or less verifies none.
    if (validated_ >= 1) return true;
    // The low 32 bits of the id are multiplied by a fixed odd constant; bits 8 and up modulo 10000
    // give a bucket 0..9999, and with a share of 0.3 the buckets below 3000 pass.
    const quint32 h = static_cast<quint32>(report) * 2654435761u;
    return (h >> 8) % 10000 < validated_ * 10000;
  }
  // Some clients bring far more work than others.
  qint64 someClient() {
    // u is uniform in [0,1) with six decimals; squaring it skews toward 0, so index n·u² favours
    // the first clients: with 100 clients, u = 0.5 gives 25, so half the draws land in the first
    // quarter. std::min keeps the index below n.
    const int n = static_cast<int>(clients_.size());
    const double u = (rng_() % 1000000) / 1000000.0;
    return clients_[std::min(n - 1, static_cast<int>(n * u * u))];
  }
  // Uniform over employees_, which holds existing and new staff alike.
  const Employee &someEmployee() { return employees_[pick(static_cast<int>(employees_.size()))]; }
  const QString &day(const QDate &d) const { return days_(d); }
  // Both ends included: from..to offers daysTo + 1 days.
  QDate someDay(const QDate &from, const QDate &to) {
    return from.addDays(pick(static_cast<int>(from.daysTo(to)) + 1));
  }

  void readOffice() {
    // The lowest-id supervisor signs verifications and issued documents, and creates half of the
    // activities.
    supervisor_ = scalar(db_, QStringLiteral("SELECT MIN(EMPLOYEE_ID) FROM EMPLOYEE WHERE Supervisore<>0"));
    // Items are read in id order; tariffaOf turns the stored tariff text into the enum that prezzo
    // expects.
    for (DAL::Recordset rs = db_.queryNative(QStringLiteral(
             "SELECT RAPPORTINI_VOCI_ID,IMPORTO,TIPO_TARIFFA,TIPO FROM RAPPORTINI_VOCI ORDER BY 1"));
         !rs.Eof(); rs.MoveNext())
      items_ << Item{rs.Fields(0).toLongLong(), rs.Fields(1).toDouble(),
                     Timereports::tariffaOf(rs.Fields(2).toString()),
                     rs.Fields(3).toString() == QLatin1String("Prestazione")};
    for (DAL::Recordset rs =
             db_.queryNative(QStringLiteral("SELECT TIPI_SCADENZE_ID,DESCRIZIONE FROM TIPI_SCADENZE ORDER BY 1"));
         !rs.Eof(); rs.MoveNext())
      deadlineTypes_ << qMakePair(rs.Fields(0).toLongLong(), rs.Fields(1).toString());
    contabilita_ = ids(db_, QStringLiteral("SELECT TIPI_CONTABILITA_ID FROM TIPI_CONTABILITA"));
    periodi_ = ids(db_, QStringLiteral("SELECT PERIODI_LIQUIDAZIONE_ID FROM PERIODI_LIQUIDAZIONE"));
    modelli_ = ids(db_, QStringLiteral("SELECT MODELLI_REDDITI_ID FROM MODELLI_REDDITI"));
    pagamenti_ = ids(db_, QStringLiteral("SELECT CONDIZIONI_PAGAMENTO_ID FROM CONDIZIONI_PAGAMENTO"));
    // The check runs before any insert; throwing here makes growToOfficeScale roll back an
    // unchanged database.
    if (items_.isEmpty() || deadlineTypes_.isEmpty() || supervisor_ == 0)
      throw DAL::DbError(0, QStringLiteral("Lo studio da ampliare deve avere voci, tipi di scadenze e un "
                                           "supervisore (lo studio dimostrativo li ha)"));
  }

  // Re-reads the whole table, so employees_ holds database-assigned ids for both existing and new
  // staff.
  void readEmployees() {
    employees_.clear();
    for (DAL::Recordset rs = db_.queryNative(
             QStringLiteral("SELECT EMPLOYEE_ID,COSTO_ORARIO,DIVISION_ID,COGNOME FROM EMPLOYEE ORDER BY 1"));
         !rs.Eof(); rs.MoveNext())
      employees_ << Employee{rs.Fields(0).toLongLong(), rs.Fields(1).toDouble(), rs.Fields(2).toLongLong(),
                             rs.Fields(3).toString()};
  }

  void addEmployees() {
    const QVector<qint64> divisions = ids(db_, QStringLiteral("SELECT DIVISION_ID FROM DIVISION"));
    Bulk rows(db_, QStringLiteral("INSERT INTO EMPLOYEE (NOME,COGNOME,COSTO_ORARIO,Supervisore,"
                                  "AGENDA_PUBBLICA,STATO,DIVISION_ID,EMAIL)"));
    // Scale has a floor of 0.2 here, so very small scales still get a fifth of the full staff.
    const int n = scaled(OfficeScaleSize().employees, std::max(scale_, 0.2));
    for (int i = 0; i < n; ++i) {
      // Stepping by 7 from index 3 modulo 40: since 7 and 40 share no factor, 40 employees get 40
      // different surnames before any repeats.
      const QString cognome = fromUtf8(kSurnames[(i * 7 + 3) % std::size(kSurnames)]);
      Row r;
      // Hourly cost is 18..36 in steps of 2; the three flags are Supervisore false,
      // AGENDA_PUBBLICA and STATO true; divisions go round-robin, NULL when there are none; the
      // email drops apostrophes and ends with i so each differs.
      r.text(fromUtf8(kNames[i % std::size(kNames)]))
          .text(cognome)
          .money(18 + 2 * pick(10))
          .yes(false)
          .yes(true)
          .yes(true)
          .idOrNull(divisions.isEmpty() ? 0 : divisions[i % divisions.size()])
          .text(QStringLiteral("%1.%2@studio.example").arg(cognome.toLower().remove(QLatin1Char('\''))).arg(i));
      rows.add(r.str());
    }
    rows.flush();
    // Reload so later steps see the ids the database assigned.
    readEmployees();
  }

  void addClients() {
    // Existing clients stay in the pool, so new work is spread over them too.
    clients_ = ids(db_, QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente'"));
    // Ids are assigned here from MAX + 1 so they are known without reading rows back.
    qint64 next = scalar(db_, QStringLiteral("SELECT MAX(CLIENTI_ID) FROM CLIENTI")) + 1;
    // The large client is always added, whatever the office has already.
    const int n = std::max(1, scaled(OfficeScaleSize().clients, scale_) - static_cast<int>(clients_.size()));
    // Every name once: walk the combinations in a shuffled order.
    const int combos = static_cast<int>(std::size(kSurnames) * std::size(kTrades) * std::size(kForms));
    // combos is 40 × 25 × 5 = 5000; the shuffled permutation uses each name combination once per
    // 5000 clients.
    QVector<int> order(combos);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng_);
    Bulk rows(db_, QStringLiteral(
                       "INSERT INTO CLIENTI (CLIENTI_ID,TIPO_ANAGRAFICA,RAGIONE_SOCIALE,PARTITA_IVA,INDIRIZZO,"
                       "CAP,CITTA,PROVINCIA,TELEFONO1,EMAIL,STATO,ESCLUDI_IVA,ESCLUDI_RA,CONDIZIONE_PAGAMENTO,"
                       "TIPOLOGIA_COMMERCIALE,FORFAIT,TIPO_CONTABILITA,PERIODO_LIQUIDAZIONE,MODELLO_REDDITO,"
                       "Spedizione_Uguale_A_Sede,DOWNLOAD)"));
    auto pickOf = [this](const QVector<qint64> &v) { return v.isEmpty() ? 0 : v[pick(static_cast<int>(v.size()))]; };
    for (int i = 0; i < n; ++i) {
      QString name;
      if (i == 0) {
        // Client 0 is the large client with a fixed name; it goes to bigClient_, never into
        // clients_, so someClient never picks it.
        name = officeScaleBigClient();
      } else {
        // k decodes as surname k % 40, trade (k / 40) % 25 and form k / 1000: k = 1234 gives
        // surname 34, trade 5 and form 1.
        const int k = order[i % combos];
        const int s = k % std::size(kSurnames), t = (k / std::size(kSurnames)) % std::size(kTrades),
                  f = k / (std::size(kSurnames) * std::size(kTrades));
        const QString surname = fromUtf8(kSurnames[s]);
        const QString form = fromUtf8(kForms[f]);
        name = form.contains(QLatin1String("%1"))
                   ? fromUtf8(kTrades[t]) + QLatin1Char(' ') + form.arg(surname)
                   : surname + QLatin1Char(' ') + fromUtf8(kTrades[t]) + QLatin1Char(' ') + form;
        // Past 5000 clients a counter keeps names apart: clients 5000..9999 get " 2", from 10000 "
        // 3".
        if (i >= combos) name += QStringLiteral(" %1").arg(i / combos + 1);
      }
      const QString city = fromUtf8(kCities[pick(std::size(kCities))]);
      const qint64 id = next++;
      Row r;
      // The VAT number is 10000000000 + (id × 7919 mod 89999999999), which stays within
      // 10000000000..99999999998 and so always has 11 digits. CAP is "2" plus four digits, the
      // province is the city's first two letters, the large client is always active and others are
      // in 95% of cases, and ESCLUDI_RA is set for 20%.
      r.id(id)
          .text(QStringLiteral("Cliente"))
          .text(name)
          .text(QStringLiteral("%1").arg(10000000000LL + id * 7919 % 89999999999LL, 11, 10, QLatin1Char('0')))
          .text(QStringLiteral("Via %1 %2").arg(fromUtf8(kSurnames[pick(std::size(kSurnames))])).arg(1 + pick(150)))
          .text(QStringLiteral("2%1").arg(pick(10000), 4, 10, QLatin1Char('0')))
          .text(city)
          .text(city.left(2).toUpper())
          .text(QStringLiteral("0%1 %2").arg(2 + pick(8)).arg(100000 + pick(900000)))
          .text(QStringLiteral("info%1@cliente.example").arg(id))
          .yes(i == 0 || !chance(5))
          .yes(false)
          .yes(chance(20))
          .idOrNull(pickOf(pagamenti_))
          .text(fromUtf8(kTipologie[pick(std::size(kTipologie))]));
      // Half the clients get a FORFAIT of 600..3300 in steps of 300; the rest get NULL.
      if (chance(50))
        r.money(600 + 300 * pick(10));
      else
        r.null();
      // Lookup ids are NULL when their table is empty; shipping equals the seat, DOWNLOAD false.
      r.idOrNull(pickOf(contabilita_)).idOrNull(pickOf(periodi_)).idOrNull(pickOf(modelli_)).yes(true).yes(false);
      rows.add(r.str());
      if (i == 0) bigClient_ = id;
      else clients_ << id;
    }
    rows.flush();
  }

  void addCases() {
    // Case ids are assigned here for the same reason as client ids: cases_ needs them.
    qint64 next = scalar(db_, QStringLiteral("SELECT MAX(PRATICHE_ID) FROM PRATICHE")) + 1;
    Bulk rows(db_, QStringLiteral("INSERT INTO PRATICHE (PRATICHE_ID,NOME,CLIENTI_ID,DATA_APERTURA,"
                                  "DATA_SCADENZA,VALORE_PREVENTIVATO,RESPONSABILE,STATO,DESCRIZIONE_ESTESA)"));
    const int n = scaled(OfficeScaleSize().cases, scale_);
    for (int i = 0; i < n; ++i) {
      const QDate opened = someDay(start_, today_);
      // Due 30..179 days after opening, which itself is anywhere in the five-year period.
      const QDate due = opened.addDays(30 + pick(150));
      const qint64 client = someClient();
      // Cases due more than 30 days ago are 85% Eseguita, otherwise split evenly between Annullata
      // and Sospesa; the second draw happens only when the first fails. Others are 70% In Corso,
      // else Pianificata.
      const char *stato = due < today_.addDays(-30) ? (chance(85) ? "Eseguita" : chance(50) ? "Annullata" : "Sospesa")
                          : chance(70)              ? "In Corso"
                                                    : "Pianificata";
      Row r;
      // The name is the case kind plus the opening year; the value is 500..10000 in steps of 500.
      r.id(next)
          .text(fromUtf8(kCaseNames[pick(std::size(kCaseNames))]) + QStringLiteral(" %1").arg(opened.year()))
          .id(client)
          .date(day(opened))
          .date(day(due))
          .money(500 * (1 + pick(20)))
          .id(someEmployee().id)
          .text(fromUtf8(stato))
          .null();
      rows.add(r.str());
      // Keeping the client with the case lets reports and activities that link a case use that
      // case's own client.
      cases_ << qMakePair(next++, client);
    }
    rows.flush();
  }

  void addReports() {
    const OfficeScaleSize size;
    const int total = scaled(size.reports, scale_);
    // Capped at total so normal = total - big never goes below zero.
    const int big = std::min(total, scaled(size.bigClientReports, scale_));
    QVector<QDate> workdays, lastTwoYears;
    // Monday to Friday only; lastTwoYears keeps the workdays after the same day two years back.
    for (QDate d = start_; d <= today_; d = d.addDays(1))
      if (d.dayOfWeek() <= 5) {
        workdays << d;
        if (d > today_.addYears(-2)) lastTwoYears << d;
      }
    QVector<int> hourly, others;
    for (int i = 0; i < items_.size(); ++i)
      (items_[i].tariffa == Timereports::Tariffa::Oraria ? hourly : others) << i;
    // When the office has only one kind of item, both lists share it, so the 75/25 pick below
    // never indexes an empty list.
    if (hourly.isEmpty()) hourly = others;
    if (others.isEmpty()) others = hourly;

    qint64 next = scalar(db_, QStringLiteral("SELECT MAX(RAPPORTINI_ID) FROM RAPPORTINI")) + 1;
    Bulk rows(db_, QStringLiteral(
                       "INSERT INTO RAPPORTINI (RAPPORTINI_ID,DATA_CREAZIONE,EMPLOYEE_ID,DIVISION_ID,CLIENTI_ID,"
                       "RAPPORTINI_VOCI_ID,PRATICHE_ID,TEMPO_IMPIEGATO,QUANTITA,IMPORTO,IMPORTO_FATTURAZIONE,"
                       "DA_FATTURARE,NOTE_ESTESE,VERIFICATO_DA,CREATO_DA_PARCELLAZIONE)"));
    // Reports of the last 14 days are never verified.
    const QDate checkedBefore = today_.addDays(-14);
    // Inserts one report under id next: minutes are 15..240 in quarter hours; a quantity 1..12 is
    // written and priced only for the Quantita tariff; the cost comes from the employee's hourly
    // cost.
    auto add = [&](const QDate &d, qint64 client, qint64 caseId, bool billable) {
      const Employee &e = someEmployee();
      const Item &it = items_[chance(75) ? hourly[pick(static_cast<int>(hourly.size()))]
                                         : others[pick(static_cast<int>(others.size()))]];
      const int minutes = 15 * (1 + pick(16));
      const QTime tempo(minutes / 60, minutes % 60);
      const bool withQty = it.tariffa == Timereports::Tariffa::Quantita;
      const double qty = withQty ? 1 + pick(12) : 0;
      const double billed =
          Timereports::prezzo(it.tariffa, it.importo, tempo, withQty ? std::optional<double>(qty) : std::nullopt);
      Row r;
      r.id(next).date(day(d)).id(e.id).idOrNull(e.division).id(client).id(it.id).idOrNull(caseId).time(minutes);
      if (withQty)
        r.money(qty);
      else
        r.null();
      r.money(Timereports::costo(tempo, e.costo)).money(billed).yes(billable);
      if (chance(30))
        r.text(fromUtf8(kReportNotes[pick(std::size(kReportNotes))]));
      else
        r.null();
      // VERIFICATO_DA is the supervisor when the report is older than 14 days and its id falls in
      // the validated share, else NULL.
      r.idOrNull(d < checkedBefore && validatedAt(next) ? supervisor_ : 0).yes(false);
      rows.add(r.str());
      // Only billable reports of regular clients on Prestazione items are kept for addDocuments;
      // the large client's work stays unbilled.
      if (billable && client != bigClient_ && it.prestazione) reports_ << Report{next, client, d, billed};
      ++next;
    };
    // The office's daily work, the same amount every working day.
    const int normal = total - big;
    for (int i = 0; i < normal; ++i) {
      // Reports are spread evenly by index i × workdays / normal, computed in 64 bits; with 1300
      // workdays and 2600 reports each workday gets two.
      const QDate d = workdays[static_cast<int>(static_cast<qint64>(i) * workdays.size() / normal)];
      qint64 client, caseId = 0;
      // 10% of reports are linked to a case and use its client.
      if (chance(10) && !cases_.isEmpty()) {
        const auto &c = cases_[pick(static_cast<int>(cases_.size()))];
        caseId = c.first;
        client = c.second;
      } else {
        client = someClient();
      }
      // 60% of the daily reports are billable.
      add(d, client, caseId, chance(60));
    }
    // Two years of one large client's work, none of it billed yet.
    for (int i = 0; i < big; ++i)
      add(lastTwoYears[static_cast<int>(static_cast<qint64>(i) * lastTwoYears.size() / big)], bigClient_, 0, true);
    // The final partial batch is flushed here.
    rows.flush();
  }

  // Drafts and invoices of past months, each with the client's billable reports of one month; a
  // third of the invoices are made from a draft, and link the same reports.
  void addDocuments() {
    const int n = scaled(OfficeScaleSize().documents, scale_);
    // Reports dated from the first day of last month onward are skipped, so last month and the
    // current one stay unbilled.
    const QDate billedBefore(today_.addMonths(-1).year(), today_.addMonths(-1).month(), 1);
    QHash<QPair<qint64, int>, QVector<int>> months;  // (client, yyyymm) -> reports
    QVector<QPair<qint64, int>> keys;
    for (int i = 0; i < reports_.size(); ++i) {
      const Report &r = reports_[i];
      if (r.day >= billedBefore) continue;
      // The month key is year × 100 + month, e.g. year Y and month 3 give Y·100 + 3; keys keeps
      // insertion order for the shuffle.
      const auto key = qMakePair(r.client, r.day.year() * 100 + r.day.month());
      auto it = months.find(key);
      if (it == months.end()) {
        keys << key;
        it = months.insert(key, {});
      }
      it->append(i);
    }
    // The busiest months of each client are the ones billed by document.
    std::shuffle(keys.begin(), keys.end(), rng_);
    // The shuffle decides the order among months with the same report count, since the stable sort
    // keeps it for ties.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const auto &a, const auto &b) { return months.value(a).size() > months.value(b).size(); });
    QVector<Document> docs;
    for (const auto &key : keys) {
      // The count is of documents, not months, so a draft and invoice pair uses two slots.
      if (docs.size() >= n) break;
      // The key decodes back to the month; first day + 1 month − 1 day is its last day.
      const QDate monthEnd =
          QDate(key.second / 100, key.second % 100, 1).addMonths(1).addDays(-1);
      const QVector<int> &linked = months[key];
      // Issued five days after month end, but never later than yesterday.
      const QDate issued = std::min(monthEnd.addDays(5), today_.addDays(-1));
      // A pair comes when the count so far is a multiple of 3 and two more fit: counts go 0→2,
      // 2→3, 3→5, 5→6, so documents repeat as draft, invoice of the same reports 10 days later,
      // standalone invoice.
      if (docs.size() % 3 == 0 && docs.size() + 1 < n) {
        docs << Document{QStringLiteral("Bozza"), issued, key.first, linked};
        docs << Document{QStringLiteral("Fattura"), std::min(issued.addDays(10), today_.addDays(-1)), key.first,
                         linked};
      } else {
        docs << Document{QStringLiteral("Fattura"), issued, key.first, linked};
      }
    }
    // Numbers follow the dates within each year and type, after any the office has issued.
    std::stable_sort(docs.begin(), docs.end(), [](const Document &a, const Document &b) { return a.day < b.day; });
    // Counters per (type, year) start from what NUMERI_BOZZE and NUMERI_FATTURE already hold.
    std::map<std::pair<QString, int>, qint64> counters;
    for (const QString &tipo : {QStringLiteral("Bozza"), QStringLiteral("Fattura")}) {
      const QString table = tipo == QLatin1String("Fattura") ? QStringLiteral("NUMERI_FATTURE")
                                                             : QStringLiteral("NUMERI_BOZZE");
      for (DAL::Recordset rs = db_.queryNative(QStringLiteral("SELECT ANNO,PROGRESSIVO FROM ") + table);
           !rs.Eof(); rs.MoveNext())
        counters[{tipo, rs.Fields(0).toInt()}] = rs.Fields(1).toLongLong();
    }
    qint64 next = scalar(db_, QStringLiteral("SELECT MAX(FATTURE_ID) FROM FATTURE")) + 1;
    Bulk head(db_, QStringLiteral("INSERT INTO FATTURE (FATTURE_ID,NUMERO_DOCUMENTO,DATA_DOCUMENTO,TIPO,CLIENTE,"
                                  "EMESSA_DA)"));
    Bulk totals(db_, QStringLiteral("INSERT INTO FATTURE_TOTALI (FATTURA,TOTALE_DOCUMENTO,TOTALE_IMPONIBILE,"
                                    "TOTALE_IVA,RITENUTA_ACCONTO,CASSA_PREVIDENZA)"));
    Bulk links(db_, QStringLiteral("INSERT INTO FATTURE_RAPPORTINI_RT (FATTURA,RAPPORTINO)"));
    // Because docs is sorted by date, numbers rise with the date within each type and year.
    for (Document &doc : docs) {
      doc.id = next++;
      // A missing key starts at 0, so a year the office never numbered begins at 1.
      doc.numero = ++counters[{doc.tipo, doc.day.year()}];
      head.add(Row().id(doc.id).id(doc.numero).date(day(doc.day)).text(doc.tipo).id(doc.client).id(supervisor_).str());
      double imponibile = 0;
      for (int i : doc.reports) {
        imponibile += reports_[i].billed;
        links.add(Row().id(doc.id).id(reports_[i].id).str());
      }
      // cassa is 4% of imponibile, iva 22% of imponibile + cassa, ritenuta 20% of imponibile, each
      // rounded to cents: imponibile 1000.00 gives 40.00, 228.80 and 200.00, and a document total
      // of 1068.80.
      imponibile = Money::round2(imponibile);
      const double cassa = Money::round2(imponibile * 0.04);
      const double iva = Money::round2((imponibile + cassa) * 0.22);
      const double ritenuta = Money::round2(imponibile * 0.20);
      totals.add(Row()
                     .id(doc.id)
                     .money(Money::round2(imponibile + cassa + iva - ritenuta))
                     .money(imponibile)
                     .money(iva)
                     .money(ritenuta)
                     .money(cassa)
                     .str());
    }
    head.flush();
    totals.flush();
    links.flush();
    // Each final counter replaces the stored one, so numbering done later continues after the
    // generated documents.
    for (const auto &[key, progressivo] : counters)
      execute(db_, QStringLiteral("INSERT OR REPLACE INTO %1 (ANNO,PROGRESSIVO) VALUES (%2,%3)")
                  .arg(key.first == QLatin1String("Fattura") ? QStringLiteral("NUMERI_FATTURE")
                                                             : QStringLiteral("NUMERI_BOZZE"))
                  .arg(key.second)
                  .arg(progressivo));
  }

  void addActivities() {
    // Activities are spread evenly from the start of the period to 60 days ahead.
    const int n = scaled(OfficeScaleSize().activities, scale_);
    const QDate last = today_.addDays(60);
    Bulk rows(db_, kActivityInsert);
    const qint64 span = start_.daysTo(last);
    for (int i = 0; i < n; ++i) {
      const QDate planned = start_.addDays(static_cast<qint64>(i) * span / n);
      // One draw in eight makes a call instead of an appointment.
      const bool call = pick(8) == 0;
      const bool past = planned < today_;
      // Past activities are 85% Eseguita, then 33% Annullata, then 50% Sospesa, otherwise
      // Pianificata; later draws happen only when earlier ones fail. Future ones are 80%
      // Pianificata, else In Corso.
      const char *stato = past ? (chance(85)   ? "Eseguita"
                                  : chance(33) ? "Annullata"
                                  : chance(50) ? "Sospesa"
                                               : "Pianificata")
                               : (chance(80) ? "Pianificata" : "In Corso");
      const qint64 employee = someEmployee().id;
      rows.add(activity(planned, call, stato, employee));
    }
    rows.flush();
  }

  // One operator who lets work pile up: open activities and calls over the last year and the
  // next two months, all of them on the operator's desktop.
  void addOpenActivities(int n, const QString &operatore) {
    // Does nothing for a non-positive count or when the surname lookup yields 0.
    if (n <= 0) return;
    const qint64 id = scalar(db_, QStringLiteral("SELECT MIN(EMPLOYEE_ID) FROM EMPLOYEE WHERE COGNOME=%1")
                                      .arg(DAL::SqlString(operatore)));
    if (id == 0) return;
    const QDate first = today_.addYears(-1);
    const qint64 span = first.daysTo(today_.addDays(60));
    Bulk rows(db_, kActivityInsert);
    for (int i = 0; i < n; ++i) {
      const bool call = pick(8) == 0;
      // Spread evenly from a year ago to 60 days ahead, all assigned to and open for that one
      // employee.
      rows.add(activity(first.addDays(static_cast<qint64>(i) * span / n), call, chance(80) ? "Pianificata" : "In Corso",
                        id));
    }
    rows.flush();
  }

  // Shared by both activity steps; activity() returns values in exactly this column order.
  const QString kActivityInsert = QStringLiteral(
      "INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,DATA_CREAZIONE,CREATA_DA,EMPLOYEE_ID,"
      "DATA_PIANIFICATA,ORA_PIANIFICATA,DATA_SCADENZA,TEMPO_STIMATO,TEMPO_IMPIEGATO,AVVISO,"
      "TEMPO_ANTICIPO,SHOWALERT,LOCK_CHILD,CLIENTI_ID,PRATICHE_ID,DOWNLOAD,VERIFICATA_DA,"
      "VERIFICATA_IL)");

  QString activity(const QDate &planned, bool call, const char *stato, qint64 employee) {
    const bool done = QLatin1String(stato) == QLatin1String("Eseguita");
    // A client is always drawn; for 5% of appointments, never calls, a case replaces it and brings
    // its own client.
    qint64 caseId = 0, client = someClient();
    if (!call && chance(5) && !cases_.isEmpty()) {
      const auto &c = cases_[pick(static_cast<int>(cases_.size()))];
      caseId = c.first;
      client = c.second;
    }
    Row r;
    // Created 0..9 days before the planned day, by the supervisor half the time, otherwise by the
    // assignee.
    r.text(call ? QStringLiteral("Richiamare il cliente") : fromUtf8(kActivityTitles[pick(std::size(kActivityTitles))]))
        .text(call ? QStringLiteral("Telefonata") : QStringLiteral("Appuntamento"))
        .text(fromUtf8(stato))
        .date(day(planned.addDays(-pick(10))))
        .id(chance(50) ? supervisor_ : employee)
        .id(employee)
        .date(day(planned));
    // Calls leave planned time, due date and estimate empty; appointments start 08:00..17:30 on
    // the half hour, fall due 0..9 days later and are estimated at 30..180 minutes.
    if (call)
      r.null().null().null();
    else
      r.time(60 * (8 + pick(10)) + 30 * pick(2)).date(day(planned.addDays(pick(10)))).time(30 * (1 + pick(6)));
    // Time spent, 15..180 minutes, is only written for Eseguita activities.
    if (done)
      r.time(15 * (1 + pick(12)));
    else
      r.null();
    // A few calls and activities still wait to be seen by their assignee.
    r.yes(false).id(0).yes(!done && chance(3)).yes(false).id(client).idOrNull(caseId).yes(false);
    // Verification, 1..5 days after the planned day, only for half of the done activities planned
    // more than a month ago.
    if (done && planned < today_.addMonths(-1) && chance(50))
      r.id(supervisor_).date(day(planned.addDays(1 + pick(5))));
    else
      r.null().null();
    return r.str();
  }

  void addDeadlines() {
    const int n = scaled(OfficeScaleSize().deadlines, scale_);
    // Italian month names go into the deadline descriptions.
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const QDate first(start_.year(), start_.month(), 1);
    // Months from the start month through today's month, plus 3 ahead: five years gives 60 + 3 =
    // 63 months, spread evenly over the deadlines.
    const int months = static_cast<int>((today_.year() - first.year()) * 12 + today_.month() - first.month()) + 3;
    Bulk rows(db_, QStringLiteral("INSERT INTO SCADENZE (DATA,TIPO,CLIENTE,RESPONSABILE,DESCRIZIONE,ESEGUITA_DA,"
                                  "ESEGUITA_IL,VERIFICATA_DA,VERIFICATA_IL)"));
    for (int i = 0; i < n; ++i) {
      const QDate month = first.addMonths(static_cast<int>(static_cast<qint64>(i) * months / n));
      // Due on the 16th in 60% of cases, otherwise on the month's last day.
      const QDate due = chance(60) ? month.addDays(15) : month.addDays(month.daysInMonth() - 1);
      const auto &type = deadlineTypes_[pick(static_cast<int>(deadlineTypes_.size()))];
      Row r;
      r.date(day(due))
          .id(type.first)
          .id(someClient())
          .idOrNull(chance(90) ? someEmployee().id : 0)
          .text(type.second + QLatin1Char(' ') + italian.monthName(due.month()));
      // Past deadlines are 95% executed, future ones 10%.
      const bool executed = due < today_ ? chance(95) : chance(10);
      if (executed) {
        // Executed on the due day or up to 4 days before, counted from today for deadlines not yet
        // due.
        const QDate done = std::min(due, today_).addDays(-pick(5));
        r.id(someEmployee().id).date(day(done));
        // Verified 1..3 days after execution, for 70% of those done more than a month ago.
        if (done < today_.addMonths(-1) && chance(70))
          r.id(supervisor_).date(day(done.addDays(1 + pick(3))));
        else
          r.null().null();
      } else {
        // Not executed: both the execution pair and the verification pair stay NULL.
        r.null().null().null().null();
      }
      rows.add(r.str());
    }
    rows.flush();
  }

  void addMessages() {
    const int n = scaled(OfficeScaleSize().messages, scale_);
    qint64 next = scalar(db_, QStringLiteral("SELECT MAX(NEWS_ID) FROM NEWS")) + 1;
    Bulk news(db_, QStringLiteral("INSERT INTO NEWS (NEWS_ID,OGGETTO,TESTO,MITTENTE,DESTINATARI,DATA_PUB,"
                                  "NOTIFICA_LETTURA,EMPLOYEE_ID,SHOWALERT)"));
    Bulk readers(db_, QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,LETTO,SHOWALERT)"));
    const qint64 span = start_.daysTo(today_);
    const int staff = static_cast<int>(employees_.size());
    for (int i = 0; i < n; ++i) {
      const QDate sent = start_.addDays(static_cast<qint64>(i) * span / n);
      // The recipient is offset 1..staff-1 from the sender modulo staff, so it differs from the
      // sender whenever there are two or more employees: staff 10, sender 9 and pick 3 give (9 +
      // 4) % 10 = 3.
      const int from = pick(staff);
      QVector<int> to{(from + 1 + pick(staff - 1)) % staff};
      // A second recipient is drawn the same way and kept only when it differs from the first.
      if (chance(30) && staff > 2) {
        const int other = (from + 1 + pick(staff - 1)) % staff;
        if (other != to[0]) to << other;
      }
      QStringList names;
      // DESTINATARI holds the recipients' surnames joined by ';'.
      for (int k : to) names << employees_[k].cognome;
      news.add(Row()
                   .id(next)
                   .text(fromUtf8(kSubjects[pick(std::size(kSubjects))]))
                   .text(fromUtf8(kTexts[pick(std::size(kTexts))]))
                   .id(employees_[from].id)
                   .text(names.join(QLatin1Char(';')))
                   .date(day(sent))
                   .yes(chance(10))
                   .null()
                   .yes(false)
                   .str());
      // Messages older than a week are always read; newer ones half the time.
      const bool old = sent < today_.addDays(-7);
      for (int k : to) readers.add(Row().id(next).id(employees_[k].id).yes(old || chance(50)).yes(false).str());
      ++next;
    }
    news.flush();
    readers.flush();
  }

  DAL::Connection &db_;
  std::mt19937 rng_;
  double scale_, validated_;
  int openActivities_;
  QString busyOperator_;
  QDate today_, start_;
  Days days_;
  qint64 supervisor_ = 0, bigClient_ = 0;
  QVector<Employee> employees_;
  QVector<Item> items_;
  QVector<QPair<qint64, QString>> deadlineTypes_;
  QVector<qint64> contabilita_, periodi_, modelli_, pagamenti_, clients_;
  QVector<QPair<qint64, qint64>> cases_;  // (case, client)
  QVector<Report> reports_;               // billable, of every client but the large one
};

}  // namespace

QString officeScaleBigClient() { return QStringLiteral("Gruppo Industriale Padano Spa"); }

void growToOfficeScale(DAL::Connection &db, const OfficeScale &options) {
  db.installStorageRules();
  db.begin();
  try {
    Generator(db, options).run();
    db.commit();
  } catch (...) {
    db.rollback();
    throw;
  }
}

}  // namespace Schema
