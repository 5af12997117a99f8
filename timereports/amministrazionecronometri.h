#pragma once

#include "cronometri.h"

class Lookup;
class QCheckBox;

// Every operator's stopwatches, in any state: a stopwatch that does not run may be deleted, a
// stopped one turned into a time report. Only supervisors open it (its factory asks).
class Amministrazione_Cronometri : public CronometriDettaglio {
  Q_OBJECT
 public:
  QGroupBox *frmSearch = nullptr;
  help *srcCliente = nullptr;
  help *srcPrestazione = nullptr;
  Lookup *srcStato = nullptr;
  QCheckBox *chStato = nullptr;

  Amministrazione_Cronometri();

  Q_INVOKABLE void SetState(const QString &state) override;

 protected:
  void loadStep() override;
  void detailToolbar() override;
};
