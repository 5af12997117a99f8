/*
 * The time-report window: a registry editor over RAPPORTINI, with a search box and a list above a
 * detail form, and a short layout that other windows open for one report. ExtNew, extDetail and
 * NewFromCronometro switch to the short layout, fill in or load a report and remember the opener
 * in rtnForm; Restore_Object_Position brings the full layout back. EditRow, through CanEdit,
 * chooses full editing, a supervisor's billing-only editing or a refusal; SaveRow then calls
 * write, which checks the same locks again inside a transaction. The InCaricamento flag keeps
 * calcola from repricing while stored values load, and CreatoDaParcellazione marks reports made
 * for the billing wizard.
 */
#include "rapportini.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <optional>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "timereports/pricing.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace Timereports {

// The current operator's Employee_Id; a missing item reads as 0.
qint32 operatore() { return OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt(); }

bool supervisore() { return OperatoreCorrente().Item(QStringLiteral("Supervisore")).toBool(); }

double costoOrario() {
  const QVariant v = OperatoreCorrente().Item(QStringLiteral("Costo_Orario"));
  double costo = 0;
  if (v.typeId() == QMetaType::QString) return DAL::parseNumber(v.toString(), costo) ? costo : 0;
  return v.toDouble();
}

// An option read as a flag: a bool counts as it is; the text "true" or "vero" in any letter case
// is true; otherwise any number other than zero is true. A missing, null or unreadable value is
// false, so "0" is false and "2" is true.
bool opzione(const QString &key) {
  const QVariant v = Configurazione().Item(key);
  if (v.isNull() || !v.isValid()) return false;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const QString text = v.toString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
      text.compare(QLatin1String("vero"), Qt::CaseInsensitive) == 0)
    return true;
  double n = 0;
  return DAL::parseNumber(text, n) && n != 0;
}

}  // namespace Timereports

namespace {

using namespace Timereports;

// The right join on EMPLOYEE V keeps reports that nobody has validated, with an empty VERIFICATO
// DA column; the inner joins keep only reports whose client, employee and item rows exist.
const QString kFrom = QStringLiteral(
    "FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON R.CLIENTI_ID=C.CLIENTI_ID) "
    "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
    "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID= RV.RAPPORTINI_VOCI_ID) "
    "ON V.EMPLOYEE_ID=R.VERIFICATO_DA ");

const QString kBloccoTitolo = QStringLiteral("Blocco Fatturazione");
const QString kBloccoTesto = QStringLiteral("Il Rapportino è fatturato o in bozza,modifica impossibile");

// Twips of the short layout's height, in pixels.
constexpr int kAltezzaRidotta = 4000 / 15;

// The billing wizard is known only by its object name.
bool isWizard(const QObject *form) {
  return form && form->objectName() == QLatin1String("Wizard_Parcellazione");
}

// Also refusals found inside a write's transaction: the box waits for its end.
void critical(const QString &text, const QString &title) {
  // The lambda copies text and title, so the box can still show them after the caller has
  // returned.
  DAL::AfterTransaction([=] { Ui::MsgBox(text, Ui::Buttons::Ok, title, Ui::Icon::Critical); });
}

void quantitaNonValida() {
  critical(QStringLiteral("Impossibile interpretare il dato inserito come numero,ripetere l'operazione"),
           QStringLiteral("Errore Quantita"));
}

void accessoNegato() {
  critical(QStringLiteral("il rapportino è già stato validato, modifica impossibile"),
           QStringLiteral("Accesso Negato"));
}

// Whether a report belongs to a draft or an invoice.
bool inDocumento(qint32 id) {
  // Any row for the report in FATTURE_RAPPORTINI_RT counts.
  return !DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE_RAPPORTINI_RT WHERE RAPPORTINO=") +
                             QString::number(id))
              .Eof();
}

// Who validated the report ("Nome Cognome"), or nothing when it is not validated.
std::optional<QString> validatoDa(qint32 id) {
  const DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT R.VERIFICATO_DA,E.NOME,E.COGNOME FROM RAPPORTINI R LEFT OUTER JOIN EMPLOYEE E "
                     "ON E.EMPLOYEE_ID=R.VERIFICATO_DA WHERE R.RAPPORTINI_ID=") +
      QString::number(id));
  // No row, or an empty VERIFICATO_DA, means the report is not validated.
  if (rs.Eof() || rs.Fields(0).isNull()) return std::nullopt;
  const QString nome = (DAL::NullToStr(rs.Fields(1), DAL::vbString).trimmed() + QLatin1Char(' ') +
                        DAL::NullToStr(rs.Fields(2), DAL::vbString).trimmed())
                           .trimmed();
  // When VERIFICATO_DA is set but both name fields come back empty from the outer join, the
  // message gets a generic phrase in place of a name.
  return nome.isEmpty() ? QStringLiteral("un operatore non più in archivio") : nome;
}

QString rapportinoSql(qint32 id) {
  return QStringLiteral("SELECT * FROM RAPPORTINI R WHERE Rapportini_Id=") + QString::number(id);
}

DAL::Recordset rapportino(qint32 id) { return DAL::OpenRecordset(rapportinoSql(id)); }

}  // namespace

Rapportini::Rapportini()
    : RegistryEditor(QStringLiteral("Rapportini"), QStringLiteral("Gestione Rapportini"),
                     QStringLiteral("RAPPORTINI"), QStringLiteral("RAPPORTINI_ID")) {
  setPreferredSize({780, 640});

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Filtri Ricerca Rapportini")});
  Forms::Grid(SearchBox, 4)
      .add({
          {SrcDipendente, "SrcDipendente", Forms::Label("Collaboratore:", "LblSrcDipendente")},
          {Data_Ini, "Data_Ini", "Data:"},
          {Ragione_Soc, "Ragione_Soc", "Cliente:"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  // The search box goes first in the editor's layout; the cast needs that layout to be a
  // QVBoxLayout.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  SrcDipendente->setModo(1);
  connect(Search, &QPushButton::clicked, this, &Rapportini::Cerca);
  // Pressing Enter in the client name runs the search as well.
  connect(Ragione_Soc, &QLineEdit::returnPressed, this, &Rapportini::Cerca);

  setDetailColumns(2);
  detail({
      {Data_Creazione, "Data_Creazione", "Data Rapportino:"},
      {Clienti_Id, "Clienti_Id", "Cliente:"},
      {Rapportini_Voci_Id, "Rapportini_Voci_Id", "Prestazione:"},
      {Pratiche_Id, "Pratiche_Id", "Pratica:"},
      {Tempo_Impiegato, "Tempo_Impiegato", Forms::Label("Tempo impiegato:", "Tempo")},
      {Quantita, "Quantita", "Quantita:", Forms::Decimal},
      {Importo, "Importo", "Costo:", Forms::Decimal},
      {Importo_Fatturazione, "Importo_Fatturazione", Forms::Label("Importo:", "lblImportoFat"),
       Forms::Decimal},
      {da_fatturare, "da_fatturare", Forms::Label("Da fatturare:", "lblDa_Fatturare")},
      Forms::br,
      {Note_Estese, "Note_Estese", "Note:"},
  });
  // Written with every report, never shown: whose work it is and the saving operator's division.
  for (QLineEdit **box : {&Employee_Id, &Division_Id}) {
    *box = new QLineEdit(Dettaglio);
    (*box)->setProperty("tag", QStringLiteral("Key"));
    (*box)->hide();
  }
  Employee_Id->setObjectName(QStringLiteral("Employee_Id"));
  Division_Id->setObjectName(QStringLiteral("Division_Id"));
  Forms::Grid(Dettaglio, 2).add({CmdElimina, "CmdElimina", Forms::Caption("Elimina")});

  // The labels are kept so that voceCambiata can retitle them and show or hide them.
  Tempo = Forms::labelOf(Tempo_Impiegato);
  lblQuantita = Forms::labelOf(Quantita);
  Tempo_Impiegato->setFormat(DTPicker::dtpCustom);
  Tempo_Impiegato->setCustomFormat(QStringLiteral("HH:mm"));
  // The quantity appears only once a quantity item is chosen; the billing amount only when
  // ControlCampiFatturazione shows it.
  Quantita->hide();
  lblQuantita->hide();
  Importo_Fatturazione->hide();
  Forms::labelOf(Importo_Fatturazione)->hide();

  // Of the two ids the signal passes, only the second, the newly chosen item, is used.
  connect(Rapportini_Voci_Id, &help::onChange, this, [this](qint32, qint32 id) { voceCambiata(id); });
  connect(Tempo_Impiegato, &DTPicker::Change, this, &Rapportini::calcola);
  connect(Quantita, &QLineEdit::textChanged, this, &Rapportini::calcola);
  // A quantity item is priced by its quantity: the box is not left without one.
  Input::validateOnLeave(Quantita, [this] {
    try {
      // With required set, an empty box throws as well, so it cannot be left empty.
      Input::read(Quantita->text(), {.kind = Input::Kind::Decimal, .required = true});
      return true;
    } catch (const DAL::ValueError &) {
      quantitaNonValida();
      return false;
    }
  });
  // Also when code ticks or clears it: for the billing wizard the box stays ticked.
  connect(da_fatturare, &QCheckBox::toggled, this, [this](bool) {
    // While CreatoDaParcellazione is not 0 (-1 for the wizard) an unticked box is ticked again;
    // that second toggle runs this handler once more and reaches the code below.
    if (CreatoDaParcellazione != 0 && !da_fatturare->isChecked()) {
      da_fatturare->setChecked(true);  // runs this handler again
      return;
    }
    // A local copy, because ControlCampiFatturazione takes it by reference and may clear it.
    bool flag = da_fatturare->isChecked();
    ControlCampiFatturazione(flag);
  });
  connect(CmdElimina, &QPushButton::clicked, this, &Rapportini::Elimina);
  hideDetailOnLoad();
}

QString Rapportini::listQuery() const {
  // Supervisors get the cost and billing amount columns; other operators see only time and notes.
  if (supervisore())
    return QStringLiteral(
               "SELECT R.RAPPORTINI_ID AS ID,R.Data_Creazione as Data,E.COGNOME AS [DIPENDENTE],"
               "C.RAGIONE_SOCIALE AS CLIENTE,RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO "
               "IMP],"
               "R.IMPORTO AS [COSTO],R.IMPORTO_FATTURAZIONE AS [IMPORTO],"
               "left(R.NOTE_ESTESE,30) as [NOTE],V.COGNOME AS [VERIFICATO DA] ") +
           kFrom;
  return QStringLiteral(
             "SELECT R.RAPPORTINI_ID AS ID,R.DATA_CREAZIONE AS DATA,E.COGNOME AS [DIPENDENTE],"
             "C.RAGIONE_SOCIALE AS CLIENTE,RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO IMP],"
             "left(R.NOTE_ESTESE,30) as [NOTE],V.COGNOME AS [VERIFICATO DA] ") +
         kFrom;
}

bool Rapportini::checkRequired() {
  // A quantity item also needs its quantity box filled; client, item and a valid time are needed
  // in every case.
  const bool quantita = tariffaOf(TipoTariffa) == Tariffa::Quantita;
  if (Clienti_Id->GetValue() != 0 && Rapportini_Voci_Id->GetValue() != 0 &&
      Tempo_Impiegato->Value().isValid() && (!quantita || !Quantita->text().isEmpty()))
    return true;
  // ErrOnSave marks the save as failed, and the toolbar stays in editing so the report can be
  // completed.
  Main::ErrOnSave = true;
  critical(quantita ? QStringLiteral("I Campi \"Cliente\" , \"Prestazione\" e \"Quantità\" sono obbligatori")
                    : QStringLiteral(
                          "I Campi \"Cliente\" , \"Prestazione\" e \"Tempo impiegato\" sono obbligatori"),
           QStringLiteral("Campi Obbligatori"));
  editingToolbar();
  return false;
}

void Rapportini::loadStep() {
  id_ = 0;
  // The full height is kept for Restore_Object_Position, which uses it after the short layout.
  AltezzaFinestra = height();
  Data_Ini->setValue(Clock::today());
  const qint32 io = operatore();
  try {
    SrcDipendente->setTabella(QStringLiteral("Employee"));
    SrcDipendente->SetValue(io, true);
    Clienti_Id->setTabella(QStringLiteral("Clienti"));
    Rapportini_Voci_Id->setTabella(QStringLiteral("Rapportini_Voci"));
    Pratiche_Id->setTabella(QStringLiteral("Pratiche"));
    // Every operator opens on their own reports from today on, newest first.
    CList1->setBaseQuery(listQuery());
    // For operator 12 this adds " AND R.EMPLOYEE_ID=12 AND R.DATA_CREAZIONE >=" with today's date,
    // then the ordering.
    CList1->Filter(QStringLiteral(" AND R.EMPLOYEE_ID=") + QString::number(io) +
                   QStringLiteral(" AND R.DATA_CREAZIONE >=") + DAL::SqlDate(Clock::today()) +
                   QStringLiteral(" ORDER BY DATA_CREAZIONE DESC,R.RAPPORTINI_ID DESC"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Dettaglio->hide();
  // For an operator who is not a supervisor, the options Rapportini_Importo and
  // Rapportini_Da_Fatturare decide whether the cost and the billing tick are shown; the billing
  // amount, the employee search and the delete button stay hidden.
  if (!supervisore()) {
    SrcDipendente->hide();
    Forms::labelOf(SrcDipendente)->hide();
    const bool costo = opzione(QStringLiteral("Rapportini_Importo"));
    Importo->setVisible(costo);
    Forms::labelOf(Importo)->setVisible(costo);
    const bool daFatturare = opzione(QStringLiteral("Rapportini_Da_Fatturare"));
    da_fatturare->setVisible(daFatturare);
    Forms::labelOf(da_fatturare)->setVisible(daFatturare);
    Importo_Fatturazione->hide();
    Forms::labelOf(Importo_Fatturazione)->hide();
    CmdElimina->hide();
  }
}

void Rapportini::activateStep() {
  ShowChildForm(this, false);
  // A report being typed stays as it is: coming back to the window finds it still to save.
  if (DAL::IsEditing(this)) return;
  // The full layout shows no detail, locked; a short layout opened by another window keeps its
  // report and sets its toolbar.
  if (!shortMode_) {
    DAL::SetFormEditMode(this, 0);
    Dettaglio->hide();
  } else if (rtnForm) {
    SetToolbarButtons(true, false, true, true, true);
  }
}

void Rapportini::unloadStep() {
  // The analysis grid, disabled by ExtNew while a report was open for it, takes input again.
  if (OpenFromScadenze) griglia(true);
}

void Rapportini::ControlCampiFatturazione(bool &flag) {
  // Only supervisors see the billing amount; the flag is written back, so the caller sees what was
  // applied.
  flag = flag && supervisore();
  Importo_Fatturazione->setVisible(flag);
  Forms::labelOf(Importo_Fatturazione)->setVisible(flag);
}

void Rapportini::voceCambiata(qint32 id) {
  if (id != 0) {
    try {
      const DAL::Recordset rs = DAL::OpenRecordset(
          QStringLiteral("SELECT IMPORTO,IIF(ISNULL(TIPO_TARIFFA),'Oraria',Tipo_Tariffa) as Tipo_Tariffa "
                         "FROM RAPPORTINI_VOCI WHERE RAPPORTINI_VOCI_ID=") +
          QString::number(id));
      if (!rs.Eof()) {
        const QVariant importo = rs.Fields(0);
        // An item with no amount prices at 0.
        ImportoVoce = importo.isNull() ? 0 : importo.toDouble();
        TipoTariffa = DAL::NullToStr(rs.Fields(1), DAL::vbString);
      }
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
    const bool quantita = tariffaOf(TipoTariffa) == Tariffa::Quantita;
    if (!quantita) Tempo->setText(QStringLiteral("Tempo Impiegato"));
    Quantita->setVisible(quantita);
    lblQuantita->setVisible(quantita);
    // A new quantity item starts at a quantity of 1 so that it is priced at once; a quantity
    // already typed is kept.
    if (quantita && Quantita->text().isEmpty()) Quantita->setText(QStringLiteral("1"));
  } else {
    // With no item chosen the amount drops to 0, while TipoTariffa keeps the last item's type.
    ImportoVoce = 0;
  }
  calcola();
}

void Rapportini::calcola() {
  // While a stored report is loading, its stored amounts stay as they are.
  if (InCaricamento) return;
  const Tariffa tariffa = tariffaOf(TipoTariffa);
  std::optional<double> quantita;
  if (tariffa == Tariffa::Quantita) {
    const QString text = Quantita->text();
    if (!text.isEmpty()) {
      double n = 0;
      // With an item amount of 12.5, "3" prices at 37.5; with "abc" the message shows and the box
      // is cleared, and clearing emits textChanged, so calcola runs again with an empty box and
      // bills 12.5.
      if (!DAL::parseNumber(text, n)) {
        quantitaNonValida();
        Quantita->clear();  // prices as without a quantity
        Quantita->setFocus();
        return;
      }
      quantita = n;
    }
  }
  const QTime tempo = Tempo_Impiegato->time();
  // A time of 01:10 at an amount of 60 is 1.17 hours, billed 70.2 and shown as "70,2".
  Importo_Fatturazione->setText(testoImporto(prezzo(tariffa, ImportoVoce, tempo, quantita)));
  // The cost of the operator at the keyboard, whatever the item.
  Importo->setText(testoImporto(costo(tempo, costoOrario())));
}

void Rapportini::NewRow() {
  // -1 marks a report made for the wizard, whose billing tick then cannot be cleared.
  CreatoDaParcellazione = isWizard(rtnForm) ? -1 : 0;
  id_ = 0;
  CmdElimina->hide();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  if (isVisible()) Clienti_Id->setFocus();
  // The flag is cleared so that the steps below price the new report.
  InCaricamento = false;
  Tempo_Impiegato->setValue(QTime(0, 0));
  // The price is computed here whether or not setting the time already called calcola through
  // Change.
  calcola();
  if (isVisible()) {
    // Inside an MDI area its sub-window frame is raised, otherwise the widget itself.
    if (QMdiSubWindow *frame = subWindow())
      frame->raise();
    else
      raise();
  }
}

void Rapportini::loadReport(const DAL::Recordset &rs) {
  // RecordToForm sets boxes whose change handlers call calcola; the flag makes calcola return, so
  // Importo and Importo_Fatturazione keep their stored values.
  InCaricamento = true;
  DAL::RecordToForm(this, rs);
  InCaricamento = false;
}

void Rapportini::readReport() {
  // Remembered: edited with nothing typed, the report is shown as stored when the window comes back.
  InCaricamento = true;
  // The guard clears the flag even when ReadRecord throws.
  const auto loaded = qScopeGuard([this] { InCaricamento = false; });
  DAL::ReadRecord(this, rapportinoSql(id_));
}

bool Rapportini::showRecordAgain() {
  // The stored amounts are shown as stored, not priced again.
  InCaricamento = true;
  const auto loaded = qScopeGuard([this] { InCaricamento = false; });
  return RegistryEditor::showRecordAgain();
}

void Rapportini::Detail() {
  // When no row is highlighted, the base editor's detail runs instead.
  if (CList1->RecordID() == 0) return RegistryEditor::Detail();  // no report shown
  id_ = CList1->RecordID();
  // Only supervisors get the delete button.
  CmdElimina->setVisible(supervisore());
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  try {
    const DAL::Recordset rs = rapportino(id_);
    bool flag = !rs.Eof() && rs.Fields(QStringLiteral("DA_FATTURARE")).toBool();
    ControlCampiFatturazione(flag);
    loadReport(rs);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// A report marked for the wizard never counts as invoiced here, even with a document link.
bool Rapportini::IsFatturato() { return CreatoDaParcellazione == 0 && inDocumento(id_); }

bool Rapportini::CanEdit(const DAL::Recordset &rs) {
  if (rs.Eof()) return false;
  const bool fatturato = IsFatturato();
  // "mio": the operator's own report, not yet validated.
  const bool mio = rs.Fields(QStringLiteral("EMPLOYEE_ID")).toInt() == operatore() &&
                   rs.Fields(QStringLiteral("VERIFICATO_DA")).isNull();
  // Invoiced: message and false. Someone else's, or already validated, with a supervisor at the
  // keyboard: only the billing fields are unlocked, and the result is false. Own and not
  // validated: true. Any other case gives false with no message here.
  if (fatturato)
    critical(kBloccoTesto, kBloccoTitolo);
  else if (!mio && supervisore())
    ModificaSoloFatturabile(rs);
  return mio && !fatturato;
}

void Rapportini::ModificaSoloFatturabile(const DAL::Recordset &rs) {
  // The box keeps the report's owner, so that SaveRow does not fill in the editing supervisor's
  // id.
  Employee_Id->setText(DAL::NullToStr(rs.Fields(QStringLiteral("EMPLOYEE_ID")), DAL::vbString));
  // Being edited as a report of one's own is: what is typed there stays when the window comes back.
  DAL::SetFormEditOnly(this, {da_fatturare, Importo_Fatturazione});
}

bool Rapportini::EditRow() {
  // The full window edits the highlighted report, never one shown before for another window.
  if (!shortMode_ && CList1->RecordID() != 0) id_ = CList1->RecordID();
  if (id_ == 0) return false;  // nothing shown
  try {
    const DAL::Recordset rs = rapportino(id_);
    // A report no longer stored cannot be edited.
    if (rs.Eof()) return false;
    // Shown locked first, so that a supervisor's partial unlocking applies to this report.
    Dettaglio->show();
    DAL::SetFormEditMode(this, 0);
    bool flag = rs.Fields(QStringLiteral("DA_FATTURARE")).toBool();
    ControlCampiFatturazione(flag);
    readReport();
    if (CanEdit(rs)) {
      DAL::SetFormEditMode(this, 1);
      // Read again, now in edit mode; InCaricamento keeps the stored amounts from being repriced.
      readReport();
      editingToolbar();
      return true;
    }
    // A supervisor blocked by an invoice has already had the message from CanEdit, so only others
    // get accessoNegato here.
    if (!supervisore()) {
      accessoNegato();
      return false;
    }
    if (IsFatturato()) return false;
    editingToolbar();  // the billing fields only
    return true;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
}

void Rapportini::SaveRow() {
  // A new report, with no owner yet, becomes the current operator's.
  if (Employee_Id->text().trimmed().isEmpty()) Employee_Id->setText(QString::number(operatore()));
  // The division of whoever saves, also on someone else's report.
  Division_Id->setText(OperatoreCorrente().text(QStringLiteral("Division_Id")));
  // A report with no date is dated today.
  if (!Data_Creazione->Value().isValid()) Data_Creazione->setValue(Clock::today());
  if (checkRequired()) {
    if (auto fields = collectFields()) {
      // 0, or -1 for a report made for the wizard.
      fields->setItem(QStringLiteral("Creato_Da_Parcellazione"), QString::number(CreatoDaParcellazione));
      // Taken before the write, because a successful write sets IdCronometro back to 0 and
      // afterShortSave still needs it.
      const qint32 cronometro = IdCronometro;
      if (write(*fields)) {
        IdCronometro = 0;
        if (!shortMode_) {
          // As a registry's save ends: the saved report shown locked by its row, or, when the
          // search leaves it out, no detail left behind that takes typing no "Salva" would write.
          finishSave();
        } else {
          afterShortSave(cronometro);
        }
      }
    }
  }
  // The analysis grid takes input again whether or not the save succeeded.
  if (OpenFromScadenze) griglia(true);
}

// The write checks again, in its transaction, what the locks let the operator change.
bool Rapportini::write(DAL::FieldSet fields) {
  const bool supervisor = supervisore();
  // What the operator had before him, also where only the billing fields are written: a change
  // there is named by its label.
  const QStringList shown = fields.Keys();
  try {
    // Every check below and the write happen inside this transaction; a return before commit
    // leaves the write uncommitted.
    DAL::Transaction transaction;
    if (id_ != 0) {
      const DAL::Recordset rs = rapportino(id_);
      if (!rs.Eof()) {
        if (IsFatturato()) {
          Main::ErrOnSave = true;
          critical(kBloccoTesto, kBloccoTitolo);
          return false;
        }
        const bool mio = rs.Fields(QStringLiteral("EMPLOYEE_ID")).toInt() == operatore() &&
                         rs.Fields(QStringLiteral("VERIFICATO_DA")).isNull();
        // A report that is not one's own, or already validated, may be changed only by a
        // supervisor.
        if (!mio && !supervisor) {
          Main::ErrOnSave = true;
          accessoNegato();
          return false;
        }
        // For a supervisor only da_fatturare, Importo_Fatturazione and Division_Id are written,
        // plus the wizard mark when it is set; "shown" was read before this narrowing, so it still
        // holds every field on screen.
        if (!mio) {
          DAL::FieldSet billing;
          for (const char *column : {"da_fatturare", "Importo_Fatturazione", "Division_Id"})
            billing.Add(QString::fromLatin1(column), fields.Item(QString::fromLatin1(column)));
          if (CreatoDaParcellazione != 0)
            billing.Add(QStringLiteral("Creato_Da_Parcellazione"), QString::number(CreatoDaParcellazione));
          fields = billing;
        }
      }
    } else if (!supervisor) {
      // A new report from someone who is not a supervisor is always their own, whatever the hidden
      // box holds.
      fields.setItem(QStringLiteral("Employee_Id"), QString::number(operatore()));
    }
    const auto id = DAL::WriteRecord(fields, loadedRecord(table(), keyColumn()), shown);
    if (!id) return false;  // its box shown, ErrOnSave set
    // Only a new report made from a stopwatch closes it; a true result of ExecuteSQL is taken as
    // failure, so the report is not committed while its stopwatch stays open.
    if (id_ == 0 && IdCronometro != 0 &&
        DAL::ExecuteSQL(QStringLiteral("UPDATE CRONOMETRI SET STATO='Chiuso' WHERE ID=") +
                        QString::number(IdCronometro))) {
      Main::ErrOnSave = true;
      return false;
    }
    transaction.commit();
    // id_ changes only after the commit, so a new report becomes the current one.
    id_ = *id;
    return true;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return false;
  }
}

void Rapportini::rereadRow() {
  // As "Modifica" opens it: the locks of the report as it is stored now.
  if (EditRow()) DAL::MarkUnchanged(this);
}

void Rapportini::afterShortSave(qint32 cronometro) {
  // A QPointer becomes null if the opener is destroyed during the calls below.
  const QPointer<QObject> opener = rtnForm;
  Ui::CallByName(opener, "Agenda_Refresh");
  Ui::CallByName(opener, "RefreshWeek");
  // After a save for the wizard its list of reports is refreshed too, and the window no longer
  // refers to the wizard.
  if (isWizard(opener)) {
    Ui::CallByName(opener, "Refresh_LstRapportini");
    CreatoDaParcellazione = 0;
    rtnForm = nullptr;
  }
  leaveEditing();
  // A report made from a stopwatch refreshes the list of the Cronometri window, if that window
  // exists, and hides its detail.
  if (cronometro != 0) {
    if (QWidget *cronometri = WindowRegistry::instance().existing(QStringLiteral("Cronometri"))) {
      if (auto *list = cronometri->findChild<CList *>(QStringLiteral("CList1"))) {
        try {
          list->Refresh();
        } catch (const DAL::DbError &e) {
          Ui::showQueryError(e);
        }
      }
      if (auto *dettaglio = cronometri->findChild<QWidget *>(QStringLiteral("Dettaglio"))) dettaglio->hide();
    }
  }
  // In the short layout the window goes away once the report is saved.
  hide();
}

void Rapportini::leaveEditing() {
  DAL::SetFormEditMode(this, 0);
  hideDetail();
}

void Rapportini::CancelEditRow() {
  if (shortMode_) leaveEditing();
  hideDetail();  // with no row highlighted over it
  Search->setDefault(true);
  // Cancelling drops the wizard mark and the link to a stopwatch.
  CreatoDaParcellazione = 0;
  IdCronometro = 0;
  if (shortMode_) hide();
  if (OpenFromScadenze) griglia(true);
}

// The grid DG of Analisi_Scadenze, when that window exists, is enabled or disabled.
void Rapportini::griglia(bool enabled) {
  if (QWidget *analisi = WindowRegistry::instance().existing(QStringLiteral("Analisi_Scadenze")))
    if (auto *dg = analisi->findChild<QWidget *>(QStringLiteral("DG"))) dg->setEnabled(enabled);
}

void Rapportini::SetShortMode() {
  shortMode_ = true;
  CList1->hide();
  SearchBox->hide();
  if (QMdiSubWindow *frame = subWindow())
    frame->resize(frame->width(), frame->height() - height() + kAltezzaRidotta);
  resize(width(), kAltezzaRidotta);
  WindowRegistry &registry = WindowRegistry::instance();
  // The registry shows the window when this is the instance registered under its name; otherwise
  // it is shown directly.
  if (registry.nameOf(this) == objectName())
    registry.show(objectName());
  else
    show();
  SetToolbarButtons(false, false, true, true, true);
}

void Rapportini::Restore_Object_Position() {
  // The full window works for nobody else.
  const bool wasShort = shortMode_;
  shortMode_ = false;
  IdCronometro = 0;
  rtnForm = nullptr;
  // AltezzaFinestra is 0 until the load step has run, and the height is left alone then.
  if (AltezzaFinestra > 0) {
    if (QMdiSubWindow *frame = subWindow())
      frame->resize(frame->width(), frame->height() - height() + AltezzaFinestra);
    resize(width(), AltezzaFinestra);
  }
  SearchBox->show();
  CList1->show();
  // The rest runs only when leaving a short layout that is on screen.
  if (!wasShort || !isVisible()) return;
  // Out of the short layout, the full window's activation: its list as it is now, and in the
  // detail the highlighted report or none; a report still being typed stays as it is.
  if (!DAL::HasChanges(this)) {
    leaveEditing();
    id_ = 0;
  }
  refreshStep();
}

bool Rapportini::ExtNew(QObject *refForm, const QDateTime &data, int cliente, const QDateTime &tempoImp) {
  // Nothing opens while mayReplaceRecord refuses.
  if (!mayReplaceRecord(false)) return false;
  SetShortMode();
  CreatoDaParcellazione = 0;
  rtnForm = refForm;
  NewRow();
  // A date of 1900-01-01 counts as no date, and NewRow's date is kept.
  if (data.isValid() && data.date() != QDate(1900, 1, 1)) Data_Creazione->setValue(data.date());
  try {
    if (cliente != 0) Clienti_Id->SetValue(cliente);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // A time before day zero is a negative one: the time stays 00:00.
  if (tempoImp.isValid() && tempoImp.date() >= QDate(1899, 12, 30) && tempoImp.time() > QTime(0, 0))
    Tempo_Impiegato->setValue(tempoImp.time());
  if (OpenFromScadenze) griglia(false);
  if (isWizard(refForm)) {
    CreatoDaParcellazione = -1;
    // Ticked after the mark is set, so the da_fatturare handler keeps the box ticked.
    da_fatturare->setChecked(true);
  }
  IdCronometro = 0;
  AperturaEsterna = true;
  DAL::MarkUnchanged(this);  // what the opener preset is no change of the user's
  return true;
}

bool Rapportini::extDetail(int id, QObject *refForm) {
  if (id != 0 && !mayReplaceRecord(id == id_)) return false;
  // With a report to show, id_ points at it and it is loaded locked in the short layout.
  if (id == 0) {
    // No report to show: the window goes, unless it holds a report being typed, which stays.
    if (DAL::HasChanges(this)) return false;
    if (isVisible()) hide();
    return true;
  }
  IdCronometro = 0;
  id_ = id;
  try {
    const DAL::Recordset rs = rapportino(id);
    // The mark is set before loading, so the stored billing tick cannot be cleared on screen.
    if (isWizard(refForm)) CreatoDaParcellazione = -1;
    Dettaglio->show();
    DAL::SetFormEditMode(this, 0);
    SetShortMode();
    bool flag = !rs.Eof() && rs.Fields(QStringLiteral("DA_FATTURARE")).toBool();
    ControlCampiFatturazione(flag);
    loadReport(rs);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  SetToolbarButtons(true, false, true, true, true);
  rtnForm = refForm;
  return true;
}

bool Rapportini::NewFromCronometro(int id) {
  // The same stopwatch opened again while its new report is still open is passed as true to
  // mayReplaceRecord.
  if (!mayReplaceRecord(id_ == 0 && IdCronometro != 0 && IdCronometro == id)) return false;
  SetShortMode();
  rtnForm = nullptr;
  NewRow();
  // Cleared until the stopwatch row is found, so that a save closes only a stopwatch that was
  // read.
  IdCronometro = 0;
  try {
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT * FROM CRONOMETRI WHERE ID=") + QString::number(id));
    if (!rs.Eof()) {
      Data_Creazione->setValue(Clock::today());
      Clienti_Id->SetValue(rs.Fields(QStringLiteral("CLIENTE")).toInt());
      const QVariant tempo = rs.Fields(QStringLiteral("TEMPO_IMPIEGATO"));
      if (!tempo.isNull()) Tempo_Impiegato->setValue(tempo);
      Rapportini_Voci_Id->SetValue(rs.Fields(QStringLiteral("PRESTAZIONE")).toInt());  // prices it
      IdCronometro = id;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  AperturaEsterna = true;
  // A new report from a stopwatch gets its own toolbar state, unlike the one extDetail sets.
  SetToolbarButtons(true, true, false, false, true);
  return true;
}

// A client text of "Ros" adds a condition on clients whose name contains it; the date is always a
// bound; the employee chosen in the search counts only for supervisors, who see every employee
// with 0, while others always see only their own reports.
QString Timereports::filtroRicerca(const QString &ragioneSociale, const QDate &dal, qint32 dipendenteScelto) {
  QString filter;
  if (!ragioneSociale.isEmpty())
    filter +=
        QStringLiteral(" AND R.CLIENTI_ID IN(SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE LIKE '%") +
        DAL::SqlEscape(ragioneSociale) + QStringLiteral("%')");
  filter += QStringLiteral(" AND R.DATA_CREAZIONE>=") + DAL::SqlDate(dal);
  const qint32 dipendente = supervisore() ? dipendenteScelto : operatore();
  if (dipendente != 0) filter += QStringLiteral(" AND R.EMPLOYEE_ID=") + QString::number(dipendente);
  return filter;
}

void Rapportini::Cerca() {
  const QString filter = filtroRicerca(Ragione_Soc->text(), Data_Ini->date(), SrcDipendente->GetValue());
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Rapportini::Elimina() {
  // Only a supervisor deletes, and only a report that is shown.
  if (!supervisore() || id_ == 0) return;
  try {
    if (inDocumento(id_)) {
      critical(kBloccoTesto, kBloccoTitolo);
      return;
    }
    // A validated report goes only once the supervisor has read that it is.
    const std::optional<QString> validatore = validatoDa(id_);
    const bool si =
        validatore ? Ui::MsgBox(QStringLiteral("Il rapportino è stato validato da ") + *validatore +
                                    QStringLiteral(". Sei sicuro di eliminare il rapportino validato?"),
                                Ui::Buttons::YesNo, QStringLiteral("Eliminazione"), Ui::Icon::Exclamation) ==
                         Ui::Answer::Yes
                   : Ui::MsgBox(QStringLiteral("Sei sicuro di eliminare il rapportino ?"), Ui::Buttons::YesNo,
                                QStringLiteral("Eliminazione"), Ui::Icon::Question) == Ui::Answer::Yes;
    if (!si) return;
    // The document check is made again inside the transaction that deletes.
    DAL::Transaction transaction;
    // A document may have taken it in meanwhile: its links must not point at nothing.
    if (inDocumento(id_)) {
      critical(kBloccoTesto, kBloccoTitolo);
      return;
    }
    if (DAL::ExecuteSQL(QStringLiteral("delete from RAPPORTINI WHERE Rapportini_Id=") + QString::number(id_)))
      return;
    transaction.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // After the delete, no report is current, the list is read again and the detail is hidden.
  id_ = 0;
  refreshList();
  Dettaglio->hide();
}
