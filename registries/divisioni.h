#pragma once

#include "forms/registryeditor.h"

// "Gestione Divisioni": the divisions (DIVISION) the employees belong to. Its statements are
// written by hand, and a refused save hides the detail.
class Divisioni : public RegistryEditor {
  Q_OBJECT
 public:
  Divisioni();

  QLineEdit *Descrizione;

  Q_INVOKABLE bool EditRow() override;
  Q_INVOKABLE void Detail() override;  // the clicked row, without making it the current one
  Q_INVOKABLE void SaveRow() override;

 protected:
  QString listQuery() const override;
  bool checkRequired() override;
  void unloadStep() override;
};
