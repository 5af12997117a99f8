/*
 * Adds a short list of demo time reports, mostly for today. Each entry in kReports is matched by
 * name to its operator, service item and client, and is skipped when any of them is missing. Price
 * and cost come from the Timereports pricing helpers, using the item's tariff type. Rossi's
 * employee id is looked up once and recorded as the verifier of validated entries.
 */
#include <QDate>
#include <QTime>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"
#include "demo.h"
#include "timereports/pricing.h"

namespace Schema {
namespace {

// A demo operator's day: the time-report list opens on today's own reports.
struct Report {
  const char *cognome;  // the operator
  int daysAgo;
  const char *cliente, *voce;
  int ore, minuti;
  // Passed to pricing only when the item's tariff is Quantita; otherwise QUANTITA is NULL.
  double quantita;  // 0: none
  const char *note;
  bool validato;  // by the supervisor
};
const Report kReports[] = {
    {"Rossi", 0, "Alfa Costruzioni Srl", "Consulenza fiscale", 1, 10, 0, "Rateizzazione avviso bonario",
     false},
    {"Rossi", 0, "Hotel Bellavista Srl", "Dichiarazione dei redditi", 0, 45, 0, "Modello Redditi SC", false},
    {"Rossi", 0, "Dolciaria Lombarda Spa", "Elaborazione cedolini", 1, 30, 12, "Cedolini del mese", false},
    {"Bianchi", 0, "Bar Centrale di Gallo Paolo", "Tenuta contabilità semplificata", 2, 10, 0,
     "Registrazione fatture acquisti", false},
    {"Bianchi", 0, "Farmacia San Marco", "Spese postali", 0, 15, 3, "Raccomandate ai fornitori", false},
    {"Bianchi", 0, "Edil Nord Snc", "Tenuta contabilità ordinaria", 0, 50, 0, "Liquidazione IVA", false},
    {"Rossi", 1, "Mobilificio Conti", "Consulenza fiscale", 0, 40, 0, "Telefonata sul credito d'imposta",
     false},
    {"Bianchi", 1, "Gelateria Il Cono", "Tenuta contabilità semplificata", 1, 20, 0, "Prima nota", false},
    {"Bianchi", 3, "Panificio Fontana", "Tenuta contabilità ordinaria", 3, 0, 0, "Chiusura trimestre", true},
};

// Returns the first column of the first row, or a null QVariant when there are no rows.
QVariant first(DAL::Connection &db, const QString &sql) {
  const DAL::Recordset rs = db.query(sql);
  return rs.Eof() ? QVariant() : rs.Fields(0);
}

}  // namespace

void addDemoTimereports(DAL::Connection &db) {
  const QDate today = Clock::today();
  const QVariant supervisore =
      first(db, QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE COGNOME='Rossi'"));
  for (const Report &r : kReports) {
    const DAL::Recordset op =
        db.query(QStringLiteral("SELECT EMPLOYEE_ID,COSTO_ORARIO,DIVISION_ID FROM EMPLOYEE WHERE COGNOME=") +
                 DAL::SqlString(QString::fromUtf8(r.cognome)));
    const DAL::Recordset voce = db.query(
        QStringLiteral(
            "SELECT RAPPORTINI_VOCI_ID,IMPORTO,TIPO_TARIFFA FROM RAPPORTINI_VOCI WHERE DESCRIZIONE=") +
        DAL::SqlString(QString::fromUtf8(r.voce)));
    const QVariant cliente =
        first(db, QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE=") +
                      DAL::SqlString(QString::fromUtf8(r.cliente)));
    // One missing operator, item or client skips only this report.
    if (op.Eof() || voce.Eof() || cliente.isNull()) continue;
    const QTime tempo(r.ore, r.minuti);
    // The tariff type decides whether pricing uses the quantity or only the time.
    const auto tariffa = Timereports::tariffaOf(voce.Fields(2).toString());
    const bool conQuantita = tariffa == Timereports::Tariffa::Quantita;
    const double prezzo = Timereports::prezzo(tariffa, voce.Fields(1).toDouble(), tempo,
                                              conQuantita ? std::optional<double>(r.quantita) : std::nullopt);
    // The cost is worked out from the time spent and the operator's hourly cost; the price comes
    // from the item's IMPORTO.
    const double costo = Timereports::costo(tempo, op.Fields(1).toDouble());
    // IMPORTO gets the cost and IMPORTO_FATTURAZIONE the price. DA_FATTURARE is -1. After %1 to
    // %5, one arg call fills %6 to %11.
    if (auto e = db.exec(
            QStringLiteral(
                "INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,DIVISION_ID,CLIENTI_ID,"
                "RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,QUANTITA,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,"
                "NOTE_ESTESE,VERIFICATO_DA,CREATO_DA_PARCELLAZIONE) VALUES "
                "(%1,%2,%3,%4,%5,%6,%7,%8,%9,-1,%10,%11,0)")
                .arg(DAL::SqlDate(today.addDays(-r.daysAgo)))
                .arg(op.Fields(0).toInt())
                .arg(DAL::SqlValue(op.Fields(2)))
                .arg(cliente.toInt())
                .arg(voce.Fields(0).toInt())
                .arg(DAL::SqlTime(tempo), conQuantita ? DAL::SqlValue(r.quantita) : QStringLiteral("NULL"),
                     DAL::SqlValue(costo), DAL::SqlValue(prezzo), DAL::SqlString(QString::fromUtf8(r.note)),
                     r.validato ? DAL::SqlValue(supervisore) : QStringLiteral("NULL"))))
      throw *e;
  }
}

}  // namespace Schema
