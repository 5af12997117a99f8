/*
 * Drives the monthly deadline grid of Analisi_Scadenze the way a user does. The fixture inserts
 * clients and deadlines, then the window is opened and its month combo, year box and Refresh
 * button are set before DG is read. Row 0 holds the header "Clienti", and each later row holds one
 * client with deadlines in the chosen month. Column 0 is the client and each further column is one
 * deadline in date order, whose id is read back with idAt. The fixture fixes today at 10 March
 * 2024, which is why a freshly opened window shows March 2024.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "controls/help.h"
#include "deadlines/analisiscadenze.h"
#include "deadlines_fixture.h"

namespace {

// All deadlines in these tests share the single type iva created in SetUp.
class AnalisiTest : public DeadlinesTest {
 protected:
  void SetUp() override {
    DeadlinesTest::SetUp();
    iva = tipo("Dichiarazione IVA");
  }
  // The grid for a month and a year, as the user asks for it.
  void mostra(Analisi_Scadenze *w, int mese, const QString &anno) {
    // The combo keeps the month number as item data (March is 3), so findData turns 1–12 into the
    // combo index. Refresh is clicked last so the grid is built from both new values.
    w->Mese->setCurrentIndex(w->Mese->findData(mese));
    w->Anno->setText(anno);
    w->Refresh->click();
  }
  // Starts at row 1 to skip the header. Returns -1 when no row carries the name, which the
  // callers' ASSERT_GT(..., 0) rejects.
  static int rigaDi(const QTableWidget *dg, const QString &nome) {
    for (int r = 1; r < dg->rowCount(); ++r)
      if (dg->item(r, 0) && dg->item(r, 0)->text() == nome) return r;
    return -1;
  }
  // An absent item yields an empty string instead of a null dereference, so an empty cell compares
  // equal to "".
  static QString testo(const QTableWidget *dg, int r, int c) {
    return dg->item(r, c) ? dg->item(r, c)->text() : QString();
  }
  // An absent item likewise yields an invalid QColor, which never equals an expected colour.
  static QColor colore(const QTableWidget *dg, int r, int c) {
    return dg->item(r, c) ? dg->item(r, c)->background().color() : QColor();
  }
  qint32 iva = 0;
};

TEST_F(AnalisiTest, TheMonthGridHasARowPerClientAndACellPerDeadlineInDateOrder) {
  const qint32 tre = cliente("Tre Scadenze"), una = cliente("Una Scadenza"),
               cinque = cliente("Cinque Scadenze");
  cliente("Nessuna Scadenza");
  // Days go in out of order (20, 2, 11), so the expected 2, 11, 20 can only come from the grid
  // sorting by date.
  for (int d : {20, 2, 11}) scadenza(tre, iva, QDate(2024, 3, d), QString("Tre %1").arg(d));
  const qint32 dichiarazione = scadenza(una, iva, QDate(2024, 3, 16), "Dichiarazione IVA");
  // Cinque has five March deadlines, the most of any client, so the grid gets 1 + 5 = 6 columns.
  // Nessuna has none and gets no row, which gives 1 header + 3 clients = 4 rows. Una's April and
  // 2023 deadlines must stay out.
  for (int d = 1; d <= 5; ++d) scadenza(cinque, iva, QDate(2024, 3, d + 20), QString("Cinque %1").arg(d));
  scadenza(una, iva, QDate(2024, 4, 16), "Aprile");  // another month
  scadenza(una, iva, QDate(2023, 3, 16), "Un anno prima");

  auto *w = open<Analisi_Scadenze>("Analisi_Scadenze");
  EXPECT_EQ(w->Anno->text(), "2024");
  ASSERT_EQ(w->Mese->count(), 12);
  EXPECT_EQ(w->Mese->itemText(0), "Gennaio");
  EXPECT_EQ(w->Mese->currentData().toInt(), 3);
  EXPECT_EQ(w->TabStrip->tabText(0), "Scadenze");
  EXPECT_EQ(w->TabStrip->tabToolTip(0), "Mostra le scadenze nel mese");

  QTableWidget *dg = w->DG;
  ASSERT_EQ(dg->rowCount(), 4);
  ASSERT_EQ(dg->columnCount(), 6);
  EXPECT_EQ(testo(dg, 0, 0), "Clienti");
  const int rUna = rigaDi(dg, "Una Scadenza"), rTre = rigaDi(dg, "Tre Scadenze");
  ASSERT_GT(rUna, 0);
  ASSERT_GT(rTre, 0);
  // The cell shows the first ten characters of the description ("Dichiarazi") followed by
  // day/month. "Tre 20" is shorter and stays whole.
  EXPECT_EQ(testo(dg, rUna, 1), "Dichiarazi(16/3)");
  EXPECT_EQ(w->idAt(rUna, 1), dichiarazione);
  // Una has a single deadline, so its columns 2 to 5 are empty and idAt gives 0 there.
  for (int c = 2; c <= 5; ++c) {
    EXPECT_EQ(testo(dg, rUna, c), "") << c;
    EXPECT_EQ(w->idAt(rUna, c), 0) << c;
  }
  EXPECT_EQ((QStringList{testo(dg, rTre, 1), testo(dg, rTre, 2), testo(dg, rTre, 3)}),
            (QStringList{"Tre 2(2/3)", "Tre 11(11/3)", "Tre 20(20/3)"}));
  // Columns widen to their texts; the client column keeps its own width.
  EXPECT_GE(dg->columnWidth(1), 16 * 8);

  // A month without deadlines: only the header cell.
  mostra(w, 2, "2024");
  // February 2024 has no deadlines, so only the header row and the client column remain.
  EXPECT_EQ(dg->rowCount(), 1);
  EXPECT_EQ(dg->columnCount(), 1);
  EXPECT_EQ(testo(dg, 0, 0), "Clienti");

  // The client classification keeps the rows to such clients; the columns still follow the
  // busiest client of the month.
  const qint32 ordinaria = insert("INSERT INTO TIPI_CONTABILITA (DESCRIZIONE) VALUES ('Ordinaria')");
  db.exec(QString("UPDATE CLIENTI SET TIPO_CONTABILITA=%1 WHERE CLIENTI_ID=%2").arg(ordinaria).arg(una));
  // The filter is set on the control and takes effect at the Refresh inside mostra.
  w->Tipo_Contabilita->SetValue(ordinaria);
  mostra(w, 3, "2024");
  // Two rows: the header plus Una, the only Ordinaria client. Six columns, because Cinque's five
  // March deadlines still count.
  EXPECT_EQ(dg->rowCount(), 2);
  EXPECT_EQ(dg->columnCount(), 6);
  EXPECT_EQ(testo(dg, 1, 0), "Una Scadenza");
  EXPECT_EQ(boxes.count(), 0);
}

// The month's deadlines are read in one statement for every client: on a mixed office each row
// holds what that client's own statement gives, days shared by several deadlines included.
TEST_F(AnalisiTest, EachClientsRowHoldsWhatItsOwnStatementGives) {
  QList<qint32> clienti;
  // Names are zero-padded (Cliente 00 to Cliente 11) and all distinct, so a row's name maps back
  // to exactly one client.
  for (int c = 0; c < 12; ++c) clienti << cliente(QString("Cliente %1").arg(c, 2, 10, QChar('0')));
  const QStringList responsabili{"NULL", QString::number(collega)};
  quint32 seme = 11;
  // A linear congruential generator with a fixed seed, so the 150 deadlines come out the same on
  // every run. The upper bits (seme >> 16) are reduced modulo n into 0..n-1.
  const auto prossimo = [&seme](int n) {
    seme = seme * 1103515245u + 12345u;
    return static_cast<int>((seme >> 16) % n);
  };
  // Months 2–4 and days 1–5 only, so with 150 deadlines over 12 clients many share a day. The
  // responsible is NULL or collega, picked at random.
  for (int i = 0; i < 150; ++i)
    scadenza(clienti[prossimo(clienti.size())], iva, QDate(2024, 2 + prossimo(3), 1 + prossimo(5)),
             QString("S%1").arg(i), "NULL", "NULL", "NULL", "NULL", responsabili[prossimo(2)]);

  auto *w = open<Analisi_Scadenze>("Analisi_Scadenze");
  QTableWidget *dg = w->DG;
  const struct {
    int mese;
    qint32 responsabile;
  } casi[] = {{3, 0}, {2, 0}, {4, collega}};
  for (const auto &k : casi) {
    SCOPED_TRACE(k.mese);
    // Set on every case, 0 included, because the filter stays on the window from one case to the
    // next.
    w->Responsabile->SetValue(k.responsabile);
    mostra(w, k.mese, "2024");
    ASSERT_GT(dg->rowCount(), 5);
    for (int r = 1; r < dg->rowCount(); ++r) {
      // Finds the client id from the row's name, which works because every name is unique.
      const qint32 id = db.scalar(QString("SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE='%1'")
                                      .arg(testo(dg, r, 0))).toInt();
      // Half-open month range with zero-padded months. For mese 4 this gives DATA>='2024-04-01'
      // AND DATA<'2024-05-01'.
      QString sql = QString("SELECT SCADENZE_ID FROM SCADENZE WHERE DATA>='2024-%1-01' AND DATA<'2024-%2-01' "
                            "AND CLIENTE=%3")
                        .arg(k.mese, 2, 10, QChar('0'))
                        .arg(k.mese + 1, 2, 10, QChar('0'))
                        .arg(id);
      if (k.responsabile) sql += QString(" AND RESPONSABILE=%1").arg(k.responsabile);
      QList<qint32> attesi;
      for (DAL::Recordset rs = db.db().queryNative(sql + " ORDER BY DATA"); !rs.Eof(); rs.MoveNext())
        attesi << rs.Fields(0).toInt();
      QList<qint32> celle;
      // Only non-zero ids are collected, so the empty cells after a client's last deadline drop
      // out.
      for (int c = 1; c < dg->columnCount(); ++c)
        if (w->idAt(r, c)) celle << w->idAt(r, c);
      EXPECT_EQ(celle, attesi) << testo(dg, r, 0).toStdString();
      // A client gets a row only when it has deadlines in the month, so its own statement must
      // return something.
      EXPECT_FALSE(attesi.isEmpty());
    }
  }
  EXPECT_EQ(boxes.count(), 0);
}

// The column count is the largest number of deadlines one client has in the month, as the count
// by client answers it: deadlines of no client, or of a client no longer listed, are such a group
// too, though no row shows them.
TEST_F(AnalisiTest, TheColumnsFollowTheLargestGroupOfTheMonthWhateverItsRows) {
  // March: Alfa 2, Beta 1. April: Alfa 1 plus three deadlines with no client. May: Beta 1 plus
  // four for client 9999, which is not in CLIENTI. June: none.
  const qint32 a = cliente("Alfa"), b = cliente("Beta");
  for (int d : {3, 9}) scadenza(a, iva, QDate(2024, 3, d), "Alfa");
  scadenza(b, iva, QDate(2024, 3, 5), "Beta");
  scadenza(a, iva, QDate(2024, 4, 2), "Alfa");
  for (int d : {1, 2, 3}) {
    const qint32 id = scadenza(a, iva, QDate(2024, 4, 10 + d), "Nessuno");
    // scadenza always writes a numeric client, so CLIENTE is cleared afterwards.
    db.exec(QString("UPDATE SCADENZE SET CLIENTE=NULL WHERE SCADENZE_ID=%1").arg(id));
  }
  scadenza(b, iva, QDate(2024, 5, 2), "Beta");
  for (int d : {1, 2, 3, 4}) scadenza(9999, iva, QDate(2024, 5, 10 + d), "Sparito");

  auto *w = open<Analisi_Scadenze>("Analisi_Scadenze");
  const struct {
    int mese;
    int righe, colonne;
  } casi[] = {{3, 3, 3}, {4, 2, 4}, {5, 2, 5}, {6, 1, 1}};
  for (const auto &k : casi) {
    SCOPED_TRACE(k.mese);
    mostra(w, k.mese, "2024");
    EXPECT_EQ(w->DG->rowCount(), k.righe);
    EXPECT_EQ(w->DG->columnCount(), k.colonne);
    // The count query run with the window's own where clause gives the largest group, plus 1 for
    // the client column.
    EXPECT_EQ(w->DG->columnCount(), w->GetMaxScadenze(*w->WhereClauseScadenze()) + 1);
  }
  // The listed client's own cells stay its own.
  mostra(w, 4, "2024");
  EXPECT_EQ(testo(w->DG, 1, 0), "Alfa");
  EXPECT_EQ(testo(w->DG, 1, 1), "Alfa(2/4)");
  // Alfa's single April deadline fills column 1 only. Column 2 stays empty although the grid has
  // four columns.
  EXPECT_EQ(w->idAt(1, 2), 0);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AnalisiTest, CellsAreColouredByStateAndLatenessAndATwoDigitYearIsCompleted) {
  const qint32 c = cliente("Colori Srl");
  // Today is 10 March 2024. An open deadline due later is yellow, and one due today or earlier is
  // light red. An executed one is green though due on the 20th, and a verified one is light blue
  // though its date is past.
  const struct {
    const char *caso;
    QDate data;
    QString eseguitaDa, eseguitaIl, verificataDa, verificataIl;
    QColor atteso;
  } cases[] = {
      {"aperta, scade domani", QDate(2024, 3, 11), "NULL", "NULL", "NULL", "NULL", QColor(255, 255, 0)},
      {"aperta, scade oggi", QDate(2024, 3, 10), "NULL", "NULL", "NULL", "NULL", QColor(255, 128, 128)},
      {"aperta, scaduta", QDate(2024, 3, 2), "NULL", "NULL", "NULL", "NULL", QColor(255, 128, 128)},
      {"eseguita", QDate(2024, 3, 20), QString::number(dipendente), "'2024-03-09'", "NULL", "NULL",
       QColor(0, 192, 0)},
      {"verificata, scaduta", QDate(2024, 3, 1), QString::number(dipendente), "'2024-03-01'",
       QString::number(supervisore), "'2024-03-02'", QColor(128, 128, 255)},
  };
  // Expected colours are keyed by id because the grid orders cells by date (1, 2, 10, 11, 20
  // March), not by the order of this table.
  QHash<qint32, QColor> attesi;
  for (const auto &k : cases)
    attesi.insert(
        scadenza(c, iva, k.data, k.caso, k.eseguitaDa, k.eseguitaIl, k.verificataDa, k.verificataIl),
        k.atteso);
  auto *w = open<Analisi_Scadenze>("Analisi_Scadenze");
  // Five deadlines for one client give 1 + 5 columns.
  ASSERT_EQ(w->DG->columnCount(), 6);
  for (int col = 1; col <= 5; ++col) {
    SCOPED_TRACE(testo(w->DG, 1, col).toStdString());
    EXPECT_EQ(colore(w->DG, 1, col), attesi.value(w->idAt(1, col)));
  }

  // "06" is 2006.
  scadenza(c, iva, QDate(2006, 3, 16), "Anno 2006");
  // The year "06" is completed to 2006, so the 2006 deadline appears in row 1, the only client's
  // row.
  mostra(w, 3, "06");
  ASSERT_EQ(w->DG->rowCount(), 2);
  EXPECT_EQ(testo(w->DG, 1, 1), "Anno 2006(16/3)");
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AnalisiTest, AYearThatIsNoYearIsRefusedOnLeavingTheBox) {
  auto *w = open<Analisi_Scadenze>("Analisi_Scadenze");
  for (const char *anno : {"abc", ""}) {
    SCOPED_TRACE(anno);
    w->Anno->setText(anno);
    // The box is announced before focus leaves the year box, since leaving it is what runs the
    // check.
    boxExpected();
    moveFocus(w->Anno, w->Mese);
    expectBox("Anno non valido", "Errore Immissione Anno");
    // Focus is pushed back into the year box, so the user has to correct it before moving on.
    EXPECT_TRUE(w->Anno->hasFocus());
  }
  // The grid shown stays until the year is corrected.
  w->Refresh->click();
  // No deadlines exist in this test, so the grid holds only its header.
  EXPECT_EQ(w->DG->rowCount(), 1);
  EXPECT_EQ(w->DG->item(0, 0)->text(), "Clienti");
  w->Anno->setText("2024");
  // A valid year leaves the box without any message.
  moveFocus(w->Anno, w->Mese);
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
