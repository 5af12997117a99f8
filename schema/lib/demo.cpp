/*
 * Fills a freshly created database with a fictitious office inside one transaction: office data
 * and settings, lookup tables, operators and staff, clients and contacts, billable items, three
 * months of time reports and agenda entries, then hands over to the other demo fillers. A
 * fixed-seed generator makes the random choices repeat on every run. Generated keys are collected
 * in the employees, clients and items vectors in table order, and later steps index into them by
 * position, so the tables below must keep their order. Any failure rolls back every row, the
 * operators included.
 */
#include "demo.h"

#include <QDate>
#include <QStringList>
#include <random>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "dbinit.h"
#include "demo_messages.h"
#include "demo_deadlines.h"
#include "demo_activities.h"
#include "demo_cases.h"
#include "demo_stopwatches.h"
#include "demo_documents.h"
#include "demo_agenda.h"
#include "demo_desktop.h"

namespace Schema {
namespace {

// Order matters: index 0 is the supervisor, whose key later creates activities and verifies time
// reports, and opCosts in addDemoOffice pairs with these entries by position.
const DemoOperator kOperators[] = {
    {"Rossi", "Mario", true},
    {"Bianchi", "Laura", false},
};

struct Employee {
  const char *cognome, *nome;
  double costoOrario;
  // Written straight into DIVISION_ID, matching the keys 1 and 2 that the two DIVISION rows are
  // expected to get in insertion order.
  int division;  // 1 or 2
};
const Employee kStaff[] = {
    {"Verdi", "Giulia", 28.50, 1},
    {"Esposito", "Luca", 22.00, 2},
    {"Ferrari", "Chiara", 19.50, 2},
};

// Twenty clients; client c takes kCities[c % 8] as its seat, so client 9 is in Bergamo.
const char *kClients[] = {"Alfa Costruzioni Srl",
                          "Bar Centrale di Gallo Paolo",
                          "Città Verde Società Cooperativa",
                          "Dolciaria Lombarda Spa",
                          "Edil Nord Snc",
                          "Farmacia San Marco",
                          "Gelateria Il Cono",
                          "Hotel Bellavista Srl",
                          "Idraulica Moretti",
                          "L'Aquila Trasporti Srl",
                          "Mobilificio Conti",
                          "Nuova Tipografia Riva",
                          "Officina Meccanica Sala",
                          "Panificio Fontana",
                          "Quadrifoglio Onlus",
                          "Ristorante Da Nino",
                          "Studio Medico Greco",
                          "Tessuti Marchetti Spa",
                          "Unione Agricola Veneta",
                          "Vetreria Colombo Srl"};
struct City {
  const char *nome, *cap, *provincia;
};
const City kCities[] = {{"Milano", "20121", "MI"}, {"Bergamo", "24121", "BG"}, {"Brescia", "25121", "BS"},
                        {"Monza", "20900", "MB"},  {"Como", "22100", "CO"},    {"Lecco", "23900", "LC"},
                        {"Varese", "21100", "VA"}, {"Pavia", "27100", "PV"}};

// Menu entries the configuration switches off for operators who are not supervisors, so the
// demo shows what menu rights do: Bianchi does not administer passwords or the application
// and does not see the office's analyses of turnover, staff and client profitability.
const char *kVociRiservate[] = {"mnGestione_Password", "ConfApp", "AnalisiFatt", "AnalisiDipendenti",
                                "RenditaClienti"};
const char *kTipologie[] = {"Azienda", "Professionista", "Ente"};

// What a few clients carry beyond their seat: a courtesy title, the person behind the name and
// a shipping address of their own.
struct ClientDetail {
  // Position in the clients vector, which follows this array's order.
  int client;  // index in kClients
  const char *titolo, *cognome, *nome;
  // A nullptr field is written as SQL NULL by textOrNull.
  const char *ragioneSped, *indirizzoSped, *capSped, *cittaSped, *provinciaSped;  // nullptr: none
};
const ClientDetail kClientDetails[] = {
    {1, "Egregio", "Gallo", "Paolo", nullptr, nullptr, nullptr, nullptr, nullptr},
    {3, "Spettabile", nullptr, nullptr, "Dolciaria Lombarda Spa - Magazzino", "Via dell'Industria 8", "20090",
     "Segrate", "MI"},
    {5, "Spettabile", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {8, "Egregio", "Moretti", "Franco", "Idraulica Moretti c/o Magazzino", "Via Milano 41", "24040",
     "Stezzano", "BG"},
    {10, "Egregio", "Conti", "Sergio", "Mobilificio Conti - Showroom", "Corso Italia 5", "20900", "Monza",
     "MB"},
    {16, "Gentile", "Greco", "Anna", nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The address book beyond the clients: people the office calls.
struct Contact {
  const char *cognome, *nome, *telefono1, *telefono2, *cellulare, *fax, *email;
};
const Contact kContacts[] = {
    {"Amato", "Giorgio", "02 8812345", "02 8812346", "335 1234567", "02 8812399",
     "g.amato@notaioamato.example"},
    {"Barbieri", "Elena", "035 221100", "035 221101", "347 2345678", "035 221199",
     "elena.barbieri@banca.example"},
    {"Caruso", "Marco", "030 445566", "030 445567", "338 3456789", "030 445599", "m.caruso@inps.example"},
    {"De Luca", "Francesca", "039 778899", "039 778800", "349 4567890", "039 778898",
     "f.deluca@legale.example"},
    {"Fabbri", "Andrea", "031 334455", "031 334456", "340 5678901", "031 334499",
     "a.fabbri@software.example"},
    {"Lombardi", "Silvia", "0341 556677", "0341 556678", "333 6789012", "0341 556699",
     "s.lombardi@assicura.example"},
    {"Marino", "Roberto", "0332 667788", "0332 667789", "339 7890123", "0332 667799",
     "r.marino@agenziaentrate.example"},
    {"Rinaldi", "Paola", "0382 112233", "0382 112234", "346 8901234", "0382 112299",
     "paola.rinaldi@cciaa.example"},
    {"Villa", "Stefano", "02 9988776", "02 9988775", "348 9012345", "02 9988700",
     "s.villa@tipografia.example"},
};

struct Item {
  const char *descr;
  // Used as CATEGORIE key in insertion order; category 3 also selects the second VAT code.
  int category;         // 1 Contabilità, 2 Consulenza, 3 Spese
  const char *tipo;     // item type
  // "FISSA" bills importo as is, "QTA X IMPORTO" bills a quantity times importo.
  const char *tariffa;  // nullptr = hourly
  double importo;
  const char *um;
  bool ra, cassa;
};
// The first three entries are the hourly ones the time-report generator draws 70% of the time, so
// new items belong after them.
const Item kItems[] = {
    {"Tenuta contabilità ordinaria", 1, "Prestazione", nullptr, 55.00, "ore", true, true},
    {"Tenuta contabilità semplificata", 1, "Prestazione", nullptr, 45.00, "ore", true, true},
    {"Consulenza fiscale", 2, "Prestazione", nullptr, 80.00, "ore", true, true},
    {"Elaborazione cedolini", 1, "Prestazione", "QTA X IMPORTO", 18.50, "cedolino", true, true},
    {"Dichiarazione dei redditi", 2, "Prestazione", "FISSA", 250.00, "pratica", true, true},
    {"Bilancio d'esercizio", 1, "Prestazione", "FISSA", 900.00, "pratica", true, true},
    {"Spese postali", 3, "Spesa", "QTA X IMPORTO", 2.95, "invio", false, false},
    {"Diritti camerali anticipati", 3, "Spesa", "FISSA", 53.00, "pratica", false, false},
    {"Contributo integrativo anticipato", 3, "Fondo", "FISSA", 30.00, "pratica", false, false},
};

// Helpers building SQL literals: q quotes text, d an ISO date, t a time as HH:mm:ss, durata turns
// minutes into a time (90 gives '01:30:00'), num a number with two decimals.
QString q(const QString &s) { return DAL::SqlString(s); }
QString d(const QDate &date) { return q(date.toString(Qt::ISODate)); }
QString t(int h, int m) { return q(QTime(h, m).toString(QStringLiteral("HH:mm:ss"))); }
QString durata(int minutes) { return t(minutes / 60, minutes % 60); }
QString num(double v) { return QString::number(v, 'f', 2); }

// Any error returned by execNative is thrown, so one failed statement aborts the whole demo and
// triggers the rollback.
void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

}  // namespace

// Writes the number of entries to *count and returns the first.
const DemoOperator *demoOperators(int *count) {
  *count = static_cast<int>(std::size(kOperators));
  return kOperators;
}

void addDemoOffice(DAL::Connection &db, const QString &demoPassword, const QString &archivio) {
  // pick(n) yields 0 to n-1 by taking the generator's output modulo n; n must be positive.
  std::mt19937 rng(20061);  // the same office every time
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const QDate today = Clock::today();

  // createOperator sees this open transaction and joins it rather than committing on its own.
  db.begin();
  try {
    run(db,
        QStringLiteral(
            "UPDATE STUDIO SET RAGIONE_SOCIALE='Studio Associato Rossi & Bianchi',"
            "INDIRIZZO='Via Manzoni 12',CAP='20121',CITTA='Milano',PROVINCIA='MI',"
            "TELEFONO='02 7654321',FAX='02 7654322',EMAIL='studio@rossibianchi.example',"
            "PARTITA_IVA='01234567890',Codice_Fiscale='01234567890',Applica_Cassa=-1,"
            "Percentuale_Cassa=4,Applica_Ra=-1,Percentuale_Ra=20,Stampa_Intestazione_Ft=-1,Iva_Per_Cassa=1"));
    // Passwords changed in the demo office stay valid for three months.
    run(db, QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Scadenza_Password','90')"));
    // Each reserved menu entry is stored with value '0' in the application configuration.
    for (const char *voce : kVociRiservate)
      run(db, QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES (%1,'0')")
                  .arg(q(QString::fromUtf8(voce))));
    // Division keys are later used as plain 1 and 2 by employees and time reports.
    run(db, QStringLiteral(
                "INSERT INTO DIVISION (DESCRIZIONE) VALUES ('Contabilità'),('Consulenza del lavoro')"));
    run(db, QStringLiteral(
                "INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Contabilità'),('Consulenza'),('Spese')"));
    // Items of category 3 point to the second code, the others to the first.
    run(db, QStringLiteral("INSERT INTO CODICI_IVA (CODICE,DESCRIZIONE,PERCENTUALE) VALUES "
                           "('22','Aliquota ordinaria',22),('15','Escluso art. 15',0)"));
    run(db, QStringLiteral("INSERT INTO CONDIZIONI_PAGAMENTO (DESCRIZIONE) VALUES "
                           "('Rimessa diretta'),('Bonifico 30 giorni'),('Ri.Ba. 60 giorni')"));
    run(db, QStringLiteral("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Affitto ufficio',18000),"
                           "('Utenze',3600),('Software e licenze',2400)"));
    run(db, QStringLiteral("INSERT INTO SALE_RIUNIONI (DESCRIZIONE,POSTI_DISPONIBILI) VALUES "
                           "('Sala Grande',10),('Saletta Clienti',4)"));

    // Employees: the demo operators first, then the rest of the staff.
    QVector<int> employees;
    QVector<double> costs;
    int n = 0;
    // Operators go first, so employees[0] is the supervisor and employees[1] the second operator.
    const DemoOperator *ops = demoOperators(&n);
    // Parallel to kOperators, two entries for its two operators.
    const double opCosts[] = {45.00, 32.00};
    for (int i = 0; i < n; ++i) {
      const qint32 id = createOperator(db, QString::fromUtf8(ops[i].cognome), QString::fromUtf8(ops[i].nome),
                                       demoPassword, ops[i].supervisor, false);
      run(db,
          QStringLiteral("UPDATE EMPLOYEE SET COSTO_ORARIO=%1,DIVISION_ID=%2,EMAIL=%3 WHERE EMPLOYEE_ID=%4")
              .arg(num(opCosts[i]))
              .arg(i + 1)
              .arg(q(
                  QStringLiteral("%1@rossibianchi.example").arg(QString::fromUtf8(ops[i].cognome).toLower())))
              .arg(id));
      employees << id;
      costs << opCosts[i];
    }
    // Staff take positions 2 to 4 in employees and costs, which stay parallel.
    for (const Employee &e : kStaff) {
      run(db,
          QStringLiteral("INSERT INTO EMPLOYEE (NOME,COGNOME,COSTO_ORARIO,Supervisore,AGENDA_PUBBLICA,STATO,"
                         "DIVISION_ID,EMAIL) VALUES (%1,%2,%3,0,-1,-1,%4,%5)")
              .arg(q(QString::fromUtf8(e.nome)), q(QString::fromUtf8(e.cognome)), num(e.costoOrario))
              .arg(e.division)
              .arg(q(QStringLiteral("%1@rossibianchi.example").arg(QString::fromUtf8(e.cognome).toLower()))));
      // lastInsertId is taken right after each insert, before the next statement.
      employees << static_cast<int>(db.lastInsertId());
      costs << e.costoOrario;
    }

    // Clients: commercial types, and a yearly flat fee for every other one.
    for (int k = 0; k < static_cast<int>(std::size(kTipologie)); ++k)
      run(db,
          QStringLiteral("INSERT INTO LOOKUP_ITEM (LOOKUP_ID,VALORE,STATO,ORDINAMENTO) VALUES "
                         "((SELECT LOOKUP_ID FROM LOOKUP WHERE NOME_ELENCO='Clienti_Tipologia_Commerciale'),"
                         "%1,-1,%2)")
              .arg(q(QString::fromUtf8(kTipologie[k])))
              .arg(k + 1));
    // Keys of the twenty clients, in kClients order.
    QVector<int> clients;
    int c = 0;
    for (const char *name : kClients) {
      // Client c takes kCities[c % 8], so the eight cities repeat from the ninth client on.
      const City &city = kCities[c % std::size(kCities)];
      // Values derived from c: for c = 1 the VAT number is 0 followed by 4567890100 + 7919, i.e.
      // 04567898019, and the phone is "03 401371". Clients 0, 5, 10 and 15 exclude withholding,
      // payment condition cycles 1 to 3, and even clients get a flat fee of 1200 + 300 × (c % 4):
      // 1200 for c = 0, 1800 for c = 2.
      run(db, QStringLiteral(
                  "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,PARTITA_IVA,INDIRIZZO,CAP,CITTA,"
                  "PROVINCIA,TELEFONO1,EMAIL,STATO,ESCLUDI_IVA,ESCLUDI_RA,CONDIZIONE_PAGAMENTO,"
                  "TIPOLOGIA_COMMERCIALE,FORFAIT) "
                  "VALUES ('Cliente',%1,%2,%3,%4,%5,%6,%7,%8,-1,0,%9,%10,%11,%12)")
                  .arg(q(QString::fromUtf8(name)), q(QStringLiteral("0%1").arg(4567890100LL + c * 7919)),
                       q(QStringLiteral("Via Roma %1").arg(c * 3 + 1)), q(QString::fromUtf8(city.cap)),
                       q(QString::fromUtf8(city.nome)), q(QString::fromUtf8(city.provincia)),
                       q(QStringLiteral("0%1 %2").arg(2 + c % 7).arg(400000 + c * 1371)),
                       q(QStringLiteral("info%1@cliente.example").arg(c + 1)))
                  .arg(c % 5 == 0 ? -1 : 0)
                  .arg(1 + c % 3)
                  .arg(q(QString::fromUtf8(kTipologie[c % std::size(kTipologie)])),
                       c % 2 == 0 ? num(1200 + 300 * (c % 4)) : QStringLiteral("NULL")));
      // Only customers enter this vector; contacts inserted below do not.
      clients << static_cast<int>(db.lastInsertId());
      ++c;
    }
    // Quotes a text or gives NULL for nullptr; also used later for appointment descriptions.
    const auto textOrNull = [](const char *s) {
      return s ? q(QString::fromUtf8(s)) : QStringLiteral("NULL");
    };
    // Runs after all clients exist, updating the one at position x.client.
    for (const ClientDetail &x : kClientDetails) {
      run(db,
          QStringLiteral("UPDATE CLIENTI SET TITOLO=%1,COGNOME=%2,NOME=%3,RAGIONE_SOCIALE_SPED=%4,"
                         "INDIRIZZO_SPED=%5,CAP_SPED=%6,CITTA_SPED=%7,PROVINCIA_SPED=%8 WHERE CLIENTI_ID=%9")
              .arg(textOrNull(x.titolo), textOrNull(x.cognome), textOrNull(x.nome), textOrNull(x.ragioneSped),
                   textOrNull(x.indirizzoSped), textOrNull(x.capSped), textOrNull(x.cittaSped),
                   textOrNull(x.provinciaSped))
              .arg(clients[x.client]));
    }
    // Contacts share the CLIENTI table as 'Contatto', with "surname name" as company name; they
    // stay out of clients, so no report or activity is charged to them.
    for (const Contact &p : kContacts) {
      const QString cognome = QString::fromUtf8(p.cognome), nome = QString::fromUtf8(p.nome);
      run(db, QStringLiteral(
                  "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,COGNOME,NOME,TELEFONO1,Telefono2,"
                  "Cellulare,FAX,EMAIL,STATO) VALUES ('Contatto',%1,%2,%3,%4,%5,%6,%7,%8,-1)")
                  .arg(q(cognome + QLatin1Char(' ') + nome), q(cognome), q(nome),
                       q(QString::fromUtf8(p.telefono1)), q(QString::fromUtf8(p.telefono2)),
                       q(QString::fromUtf8(p.cellulare)), q(QString::fromUtf8(p.fax)),
                       q(QString::fromUtf8(p.email))));
    }

    // Service and expense items.
    QVector<int> items;
    // Inserted in kItems order so that items[i] is the key of kItems[i].
    for (const Item &it : kItems) {
      run(db,
          QStringLiteral(
              "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,CATEGORIE_ID,CODICE_IVA,TIPO,TIPO_TARIFFA,IMPORTO,UM,"
              "IMPONIBILE_RA,IMPONIBILE_CASSA,ABILITATO) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,-1)")
              .arg(q(QString::fromUtf8(it.descr)))
              .arg(it.category)
              .arg(it.category == 3 ? 2 : 1)
              .arg(q(QString::fromUtf8(it.tipo)),
                   it.tariffa ? q(QString::fromUtf8(it.tariffa)) : QStringLiteral("NULL"), num(it.importo),
                   q(QString::fromUtf8(it.um)), it.ra ? QStringLiteral("-1") : QStringLiteral("0"),
                   it.cassa ? QStringLiteral("-1") : QStringLiteral("0")));
      // The random index i used for kItems also addresses items, relying on equal order.
      items << static_cast<int>(db.lastInsertId());
    }

    // A few hundred time reports over the last three months, on working days.
    const QDate from = today.addMonths(-3);
    // Every day from three months ago through today, both ends included.
    for (QDate day = from; day <= today; day = day.addDays(1)) {
      // Saturdays and Sundays (dayOfWeek 6 and 7) get no reports.
      if (day.dayOfWeek() > 5) continue;
      for (int e = 0; e < employees.size(); ++e) {
        // Roughly one employee-day in three is skipped; the others get one or two reports.
        if (pick(3) == 0) continue;
        const int reports = 1 + pick(2);
        for (int r = 0; r < reports; ++r) {
          // Seven times in ten one of the hourly items 0–2, otherwise one of items 3–8 through 3 +
          // pick(6).
          const int i = pick(10) < 7 ? pick(3) : 3 + pick(static_cast<int>(items.size()) - 3);
          const Item &it = kItems[i];
          // Between 15 and 180 minutes, in steps of 15.
          const int minutes = 15 * (1 + pick(12));
          // Whole hours by integer division plus the remainder as a rounded fraction: 75 minutes
          // gives 1 + 0.25 = 1.25.
          const double hours = minutes / 60 + std::round((minutes % 60) / 60.0 * 100) / 100;
          // qty stays 0 unless the item is priced by quantity, and 0 is written as NULL.
          double qty = 0, billed;
          // Hourly items bill hours × rate: 1.25 hours of Tenuta contabilità ordinaria at 55.00
          // give 68.75.
          if (!it.tariffa)
            billed = Money::round2(hours * it.importo);
          else if (QLatin1String(it.tariffa) == QLatin1String("FISSA"))
            billed = it.importo;
          else {
            // Quantity items bill qty × amount: 3 cedolini at 18.50 give 55.50.
            qty = 1 + pick(12);
            billed = Money::round2(qty * it.importo);
          }
          // costs is parallel to employees, so costs[e] is this employee's hourly cost.
          const double cost = Money::round2(hours * costs[e]);
          // Reports older than two weeks are marked as verified by the supervisor employees[0].
          const bool checked = day < today.addDays(-14);
          // Employees 0 and 2 (Rossi and Verdi) belong to division 1, the rest to 2, matching
          // their DIVISION_ID; IMPORTO holds the cost and IMPORTO_FATTURAZIONE the billed amount.
          run(db, QStringLiteral(
                      "INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,DIVISION_ID,CLIENTI_ID,"
                      "RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,QUANTITA,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,"
                      "NOTE_ESTESE,VERIFICATO_DA,CREATO_DA_PARCELLAZIONE) VALUES "
                      "(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12,0)")
                      .arg(d(day))
                      .arg(employees[e])
                      .arg(e == 0 || e == 2 ? 1 : 2)
                      .arg(clients[pick(static_cast<int>(clients.size()))])
                      .arg(items[i])
                      .arg(t(minutes / 60, minutes % 60), qty > 0 ? num(qty) : QStringLiteral("NULL"),
                           num(cost), num(billed), QStringLiteral("-1"), QStringLiteral("NULL"),
                           checked ? QString::number(employees[0]) : QStringLiteral("NULL")));
        }
      }
    }

    // The agenda: some activities around today, and a couple of phone calls.
    const char *titles[] = {"Incontro per bilancio", "Verifica F24",       "Chiusura IVA trimestrale",
                            "Predisposizione 730",   "Revisione cedolini", "Riunione di studio"};
    // Past days draw pick(2) * 2, index 0 or 2, so they are only Pianificata or Eseguita; future
    // days may take any of the five states.
    const char *states[] = {"Pianificata", "In Corso", "Eseguita", "Pianificata", "Sospesa"};
    // Forty entries planned from ten days ago to fourteen days ahead; every eighth (k = 7, 15, …)
    // is a call with no time or estimate, and every fifth gets room 1.
    for (int k = 0; k < 40; ++k) {
      const QDate day = today.addDays(-10 + pick(25));
      const int e = pick(static_cast<int>(employees.size()));
      const bool call = k % 8 == 7;
      run(db,
          QStringLiteral(
              "INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,DATA_CREAZIONE,CREATA_DA,EMPLOYEE_ID,DATA_PIANIFICATA,"
              "ORA_PIANIFICATA,TEMPO_STIMATO,CLIENTI_ID,SHOWALERT,AVVISO,DOWNLOAD,SALE_RIUNIONI_ID) "
              "VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,0,0,0,%11)")
              .arg(q(call ? QStringLiteral("Richiamare il cliente") : QString::fromUtf8(titles[pick(6)])),
                   q(call ? QStringLiteral("Telefonata") : QStringLiteral("Appuntamento")),
                   q(QString::fromUtf8(day < today ? states[pick(2) * 2] : states[pick(5)])),
                   d(day.addDays(-3)))
              .arg(employees[0])
              .arg(employees[e])
              .arg(d(day), call ? QStringLiteral("NULL") : t(9 + pick(8), 30 * pick(2)),
                   call ? QStringLiteral("NULL") : durata(30 * (1 + pick(4))))
              .arg(clients[pick(static_cast<int>(clients.size()))])
              .arg(k % 5 == 0 ? QStringLiteral("1") : QStringLiteral("NULL")));
    }
    // Appointments the demo operators changed since their last export to the calendar.
    const struct {
      // Offsets in days from today, time of day, title and optional description.
      int days, hour, minute;
      const char *titolo, *descrizione;
    } flagged[] = {
        {1, 9, 30, "Incontro per bilancio", "Portare il bilancio di verifica al 30/09."},
        {2, 15, 0, "Visita cliente", "Firma del mandato; verificare i documenti d'identità."},
        {4, 11, 0, "Predisposizione 730", nullptr},
    };
    // Counts inserted rows so each gets client (n2 × 7) % 20: 0, 7, 14, 1, 8, 15.
    int n2 = 0;
    // Each appointment is inserted once per operator, created by and assigned to that operator,
    // the second one day later; DOWNLOAD is -1.
    for (const auto &f : flagged) {
      for (int op = 0; op < n; ++op) {
        run(db, QStringLiteral(
                    "INSERT INTO ACTIVITY (TITOLO,DESCRIZIONE_ESTESA,TIPO,STATO,DATA_CREAZIONE,"
                    "CREATA_DA,EMPLOYEE_ID,DATA_PIANIFICATA,ORA_PIANIFICATA,TEMPO_STIMATO,CLIENTI_ID,"
                    "SHOWALERT,AVVISO,DOWNLOAD) VALUES (%1,%2,'Appuntamento','Pianificata',%3,%4,%5,%6,"
                    "%7,%8,%9,0,0,-1)")
                    .arg(q(QString::fromUtf8(f.titolo)), textOrNull(f.descrizione), d(today))
                    .arg(employees[op])
                    .arg(employees[op])
                    .arg(d(today.addDays(f.days + op)), t(f.hour, f.minute), durata(60))
                    .arg(clients[(n2 * 7) % clients.size()]));
        ++n2;
      }
    }
    // The remaining fillers run in this transaction after the rows above exist; addDemoActivities
    // updates activities inserted here by title.
    addDemoTimereports(db);
    addDemoMessages(db);
    addDemoDeadlines(db, today, employees, clients);
    addDemoActivities(db);
    addDemoCases(db);
    addDemoStopwatches(db);
    addDemoDocuments(db, archivio);
    addDemoAgenda(db, employees, n);
    addDemoDesktop(db);
    db.commit();
  } catch (...) {
    // Undoes everything done since begin, including the operators created through createOperator.
    db.rollback();
    throw;
  }
}

}  // namespace Schema
