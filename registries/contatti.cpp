#include "contatti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

const QString kContatti = QStringLiteral("Contatti");
const QString kDettaglio = QStringLiteral("dettaglio_contatti");

// Shows a window of the registry as the frame's active child; a window made outside the
// registry (tests) is shown as it is.
QWidget *showWindow(QWidget *window, const QString &name) {
  WindowRegistry &registry = WindowRegistry::instance();
  if (registry.nameOf(window) == name) return registry.show(name);
  window->show();
  return window;
}

QString rowQuery(qint32 id) {
  return QStringLiteral("SELECT * FROM CLIENTI WHERE CLIENTI_ID=") + QString::number(id);
}

}  // namespace

Contatti::Contatti() {
  setObjectName(kContatti);
  setWindowTitle(QStringLiteral("Contatti"));

  Forms::make(this, {Frame2, "Frame2", Forms::Caption("Ricerca")});
  Forms::Grid(Frame2, 5).add({
      {Ragione_Soc, "Ragione_Soc", "Ragione Sociale"},
      {Nome, "Nome", "Nome"},
      {Cognome, "Cognome", "Cognome"},
      {telefono, "telefono", "Telefono"},
      {Search, "Search", Forms::Caption("Cerca")},
  });
  for (QLineEdit *box : {Ragione_Soc, Nome, Cognome, telefono})
    connect(box, &QLineEdit::returnPressed, this, &Contatti::Cerca);
  connect(Search, &QPushButton::clicked, this, &Contatti::Cerca);

  Forms::make(this, {Frame1, "Frame1"});
  auto *letters = new QHBoxLayout(Frame1);
  letters->setSpacing(2);
  for (char c = 'A'; c <= 'Z'; ++c) {
    QPushButton *button = nullptr;
    Forms::make(Frame1, {button, "Command1", Forms::Caption(QString(QLatin1Char(c)))});
    button->setProperty("Index", static_cast<int>(Command1.size()));
    button->setMinimumWidth(0);
    button->setMaximumWidth(30);
    letters->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, button] { Lettera(button->text()); });
    Command1 << button;
  }

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  // A double click opens the subject in the detail window: the toolbar is then that window's, as
  // it stands (locked, or a subject still being typed), not the list's.
  connect(CList1, &CList::AfterEditRow, this, [] {
    WindowRegistry &registry = WindowRegistry::instance();
    QWidget *detail = registry.existing(kDettaglio);
    if (detail && registry.activeChild() == detail) ShowChildForm(detail, true);
  });
  Forms::make(this, {Sincronizza, "Sincronizza", Forms::Caption("Esporta contatti")});
  connect(Sincronizza, &QPushButton::clicked, this, &Contatti::Esporta);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Frame2);
  layout->addWidget(Frame1);
  layout->addWidget(CList1, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(Sincronizza);
  layout->addLayout(bottom);
}

void Contatti::loadStep() {
  ShowChildForm(this, false);
  // The frame loads this window at every login, hidden: a list that cannot be read stays empty
  // there, and the next search says why.
  try {
    CList1->setQuery(DAL::BuildSQL(
        DAL::ListaToDictionary(
            QStringLiteral("Ragione_Sociale as [Ragione Soc],") +
            QStringLiteral("nome,cognome,telefono1,telefono2,cellulare,fax,email,Partita_Iva as "
                           "[Partita iva],Indirizzo,Cap,citta,Provincia")),
        DAL::sqlSelect, QStringLiteral("CLIENTI")));
  } catch (const DAL::DbError &e) {
    qWarning("Contatti: %s", qPrintable(e.description));
  }
  DAL::SetFormEditMode(this, 0);
}

void Contatti::activateStep() {
  ShowChildForm(this, false);
  Nome->setFocus();
}

void Contatti::filter(const QString &conditions) {
  try {
    CList1->Filter(conditions);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Contatti::Lettera(const QString &letter) {
  // The captions are the letters A to Z: no user text reaches the statement.
  filter(QStringLiteral(" AND LEFT(RAGIONE_SOCIALE,1) = '") + DAL::SqlEscape(letter) + QStringLiteral("'"));
}

void Contatti::Cerca() {
  const std::pair<QLineEdit *, const char *> boxes[] = {{Ragione_Soc, " AND RAGIONE_SOCIALE LIKE '%"},
                                                        {Nome, " AND NOME LIKE '%"},
                                                        {Cognome, " AND COGNOME LIKE '%"},
                                                        {telefono, " AND TELEFONO1 LIKE '%"}};
  QString conditions;
  for (const auto &[box, condition] : boxes)
    if (!box->text().isEmpty())
      conditions += QString::fromLatin1(condition) + DAL::SqlEscape(box->text()) + QStringLiteral("%'");
  filter(conditions);
}

void Contatti::Esporta() {
  if (Ui::MsgBox(QStringLiteral("Esportare nella rubrica esterna i contatti della rubrica ?"),
                 Ui::Buttons::YesNo, QStringLiteral("Sincronizzazione Agenda"),
                 Ui::Icon::None) != Ui::Answer::Yes)
    return;
  // The export window runs the export and hides itself; without it there is nothing to do.
  WindowRegistry::instance().showModal(QStringLiteral("Attesa_Sincronizzazione_Contatti"));
}

void Contatti::NewRow() {
  WindowRegistry &registry = WindowRegistry::instance();
  if (QWidget *detail = registry.show(kDettaglio)) Ui::CallByName(detail, "NewRow");
  // The toolbar stays in editing for the detail window.
  DAL::SetFormEditMode(this, 1);
}

void Contatti::EditRow() {
  auto *detail = qobject_cast<dettaglio_contatti *>(WindowRegistry::instance().open(kDettaglio));
  if (!detail || Ui::OpenRecord(detail, "extDetail", CList1->RecordID())) return;
  // The user kept the subject being typed: the list points at it again, not at the one clicked.
  if (const int kept = CList1->IndexOf(detail->currentId()); kept > 0)
    CList1->setSelIndex(kept);
  else
    CList1->clearHighlight();
}

dettaglio_contatti::dettaglio_contatti() {
  setObjectName(kDettaglio);
  setWindowTitle(QStringLiteral("Dettaglio Contatti"));

  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Dettaglio/Modifica")});
  Forms::make(Frame1, {Dettaglio, "Dettaglio"});
  Forms::Grid(Dettaglio, 2)
      .add({
          {Ragione_Sociale, "Ragione_Sociale", "Ragione Soc.:"},
          {tipo_anagrafica, "tipo_anagrafica", "Tipo Ana:", Forms::Tag{"String"}},
          {Nome, "Nome", "Nome:"},
          {Cognome, "Cognome", "Cognome:"},
          {Telefono1, "Telefono1", "Telefono1:"},
          {Telefono2, "Telefono2", "Telefono2:"},
          {Cellulare, "Cellulare", "Cellulare:"},
          {Fax, "Fax", "Fax:"},
          {Email, "Email", "Email:"},
          {Partita_Iva, "Partita_Iva", "Partita Iva:"},
          {Indirizzo, "Indirizzo", "Indirizzo:"},
          {Cap, "Cap", "Cap:"},
          {Citta, "Citta", "Citta:"},
          {Provincia, "Provincia", "Provincia:"},
          {Stato, "Stato", "Attivo:"},
          {Tipologia_Commerciale, "Tipologia_Commerciale", "Tipologia cliente:"},
      });
  tipo_anagrafica->addItems({QStringLiteral("Contatto"), QStringLiteral("Referente"),
                             QStringLiteral("Fornitore"), QStringLiteral("Cliente"),
                             QStringLiteral("Altro")});

  auto *frame = new QVBoxLayout(Frame1);
  frame->addWidget(Dettaglio);
  frame->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
}

void dettaglio_contatti::loadStep() {
  try {
    Tipologia_Commerciale->setElenco(QStringLiteral("Clienti_Tipologia_Commerciale"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void dettaglio_contatti::activateStep() {
  ShowChildForm(this, true);
  // A new subject keeps the toolbar editing whenever the window comes back to the front.
  if (nuovo_) SetToolbarButtons(true, true, false, false, true);
}

void dettaglio_contatti::showRow(qint32 id) {
  try {
    DAL::RecordToForm(this, DAL::OpenRecordset(rowQuery(id)));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

bool dettaglio_contatti::extDetail(int Id) {
  Load();  // its value list first, so the subject's values find their entries
  // The subject being typed comes forward as typed; another one only once the user lets it go.
  if (!mayReplaceRecord(Id == id_ && !nuovo_)) return false;
  showSubject(Id);
  return true;
}

void dettaglio_contatti::showSubject(qint32 id) {
  nuovo_ = false;
  id_ = id;
  DAL::SetFormEditMode(this, 0);
  showRow(id_);
  showWindow(this, kDettaglio);
}

void dettaglio_contatti::NewRow() {
  Load();
  if (!mayReplaceRecord(false)) return;
  previousId_ = id_;
  nuovo_ = true;
  id_ = 0;
  DAL::SetFormEditMode(this, 1);
  Stato->setChecked(true);
}

void dettaglio_contatti::EditRow() {
  if (!mayReplaceRecord(true)) return;  // already being typed: it stays as typed
  DAL::SetFormEditMode(this, 1);
  showRow(id_);
  SetToolbarButtons(true, true, false, false, true);  // showing the row put it in browse state
}

// What was typed is dropped: the user asked for it.
void dettaglio_contatti::CancelEditRow() { showSubject(id_ != 0 ? id_ : previousId_); }

void dettaglio_contatti::SaveRow() {
  if (Ragione_Sociale->text().isEmpty()) Ragione_Sociale->setText(QStringLiteral("-"));
  const auto fields = DAL::FormToDictionaryOrWarn(this);
  if (!fields) return;
  const QPointer<dettaglio_contatti> self(this);
  const auto id =
      DAL::WriteRecord(*fields, {this, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTI_ID"), id_, [self] {
                                   if (!self) return;
                                   self->EditRow();
                                   DAL::MarkUnchanged(self);
                                 }});
  if (!id) return;  // what was typed stays, still editable
  id_ = *id;
  nuovo_ = false;
  if (auto *contatti = qobject_cast<Contatti *>(WindowRegistry::instance().existing(kContatti));
      contatti && contatti->isVisible()) {
    try {
      contatti->CList1->Refresh();
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
  }
  hide();
}
