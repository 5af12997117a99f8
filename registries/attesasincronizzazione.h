#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "dal/recordset.h"
#include "esportazione.h"
#include "ui/form.h"
#include "ui/msgbox.h"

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

  // The steps of a run; all but esporta end it, hiding the window.
  // The rows to export; nothing (the run ended) when the folder cannot be written or the query
  // fails.
  std::optional<DAL::Recordset> righe(Esportazione::Cartella cartella, const QString &sql);
  // No rows: the run's own notice.
  void nienteDaEsportare(const QString &testo);
  // Writes every row with the bar advancing; `scrivi` gives the key of a row written, nothing
  // for a row that could not be.
  struct Esportati {
    QStringList chiavi;
    int nonEsportati = 0;
  };
  Esportati esporta(DAL::Recordset &rs,
                    const std::function<std::optional<qint32>(const DAL::Recordset &)> &scrivi);
  // The closing box: success, or how many items are still to be exported.
  void concludi(int nonEsportati, Ui::Icon iconaSuccesso);
};

// "Sincronizzazione Attivita": the current operator's flagged appointments to the calendar
// folder; clears the operator's flags except those of appointments that could not be written.
class Attesa_Sincronizzazione : public AttesaSincronizzazioneBase {
  Q_OBJECT
 public:
  Attesa_Sincronizzazione();
  Q_INVOKABLE void Sinc() override;

 private:
  // Removes the events of appointments gone from the office; gives how many stayed.
  int sfoltisciCalendario();
};

// "Sincronizzazione Contatti": every registry subject to the contacts folder, each replacing
// the contact written for it before.
class Attesa_Sincronizzazione_Contatti : public AttesaSincronizzazioneBase {
  Q_OBJECT
 public:
  Attesa_Sincronizzazione_Contatti();
  Q_INVOKABLE void Sinc() override;
};
