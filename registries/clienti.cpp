#include "clienti.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Every list of the window keeps to the clients, whatever the letter case of their kind.
const QString kSoloClienti = QStringLiteral(" AND TIPO_ANAGRAFICA='Cliente' ");

}  // namespace

Clienti::Clienti()
    : RegistryEditor(QStringLiteral("Clienti"), QStringLiteral("Gestione Clienti"), QStringLiteral("CLIENTI"),
                     QStringLiteral("CLIENTI_ID"), QStringLiteral("Frame1")) {
  setPreferredSize({820, 680});

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Gestione Clienti")});
  Forms::Grid(SearchBox, 3)
      .add({
          {Ragione_Soc, "Ragione_Soc", "Ragione Sociale:"},
          {PIva, "PIva", "Partita Iva:"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  // Enter in a search box runs the search.
  for (QLineEdit *box : {Ragione_Soc, PIva})
    connect(box, &QLineEdit::returnPressed, this, &Clienti::CercaClienti);
  connect(Search, &QPushButton::clicked, this, &Clienti::CercaClienti);

  setDetailColumns(2);
  detail({
      {Ragione_Sociale, "Ragione_Sociale", "Ragione Sociale:"},
      {Titolo, "Titolo", "Titolo:"},
      {Nome, "Nome", "Nome:"},
      {Cognome, "Cognome", "Cognome:"},
      {Partita_Iva, "Partita_Iva", "Partita Iva:"},
      Forms::br,
      {Indirizzo, "Indirizzo", "Indirizzo:"},
      {Cap, "Cap", "Cap:"},
      {Citta, "Citta", "Citta:"},
      {Provincia, "Provincia", "Provincia:"},
      {Telefono1, "Telefono1", "Telefono1:"},
      {Telefono2, "Telefono2", "Telefono2:"},
      {Cellulare, "Cellulare", "Cellulare:"},
      {Fax, "Fax", "Fax:"},
      {Email, "Email", "Email:"},
      {Stato, "Stato", "Attivo:"},
      {Tipologia_Commerciale, "Tipologia_Commerciale", "Tipo Cliente:"},
  });
  QLabel *datiStatistici = nullptr;
  Forms::Grid(Dettaglio, 2)
      .addRow({datiStatistici, "lblDatiStatistici", Forms::Caption("Dati statistici")})
      .add({
          {Tipo_Contabilita, "Tipo_Contabilita", "Tipo Contabilità:"},
          {Periodo_Liquidazione, "Periodo_Liquidazione", "Periodo Liq.:"},
          {Modello_Reddito, "Modello_Reddito", "Modello Reddito:"},
      });
  setFocusField(Ragione_Sociale);

  TabFatturazione = new QWidget(MainContainer);
  TabFatturazione->setObjectName(QStringLiteral("TabFatturazione"));
  Forms::Grid(TabFatturazione, 2)
      .add({
          {Escludi_Iva, "Escludi_Iva", "Escludi IVA:"},
          {Escludi_RA, "Escludi_RA", "Escludi RA:"},
          {Condizione_Pagamento, "Condizione_Pagamento", "Cond. Pagamento:"},
          Forms::br,
          // Before the shipping boxes: filling a row ticks it first, then gives them their values.
          {Spedizione_Uguale_A_Sede, "Spedizione_Uguale_A_Sede", "Sede=Spedizione:"},
          Forms::br,
          {Ragione_Sociale_Sped, "Ragione_Sociale_Sped", "Ragione Soc:"},
          {Indirizzo_Sped, "Indirizzo_Sped", "Indirizzo:"},
          {Cap_Sped, "Cap_Sped", "Cap:"},
          {Citta_SPed, "Citta_SPed", "Citta:"},
          {Provincia_Sped, "Provincia_Sped", "Provincia:"},
      });
  TabFatturazione->layout()->setContentsMargins(0, 0, 0, 0);
  TabFatturazione->hide();

  TabStrip1 = new QTabBar(MainContainer);
  TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
  TabStrip1->addTab(QStringLiteral("Anagrafica"));
  TabStrip1->addTab(QStringLiteral("Dati Fatturazione"));
  auto *frame = static_cast<QVBoxLayout *>(MainContainer->layout());
  frame->insertWidget(0, TabStrip1);
  frame->insertWidget(2, TabFatturazione);
  connect(TabStrip1, &QTabBar::currentChanged, this, [this](int index) { applyTab(index + 1); });
  // A click on the tab already chosen shows its frame again (after a save hid both).
  connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) { applyTab(index + 1); });

  // Every change of the box, also by clearing and filling the detail, copies or empties the
  // shipping address once; later changes of the seat are not carried over.
  connect(Spedizione_Uguale_A_Sede, &QCheckBox::toggled, this, [this](bool ticked) {
    if (ticked)
      SincAddress();
    else
      ResetAddress();
  });
}

void Clienti::GetVetAddress(int which, AddressBoxes &boxes) const {
  if (which == 0)
    boxes = {Ragione_Sociale, Indirizzo, Cap, Citta, Provincia};
  else if (which == 1)
    boxes = {Ragione_Sociale_Sped, Indirizzo_Sped, Cap_Sped, Citta_SPed, Provincia_Sped};
}

void Clienti::ResetAddress() {
  AddressBoxes sped{};
  GetVetAddress(1, sped);
  for (QLineEdit *box : sped) box->clear();
}

void Clienti::SincAddress() {
  ResetAddress();
  AddressBoxes sede{}, sped{};
  GetVetAddress(0, sede);
  GetVetAddress(1, sped);
  for (size_t i = 0; i < sede.size(); ++i) sped[i]->setText(sede[i]->text());
}

void Clienti::loadStep() {
  ShowChildForm(this, false);
  Tipo_Contabilita->setTabella(QStringLiteral("Tipi_Contabilita"));
  Periodo_Liquidazione->setTabella(QStringLiteral("Periodi_Liquidazione"));
  Modello_Reddito->setTabella(QStringLiteral("Modelli_Redditi"));
  Condizione_Pagamento->setTabella(QStringLiteral("Condizioni_Pagamento"));
  try {
    Tipologia_Commerciale->setElenco(QStringLiteral("Clienti_Tipologia_Commerciale"));
    Titolo->setElenco(QStringLiteral("Clienti_Titolo"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  try {
    // The filter keeps the list to the clients, ordered by name until a search replaces it.
    CList1->setBaseQuery(listQuery());
    CList1->Filter(kSoloClienti + QStringLiteral("order by Ragione_Sociale"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  DAL::SetFormEditMode(this, 0);
  // The client EditCliente asked for before this loading.
  if (id_ != 0) showRow(rowQuery(id_));
}

void Clienti::activateStep() {
  ShowChildForm(this, false);
  Ragione_Soc->setFocus();
  applyCurrentTab();
}

QString Clienti::listQuery() const {
  return DAL::BuildSQL(
      DAL::ListaToDictionary(QStringLiteral("Ragione_Sociale as [Ragione Soc],") +
                             QStringLiteral("Partita_Iva as [Partita iva],Indirizzo,Cap,citta,Provincia")),
      DAL::sqlSelect, QStringLiteral("CLIENTI"));
}

void Clienti::CercaClienti() {
  QString filter = kSoloClienti;
  if (!Ragione_Soc->text().isEmpty())
    filter += QStringLiteral(" AND RAGIONE_SOCIALE LIKE '%") + DAL::SqlEscape(Ragione_Soc->text()) +
              QStringLiteral("%'");
  if (!PIva->text().isEmpty())
    filter +=
        QStringLiteral(" AND PARTITA_IVA LIKE '%") + DAL::SqlEscape(PIva->text()) + QStringLiteral("%'");
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Clienti::applyTab(int index) {
  if (index == 1) {
    TabFatturazione->hide();
    Dettaglio->show();
    Dettaglio->raise();
  } else if (index == 2) {
    Dettaglio->hide();
    TabFatturazione->show();
    TabFatturazione->raise();
  }
}

void Clienti::applyCurrentTab() { applyTab(TabStrip1->currentIndex() + 1); }

void Clienti::showFirstTab() {
  if (TabStrip1->currentIndex() != 0)
    TabStrip1->setCurrentIndex(0);  // applies it
  else
    applyTab(1);
}

void Clienti::Detail() {
  id_ = CList1->RecordID();
  if (id_ == 0) {  // no client shown
    RegistryEditor::Detail();
    TabFatturazione->hide();
    return;
  }
  applyCurrentTab();
  DAL::SetFormEditMode(this, 0);
  showRow(rowQuery(id_));
}

bool Clienti::extDetail(int id) {
  // The client being typed comes forward as typed; another one only once the user lets it go.
  if (!mayReplaceRecord(id == id_)) return false;
  showFirstTab();
  DAL::SetFormEditMode(this, 0);
  id_ = id;
  showRow(rowQuery(id_));
  return true;
}

bool Clienti::EditCliente(int id) {
  // Its save would write what is typed into the client asked for.
  if (!mayReplaceRecord(id == id_)) return false;
  id_ = id;
  WindowRegistry &registry = WindowRegistry::instance();
  if (registry.nameOf(this) == objectName())
    registry.show(objectName());
  else
    show();
  return true;
}

void Clienti::NewRow() {
  // The name, which takes the focus, is on the first tab.
  showFirstTab();
  RegistryEditor::NewRow();
}

void Clienti::prepareEditing(bool isNew) {
  if (isNew) Stato->setChecked(true);  // a new client is active
}

bool Clienti::EditRow() {
  if (!RegistryEditor::EditRow()) return false;
  applyCurrentTab();  // the frame of the tab chosen, now editable
  return true;
}

bool Clienti::checkRequired() {
  if (!isEmpty(Ragione_Sociale)) return true;
  refuse(QStringLiteral("Il campo \"Ragione Sociale\" è ") + QStringLiteral(" Obbligatorio"),
         QStringLiteral("Campi Obbligatori"), Ragione_Sociale);
  editingToolbar();
  return false;
}

void Clienti::completeFields(DAL::FieldSet &fields) {
  // Whatever kind the subject had, saved here it is a client.
  fields.setItem(QStringLiteral("tipo_anagrafica"), QStringLiteral("'cliente'"));
}

void Clienti::afterSave() {
  TabFatturazione->hide();
  DAL::SetFormEditMode(this, 0);
}

void Clienti::CancelEditRow() {
  Detail();
  hideDetail();
  TabFatturazione->hide();
}
