#pragma once

#include <QPointer>
#include <array>

#include "report/report.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QGroupBox;
class QPushButton;
class help;

// The activities to print: the dialog sets the filter, ApplyFilter composes `query`. One object
// for the whole run, so the last choices stay until the next print.
class dteAttivita : public Report::DataCommand {
 public:
  static dteAttivita &instance();

  QString Data_Ini;  // date literal of the first planned date, empty for no bound
  QString Data_Fine;
  qint32 Creata_Da = 0;  // 0 = any, as the ids below
  qint32 Assegnata_A = 0;
  qint32 Cliente = 0;
  QString Stato;  // quoted states joined by commas, empty for every state
  QString query;
  bool Verificata = false;  // only verified activities

  void ApplyFilter();
};

// "Stampa lista attività".
class dtrAttivita : public Report::BandedReport {
 public:
  dtrAttivita();
  // Letterhead, then the rows of the last composed query.
  void init(const dteAttivita &dte);
};

// "Stampa Attività": the dialog of the activity list.
class Attivita_Stampa : public Ui::Form {
  Q_OBJECT
 public:
  DTPicker *Data_Ini = nullptr;
  DTPicker *Data_Fine = nullptr;
  help *Cliente = nullptr;
  help *Assegnata_A = nullptr;
  help *Creata_Da = nullptr;
  QCheckBox *Verificata = nullptr;
  QGroupBox *Frame1 = nullptr;  // "Stato:"
  std::array<QCheckBox *, 5> Stato{};
  QPushButton *Search = nullptr;

  Attivita_Stampa();

  // Prints with the choices made; a preview still open from an earlier print is replaced.
  void Search_Click();
  QWidget *preview() const { return preview_; }

 protected:
  void loadStep() override;

 private:
  QPointer<QWidget> preview_;
};
