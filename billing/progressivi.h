#pragma once

#include <array>

#include "forms/registryeditor.h"

class QGroupBox;
class QRadioButton;

// The yearly counters of invoices (NUMERI_FATTURE) or drafts (NUMERI_BOZZE): the last number
// issued in each year, which the billing wizard proposes plus one. Here the numbering is put
// right after an invoice was deleted, and the counter of a new year is added.
//
// The year is the row's key: a year already counted is never added again, nor given to
// another year's counter. "07" in Anno is the year 2007, as every year box reads it.
class Gestione_Progressivi : public RegistryEditor {
  Q_OBJECT
 public:
  QGroupBox *Frame1 = nullptr;
  // Option 0 "Fatture" (chosen when the window opens), option 1 "Bozze".
  std::array<QRadioButton *, 2> flTipo{};
  QLineEdit *Anno = nullptr;
  QLineEdit *Progressivo = nullptr;

  Gestione_Progressivi();

  // The list shows the counters of the type chosen in flTipo.
  Q_INVOKABLE void Filter();
  // True when the table has no counter for the year typed in Anno (false for no year).
  Q_INVOKABLE bool CheckField(const QString &tabella);

  // A click on the list shows the row locked: the year being edited stays as EditRow chose it.
  Q_INVOKABLE void Detail() override;
  // The selected row shown again, locked, with the toolbar in browse state.
  Q_INVOKABLE void CancelEditRow() override;
  Q_INVOKABLE void SaveRow() override;

  // The option clicked: any editing ends, and the list shows that type.
  void flTipo_Click(int index);

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override { return true; }

 private:
  bool fatture() const;
  QString tabella() const;  // the table of the chosen type
  bool esiste(const QString &tabella, int anno) const;
};

// Registers the counters window and the turnover analysis.
void registerProgressiviWindows();
