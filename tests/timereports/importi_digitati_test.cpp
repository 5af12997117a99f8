/*
 * Types the same amount strings into the three windows that take an amount and checks what each
 * one stores or which box refuses it. These are the item tariff, the report's billed amount and a
 * client's fee in the Forfait grid. Each helper opens its window from the menu, types the text key
 * by key and saves with the toolbar. It returns nullopt on a refusal and backs out of the edit so
 * that the next case starts clean.
 */
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <optional>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "registries/forfait.h"
#include "registries/rapportinivoci.h"
#include "registries/registrieswindows.h"
#include "timereports/rapportini.h"
#include "timereports_fixture.h"

namespace {

// An amount typed in any window that takes one is read the Italian way the program shows it.
class ImportiDigitatiTest : public TimereportsTest {
 protected:
  void SetUp() override {
    TimereportsTest::SetUp();
    registerRegistriesWindows();
    main->refreshCommands();
    as(rossi);
    categoria = insert("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Consulenza')");
    db.exec(QString("UPDATE CLIENTI SET FORFAIT=1800 WHERE CLIENTI_ID=%1").arg(alfa));
  }

  // The user empties the box and types `text` into it.
  void typeIn(QLineEdit *box, const QString &text) {
    // The frame is made the active window so the typed keys reach the focused box.
    QApplication::setActiveWindow(main);
    box->clear();
    box->setFocus();
    typeKeys(box, text);
  }

  // What the window stored for the amount typed as `text`, saved with the toolbar; nullopt when
  // it stored nothing.
  using Entry = std::function<std::optional<double>(const QString &text)>;

  std::optional<double> tariffa(const QString &text) {
    main->menuItem("gestVoci")->trigger();
    auto *w = qobject_cast<Rapportini_Voci *>(WindowRegistry::instance().existing("Rapportini_Voci"));
    const qint64 before = count("RAPPORTINI_VOCI");
    click("Nuovo");
    w->Descrizione->setText("Visura");
    w->Categorie_Id->SetValue(categoria);
    typeIn(w->Importo, text);
    click("Salva");
    // A refused amount adds no row; Annulla drops the unsaved record so the next case starts
    // clean.
    if (count("RAPPORTINI_VOCI") == before) {
      click("Annulla");
      return std::nullopt;
    }
    return db.scalar("SELECT IMPORTO FROM RAPPORTINI_VOCI ORDER BY RAPPORTINI_VOCI_ID DESC").toDouble();
  }

  std::optional<double> importo(const QString &text) {
    main->menuItem("InserimentoRapportino")->trigger();
    auto *w = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
    const qint64 before = count("RAPPORTINI");
    click("Nuovo");
    w->Clienti_Id->SetValue(alfa);
    w->Rapportini_Voci_Id->SetValue(oraria);
    w->Tempo_Impiegato->setValue(QTime(1, 0));
    w->da_fatturare->setChecked(true);
    typeIn(w->Importo_Fatturazione, text);
    click("Salva");
    if (count("RAPPORTINI") == before) {
      click("Annulla");
      return std::nullopt;
    }
    return db.scalar("SELECT IMPORTO_FATTURAZIONE FROM RAPPORTINI ORDER BY RAPPORTINI_ID DESC").toDouble();
  }

  std::optional<double> forfait(const QString &text) {
    main->menuItem("InserimentoForfait")->trigger();
    auto *w = qobject_cast<Forfait *>(WindowRegistry::instance().existing("Forfait"));
    QTableView *grid = w->DataGrid1;
    // The fee is reset to 1800 before each case, so a refusal leaves exactly that value stored.
    db.exec(QString("UPDATE CLIENTI SET FORFAIT=1800 WHERE CLIENTI_ID=%1").arg(alfa));
    w->Search->click();
    int row = 0;
    while (grid->model()->index(row, 0).data().toInt() != alfa) ++row;
    QApplication::setActiveWindow(main);
    grid->setFocus();
    clickAt(grid->viewport(), grid->visualRect(grid->model()->index(row, 2)).center());
    // The trailing newline commits the edit.
    typeKeys(grid, text + "\n");
    QCoreApplication::processEvents();  // the commit
    QCoreApplication::processEvents();  // what follows it: the next row, or the cell again
    click("Salva");
    const double stored = db.scalar(QString("SELECT FORFAIT FROM CLIENTI WHERE CLIENTI_ID=%1").arg(alfa)).toDouble();
    // A box means the fee was refused. Escape abandons the edit, and the stored fee must still be
    // 1800.
    if (boxes.count() != 0) {
      pressKey(QApplication::focusWidget(), Qt::Key_Escape);  // the refused fee given up
      QCoreApplication::processEvents();
      EXPECT_DOUBLE_EQ(stored, 1800);
      return std::nullopt;
    }
    return stored;
  }

  qint32 categoria = 0;
};

TEST_F(ImportiDigitatiTest, EveryAmountBoxReadsThePointAndTheCommaTheItalianWay) {
  const struct {
    const char *name;
    Entry entry;
    const char *refusalTitle, *refusalText;
  } windows[] = {
      {"Gestione Voci Rapportini", [this](const QString &t) { return tariffa(t); }, "Dato non valido",
       "Il valore del campo \"Tariffa\" non è valido"},
      {"Inserimento Rapportino", [this](const QString &t) { return importo(t); }, "Dato non valido",
       "Il valore del campo \"Importo\" non è valido"},
      {"Inserimento Forfait", [this](const QString &t) { return forfait(t); }, nullptr,
       "Forfait deve contenere valori numerici"},
  };
  const struct {
    const char *typed;
    std::optional<double> stored;  // nullopt: refused
  } cases[] = {
      {"1.250", 1250},  {"1.250,00", 1250},     {"2.500,5", 2500.5},      {"1.250.000", 1250000},
      {"85.5", 85.5},   {"85.50", 85.5},        {"85,5", 85.5},           {"-1.250", -1250},
      {"1,250.5", {}},  {"1.25.0", {}},         {"12x", {}},              {"1.2,5", {}},
  };
  for (const auto &w : windows) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(w.name) + ": " + c.typed);
      // Refusals are announced before the entry that raises their box.
      if (!c.stored) boxExpected();
      EXPECT_EQ(w.entry(QString::fromUtf8(c.typed)), c.stored);
      if (c.stored) {
        EXPECT_EQ(boxes.count(), 0);
      } else {
        const QString title = w.refusalTitle ? QString::fromUtf8(w.refusalTitle) : Ui::applicationTitle();
        expectBox(QString::fromUtf8(w.refusalText), title,
                  w.refusalTitle ? Ui::Icon::Critical : Ui::Icon::None);
      }
      // Cleared after every case so that counts in the next case start from zero.
      boxes.clear();
    }
  }
}

}  // namespace
