#pragma once

#include "ui/form.h"

class QProgressBar;

// The wait windows of the export: a progress bar while one export runs. Shown modally
// (WindowRegistry::showModal), each showing runs one complete export, `Sinc`, and the window
// hides itself at the end, whatever the outcome, which ends the modal showing.
class AttesaSincronizzazioneBase : public Ui::Form {
  Q_OBJECT
 public:
  AttesaSincronizzazioneBase(const QString &name, const QString &caption);

  QProgressBar *Barra;

  virtual void Sinc() = 0;

 protected:
  void showEvent(QShowEvent *event) override;
};

// "Sincronizzazione Attivita": the current operator's flagged appointments to the calendar
// folder; clears the operator's flags except those of appointments that could not be written.
class Attesa_Sincronizzazione : public AttesaSincronizzazioneBase {
  Q_OBJECT
 public:
  Attesa_Sincronizzazione();
  Q_INVOKABLE void Sinc() override;
};

// "Sincronizzazione Contatti": every registry subject to the contacts folder, each replacing
// the contact written for it before.
class Attesa_Sincronizzazione_Contatti : public AttesaSincronizzazioneBase {
  Q_OBJECT
 public:
  Attesa_Sincronizzazione_Contatti();
  Q_INVOKABLE void Sinc() override;
};
