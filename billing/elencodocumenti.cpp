/*
 * Base window for one type of saved billing document, shared by drafts and invoices. The
 * constructor builds the search frame, the document list, the two detail pages and the delete
 * button; loadStep gives the list its base query filtered by the type, and Search_Click replaces
 * that filter. Selecting a document (Detail, or activateStep on return) reads its header and
 * totals into locked fields and sets id_, the state the report page and the deletion work on.
 * Rebuilding goes through the billing wizard, which NewRow and EditRow open by its registry name,
 * calling its slots by name. Deletion removes the document, its totals and its report links in one
 * transaction, after the derived window's own statements.
 */
#include "elencodocumenti.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// The wizard must expose invokable Emetti_Fattura and Edit_Fattura; with no such method Qt's
// invokeMethod does nothing and returns false.
const QString kWizard = QStringLiteral("Wizard_Parcellazione");
// Newest date first, the higher number first within a day; every filter ends with it, so the
// conditions always come before the ORDER BY.
const QString kOrdine = QStringLiteral(" ORDER BY DATA_DOCUMENTO DESC,NUMERO_DOCUMENTO DESC");

// A value as the report list shows it: yes/no flags as "Si" and "No", nothing for NULL.
QString testo(const QVariant &v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("Si") : QStringLiteral("No");
  return DAL::NullToStr(v, DAL::vbString);
}

// An amount as shown, to the cent (507.684 gives "507,68"); no value stays empty.
QString euro(const QVariant &v) {
  if (v.isNull() || !v.isValid()) return {};
  return Money::format(v.toDouble());
}

}  // namespace

ElencoDocumenti::ElencoDocumenti(const QString &name, const QString &caption, const QString &tipo,
                                 const QString &dettaglioCaption)
    : tipo_(tipo) {
  setObjectName(name);
  setWindowTitle(caption);

  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Ricerca")});
  Forms::Grid(Frame1, 4).add({
      {srcCliente, "srcCliente", "Cliente:"},
      {Dataini, "Dataini", "Data Da:"},
      {DataFine, "DataFine", "Data A:"},
      {Search, "Search"},
  });
  Search->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  Search->setToolTip(QStringLiteral("Cerca"));
  // With the checkbox a date can be left unticked, and Search_Click then leaves out that bound.
  for (DTPicker *d : {Dataini, DataFine}) d->setCheckBox(true);
  connect(Search, &QPushButton::clicked, this, &ElencoDocumenti::Search_Click);

  Forms::make(this, {CList1, "CList1"});
  // A double click or Enter on the list hands the toolbar to the derived window.
  connect(CList1, &CList::AfterEditRow, this, [this] { dopoModifica(); });

  TabControl = new QTabWidget(this);
  TabControl->setObjectName(QStringLiteral("TabControl"));
  Tabs_0 = new QWidget;
  Tabs_0->setObjectName(QStringLiteral("Tabs_0"));
  Tabs_1 = new QWidget;
  Tabs_1->setObjectName(QStringLiteral("Tabs_1"));
  TabControl->addTab(Tabs_0, dettaglioCaption);
  TabControl->addTab(Tabs_1, QStringLiteral("Righe Documento"));
  Forms::Grid(Tabs_0, 2).add({
      {Numero_Documento, "Numero_Documento", "Num Doc:"},
      {Data_Documento, "Data_Documento", "Data Doc:"},
      Forms::br,
      {Cliente, "Cliente", "Cliente:"},
      Forms::br,
      {Totale_Imponibile, "Totale_Imponibile", "Totale Imponibile:", Forms::Decimal},
      {Totale_Iva, "Totale_Iva", "Totale IVA:", Forms::Decimal},
      Forms::br,
      {Ritenuta_Acconto, "Ritenuta_Acconto", "Ritenuta Acconto:", Forms::Decimal},
      {Cassa_Previdenza, "Cassa_Previdenza", "Cassa Previdenza:", Forms::Decimal},
      Forms::br,
      {Totale_Documento, "Totale_Documento", "Totale Documento:", Forms::Decimal},
  });
  Data_Documento->setCheckBox(true);
  Forms::make(Tabs_1, {LstRapportini, "LstRapportini"});
  LstRapportini->setRootIsDecorated(false);
  LstRapportini->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Prestazione"),
                                  QStringLiteral("Tempo"), QStringLiteral("Importo"),
                                  QStringLiteral("Cod. Iva"), QStringLiteral("Imp. Cassa"),
                                  QStringLiteral("Imp. RA"), QString()});
  for (int c = 0; c < LstRapportini->columnCount(); ++c) LstRapportini->setColumnWidth(c, 96);  // 1440 twips
  (new QVBoxLayout(Tabs_1))->addWidget(LstRapportini);
  // The reports are read only when their page is shown; mostra reads them too when the page is
  // already showing.
  connect(TabControl, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1) RefreshList();
  });

  Forms::make(this, {btnAnnulla, "btnAnnulla", Forms::Caption("Elimina Doc.")});
  connect(btnAnnulla, &QPushButton::clicked, this, &ElencoDocumenti::btnAnnulla_Click);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addWidget(CList1, 1);
  layout->addWidget(TabControl, 1);
  // A stretch comes before the buttons, so they sit on the right; derived windows add theirs
  // through pulsanti().
  pulsanti_ = new QHBoxLayout;
  pulsanti_->addStretch(1);
  pulsanti_->addWidget(btnAnnulla);
  layout->addLayout(pulsanti_);
}

void ElencoDocumenti::loadStep() {
  srcCliente->setTabella(QStringLiteral("Clienti"));
  srcCliente->setModo(1);
  Cliente->setTabella(QStringLiteral("Clienti"));
  // Today shown, unticked: the search starts without date bounds.
  for (DTPicker *d : {Dataini, DataFine}) {
    d->setValue(Clock::today());
    d->setChecked(false);
  }
  // Inner joins: a document with no totals row, no client or no issuing employee is never listed.
  CList1->setBaseQuery(QStringLiteral("SELECT FATTURE.FATTURE_ID AS ID,FATTURE.NUMERO_DOCUMENTO ") +
                       QStringLiteral("AS [NUM DOC], FATTURE.DATA_DOCUMENTO AS [DATA DOC], ") +
                       QStringLiteral("CLIENTI.RAGIONE_SOCIALE AS CLIENTE, ") +
                       QStringLiteral("Format(FATTURE_TOTALI.TOTALE_DOCUMENTO,'#,##0.00') AS [TOTALE NETTO] ") +
                       QStringLiteral("FROM ((FATTURE INNER JOIN FATTURE_TOTALI ON ") +
                       QStringLiteral("FATTURE.FATTURE_ID = FATTURE_TOTALI.FATTURA) INNER ") +
                       QStringLiteral("JOIN CLIENTI ON FATTURE.CLIENTE = CLIENTI.CLIENTI_ID) ") +
                       QStringLiteral("INNER JOIN EMPLOYEE ON FATTURE.EMESSA_DA = ") +
                       QStringLiteral("EMPLOYEE.EMPLOYEE_ID "));
  // The first filter keeps only this window's type, with the same ordering the search uses.
  CList1->setFilterText(QStringLiteral(" AND FATTURE.TIPO=") + DAL::SqlString(tipo_) + kOrdine);
  AggiornaLista();
}

void ElencoDocumenti::activateStep() {
  ShowChildForm(this, true);
  Search->setDefault(true);
  svuota();
  // The highlighted document is read again with the list (the refresh step); none, none shown.
  if (id_ != 0 && id_ == CList1->RecordID())
    mostra(id_);
  else
    nessuno();
}

void ElencoDocumenti::nessuno() {
  // With id_ at 0, btnAnnulla_Click returns at once and RefreshList asks for document 0.
  id_ = 0;
  svuota();
  mostraPulsanti(false);
  LstRapportini->clear();
}

void ElencoDocumenti::mostraPulsanti(bool visibili) { btnAnnulla->setVisible(visibili); }

void ElencoDocumenti::svuota() { DAL::SetFormEditMode(this, 0); }

void ElencoDocumenti::AggiornaLista() {
  try {
    CList1->RefreshKeepingRecord();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// The filter is rebuilt from the type each time, so conditions from an earlier search are dropped;
// both date bounds are inclusive. For example, client 12 with only Data Da ticked gives the type,
// the client and a lower date bound, with no upper bound.
void ElencoDocumenti::Search_Click() {
  QString filtro = QStringLiteral(" AND FATTURE.TIPO=") + DAL::SqlString(tipo_);
  // A client value of 0 means none is chosen, and every client's documents stay.
  if (const qint32 cliente = srcCliente->GetValue(); cliente != 0)
    filtro += QStringLiteral(" AND FATTURE.CLIENTE=") + QString::number(cliente);
  if (!Dataini->Value().isNull())
    filtro += QStringLiteral(" AND FATTURE.DATA_DOCUMENTO>=") + DAL::SqlDate(Dataini->date());
  if (!DataFine->Value().isNull())
    filtro += QStringLiteral(" AND FATTURE.DATA_DOCUMENTO<=") + DAL::SqlDate(DataFine->date());
  try {
    CList1->Filter(filtro + kOrdine);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void ElencoDocumenti::Detail() {
  // A record id of 0 means no selection, and the detail is emptied.
  if (const qint32 id = CList1->RecordID(); id != 0)
    mostra(id);
  else
    nessuno();
}

void ElencoDocumenti::mostra(qint32 id) {
  // id_ is set before the read, so the report page and the delete button work on this document.
  id_ = id;
  svuota();
  try {
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE F ") +
                           QStringLiteral("INNER JOIN FATTURE_TOTALI FT ON F.FATTURE_ID=FT.FATTURA ") +
                           QStringLiteral("WHERE FATTURE_ID=") + QString::number(id));
    // The field names are matched to columns, so each totals line edit's object name must equal
    // its column's name, as the loop below also relies on.
    DAL::RecordToForm(this, rs);
    // Stored amounts keep every decimal the computation gave; shown, they are money, to the cent.
    if (!rs.Eof())
      for (QLineEdit *importo :
           {Totale_Imponibile, Totale_Iva, Ritenuta_Acconto, Totale_Documento, Cassa_Previdenza})
        importo->setText(euro(rs.Fields(importo->objectName())));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  mostraPulsanti(true);
  SetToolbarButtons(false, false, true, true, true);
  if (TabControl->currentIndex() == 1) RefreshList();
}

void ElencoDocumenti::RefreshList() {
  LstRapportini->clear();
  DAL::Recordset rs;
  try {
    // The derived query must name the link table RT and end with a space or line break, since the
    // condition is appended straight after it.
    rs = DAL::OpenRecordset(rapportiniQuery() + QStringLiteral("WHERE RT.FATTURA= ") + QString::number(id_));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // Field i goes to column i - 1, so the amount is shown to the cent under Importo when
  // IMPORTO_FATTURAZIONE is field 4; field 0, the report id, is stored rather than shown.
  const int importo = rs.FieldIndex(QStringLiteral("IMPORTO_FATTURAZIONE"));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    auto *riga = new QTreeWidgetItem(LstRapportini);
    riga->setText(0, testo(rs.Fields(1)));
    riga->setData(0, Qt::UserRole, rs.Fields(0).toInt());
    for (int i = 2; i < 8; ++i) riga->setText(i - 1, i == importo ? euro(rs.Fields(i)) : testo(rs.Fields(i)));
  }
}

void ElencoDocumenti::NewRow() {
  // The registry opens or finds the wizard, and the call runs at once on it; a null window means
  // nothing happens.
  if (QWidget *wizard = WindowRegistry::instance().open(kWizard))
    QMetaObject::invokeMethod(wizard, "Emetti_Fattura", Qt::DirectConnection);
}

void ElencoDocumenti::EditRow() {
  if (!consentiModifica()) return;
  // The wizard gets the list's selected record, not id_, so it edits what the list highlights.
  if (QWidget *wizard = WindowRegistry::instance().open(kWizard))
    QMetaObject::invokeMethod(wizard, "Edit_Fattura", Qt::DirectConnection, Q_ARG(int, CList1->RecordID()));
}

void ElencoDocumenti::btnAnnulla_Click() {
  if (id_ == 0) return;  // no document shown
  if (!confermaEliminazione()) return;
  const QString id = QString::number(id_);
  try {
    // The document goes whole or stays whole.
    DAL::Transaction tx;
    // The derived window's statements run first, within the same transaction, before the rows they
    // may read are deleted.
    QStringList comandi = primaDellEliminazione();
    comandi << QStringLiteral("DELETE FROM FATTURE WHERE FATTURE_ID=") + id
            << QStringLiteral("DELETE FROM FATTURE_TOTALI WHERE FATTURA=") + id
            << QStringLiteral("DELETE FROM FATTURE_RAPPORTINI_RT WHERE FATTURA=") + id;
    for (const QString &sql : comandi)
      if (DAL::ExecuteSQL(sql)) return;  // rolled back; its box follows
    tx.commit();
  } catch (const DAL::DbError &e) {  // the commit itself failed (a full disk): nothing deleted
    Ui::showQueryError(e);
    return;
  }
  // Deleted: no document shown, and the list as it is now.
  nessuno();
  AggiornaLista();
}
