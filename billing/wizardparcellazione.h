#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include "billing/selezione.h"
#include "billing/totali.h"
#include "ui/form.h"
#include "ui/runstate.h"

class DTPicker;
class Lookup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class help;

// "Parcellazione": a client's billable time reports become one draft or invoice in three steps
// (document data, the reports to bill, summary and totals), one frame shown at a time. Opened
// for a new document by Emetti_Fattura, on a saved one by Edit_Fattura; the time-report window
// opened from step 2 calls Refresh_LstRapportini back after its save and reads Fatture_Id.
// The computation and the save live in totali.h and salvataggio.h; this class shows them.
class Wizard_Parcellazione : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(int Fatture_Id READ Fatture_Id)
 public:
  Wizard_Parcellazione();
  ~Wizard_Parcellazione() override;

  // Step 1
  QWidget *TabStep1;
  QWidget *Dettaglio;
  Lookup *Tipo;
  help *Cliente;
  QLineEdit *Numero_Documento;
  DTPicker *Data_Documento;
  QGroupBox *Frame1;  // "Derivazione Rapportini"
  QCheckBox *flRap;
  DTPicker *Dataini;
  DTPicker *DataFine;
  QGroupBox *frmBozze;  // "Bozze"
  QCheckBox *flBozze;
  QLineEdit *NumeroDa;
  QLineEdit *NumeroA;
  DTPicker *BozzeDa;
  DTPicker *BozzeA;
  // Step 2
  QWidget *TabStep2;
  QTreeWidget *LstRapportini;  // check box per row; the row's report id in Qt::UserRole
  QPushButton *btnSelAll;
  QPushButton *btnDeselAll;
  QPushButton *btnAddRap;
  // Step 3
  QWidget *TabStep3;
  QTreeWidget *lstRiepilogo;
  QLabel *lblPrestazioni, *lblSpese, *lblAnticipazioni, *lblCassa;
  QVector<QLabel *> lblCodIva, lblDescrizioneIva, lblImpIva, lblImportoIva;  // one element per VAT row
  QLabel *Percentuale_Ra, *Imponibile_Ra, *lblRa;
  QLabel *lblTotDoc, *lblTotIva, *lblTotLordo, *lblRitenuta, *lblFondi, *lblTotNetto;
  // Outside the steps
  QPushButton *prevStep;
  QPushButton *NextStep;
  QPushButton *btnStampa;

  Dictionary ParametriFatCliente;  // the client's exclusions of the last computation

  QSize sizeHint() const override { return {720, 640}; }

  Q_INVOKABLE void Emetti_Fattura();
  Q_INVOKABLE void Edit_Fattura(int id);
  Q_INVOKABLE int Fatture_Id() const { return fattureId_; }
  Q_INVOKABLE void Refresh_LstRapportini();

  void InitCrt();
  void SetEditMode();
  bool CheckField();
  bool CheckRap() const;
  static void SetSelect(QTreeWidget *list, bool on);
  QString GetSelectedIds() const;
  QString GetBaseSelect() const { return Billing::GetBaseSelect(); }
  QString GetSumSelect() const { return Billing::GetSumSelect(); }
  QString GetBaseWhereClause() const { return Billing::GetBaseWhereClause(selezione()); }
  QString GetBaseRapportiniQuery() const { return Billing::GetBaseRapportiniQuery(selezione()); }
  void HideColBozza();
  void ShowColBozza();
  void Refresh_Riepilogo();
  void LstRapportini_DblClick();  // opens the current row's report

  // The totals area
  void ResetCampiIva();
  void AddRowIva(const QString &codice, const QString &descrizione, double imponibile, double importo,
                 int index, int top);
  static void InitializeNewControl(QLabel *label, int left, int top);
  // The values of the last computation (what the save writes).
  const Billing::Totali &totali() const { return totali_; }

  // The user's clicks
  void NextStep_Click();
  void prevStep_Click();
  void btnStampa_Click();
  void btnAddRap_Click();

  int currentStep() const;  // 1, 2 or 3: the step whose frame is shown

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void carica();  // the set-up of loading: step 1 of a new document, or of Fatture_Id
  void CalcolaTotali();
  void svuotaTotali();
  bool controllaNumero();  // the number box on leaving: a whole number not used yet
  // The value of the list "Fatture_Tipo" that the text of Tipo names, whatever its letter case;
  // empty when it names none.
  QString tipoDellElenco() const;
  bool controllaTipo();  // at "Avanti": a type of the list, written as the list writes it
  void avvisaSenzaIndirizzo();  // a notice, not a stop: the print would have no address
  Billing::Selezione selezione() const;
  QList<qint32> checkedIds() const;
  void mostraRapportini(QWidget *rapportini);

  int fattureId_ = 0;
  Billing::Totali totali_;
  bool totaliValidi_ = false;
};
