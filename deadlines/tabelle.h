#pragma once

#include <array>

#include "registries/registrodescrizione.h"

class QGroupBox;
class QLabel;
class QRadioButton;

// "Dati Statistici Cliente": the three lists clients are classified by for their deadlines
// (kind of accounting, VAT settlement period, income-tax return form), one at a time, chosen
// with the options of Frame1. Rows are never deleted.
class Dati_StatCliente : public RegistroDescrizione {
  Q_OBJECT
 public:
  QGroupBox *Frame1 = nullptr;
  QLabel *Label1 = nullptr;
  // The control array: each option's caption is the name of its table.
  std::array<QRadioButton *, 3> cbTabella{};

  Dati_StatCliente();

  // The option clicked: the list shows its table, and new rows go there.
  void cbTabella_Click(int index);

 protected:
  void loadStep() override;
};

// "Tipi Scadenze": the deadline types. Types are never deleted.
class Tipi_Scadenze : public RegistroDescrizione {
  Q_OBJECT
 public:
  Tipi_Scadenze();
};
