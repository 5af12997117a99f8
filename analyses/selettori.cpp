/*
 * Builds two kinds of filter windows from a Definizione: the widgets go into a two-column grid
 * inside Frame1, the pickers get their tables at the load step, and Search turns the widgets into
 * a Scelta handed to def_.stampa. A DAL::DbError from stampa is shown in the query error box
 * instead of leaving the window.
 */
#include "selettori.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

// An unchecked picker gives an empty string, which leaves that bound of the period open.
QString bound(const DTPicker *picker) {
  return picker->isChecked() ? DAL::SqlDate(picker->date()) : QString();
}

// The period of both windows: each bound may be left without a date.
void periodo(Forms::Grid &grid, DTPicker *&ini, DTPicker *&fine) {
  // Each picker gets a check box and starts unchecked, so by default neither bound limits the
  // period.
  grid.add({{ini, "Data_Ini", "Data inizio:"}, {fine, "Data_Fine", "Data Fine:"}});
  for (DTPicker *d : {ini, fine}) {
    d->setCheckBox(true);
    d->setChecked(false);
  }
}

}  // namespace

SelettoreRapportini::SelettoreRapportini(Definizione def) : def_(std::move(def)) {
  setObjectName(QString::fromUtf8(def_.nome));
  setWindowTitle(QString::fromUtf8(def_.titolo));
  resize(520, 200);
  using Forms::Caption;
  Forms::make(this, {Frame1, "Frame1", Caption("Definizione Ricerca")});
  Forms::Grid grid(Frame1, 2);
  grid.add({{Picker, QString::fromUtf8(def_.picker), Forms::Label(def_.etichetta)}, Forms::br});
  periodo(grid, Data_Ini, Data_Fine);
  if (def_.fatturazione) {
    grid.add({{flFattura[0], "flFattura0", Caption("Da Fatturare")},
              {flFattura[1], "flFattura1", Caption("Da Non Fatturare")},
              {flFattura[2], "flFattura2", Caption("Tutti")}});
    // "Tutti" checked at start, so the first search filters nothing on billing.
    flFattura[2]->setChecked(true);
  }
  grid.add({Search, "Search"}, Qt::AlignRight);
  Search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Search->setToolTip(QStringLiteral("Cerca"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addStretch(1);
  // The definition's name, title, picker and table make each selector a different window from the
  // same code.
  connect(Search, &QPushButton::clicked, this, &SelettoreRapportini::cerca);
}

void SelettoreRapportini::loadStep() {
  ShowChildForm(this, false);
  // The picker's table is set at the load step, not in the constructor.
  Picker->setTabella(QString::fromUtf8(def_.tabella));
}

SelettoreRapportini::Scelta SelettoreRapportini::scelta() const {
  Scelta s;
  s.id = Picker->GetValue();
  s.dataIni = bound(Data_Ini);
  s.dataFine = bound(Data_Fine);
  if (def_.fatturazione) {
    // "Tutti" gives useDaFatturare false; "Da Non Fatturare" gives true with daFatturare false;
    // "Da Fatturare" gives both true.
    s.useDaFatturare = !flFattura[2]->isChecked();
    s.daFatturare = flFattura[0]->isChecked();
  }
  return s;
}

void SelettoreRapportini::cerca() {
  try {
    def_.stampa(scelta());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

FiltroReportPratiche::FiltroReportPratiche(Definizione def) : def_(std::move(def)) {
  setObjectName(QString::fromUtf8(def_.nome));
  setWindowTitle(QString::fromUtf8(def_.titolo));
  resize(520, 220);
  using Forms::Caption;
  Forms::make(this, {Frame1, "Frame1", Caption("Definizione Ricerca")});
  Forms::Grid grid(Frame1, 2);
  // Without a case picker Pratica stays null, and loadStep and scelta test it; the choice then
  // carries case 0.
  if (def_.pratica)
    grid.add({{Cliente, "Cliente", "Cliente:"}, {Pratica, "Pratica", "Pratica:"}});
  else
    grid.add({{Cliente, "Cliente", "Cliente:"}, Forms::br});
  periodo(grid, Data_Ini, Data_Fine);
  grid.add({{flagStato, "flagStato", "Filtra per stato:"}, {Stato, "Stato", "Stato:"}});
  grid.add({Search, "Search", Caption("Stampa")}, Qt::AlignRight);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addStretch(1);
  // The state list follows the check box, mode 1 when checked, 0 otherwise.
  connect(flagStato, &QCheckBox::toggled, this, [this](bool on) { Stato->setModo(on ? 1 : 0); });
  connect(Search, &QPushButton::clicked, this, &FiltroReportPratiche::cerca);
}

void FiltroReportPratiche::loadStep() {
  ShowChildForm(this, false);
  Cliente->setTabella(QStringLiteral("Clienti"));
  if (Pratica) Pratica->setTabella(QStringLiteral("Pratiche"));
  try {
    // A failure to load the state list is shown, and the window still loads, with mode 0.
    Stato->setElenco(QStringLiteral("Activity_Stato"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Stato->setModo(0);
}

FiltroReportPratiche::Scelta FiltroReportPratiche::scelta() const {
  Scelta s;
  s.clienti = Cliente->GetValue();
  s.pratica = Pratica ? Pratica->GetValue() : 0;
  s.dataIni = bound(Data_Ini);
  s.dataFine = bound(Data_Fine);
  // The state is sent only while the check box is checked; otherwise it stays empty.
  if (flagStato->isChecked()) s.stato = Stato->GetValue();
  return s;
}

void FiltroReportPratiche::cerca() {
  try {
    def_.stampa(scelta());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
