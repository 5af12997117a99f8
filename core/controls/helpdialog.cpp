#include "helpdialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {

QLineEdit *addField(QGridLayout *grid, int row, int column, const QString &caption, const QString &name,
                    QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  auto *label = new QLabel(caption, parent);
  label->setBuddy(edit);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row, column + 1);
  return edit;
}

QString like(const QString &column, const QString &text) {
  return QStringLiteral(" AND ") + column + QStringLiteral(" LIKE '%") + DAL::SqlEscape(text) +
         QStringLiteral("%'");
}

}  // namespace

HelpDialog::HelpDialog() {
  setObjectName(QStringLiteral("HelpDialog"));
  setChildWindow(false);
  setWindowTitle(QStringLiteral("Help"));
  QFont f(QStringLiteral("Verdana"));
  f.setPointSizeF(9.75);
  setFont(f);
  resize(659, 399);

  srcAttivita = new QGroupBox(QStringLiteral("Ricerca Attivita"), this);
  srcAttivita->setObjectName(QStringLiteral("srcAttivita"));
  {
    auto *grid = new QGridLayout(srcAttivita);
    Titolo = addField(grid, 0, 0, QStringLiteral("Titolo:"), QStringLiteral("Titolo"), srcAttivita);
    auto *dataLabel = new QLabel(QStringLiteral("Data:"), srcAttivita);
    Data_Ini = new DTPicker(DTPicker::dtpShortDate, srcAttivita);
    Data_Ini->setObjectName(QStringLiteral("Data_Ini"));
    Data_Ini->setCheckBox(true);
    dataLabel->setBuddy(Data_Ini);
    grid->addWidget(dataLabel, 0, 2);
    grid->addWidget(Data_Ini, 0, 3);
    auto *dipLabel = new QLabel(QStringLiteral("Dipendente:"), srcAttivita);
    Dipendente = new QComboBox(srcAttivita);
    Dipendente->setObjectName(QStringLiteral("Dipendente"));
    dipLabel->setBuddy(Dipendente);
    grid->addWidget(dipLabel, 1, 0);
    grid->addWidget(Dipendente, 1, 1);
    Search = new QPushButton(srcAttivita);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    Search->setToolTip(QStringLiteral("Cerca"));
    grid->addWidget(Search, 1, 3, Qt::AlignRight);
  }
  srcClienti = new QGroupBox(QStringLiteral("Ricerca Cliente"), this);
  srcClienti->setObjectName(QStringLiteral("srcClienti"));
  {
    auto *grid = new QGridLayout(srcClienti);
    srcNome = addField(grid, 0, 0, QStringLiteral("Nome:"), QStringLiteral("srcNome"), srcClienti);
    srcCognome = addField(grid, 0, 2, QStringLiteral("Cognome:"), QStringLiteral("srcCognome"), srcClienti);
    Ragione_Soc =
        addField(grid, 1, 0, QStringLiteral("Ragione Soc:"), QStringLiteral("Ragione_Soc"), srcClienti);
  }
  srcRapportini = new QGroupBox(QStringLiteral("Ricerca Voce di Rapportino"), this);
  srcRapportini->setObjectName(QStringLiteral("srcRapportini"));
  {
    auto *grid = new QGridLayout(srcRapportini);
    Descrizione_Voce = addField(grid, 0, 0, QStringLiteral("Descrizione:"),
                                QStringLiteral("Descrizione_Voce"), srcRapportini);
  }
  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  OKButton = new QPushButton(QStringLiteral("Chiudi"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setAutoDefault(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(srcAttivita);
  layout->addWidget(srcClienti);
  layout->addWidget(srcRapportini);
  layout->addWidget(CList1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  layout->addLayout(buttons);
  showPanel(nullptr);

  connect(OKButton, &QPushButton::clicked, this, &HelpDialog::chiudi);
  connect(Search, &QPushButton::clicked, this, &HelpDialog::searchActivities);
  // Every change of a search text filters the list over every row of the picker query.
  connect(Ragione_Soc, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (!t.isEmpty()) filterList(like(QStringLiteral("RAGIONE_SOCIALE"), t));
  });
  connect(srcCognome, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (!t.isEmpty()) filterList(like(QStringLiteral("COGNOME"), t));
  });
  connect(srcNome, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (!t.isEmpty()) filterList(like(QStringLiteral("NOME"), t));
  });
  connect(Descrizione_Voce, &QLineEdit::textChanged, this, [this](const QString &t) {
    const bool voci = Tabella == QLatin1String("RAPPORTINI_VOCI");
    if (t.isEmpty())
      filterList(voci ? QStringLiteral(" AND ABILITATO") : QStringLiteral(" AND (1=1)"));
    else
      filterList(voci ? like(QStringLiteral("RV.DESCRIZIONE"), t) + QStringLiteral(" AND ABILITATO")
                      : like(QStringLiteral("DESCRIZIONE"), t));
  });
}

void HelpDialog::registerWindow() {
  WindowRegistry::instance().registerWindow(
      QStringLiteral("HelpDialog"), [] { return new HelpDialog; }, WindowRegistry::Kind::TopLevel);
}

HelpDialog *HelpDialog::open() {
  return qobject_cast<HelpDialog *>(WindowRegistry::instance().open(QStringLiteral("HelpDialog")));
}

void HelpDialog::loadStep() {
  Return_Id = 0;
  ResetFields();
}

void HelpDialog::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // Each activation drops the list's filter without reloading: the rows on screen stay.
  CList1->ResetFilter();
  ResetFields();
}

void HelpDialog::closeEvent(QCloseEvent *event) {
  if (event->spontaneous()) {
    // Closed by its frame: the one instance stays, and the pick ends without a choice.
    event->ignore();
    hide();
    return;
  }
  Ui::Form::closeEvent(event);
}

void HelpDialog::showPanel(QGroupBox *panel) {
  for (QGroupBox *p : {srcAttivita, srcClienti, srcRapportini}) p->setVisible(p == panel);
}

void HelpDialog::HideSearch() { showPanel(nullptr); }

void HelpDialog::ResetFields() {
  Titolo->clear();
  Data_Ini->setChecked(false);
  Dipendente->setCurrentIndex(-1);
  Ragione_Soc->clear();
}

void HelpDialog::LoadEmployeeLk() {
  // Emptied first, so that each opening does not append the employees again.
  Dipendente->clear();
  DAL::Recordset rs =
      DAL::OpenRecordset(QStringLiteral("SELECT EMPLOYEE_ID AS ID,COGNOME FROM EMPLOYEE WHERE STATO"));
  for (; !rs.Eof(); rs.MoveNext())
    Dipendente->addItem(DAL::NullToStr(rs.Fields(QStringLiteral("Cognome")), DAL::vbString),
                        rs.Fields(QStringLiteral("Id")));
  Dipendente->setCurrentIndex(-1);
}

void HelpDialog::preparePick(const QString &key, const QString &pickerQuery) {
  Return_Id = 0;
  outcome_ = Outcome::None;
  CList1->ResetFilter();
  CList1->setDefaultOrder(QString());
  CList1->setBaseQuery(pickerQuery);
  if (key == QLatin1String("CLIENTI")) {
    CList1->setDefaultOrder(QStringLiteral("RAGIONE_SOCIALE"));
    CList1->setFilterText(QStringLiteral(" and STATO and Tipo_anagrafica='Cliente'"));
    showPanel(srcClienti);
  } else if (key == QLatin1String("CONTATTI")) {
    CList1->setFilterText(QStringLiteral(" and STATO "));
    showPanel(srcClienti);
  } else if (key == QLatin1String("ACTIVITY")) {
    showPanel(srcAttivita);
    LoadEmployeeLk();
  } else if (key == QLatin1String("RAPPORTINI_VOCI") || key == QLatin1String("PRESTAZIONI_ORARIE")) {
    showPanel(srcRapportini);
    CList1->setFilterText(QStringLiteral(" and Abilitato order by RV.DESCRIZIONE"));
    Tabella = QStringLiteral("RAPPORTINI_VOCI");
  } else if (key == QLatin1String("TIPI_SCADENZE")) {
    showPanel(srcRapportini);
    Tabella = QStringLiteral("TIPI_SCADENZE");
  } else if (key == QLatin1String("EMPLOYEE")) {
    HideSearch();
    CList1->setFilterText(QStringLiteral(" and STATO "));
  } else {
    HideSearch();
    CList1->setFilterText(QString());
  }
  // One load for the whole preparation.
  CList1->Refresh();
}

void HelpDialog::EditRow() {
  Return_Id = CList1->RecordID();
  outcome_ = Outcome::Chosen;
  hide();
}

void HelpDialog::chiudi() {
  CList1->ResetFilter();
  Return_Id = 0;
  outcome_ = Outcome::Closed;
  hide();
}

void HelpDialog::filterList(const QString &conditions) {
  try {
    CList1->Filter(conditions);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void HelpDialog::searchActivities() {
  QString filter;
  // Qualified: the clients joined in the picker query have a TITOLO of their own.
  if (!Titolo->text().isEmpty()) filter += like(QStringLiteral("A.TITOLO"), Titolo->text());
  const QVariant from = Data_Ini->Value();
  if (!from.isNull()) filter += QStringLiteral(" AND DATA_PIANIFICATA>=") + DAL::SqlDate(from.toDateTime());
  if (Dipendente->currentIndex() >= 0)
    filter += QStringLiteral(" AND EMPLOYEE_ID =") + QString::number(Dipendente->currentData().toInt());
  filterList(filter);
}
