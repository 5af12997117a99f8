/*
 * Tests of the activity print dialog, opened from its menu entry. Each print presses the dialog's
 * Search button and reads the last preview that the recording service captured. stampa() keeps
 * only the detail texts that are titles made through att(), so page headers and labels never enter
 * the lists compared. riga() rebuilds one detail line by grouping a page's texts by row. The tests
 * cover the opening state boxes, the filters on state, verification, assignee and dates, the tail
 * of the query, the page count, and a second print replacing the first preview.
 */
#include <QCheckBox>
#include <QMap>
#include <QPushButton>

#include "agenda/attivitastampa.h"
#include "agenda_fixture.h"
#include "controls/dtpicker.h"
#include "controls/help.h"

namespace {

// The print dialog opened from its menu entry, its previews recorded.
class AttivitaStampaTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    // The menu entry is triggered as a user would. The ASSERT in SetUp ends the test before any
    // body runs if the dialog did not open.
    w = openFromMenu<Attivita_Stampa>("mnLista_Attivita", "Attivita_Stampa");
    ASSERT_TRUE(w);
  }
  // The titles printed, in order.
  QStringList stampa() {
    // Any message box raised by printing fails the expectation. With no preview recorded, the
    // result is an empty list.
    w->Search->click();
    EXPECT_EQ(boxes.count(), 0);
    if (rec.previews.isEmpty()) return {};
    QStringList out;
    // Only the newest preview is read. Pages are walked in order, so titles come out in printed
    // order across page breaks.
    for (const Report::Page &p : rec.previews.last().pages.pages)
      for (const Report::PlacedItem &it : p.items)
        if (it.section == "Section1" && it.kind == Report::PlacedItem::Kind::Text && titles.contains(it.text))
          out << it.text;
    return out;
  }
  // Cells of the detail line printing that title.
  QStringList riga(const QString &titolo) {
    for (const Report::Page &p : rec.previews.last().pages.pages) {
      // A QMap keyed by row gives rows in ascending order. Within a row, the texts keep their
      // placement order, so the title is expected as the first cell.
      QMap<int, QStringList> rows;
      for (const Report::PlacedItem &it : p.items)
        if (it.section == "Section1" && it.kind == Report::PlacedItem::Kind::Text) rows[it.row] << it.text;
      for (const QStringList &r : rows)
        if (r.value(0) == titolo) return r;
    }
    return {};
  }
  qint32 att(const QString &titolo, qint32 employee, const QDate &day, const QString &stato = "Pianificata",
             const QString &tipo = "Appuntamento") {
    // The title is recorded first, so stampa() will recognise it. Every activity gets 9:00 and a
    // duration of 1:00.
    titles << titolo;
    return activity(titolo, employee, day, stato, "9:00", "1:00", tipo);
  }

  Report::RecordingPreviewService rec;
  Attivita_Stampa *w = nullptr;
  QStringList titles;
};

TEST_F(AttivitaStampaTest, OpeningChoicesListEveryTypeInTheThreeStatesNewestFirst) {
  EXPECT_EQ(w->windowTitle(), "Stampa Attività");
  QStringList ticked;
  for (QCheckBox *b : w->Stato) ticked << QString("%1%2").arg(b->text()).arg(b->isChecked());
  EXPECT_EQ(ticked, (QStringList{"Pianificata1", "In Corso1", "Eseguita1", "Sospesa0", "Annullata0"}));

  att("Chiamata", employees[1], QDate(2024, 3, 12), "Eseguita", "Telefonata");
  att("Riunione", employees[0], QDate(2024, 3, 14), "In Corso", "Riunione");
  const qint32 libera = att("Senza assegnatario", employees[0], QDate(2024, 3, 10));
  db.exec(QString("UPDATE ACTIVITY SET EMPLOYEE_ID=NULL WHERE ACTIVITY_ID=%1").arg(libera));
  const qint32 verificata = att("Verificata", employees[2], QDate(2024, 3, 9));
  db.exec(QString("UPDATE ACTIVITY SET VERIFICATA_DA=%1 WHERE ACTIVITY_ID=%2").arg(op).arg(verificata));
  att("Ferma", employees[0], QDate(2024, 3, 20), "Sospesa");

  // "Ferma" is Sospesa, which is unticked at opening, so it is left out. The rest run newest
  // first: 14, 12, 10 and 9 March.
  EXPECT_EQ(stampa(), (QStringList{"Riunione", "Chiamata", "Senza assegnatario", "Verificata"}));
  EXPECT_TRUE(dteAttivita::instance().query.endsWith(
      " AND A.STATO IN ('Pianificata','In Corso','Eseguita')  ORDER BY DATA_PIANIFICATA DESC"));
  EXPECT_EQ(rec.previews.last().caption, "Stampa lista attività");
  EXPECT_FALSE(rec.previews.last().modal);
  // The second cell is empty because EMPLOYEE_ID was set to NULL for this row.
  EXPECT_EQ(riga("Senza assegnatario"),
            (QStringList{"Senza assegnatario", "", "10/03/2024", "", "Pianificata"}));
  EXPECT_EQ(riga("Chiamata").value(1), "Bianchi");

  // Only the row given a VERIFICATA_DA passes this filter.
  w->Verificata->setChecked(true);
  EXPECT_EQ(stampa(), (QStringList{"Verificata"}));
  w->Verificata->setChecked(false);

  // No state ticked: every state.
  for (QCheckBox *b : w->Stato) b->setChecked(false);
  // All five activities print, "Ferma" included, and the query drops the state clause altogether.
  EXPECT_EQ(stampa().size(), 5);
  EXPECT_FALSE(dteAttivita::instance().query.contains("STATO IN"));

  // The pickers and the dates.
  w->Assegnata_A->SetValue(employees[0]);
  // "Senza assegnatario" was made for employees[0], but it lost its employee above, so only two
  // rows remain.
  EXPECT_EQ(stampa(), (QStringList{"Ferma", "Riunione"}));
  w->Assegnata_A->SetValue(0);
  w->Data_Fine->setValue(QDate(2024, 3, 10));
  // The end day is inclusive: rows on 10 and 9 March print.
  EXPECT_EQ(stampa(), (QStringList{"Senza assegnatario", "Verificata"}));
  // A start after the end lists nothing. The page below shows that an empty print still has its
  // header and page count.
  w->Data_Ini->setValue(QDate(2024, 3, 11));
  EXPECT_TRUE(stampa().isEmpty());
  const Report::Page &vuota = rec.previews.last().pages.pages.first();
  EXPECT_TRUE(vuota.find("lblStudio"));
  EXPECT_TRUE(vuota.findText("Titolo"));
  EXPECT_TRUE(vuota.findText("Lista Attivita pagina 1 di 1"));
}

// With 90 visible rows plus one Annullata that is unticked by default, the print runs to three
// pages.
TEST_F(AttivitaStampaTest, PageNumbersAndASecondPrintWhileTheFirstIsOpen) {
  for (int i = 0; i < 90; ++i)
    att(QString("A%1").arg(i, 2, 10, QChar('0')), employees[0], QDate(2024, 1, 1).addDays(i));
  att("Tolta", employees[1], QDate(2024, 6, 1), "Annullata");
  EXPECT_EQ(stampa().size(), 90);
  const Report::PageModel &m = rec.previews.last().pages;
  ASSERT_EQ(m.pageCount(), 3);
  EXPECT_TRUE(m.pages[1].findText("Lista Attivita pagina 2 di 3"));
  // A QPointer becomes null once the widget is deleted, which shows whether the first preview
  // outlives the second print.
  QPointer<QWidget> prima = w->preview();
  ASSERT_TRUE(prima);

  // Indexes 0 to 2 are the three states ticked at opening. Index 4 is "Annullata", so only "Tolta"
  // prints.
  for (int i = 0; i < 3; ++i) w->Stato[i]->setChecked(false);
  w->Stato[4]->setChecked(true);
  EXPECT_EQ(stampa(), (QStringList{"Tolta"}));
  // Deferred deletions are flushed, so a preview closed with deleteLater is really gone before the
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(prima);
  EXPECT_TRUE(w->preview());
}

}  // namespace
