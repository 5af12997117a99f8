/*
 * Provides the detail editor shared by ENCYCLOPEDIA documents, and two windows built on it: the
 * searchable archive and the attachments of one owner. DocumentiEditor lays out the detail and
 * loads its value lists. It also requires a new or changed path to lie below the archive folder.
 * On every save it writes today's date, the current operator and, through the virtual ownerColumn,
 * the owner's key column. visibilita supplies the condition that each list filter starts from.
 * Gestione_Documenti adds AND conditions from its search box, and Allegati filters by the owner id
 * and kind that MostraAllegati records.
 */
#include "documenti.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "archive/api_window_interface.h"
#include "archive/archivio.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/seams.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Shared by checkRequired and ScegliFile, so a typed path and a chosen path are refused with the
// same message.
const QString kFuoriArchivio =
    QStringLiteral("Il File deve essere contenuto nella directory \"Condivisa\" dell'applicazione");
const QString kNonAssociabile = QStringLiteral("File non associabile");

}  // namespace

// ---- DocumentiEditor ------------------------------------------------------------------------

DocumentiEditor::DocumentiEditor(const QString &windowName, const QString &caption)
    : RegistryEditor(windowName, caption, QStringLiteral("ENCYCLOPEDIA"), QStringLiteral("ENCYCLOPEDIA_ID")) {
  setPreferredSize({760, 620});
  setDetailColumns(2);
  detail({
      {Titolo, "Titolo", "Titolo:"},
      {Tipo, "Tipo", "Tipo:"},
      {Stato, "Stato", "Stato:"},
      {Data_Scadenza, "Data_Scadenza", "Data Scadenza:"},
      {Riservato, "Riservato", "Riservato:"},
      {Clienti_Id, "Clienti_Id", "Cliente:"},
      Forms::br,
  });
  Forms::Grid(Dettaglio, 1)
      .add({
          {Descrizione, "Descrizione", "Descrizione:"},
          {Percorso, "Percorso", "File:"},
      });
  Forms::Grid(Dettaglio, 1)
      .addRow(Forms::buttonRow(Dettaglio, {{Sfoglia, "Sfoglia", Forms::Caption("...")},
                                           {ApriFile, "ApriFile", Forms::Caption("Apri File")}}));
  // The expiry date is optional and is left unset while its tick box is clear.
  Data_Scadenza->setCheckBox(true);
  setFocusField(Titolo);
  connect(Sfoglia, &QPushButton::clicked, this, &DocumentiEditor::ScegliFile);
  connect(ApriFile, &QPushButton::clicked, this, &DocumentiEditor::Apri);
}

// The INNER JOIN hides any document whose CREATO_DA matches no employee. STATO is written as
// ENC.STATO here and again in Cerca's condition.
QString DocumentiEditor::listQuery() const {
  return QStringLiteral("SELECT ENCYCLOPEDIA_ID,TITOLO,TIPO,ENC.STATO,E.COGNOME AS [CREATO DA],") +
         QStringLiteral("PERCORSO AS [File]") +
         QStringLiteral(" FROM ENCYCLOPEDIA ENC INNER JOIN EMPLOYEE E ") +
         QStringLiteral("ON E.EMPLOYEE_ID=ENC.CREATO_DA ");
}

// For operator 5, this returns " AND ((NOT (RISERVATO)) OR CREATO_DA=5)". Each list filter in this
// file starts with it, so another operator's reserved documents are never listed.
QString DocumentiEditor::visibilita() {
  return QStringLiteral(" AND ((NOT (RISERVATO)) OR CREATO_DA=") +
         QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt()) + QLatin1Char(')');
}

void DocumentiEditor::loadLists() {
  Clienti_Id->setTabella(QStringLiteral("clienti"));
  try {
    Stato->setElenco(QStringLiteral("encyclopedia_Stato"));
    Tipo->setElenco(QStringLiteral("encyclopedia_Tipo"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// In the read-only view, the file cannot be changed but can be opened.
void DocumentiEditor::Detail() {
  RegistryEditor::Detail();
  Sfoglia->setEnabled(false);
  ApriFile->show();
}

void DocumentiEditor::editingButtons() {
  // While editing, a file can be chosen but not opened, because the path may not have been checked
  // yet.
  Sfoglia->setEnabled(true);
  ApriFile->hide();
}

void DocumentiEditor::NewRow() {
  RegistryEditor::NewRow();
  editingButtons();
}

bool DocumentiEditor::EditRow() {
  if (!RegistryEditor::EditRow()) return false;
  editingButtons();
  return true;
}

void DocumentiEditor::RestoreButton() { SetToolbarButtons(true, false, false, false, true); }

bool DocumentiEditor::checkRequired() {
  // When both fields are empty, focus goes to Titolo first.
  if (isEmpty(Titolo) || isEmpty(Percorso))
    return refuse(QStringLiteral("I Campi \"Titolo\" e \"File\" sono campi obbligaori"),
                  QStringLiteral("Campi Obbligatori"), isEmpty(Titolo) ? Titolo : Percorso);
  // The path can be typed: a new one must still name a file below the archive folder. One kept
  // as stored is not asked again, so a description can be changed while the archive folder
  // cannot be reached; the file is still checked before it is opened.
  const bool nuovo = id_ == 0 || Percorso->text() != percorsoLetto_;
  if (nuovo && !DAL::PercorsoCompletoArchivio(Percorso->text()))
    return refuse(kFuoriArchivio, kNonAssociabile, Percorso);
  return true;
}

// Records the path as read when editing begins. A new row records empty text, and id_ 0 already
// marks it for the check.
void DocumentiEditor::prepareEditing(bool isNew) { percorsoLetto_ = isNew ? QString() : Percorso->text(); }

void DocumentiEditor::completeFields(DAL::FieldSet &fields) {
  // Whoever saves a document last is its author, on the day of the save.
  fields.setItem(QStringLiteral("Data_Creazione"), DAL::SqlDate(Clock::today()));
  fields.setItem(QStringLiteral("Creato_Da"),
                 QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt()));
  // In the archive, ownerColumn adds nothing. In Allegati, it adds the owner's key column, so the
  // owner is written with the author.
  ownerColumn(fields);
}

void DocumentiEditor::afterSave() { Main::ErrOnSave = false; }

void DocumentiEditor::ScegliFile() {
  // The loop reopens the dialog after each rejected file. It ends only on a cancel, which leaves
  // Percorso unchanged, or on a file inside the archive.
  for (;;) {
    const QString scelto = Ui::getOpenFileName(this, QString(), DAL::CartellaArchivio());
    if (scelto.isEmpty()) return;
    if (DAL::IsInArchivio(scelto)) {
      // The path is stored relative to the archive, in the form that checkRequired and Apri
      // expect.
      Percorso->setText(DAL::PercorsoArchivio(scelto));
      return;
    }
    Ui::MsgBox(kFuoriArchivio, Ui::Buttons::Ok, kNonAssociabile, Ui::Icon::Critical);
    // The toolbar is reset after the message before the dialog opens again.
    SetToolbarButtons(true, false, false, false, true);
  }
}

// The stored relative path is passed on unchanged; ApriFileCondiviso resolves and opens it.
void DocumentiEditor::Apri() { API_WINDOW_INTERFACE::ApriFileCondiviso(Percorso->text()); }

// ---- Gestione_Documenti ---------------------------------------------------------------------

Gestione_Documenti::Gestione_Documenti()
    : DocumentiEditor(QStringLiteral("Gestione_Documenti"), QStringLiteral("Gestione Documenti")) {
  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Ricerca Documento")});
  // These references alias the array elements, so Forms::make fills flSearch[0] and flSearch[1]
  // directly.
  QCheckBox *&tipoAttivo = flSearch[0];
  QCheckBox *&statoAttivo = flSearch[1];
  // Four pairs a row, so each switch stands beside its own list.
  Forms::Grid(SearchBox, 4)
      .add({
          {sfTitolo, "sfTitolo", "Titolo:"},
          {sfPercorso, "sfPercorso", "Nome File:"},
          {sfCliente, "sfCliente", "Cliente:"},
          {sfDipendente, "sfDipendente", "Dipendente:"},
          {tipoAttivo, "flSearch", Forms::Caption("Tipo:")},
          {sfTipo, "sfTipo"},
          {statoAttivo, "flSearch", Forms::Caption("Stato:")},
          {sfStato, "sfStato"},
          {Data_Ini, "Data_Ini", "Data Da:"},
          {Data_Fine, "Data_Fine", "Data A:"},
          Forms::skip,
          {Search, "Search", Forms::Caption("Cerca")},
      });
  // Both boxes share the object name flSearch, so the Index property is what tells them apart.
  for (int i = 0; i < 2; ++i) flSearch[i]->setProperty("Index", i);
  // Both date bounds stay off until ticked, and Cerca reads only ticked pickers.
  for (DTPicker *d : {Data_Ini, Data_Fine}) {
    d->setCheckBox(true);
    d->setChecked(false);
  }
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  // A value list takes part in the search only while its tick box is ticked.
  connect(flSearch[0], &QCheckBox::toggled, this, [this](bool on) { sfTipo->setModo(on ? 1 : 0); });
  connect(flSearch[1], &QCheckBox::toggled, this, [this](bool on) { sfStato->setModo(on ? 1 : 0); });
  for (QLineEdit *box : {sfTitolo, sfPercorso})
    connect(box, &QLineEdit::returnPressed, this, &Gestione_Documenti::Cerca);
  connect(Search, &QPushButton::clicked, this, &Gestione_Documenti::Cerca);
}

void Gestione_Documenti::loadStep() {
  id_ = 0;
  Dettaglio->hide();
  try {
    sfTipo->setElenco(QStringLiteral("Encyclopedia_Tipo"));
    sfStato->setElenco(QStringLiteral("Encyclopedia_Stato"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Both value-list conditions start switched off, which matches the unticked boxes their toggles
  // follow.
  sfTipo->setModo(0);
  sfStato->setModo(0);
  try {
    CList1->setBaseQuery(listQuery());
    // The first load lists every document this operator may see, with no other condition.
    CList1->Filter(visibilita());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  loadLists();
  sfCliente->setTabella(QStringLiteral("Clienti"));
  sfDipendente->setTabella(QStringLiteral("Employee"));
  sfCliente->setModo(1);
  sfDipendente->setModo(1);
  // The toolbar is set by the activation: the frame preloads the window at login.
}

// Starts from the visibility condition and adds one bracketed AND for each field set. For example,
// title text "contratto" with client 12 adds " AND (TITOLO LIKE '%contratto%') AND
// (CLIENTI_ID=12)".
void Gestione_Documenti::Cerca() {
  QString filter = visibilita();
  if (!sfTitolo->text().isEmpty())
    filter +=
        QStringLiteral(" AND (TITOLO LIKE '%") + DAL::SqlEscape(sfTitolo->text()) + QStringLiteral("%')");
  if (!sfPercorso->text().isEmpty())
    filter +=
        QStringLiteral(" AND (PERCORSO LIKE '%") + DAL::SqlEscape(sfPercorso->text()) + QStringLiteral("%')");
  // Modo 1 is set by the tick box beside the list, so an unticked list adds no condition even when
  // it shows a value.
  if (sfStato->Modo() == 1)
    filter += QStringLiteral(" AND (ENC.STATO =") + DAL::SqlString(sfStato->GetValue()) + ")";
  if (sfTipo->Modo() == 1) filter += QStringLiteral(" AND (TIPO=") + DAL::SqlString(sfTipo->GetValue()) + ")";
  // A picker value of 0 means that nothing has been chosen.
  if (sfCliente->GetValue() != 0)
    filter += QStringLiteral(" AND (CLIENTI_ID=") + QString::number(sfCliente->GetValue()) + QLatin1Char(')');
  if (sfDipendente->GetValue() != 0)
    filter +=
        QStringLiteral(" AND (CREATO_DA=") + QString::number(sfDipendente->GetValue()) + QLatin1Char(')');
  // Both bounds are inclusive and test DATA_CREAZIONE, which completeFields rewrites at every
  // save.
  if (Data_Ini->isChecked())
    filter += QStringLiteral(" AND (DATA_CREAZIONE>=") + DAL::SqlDate(Data_Ini->date()) + QLatin1Char(')');
  if (Data_Fine->isChecked())
    filter += QStringLiteral(" AND (DATA_CREAZIONE<=") + DAL::SqlDate(Data_Fine->date()) + QLatin1Char(')');
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// ---- Allegati -------------------------------------------------------------------------------

Allegati::Allegati() : DocumentiEditor(QStringLiteral("Allegati"), QStringLiteral("Allegati")) {}

void Allegati::loadStep() {
  id_ = 0;
  Dettaglio->hide();
  // Listed once an owner is given.
  CList1->setBaseQuery(listQuery());
  loadLists();
  ShowChildForm(this, false);
}

void Allegati::activateStep() {
  ShowChildForm(this, false);
  // InitWindow runs at every activation, so the toolbar follows the editing state each time the
  // window comes forward.
  InitWindow();
}

void Allegati::InitWindow() {
  // A document being entered keeps "Salva" and "Annulla" when the window comes forward again.
  if (!DAL::IsEditing(this)) SetToolbarButtons(false, true, true, true, true);
  Clienti_Id->setTabella(QStringLiteral("clienti"));
}

void Allegati::MostraAllegati(int id, int tipo) {
  WindowRegistry &registry = WindowRegistry::instance();
  // The registry is used only when it knows this window under its own name; otherwise the window
  // is simply shown.
  if (registry.nameOf(this) == objectName())
    registry.show(objectName());
  else
    show();
  QString filter = visibilita();
  switch (tipo) {
    // For example, kind 1 with id 42 adds " AND PRATICHE_ID=42". Any other kind keeps only the
    // visibility condition.
    case 0: filter += QStringLiteral(" AND ACTIVITY_ID=") + QString::number(id); break;
    case 1: filter += QStringLiteral(" AND PRATICHE_ID=") + QString::number(id); break;
    case 2: filter += QStringLiteral(" AND NEWS_ID=") + QString::number(id); break;
    default: break;
  }
  // The owner is stored before the query runs, so new attachments belong to it even if the list
  // fails to load.
  ownerId_ = id;
  ownerKind_ = tipo;
  try {
    CList1->setBaseQuery(listQuery());
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Allegati::ownerColumn(DAL::FieldSet &fields) const {
  static const char *const kColonne[] = {"Activity_Id", "Pratiche_Id", "News_Id"};
  // Kind -1, the starting value, or any kind outside 0 to 2 adds no column. For example, kind 2
  // with id 9 writes News_Id=9.
  if (ownerKind_ >= 0 && ownerKind_ <= 2)
    fields.setItem(QString::fromLatin1(kColonne[ownerKind_]), QString::number(ownerId_));
}
