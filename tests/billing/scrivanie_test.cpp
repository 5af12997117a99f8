// Several desks invoicing at once, each a process of its own with its own connection, on the
// office file or on a server: numbers without gaps or repeats, no report in two invoices.

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include "billing/salvataggio.h"
#include "billing/selezione.h"
#include "dal/dal.h"
#include "testdb.h"

namespace {

constexpr int kScrivanie = 4;
constexpr int kFattureCiascuna = 300;

// One desk: invoices one report of the client at a time, as an operator would, taking the next
// number and the candidate list as it finds them and trying again when another desk was quicker.
int scrivania(qint32 cliente, int quale) {
  try {
    int fatte = 0;
    for (int tentativi = 0; fatte < kFattureCiascuna && tentativi < 50 * kFattureCiascuna; ++tentativi) {
      Billing::Selezione s;
      s.cliente = cliente;
      s.tipo = QStringLiteral("Fattura");
      DAL::Recordset lista = DAL::OpenRecordset(Billing::GetBaseRapportiniQuery(s));
      if (lista.RecordCount() == 0) return 3;
      lista.Move((quale * 7 + tentativi) % lista.RecordCount());
      Billing::Documento d;
      d.tipo = QStringLiteral("Fattura");
      d.numero = Billing::GetProgressivo(d.tipo);
      d.data = QDate(2024, 6, 14);
      d.cliente = cliente;
      d.rapportini = {lista.Fields(QStringLiteral("ID")).toInt()};
      d.totaleDocumento = d.totaleImponibile = 100;
      const auto esito = Billing::SalvaDocumento(d);
      if (esito.stato == Billing::EsitoSalvataggio::Salvato) ++fatte;
      else if (esito.stato == Billing::EsitoSalvataggio::Errore) {
        if (esito.errore) fprintf(stderr, "desk %d: %s\n", quale, qPrintable(esito.errore->description));
        return 4;
      }
    }
    return fatte == kFattureCiascuna ? 0 : 5;
  } catch (const DAL::DbError &e) {
    fprintf(stderr, "desk %d: %s\n%s\n", quale, qPrintable(e.description), qPrintable(e.statement));
    return 2;
  } catch (...) {
    return 2;
  }
}

TEST(Scrivanie, QuattroScrivanieFatturanoLoStessoClienteSenzaNumeriDoppiNeRapportiniDoppi) {
  TestDb t;
  t.exec("INSERT INTO CLIENTI (CLIENTI_ID, TIPO_ANAGRAFICA, RAGIONE_SOCIALE, INDIRIZZO, CITTA) "
         "VALUES (1, 'Cliente', 'Alfa Srl', 'Via Roma 1', 'Parma')");
  t.exec("INSERT INTO RAPPORTINI_VOCI (RAPPORTINI_VOCI_ID, DESCRIZIONE, TIPO) VALUES (1, 'Consulenza', 'Prestazione')");
  {
    DAL::Transaction tr;
    auto insert = t.db().prepare(
        "INSERT INTO RAPPORTINI (DATA_CREAZIONE, CLIENTI_ID, RAPPORTINI_VOCI_ID, IMPORTO_FATTURAZIONE, DA_FATTURARE) "
        "VALUES (?, 1, 1, 100, -1)");
    for (int i = 0; i < kScrivanie * kFattureCiascuna + 20; ++i)
      ASSERT_FALSE(insert->exec({QDate(2024, 1, 1).addDays(i % 150)}));
    tr.commit();
  }
  DAL::ChiudiConnessione();  // each desk opens its own

  pid_t figli[kScrivanie];
  for (int k = 0; k < kScrivanie; ++k) {
    figli[k] = fork();
    ASSERT_GE(figli[k], 0);
    if (figli[k] == 0) _exit(scrivania(1, k));
  }
  for (pid_t pid : figli) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "desk crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2 error, 3 nothing left, 4 refused write, 5 too few";
  }

  constexpr int kTotale = kScrivanie * kFattureCiascuna;
  DAL::Recordset n = t.db().query(
      "SELECT COUNT(*), COUNT(DISTINCT NUMERO_DOCUMENTO), MIN(NUMERO_DOCUMENTO), MAX(NUMERO_DOCUMENTO) "
      "FROM FATTURE WHERE TIPO='Fattura'");
  EXPECT_EQ(n.Fields(0).toInt(), kTotale);
  EXPECT_EQ(n.Fields(1).toInt(), kTotale) << "a number used twice";
  EXPECT_EQ(n.Fields(2).toInt(), 1);
  EXPECT_EQ(n.Fields(3).toInt(), kTotale) << "a number skipped";
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM (SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT GROUP BY RAPPORTINO "
                     "HAVING COUNT(*) > 1) AS DOPPI")
                .toInt(),
            0)
      << "a report in two invoices";
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM FATTURE_RAPPORTINI_RT").toInt(), kTotale);
}

}  // namespace
