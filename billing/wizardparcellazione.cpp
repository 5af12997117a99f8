#include "wizardparcellazione.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "billing/salvataggio.h"
#include "billing/stampadocumento.h"
#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/columnwidths.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/looks.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "forms/formbuilder.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Positions and sizes of the design are in twips: 15 to a pixel on a 96-dpi screen.
constexpr int tw(int twips) { return (twips + 7) / 15; }
constexpr int kRigaIva = 250;  // twips between two VAT rows
constexpr int kTopIva = 5760;

const QString kFattura = QStringLiteral("Fattura");
const QString kBozza = QStringLiteral("Bozza");

QLabel *etichetta(QWidget *parent, const QString &name, const QString &text, int left, int top, int width = 0,
                  int height = 255, bool bold = false) {
  auto *l = new QLabel(text, parent);
  if (!name.isEmpty()) l->setObjectName(name);
  if (bold) {
    // Before the size is taken: a bold text is wider.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  l->move(tw(left), tw(top));
  if (width > 0)
    l->resize(tw(width), tw(height));
  else
    l->resize(l->sizeHint().width(), tw(height));
  return l;
}

// A column's width from the design, never narrower than its caption.
int larghezza(QTreeWidget *list, int column, int twips) {
  const QString title = list->headerItem()->text(column);
  const int caption = list->header()->fontMetrics().horizontalAdvance(title) +
                      2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header()) + 8;
  return std::max(tw(twips), caption);
}

void intestazioni(QTreeWidget *list, const QStringList &titles, const QList<int> &widths) {
  list->setColumnCount(static_cast<int>(titles.size()));
  list->setHeaderLabels(titles);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->header()->setStretchLastSection(false);
  list->header()->setMinimumSectionSize(0);
  for (int i = 0; i < widths.size(); ++i) list->setColumnWidth(i, larghezza(list, i, widths[i]));
}

// The caption over a step's frame.
QLabel *titoloStep(QWidget *step, const QString &name, const QString &text) {
  auto *l = new QLabel(text, step);
  l->setObjectName(name);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->adjustSize();
  return l;
}

QString testo(const QVariant &v) { return DAL::NullToStr(v, DAL::vbString); }

// Space ticks or unticks the highlighted row of a list of check boxes, whichever of its cells
// highlighted it: the list itself would toggle only when that cell is the check box's own.
class SpazioSpunta : public QObject {
 public:
  explicit SpazioSpunta(QTreeWidget *list) : QObject(list), list_(list) { list->installEventFilter(this); }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) || key->modifiers() != Qt::NoModifier)
      return false;
    if (QTreeWidgetItem *item = list_->currentItem())
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return true;
  }

 private:
  QTreeWidget *list_;
};

}  // namespace

Wizard_Parcellazione::Wizard_Parcellazione() {
  setObjectName(QStringLiteral("Wizard_Parcellazione"));
  setWindowTitle(QStringLiteral("Parcellazione"));

  // Step 1: the document's data and the rules choosing its reports.
  Forms::make(this, {TabStep1, "TabStep1"});
  Forms::make(TabStep1, {Dettaglio, "Dettaglio"});
  Forms::Grid(Dettaglio, 2)
      .add({
          {Tipo, "Tipo", "Tipo:"},
          {Cliente, "Cliente", "Cliente:"},
          Forms::br,
          {Numero_Documento, "Numero_Documento", "Numero:", Forms::Integer},
          {Data_Documento, "Data_Documento", "Data:"},
      });
  Forms::make(TabStep1, {Frame1, "Frame1", Forms::Caption("Derivazione Rapportini")});
  Forms::Grid(Frame1, 2).add({
      {flRap, "flRap", Forms::Caption("Inserici rapportini")},
      Forms::br,
      {Dataini, "Dataini", "Data Da:"},
      {DataFine, "DataFine", "Data a:"},
  });
  // The draft rule is one of the derivation rules: hidden with them while a document is edited.
  Forms::Grid(Frame1, 2).addRow({frmBozze, "frmBozze", Forms::Caption("Bozze")});
  Forms::Grid(frmBozze, 2)
      .add({
          {flBozze, "flBozze", Forms::Caption("inserisci Bozze")},
          Forms::br,
          {NumeroDa, "NumeroDa", "Numero Da:", Forms::Integer},
          {NumeroA, "NumeroA", "Numero A:", Forms::Integer},
          Forms::br,
          {BozzeDa, "BozzeDa", "Data Da:"},
          {BozzeA, "BozzeA", "Data a:"},
      });
  for (DTPicker *d : {Dataini, DataFine, BozzeDa, BozzeA}) d->setCheckBox(true);
  auto *step1 = new QVBoxLayout(TabStep1);
  step1->addWidget(titoloStep(TabStep1, QStringLiteral("lblStep1"), QStringLiteral("Step1:Dati Documento")));
  step1->addWidget(Dettaglio);
  step1->addWidget(Frame1);
  step1->addStretch(1);

  // Step 2: the candidate reports.
  Forms::make(this, {TabStep2, "TabStep2"});
  Forms::make(TabStep2, {LstRapportini, "LstRapportini"});
  intestazioni(LstRapportini, {"Data", "N Bozza", "Prestazione", "Tipo Prestazione", "Importo", "Verificato"},
               {1540, 500, 5000, 1440, 1440, 500});
  // The designed widths overrun the list at the window's size: the columns share its width.
  ColumnWidths::keepFitted(LstRapportini);
  new SpazioSpunta(LstRapportini);
  auto *step2 = new QVBoxLayout(TabStep2);
  step2->addWidget(titoloStep(TabStep2, QStringLiteral("lblStep2"), QStringLiteral("Step 2:Lista Prestazioni")));
  step2->addWidget(LstRapportini, 1);
  step2->addLayout(
      Forms::buttonRow(TabStep2, {{btnSelAll, "btnSelAll", Forms::Caption("Seleziona Tutto")},
                                  {btnDeselAll, "btnDeselAll", Forms::Caption("Deseleziona Tutto")},
                                  {btnAddRap, "btnAddRap", Forms::Caption("Aggiungi")}}));

  // Step 3: the summary and the totals area, placed as designed.
  Forms::make(this, {TabStep3, "TabStep3"});
  TabStep3->setMinimumSize(tw(10500), tw(8000));
  Forms::make(TabStep3, {lstRiepilogo, "lstRiepilogo"});
  intestazioni(lstRiepilogo, {"Data", "Descrizione", "Prestazioni", "Spese", "Anticipazioni/Fondi"},
               {1440, 3000, 1440, 1440, 1440});
  titoloStep(TabStep3, QStringLiteral("lblStep3"), QStringLiteral("Step 3:Dati Riepilogo"))->move(tw(240), 0);
  lstRiepilogo->setGeometry(tw(240), tw(360), tw(10200), tw(3360));
  QWidget *t3 = TabStep3;
  etichetta(t3, "lblTotaliDocumento", "Totali Documento", 240, 3840, 0, 255, true);
  etichetta(t3, {}, "PRESTAZIONI:", 240, 4200);
  etichetta(t3, {}, "SPESE:", 240, 4440);
  etichetta(t3, {}, "ANTICIPAZIONI:", 240, 4680);
  etichetta(t3, {}, "CASSA PREVIDENZA:", 240, 4920);
  lblPrestazioni = etichetta(t3, "lblPrestazioni", {}, 2640, 4200, 1815);
  lblSpese = etichetta(t3, "lblSpese", {}, 2640, 4440, 1815);
  lblAnticipazioni = etichetta(t3, "lblAnticipazioni", {}, 2640, 4680, 1815);
  lblCassa = etichetta(t3, "lblCassa", {}, 2640, 4920, 1815);
  etichetta(t3, {}, "C.IVA", 480, 5400);
  etichetta(t3, {}, "Descrizione", 1680, 5400);
  etichetta(t3, {}, "Imponibile IVA", 3240, 5400);
  etichetta(t3, {}, "Importo IVA", 4920, 5400);
  lblCodIva << etichetta(t3, "lblCodIva", {}, 240, kTopIva, 1095);
  lblDescrizioneIva << etichetta(t3, "lblDescrizioneIva", {}, 1560, kTopIva, 1620);
  lblImpIva << etichetta(t3, "lblImpIva", {}, 3240, kTopIva, 1455);
  lblImportoIva << etichetta(t3, "lblImportoIva", {}, 4920, kTopIva, 1215);
  etichetta(t3, {}, "% Ritenute", 240, 7440);
  etichetta(t3, {}, "Descrizione", 1680, 7440);
  etichetta(t3, {}, "Imponibile IVA", 3240, 7440);
  etichetta(t3, {}, "Imposta", 4920, 7440);
  Percentuale_Ra = etichetta(t3, "Percentuale_Ra", {}, 240, 7680, 1215);
  etichetta(t3, "lblDescrizioneRa", "Ritenuta", 1680, 7680);
  Imponibile_Ra = etichetta(t3, "Imponibile_Ra", {}, 3240, 7680, 1455);
  lblRa = etichetta(t3, "lblRa", {}, 4920, 7680, 1215);
  etichetta(t3, "lblRiepilogo", "Riepilogo", 6480, 3840, 0, 255, true);
  etichetta(t3, {}, "Totale Documento:", 6360, 4080);
  etichetta(t3, {}, "Totale IVA:", 6360, 4440);
  etichetta(t3, {}, "TOTALE LORDO:", 6360, 5040);
  etichetta(t3, {}, "A DEDURRE:", 6360, 5640);
  etichetta(t3, {}, "Ritenuta:", 6360, 5880);
  etichetta(t3, {}, "Fondi:", 6360, 6240);
  etichetta(t3, {}, "TOTALE NETTO:", 6360, 7560);
  lblTotDoc = etichetta(t3, "lblTotDoc", {}, 8520, 4080, 1815);
  lblTotIva = etichetta(t3, "lblTotIva", {}, 8520, 4440, 1815);
  lblTotLordo = etichetta(t3, "lblTotLordo", {}, 8520, 5040, 1815);
  lblRitenuta = etichetta(t3, "lblRitenuta", {}, 8400, 5880, 1815);
  lblFondi = etichetta(t3, "lblFondi", {}, 8400, 6240, 1815);
  lblTotNetto = etichetta(t3, "lblTotNetto", {}, 8385, 7560, 1815, 375, true);

  auto *steps = new QGridLayout;
  steps->addWidget(TabStep1, 0, 0);
  steps->addWidget(TabStep2, 0, 0);
  steps->addWidget(TabStep3, 0, 0);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(steps, 1);
  layout->addLayout(Forms::buttonRow(this, {{prevStep, "prevStep", Forms::Caption("Indietro")},
                                            {NextStep, "NextStep", Forms::Caption("Avanti")},
                                            {btnStampa, "btnStampa", Forms::Caption("Salva / Stampa")}}));
  TabStep2->hide();
  TabStep3->hide();
  btnStampa->hide();

  // Reactions of step 1.
  connect(Tipo, &Lookup::onChange, this, [this] {
    // A type typed in any letter case counts as the list's value it names.
    const QString tipo = tipoDellElenco();
    frmBozze->setVisible(tipo == kFattura);
    try {
      Numero_Documento->setText(QString::number(Billing::GetProgressivo(tipo)));
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
  });
  connect(Cliente, &help::onChange, this, [] { SetToolbarButtons(true, true, true, true, true); });
  connect(flRap, &QCheckBox::toggled, this, [this](bool on) {
    Dataini->setEnabled(on);
    DataFine->setEnabled(on);
  });
  connect(flBozze, &QCheckBox::toggled, this, [this](bool on) {
    BozzeDa->setEnabled(on);
    BozzeA->setEnabled(on);
    for (QLineEdit *box : {NumeroDa, NumeroA}) {
      box->setReadOnly(!on);
      Looks::setEditableLook(box, on);
      box->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);  // locked: no stop for Tab
    }
    Forms::orderTabsByPosition(this);  // unlocked again, they take their place in the order
  });
  Input::validateOnLeave(Numero_Documento, [this] { return controllaNumero(); });

  connect(btnSelAll, &QPushButton::clicked, this, [this] { SetSelect(LstRapportini, true); });
  connect(btnDeselAll, &QPushButton::clicked, this, [this] { SetSelect(LstRapportini, false); });
  connect(btnAddRap, &QPushButton::clicked, this, &Wizard_Parcellazione::btnAddRap_Click);
  connect(LstRapportini, &QTreeWidget::itemDoubleClicked, this, [this] { LstRapportini_DblClick(); });
  connect(NextStep, &QPushButton::clicked, this, &Wizard_Parcellazione::NextStep_Click);
  connect(prevStep, &QPushButton::clicked, this, &Wizard_Parcellazione::prevStep_Click);
  connectSave(btnStampa, this, [this] { btnStampa_Click(); });
}

Wizard_Parcellazione::~Wizard_Parcellazione() = default;

void Wizard_Parcellazione::loadStep() { carica(); }

void Wizard_Parcellazione::activateStep() {
  ShowChildForm(this, false);
  // The wizard takes no part in the record protocol.
  SetToolbarButtons(true, true, true, true, true);
}

void Wizard_Parcellazione::Emetti_Fattura() {
  fattureId_ = 0;
  if (isLoaded()) carica();
  WindowRegistry::instance().show(objectName());
}

void Wizard_Parcellazione::Edit_Fattura(int id) {
  fattureId_ = id;
  if (isLoaded()) carica();
  WindowRegistry::instance().show(objectName());
}

// Loading, or a new opening while the wizard is open: whatever the earlier work, the wizard
// starts again on step 1 of the document in Fatture_Id.
void Wizard_Parcellazione::carica() {
  TabStep2->hide();
  TabStep3->hide();
  TabStep1->show();
  NextStep->show();
  prevStep->hide();
  btnStampa->hide();
  LstRapportini->clear();
  lstRiepilogo->clear();
  svuotaTotali();
  totaliValidi_ = false;
  Frame1->show();
  flRap->setChecked(true);
  flBozze->setChecked(true);
  for (DTPicker *d : {Dataini, DataFine, BozzeDa, BozzeA}) d->setValue(QVariant());
  NumeroDa->clear();
  NumeroA->clear();
  Tipo->setModo(1);
  InitCrt();
  if (fattureId_ != 0) SetEditMode();
}

void Wizard_Parcellazione::InitCrt() {
  try {
    if (Cliente->Tabella().isEmpty()) Cliente->setTabella(QStringLiteral("Clienti"));
    Cliente->SetValue(0);
    if (Tipo->Elenco().isEmpty()) Tipo->setElenco(QStringLiteral("Fatture_Tipo"));
    Tipo->SetValue(kBozza);  // a new document is a draft unless the user chooses otherwise
    frmBozze->setVisible(Tipo->GetValue() == kFattura);
    Numero_Documento->setText(QString::number(Billing::GetProgressivo(Tipo->GetValue())));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Data_Documento->setValue(Clock::now());
}

void Wizard_Parcellazione::SetEditMode() {
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE WHERE FATTURE_ID=") +
                                                 QString::number(fattureId_));
    DAL::RecordToForm(this, rs);
    // Filling the type proposed the counter's number: the stored one wins.
    if (!rs.Eof()) Numero_Documento->setText(testo(rs.Fields(QStringLiteral("Numero_Documento"))));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Frame1->hide();
  Tipo->setModo(0);
  SetToolbarButtons(true, true, true, true, true);
}

int Wizard_Parcellazione::currentStep() const {
  if (!TabStep3->isHidden()) return 3;
  if (!TabStep2->isHidden()) return 2;
  return 1;
}

bool Wizard_Parcellazione::CheckField() {
  if (currentStep() != 1) return false;
  if (Cliente->GetValue() != 0 && !Numero_Documento->text().isEmpty()) return true;
  Ui::MsgBox(QStringLiteral("I Campi \"Data\",\"Numero Documento\",e  \"Cliente\" sono obbligatori "),
             Ui::Buttons::Ok, QStringLiteral("Campi Obbligatori"), Ui::Icon::Critical);
  return false;
}

bool Wizard_Parcellazione::CheckRap() const { return !checkedIds().isEmpty(); }

void Wizard_Parcellazione::SetSelect(QTreeWidget *list, bool on) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

QList<qint32> Wizard_Parcellazione::checkedIds() const {
  QList<qint32> ids;
  for (int i = 0; i < LstRapportini->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = LstRapportini->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ids << item->data(0, Qt::UserRole).toInt();
  }
  return ids;
}

QString Wizard_Parcellazione::GetSelectedIds() const { return Billing::idList(checkedIds()); }

Billing::Selezione Wizard_Parcellazione::selezione() const {
  Billing::Selezione s;
  s.fattureId = fattureId_;
  s.cliente = Cliente->GetValue();
  s.tipo = Tipo->GetValue();
  s.inserisciRapportini = flRap->isChecked();
  if (Dataini->isChecked()) s.rapportiniDa = Dataini->date();
  if (DataFine->isChecked()) s.rapportiniA = DataFine->date();
  s.inserisciBozze = flBozze->isChecked();
  // A bound that is not a whole number sets no bound.
  qint64 n = 0;
  if (DAL::parseWhole(NumeroDa->text(), std::numeric_limits<qint32>::min(),
                      std::numeric_limits<qint32>::max(), n))
    s.bozzeNumeroDa = n;
  if (DAL::parseWhole(NumeroA->text(), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                      n))
    s.bozzeNumeroA = n;
  if (BozzeDa->isChecked()) s.bozzeDa = BozzeDa->date();
  if (BozzeA->isChecked()) s.bozzeA = BozzeA->date();
  if (currentStep() == 3) s.scelti = checkedIds();
  return s;
}

void Wizard_Parcellazione::HideColBozza() {
  LstRapportini->setColumnHidden(1, true);
  ColumnWidths::keepFitted(LstRapportini);
}
void Wizard_Parcellazione::ShowColBozza() {
  LstRapportini->setColumnHidden(1, false);
  ColumnWidths::keepFitted(LstRapportini);
}

void Wizard_Parcellazione::Refresh_LstRapportini() {
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(GetBaseRapportiniQuery() + Billing::kOrdineLista);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  if (Tipo->GetValue() != kBozza && flBozze->isChecked())
    ShowColBozza();
  else
    HideColBozza();
  LstRapportini->clear();
  // A report in two documents comes once per document: the first row (lowest draft) stands for it.
  QSet<qint32> listed;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const qint32 id = rs.Fields(QStringLiteral("ID")).toInt();
    if (listed.contains(id)) continue;
    listed.insert(id);
    auto *item = new QTreeWidgetItem(LstRapportini);
    item->setText(0, testo(rs.Fields(QStringLiteral("DATA"))));
    item->setData(0, Qt::UserRole, id);
    item->setText(1, testo(rs.Fields(QStringLiteral("NUMERO_DOCUMENTO"))));
    item->setText(2, testo(rs.Fields(QStringLiteral("PRESTAZIONE"))));
    item->setText(3, testo(rs.Fields(QStringLiteral("TIPO"))));
    item->setText(4, testo(rs.Fields(QStringLiteral("IMPORTO"))));
    item->setText(5, testo(rs.Fields(QStringLiteral("VERIFICATO"))));
    item->setCheckState(0, Qt::Checked);
  }
  if (currentStep() != 3) NextStep->setVisible(LstRapportini->topLevelItemCount() > 0);
}

void Wizard_Parcellazione::Refresh_Riepilogo() {
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(GetBaseSelect() + GetBaseWhereClause());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  lstRiepilogo->clear();
  QSet<qint32> listed;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const qint32 id = rs.Fields(QStringLiteral("ID")).toInt();
    if (listed.contains(id)) continue;
    listed.insert(id);
    auto *item = new QTreeWidgetItem(lstRiepilogo);
    item->setText(0, testo(rs.Fields(QStringLiteral("DATA"))));
    item->setData(0, Qt::UserRole, id);
    item->setText(1, testo(rs.Fields(QStringLiteral("PRESTAZIONE"))));
    const QString tipo = testo(rs.Fields(QStringLiteral("TIPO")));
    const int colonna = tipo == QLatin1String("Prestazione") ? 2
                        : tipo == QLatin1String("Spesa")     ? 3
                        : tipo == QLatin1String("Fondo")     ? 4
                                                             : -1;
    if (colonna > 0) item->setText(colonna, testo(rs.Fields(QStringLiteral("IMPORTO"))));
  }
}

void Wizard_Parcellazione::NextStep_Click() {
  if (currentStep() == 2) {
    if (!CheckRap()) {
      Ui::MsgBox(QStringLiteral("Per proseguire è necessario selezionare almeno un rapportino"),
                 Ui::Buttons::Ok, QStringLiteral("Parcellazione"), Ui::Icon::Information);
    } else {
      TabStep2->hide();
      TabStep3->show();
      TabStep3->raise();
      prevStep->show();
      NextStep->hide();
      Refresh_Riepilogo();
      btnStampa->show();
      CalcolaTotali();
    }
  }
  if (currentStep() == 1 && CheckField()) {
    if (!controllaTipo()) return;
    // The number as on leaving its box: a click or a shortcut on "Avanti" need not leave it first.
    if (!controllaNumero()) {
      Numero_Documento->setFocus();
      return;
    }
    avvisaSenzaIndirizzo();
    TabStep1->hide();
    TabStep2->show();
    TabStep2->raise();
    prevStep->show();
    btnStampa->hide();
    Refresh_LstRapportini();
  }
}

void Wizard_Parcellazione::prevStep_Click() {
  if (currentStep() == 2) {
    TabStep2->hide();
    TabStep1->show();
    TabStep1->raise();
    prevStep->hide();
    NextStep->show();
  }
  if (currentStep() == 3) {
    TabStep3->hide();
    TabStep2->show();
    TabStep2->raise();
    NextStep->show();
    btnStampa->hide();
  }
}

void Wizard_Parcellazione::svuotaTotali() {
  ResetCampiIva();
  for (QLabel *l : {lblPrestazioni, lblSpese, lblAnticipazioni, lblCassa, lblTotDoc, lblTotIva, lblTotLordo,
                    lblTotNetto, lblRitenuta, lblFondi, Imponibile_Ra, Percentuale_Ra, lblRa})
    l->clear();
}

void Wizard_Parcellazione::ResetCampiIva() {
  for (QVector<QLabel *> *row : {&lblCodIva, &lblDescrizioneIva, &lblImpIva, &lblImportoIva}) {
    while (row->size() > 1) delete row->takeLast();
    row->first()->clear();
  }
}

void Wizard_Parcellazione::InitializeNewControl(QLabel *label, int left, int top) {
  label->move(left, top);
  label->show();
  label->raise();
}

void Wizard_Parcellazione::AddRowIva(const QString &codice, const QString &descrizione, double imponibile,
                                     double importo, int index, int top) {
  for (QVector<QLabel *> *row : {&lblCodIva, &lblDescrizioneIva, &lblImpIva, &lblImportoIva}) {
    while (row->size() <= index) {
      QLabel *first = row->first();
      auto *copy = new QLabel(first->parentWidget());
      copy->setObjectName(first->objectName());
      copy->resize(first->size());
      copy->setFont(first->font());
      *row << copy;
    }
  }
  lblDescrizioneIva[index]->setText(descrizione);
  lblCodIva[index]->setText(codice);
  lblImpIva[index]->setText(Money::formatEuro(imponibile));
  lblImportoIva[index]->setText(Money::formatEuro(importo));
  for (QVector<QLabel *> *row : {&lblCodIva, &lblDescrizioneIva, &lblImpIva, &lblImportoIva})
    InitializeNewControl((*row)[index], row->first()->x(), top);
}

void Wizard_Parcellazione::CalcolaTotali() {
  svuotaTotali();
  totaliValidi_ = false;
  Billing::Totali t;
  try {
    t = Billing::CalcolaTotali(selezione());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    btnStampa->hide();
    return;
  }
  ParametriFatCliente = t.esclusioni;
  totali_ = t;
  if (t.esito == Billing::Totali::Esito::CodiceCassaMancante) {
    Ui::MsgBox(
        QStringLiteral("Il codice iva della cassa previdenza indicato nei dati dello studio non esiste,"
                       "controllare le impostazione dal menu amministrazione"),
        Ui::Buttons::Ok, QStringLiteral("Errore codici iva"), Ui::Icon::Critical);
    btnStampa->hide();
    return;
  }
  if (t.esito == Billing::Totali::Esito::SenzaCodiciIva)
    Ui::MsgBox(QStringLiteral("Il programma non è in grado di recuperare i dati relativi ai codici iva,"
                              "controllare le impostazione dal menu amministrazione"),
               Ui::Buttons::Ok, QStringLiteral("Errore codici iva"), Ui::Icon::Critical);
  for (int i = 0; i < t.righeIva.size(); ++i) {
    const Billing::RigaIva &r = t.righeIva[i];
    AddRowIva(r.codice, r.descrizione, r.imponibile, r.importo, i, tw(kTopIva + i * kRigaIva));
  }
  lblPrestazioni->setText(Money::formatEuro(t.prestazioni));
  lblSpese->setText(Money::formatEuro(t.spese));
  lblAnticipazioni->setText(Money::formatEuro(t.fondi));
  lblCassa->setText(Money::formatEuro(t.cassa));
  lblTotDoc->setText(Money::formatEuro(t.totaleDocumento));
  lblTotIva->setText(QStringLiteral("€ ") + Money::format(t.iva));
  lblTotLordo->setText(Money::formatEuro(t.lordo()));
  lblTotNetto->setText(Money::formatEuro(t.netto()));
  if (Billing::flag(QStringLiteral("Applica_Ra"))) {
    Imponibile_Ra->setText(Money::formatEuro(t.imponibileRa));
    Percentuale_Ra->setText(Money::format(PercentualeRa()));
    lblRa->setText(Money::formatEuro(t.ritenuta));
    lblRitenuta->setText(Money::formatEuro(t.ritenuta));
  }
  lblFondi->setText(Money::formatEuro(t.fondi));
  totaliValidi_ = true;
}

void Wizard_Parcellazione::avvisaSenzaIndirizzo() {
  try {
    if (Billing::haIndirizzo(Cliente->GetValue())) return;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  Ui::MsgBox(QStringLiteral("Il cliente non ha né l'indirizzo di spedizione né quello della sede: "
                            "il documento stampato riporterà soltanto la ragione sociale."),
             Ui::Buttons::Ok, QStringLiteral("Parcellazione"), Ui::Icon::Exclamation);
}

QString Wizard_Parcellazione::tipoDellElenco() const {
  const QString testo = Tipo->GetValue().trimmed();
  const int i = testo.isEmpty() ? -1 : Tipo->Combo()->findText(testo, Qt::MatchFixedString);
  return i < 0 ? QString() : Tipo->Combo()->itemText(i);
}

bool Wizard_Parcellazione::controllaTipo() {
  const QString tipo = tipoDellElenco();
  if (tipo.isEmpty()) {
    QStringList valori;
    for (int i = 0; i < Tipo->Combo()->count(); ++i) valori << Tipo->Combo()->itemText(i);
    Ui::MsgBox(QStringLiteral("Il tipo di documento deve essere uno dei valori dell'elenco (") +
                   valori.join(QStringLiteral(", ")) + QStringLiteral(")."),
               Ui::Buttons::Ok, QStringLiteral("Parcellazione"), Ui::Icon::Critical);
    Tipo->setFocus();
    return false;
  }
  if (Tipo->GetValue() != tipo) {
    // The number and the drafts' frame already follow the type it names.
    const QSignalBlocker quiet(Tipo);
    Tipo->SetValue(tipo);
  }
  return true;
}

bool Wizard_Parcellazione::controllaNumero() {
  QVariant numero;
  try {
    numero = Input::read(Numero_Documento, *Input::ruleOf(Numero_Documento));
  } catch (const DAL::FieldError &e) {
    DAL::ShowFieldError(e);
    return false;
  }
  if (numero.isNull()) return true;  // the step's required-field check asks for it
  try {
    if (!Billing::numeroUsato(tipoDellElenco(), numero.toLongLong(), fattureId_, Data_Documento->date()))
      return true;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  Ui::MsgBox(Billing::messaggioNumeroUsato(tipoDellElenco()), Ui::Buttons::Ok,
             QStringLiteral("Errore Progressivo"), Ui::Icon::Critical);
  return false;
}

void Wizard_Parcellazione::btnStampa_Click() {
  if (!totaliValidi_) return;
  // A number that is no whole number stops here with its box; nothing is written.
  if (!DAL::FormToDictionaryOrWarn(this)) return;
  Billing::Documento d;
  d.id = fattureId_;
  d.tipo = Tipo->GetValue();
  d.numero = Input::read(Numero_Documento, *Input::ruleOf(Numero_Documento)).toLongLong();
  d.data = Data_Documento->date();
  d.cliente = Cliente->GetValue();
  d.emessaDa = OperatoreCorrente().Item(QStringLiteral("Employee_Id"));
  d.rapportini = checkedIds();
  d.totaleDocumento = totali_.totaleDocumento;
  d.totaleImponibile = totali_.imponibile;
  d.totaleIva = totali_.iva;
  d.ritenutaAcconto = totali_.ritenuta;
  d.cassaPrevidenza = totali_.cassa;
  d.letti = totali_.letti;
  const Billing::EsitoSalvataggio esito = Billing::SalvaDocumento(d);
  if (esito.stato == Billing::EsitoSalvataggio::NumeroUsato) {
    Main::ErrOnSave = true;
    Ui::MsgBox(Billing::messaggioNumeroUsato(d.tipo), Ui::Buttons::Ok, QStringLiteral("Errore Progressivo"),
               Ui::Icon::Critical);
    return;
  }
  if (esito.stato == Billing::EsitoSalvataggio::RapportiniCambiati ||
      esito.stato == Billing::EsitoSalvataggio::RapportiniModificati) {
    Main::ErrOnSave = true;
    Ui::MsgBox(esito.stato == Billing::EsitoSalvataggio::RapportiniCambiati
                   ? Billing::messaggioRapportiniCambiati(esito.cambiati)
                   : Billing::messaggioRapportiniModificati(esito.cambiati),
               Ui::Buttons::Ok, QStringLiteral("Parcellazione"), Ui::Icon::Exclamation);
    // Back to the list as it now stands, to choose again: the totals are made again from it.
    prevStep_Click();
    Refresh_LstRapportini();
    return;
  }
  if (esito.stato == Billing::EsitoSalvataggio::Eliminato) {
    DAL::ShowRecordDeleted();
    return;
  }
  if (esito.stato == Billing::EsitoSalvataggio::Errore) {
    Main::ErrOnSave = true;
    if (esito.errore) Ui::showQueryError(*esito.errore);
    return;
  }
  Main::ErrOnSave = false;
  // A report saved later in the time-report window is no longer marked as made from here.
  if (QWidget *rapportini = WindowRegistry::instance().existing(QStringLiteral("Rapportini")))
    rapportini->setProperty("CreatoDaParcellazione", 0);
  // From here on the wizard edits the saved document.
  fattureId_ = esito.id;
  SetEditMode();
  Refresh_LstRapportini();
  NextStep->hide();
  // The print closes this window: nothing of it is used afterwards.
  const qint32 fatturaId = esito.id, clienteId = d.cliente;
  const Dictionary esclusioni = ParametriFatCliente;
  try {
    dteBozzeFatture::instance().AppliFilter(fatturaId, clienteId);
    dtrBozzeFatture::instance().MakeReport(esclusioni);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Wizard_Parcellazione::mostraRapportini(QWidget *rapportini) {
  if (rapportini && !rapportini->isVisible()) WindowRegistry::instance().show(QStringLiteral("Rapportini"));
}

void Wizard_Parcellazione::btnAddRap_Click() {
  QWidget *rapportini = WindowRegistry::instance().open(QStringLiteral("Rapportini"));
  if (!rapportini) return;
  if (!Ui::OpenRecord(rapportini, "ExtNew", this, Clock::now(), Cliente->GetValue(),
                      QDateTime(QDate(1899, 12, 30), QTime(0, 0))))
    return;
  mostraRapportini(rapportini);
}

void Wizard_Parcellazione::LstRapportini_DblClick() {
  const QTreeWidgetItem *item = LstRapportini->currentItem();
  if (!item) return;
  QWidget *rapportini = WindowRegistry::instance().open(QStringLiteral("Rapportini"));
  if (!rapportini) return;
  if (!Ui::OpenRecord(rapportini, "extDetail", item->data(0, Qt::UserRole).toInt(), this)) return;
  mostraRapportini(rapportini);
}
