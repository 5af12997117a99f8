#pragma once

#include "statoscadenza.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class help;

// "Scadenze": one deadline, read-only, with the state changes its state and the operator's role
// allow (execute, execute and verify, verify, undo either). Each change is checked against the
// deadline as stored at the click: when it no longer allows it nothing is written. After every
// change the grid "Analisi_Scadenze" recolours the cell and the pop-up hides. "Esegui" with
// "Inserisci Rapp." ticked then opens a new time report for the deadline's client.
class Scadenze_PopUp : public Ui::Form {
  Q_OBJECT
 public:
  QGroupBox *MainContainer = nullptr;
  QWidget *Dettaglio = nullptr;
  QLineEdit *Descrizione = nullptr;
  DTPicker *Data = nullptr;
  help *Cliente = nullptr;
  help *Tipo = nullptr;
  help *Responsabile = nullptr;

  QGroupBox *Frame1 = nullptr;
  QPushButton *btnEsegui = nullptr;
  QPushButton *btnEsegui_E_Verifica = nullptr;
  QPushButton *btnVerifica = nullptr;
  QPushButton *btnDelExec = nullptr;
  QPushButton *btnDelVerifica = nullptr;
  QCheckBox *InsRapportino = nullptr;  // keeps its tick from one deadline to the next

  Scadenze_PopUp();
  QSize sizeHint() const override;

  // Loads the deadline and shows the window.
  Q_INVOKABLE void extDetail(int scadenzeId);
  // Loads the deadline of the window and offers its actions.
  Q_INVOKABLE void Detail();

  qint32 scadenzaId() const { return id_; }

 protected:
  void loadStep() override;

 private:
  // Writes `assignments` when the stored deadline is still in state `offerta` (and, when
  // `soloEsecutore`, executed by the operator); recolours the cell and hides. True when written.
  bool applica(const QString &assignments, Scadenze::Stato offerta, bool soloEsecutore = false);
  // Whether the stored row (read in the action's transaction) still holds the stamps shown.
  bool comeMostrata(const DAL::Recordset &rs) const;
  void Esegui_Click();
  static qint32 operatore();
  static bool supervisore();

  qint32 id_ = 0;
  qint32 cliente_ = 0;
};
