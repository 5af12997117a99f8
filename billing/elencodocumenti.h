#pragma once

#include <QString>

#include "ui/form.h"

class CList;
class DTPicker;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class help;

// A list of saved billing documents of one type ("Bozza" or "Fattura") with the search frame
// "Ricerca", and the selected document on two pages: its header and totals, always locked, and
// its time reports. The content of a document changes only in the billing wizard, which
// NewRow and EditRow open; the windows here show, delete and (for invoices) reprint.
//
// A window derives from it, gives its names and captions, and states what differs: whether a
// document may be rebuilt, how its reports are read, what a deletion asks and records first,
// and the toolbar after a double click on the list.
class ElencoDocumenti : public Ui::Form {
  Q_OBJECT
 public:
  QGroupBox *Frame1 = nullptr;  // "Ricerca"
  help *srcCliente = nullptr;
  DTPicker *Dataini = nullptr;
  DTPicker *DataFine = nullptr;
  QPushButton *Search = nullptr;
  CList *CList1 = nullptr;
  QTabWidget *TabControl = nullptr;  // pages Tabs_0 (header and totals), Tabs_1 (the reports)
  QWidget *Tabs_0 = nullptr;
  QWidget *Tabs_1 = nullptr;
  QLineEdit *Numero_Documento = nullptr;
  DTPicker *Data_Documento = nullptr;
  help *Cliente = nullptr;
  QLineEdit *Totale_Imponibile = nullptr;
  QLineEdit *Totale_Iva = nullptr;
  QLineEdit *Ritenuta_Acconto = nullptr;
  QLineEdit *Totale_Documento = nullptr;
  QLineEdit *Cassa_Previdenza = nullptr;
  QTreeWidget *LstRapportini = nullptr;  // the report's id in Qt::UserRole of column 0
  QPushButton *btnAnnulla = nullptr;     // "Elimina Doc."

  QSize sizeHint() const override { return {900, 640}; }

  // The document shown: 0 while none is.
  qint32 currentId() const { return id_; }

  Q_INVOKABLE void NewRow();       // the wizard on a new document
  Q_INVOKABLE void EditRow();      // the wizard on the list's selected document, when allowed
  Q_INVOKABLE void Detail();       // the list's selected document, locked
  Q_INVOKABLE void RefreshList();  // the reports of the document shown
  // Reloads the document list as it is filtered: the printed document calls it after a save.
  Q_INVOKABLE void AggiornaLista();

  void Search_Click();      // the list keeps the documents of the client and dates chosen
  void btnAnnulla_Click();  // deletes the document shown, after asking

 protected:
  ElencoDocumenti(const QString &name, const QString &caption, const QString &tipo,
                  const QString &dettaglioCaption);

  // What each window states for itself.
  virtual bool consentiModifica() { return true; }
  virtual QString rapportiniQuery() const = 0;  // the reports, without the document's condition
  virtual bool confermaEliminazione() = 0;      // the window's question; true on Yes
  // Statements run before the document's own deletion, in the same transaction.
  virtual QStringList primaDellEliminazione() const { return {}; }
  virtual void dopoModifica() = 0;  // toolbar after a double click or Enter on the list
  virtual void mostraPulsanti(bool visibili);

  void loadStep() override;
  void activateStep() override;

  void mostra(qint32 id);  // the document, locked, its buttons shown
  void svuota();           // header and totals emptied and locked
  void nessuno();          // no document shown: emptied, its buttons hidden
  QString tipo() const { return tipo_; }
  QHBoxLayout *pulsanti() const { return pulsanti_; }  // the row of the document's buttons

  qint32 id_ = 0;

 private:
  QString tipo_;
  QHBoxLayout *pulsanti_ = nullptr;
};
