#pragma once

#include <QPointer>
#include <QString>

#include "report/report.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QPushButton;
class QButtonGroup;

// The list of issued invoices or drafts of a period, one group per client with its total, or
// one group of every client. The report opens modeless.
class Parcelle_Per_Cliente : public Report::BandedReport {
 public:
  Parcelle_Per_Cliente();
  // start, end: SQL date literals or empty; tipo: "Fattura" or "Bozza".
  QPointer<QWidget> MakeReport(const QString &inizio, const QString &fine, const QString &tipo,
                               const bool &raggruppato);
  // MakeReport without the preview.
  void Prepara(const QString &inizio, const QString &fine, const QString &tipo, bool raggruppato);
  static QString EuroFormat_Format(const QVariant &v);
};

class Parcelle_Cliente : public Ui::Form {
  Q_OBJECT
 public:
  Parcelle_Cliente();
  QButtonGroup *Tipo;  // option 1 "Parcelle" (invoices), option 0 "Bozze" (drafts)
  DTPicker *Data_Da;
  DTPicker *Data_A;
  QCheckBox *Raggruppamento;
  QPushButton *Refresh;

  Q_INVOKABLE void Refresh_Click();
  QPointer<QWidget> anteprima() const { return anteprima_; }

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  QPointer<QWidget> anteprima_;
};
