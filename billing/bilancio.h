#pragma once

#include <QPointer>
#include <QString>

#include "report/report.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QPushButton;
class help;

// The balance by category: the filter window, its data command and the two reports (short: one
// line per category; extended: one group per category with its items). Both print the cost of
// the time reports (IMPORTO) and open modeless.

class dteBilancio : public Report::DataCommand {
 public:
  static dteBilancio &instance();
  QString DataIni;  // SQL date literals, or empty for no bound
  QString DataFine;
  qint32 CategoriaId = 0;
  QString ComandoSql;

  void ApplyFilter();
  // The conditions shared by both forms, after "WHERE (1=1) ".
  QString condizioni() const;
  static QString joins();
};

// dd/MM/yyyy dates of the title; empty for an unbounded side.
struct PeriodoBilancio {
  QDate dal, al;
};

class rptBilancio : public Report::BandedReport {
 public:
  rptBilancio();
  void DataReport_Initialize(const PeriodoBilancio &p);
};

class rptBilancio_Esteso : public Report::BandedReport {
 public:
  rptBilancio_Esteso();
  void DataReport_Initialize(const PeriodoBilancio &p);
};

// The amount pattern of both forms: "€ 1234,5".
QString formatoBilancio(const QVariant &v);
QString titoloBilancio(const PeriodoBilancio &p);

class Bilancio : public Ui::Form {
  Q_OBJECT
 public:
  Bilancio();
  DTPicker *Data_Ini;
  DTPicker *Data_Fine;
  help *Categoria;
  QCheckBox *Esteso;
  QPushButton *Search;

  Q_INVOKABLE void Search_Click();
  QPointer<QWidget> anteprima() const { return anteprima_; }  // the last preview opened

 private:
  QPointer<QWidget> anteprima_;
};
