/*
 * A modal picker of a case: a search box over a list of cases, with OK and Annulla buttons that
 * store the chosen case id in Return_Id and hide the window. The load step gives the list its base
 * query and a first filter; each later search hands the list a filter built from the title, client
 * and state fields. The caller reads Return_Id once the window is hidden.
 */
#include "praticheselezione.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

PraticheSelezione::PraticheSelezione() {
  setObjectName(QStringLiteral("PraticheSelezione"));
  setChildWindow(false);
  setWindowTitle(QStringLiteral("Seleziona la Pratica"));
  resize(660, 420);

  using Forms::Caption;
  Forms::make(this, {srcAttivita, "srcAttivita", Caption("Ricerca Pratiche")});
  Forms::Grid(srcAttivita, 2)
      .add({
          {Titolo, "Titolo", "Titolo:"},
          {Cliente, "Cliente", "Cliente:"},
          {flStato, "flStato", Caption("")},
          {LkStato, "LkStato", "Stato:"},
      })
      .add({Search, "Search"}, Qt::AlignRight);
  Search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Search->setToolTip(QStringLiteral("Cerca"));
  Forms::make(this, {CList1, "CList1"});

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(srcAttivita);
  layout->addWidget(CList1, 1);
  layout->addLayout(Forms::buttonRow(
      this, {{OKButton, "OKButton", Caption("Ok")}, {Annulla, "Annulla", Caption("Annulla")}}));
  // None of the three buttons turns into the default one when it takes the focus.
  for (QPushButton *b : {Search, OKButton, Annulla}) b->setAutoDefault(false);

  connect(Search, &QPushButton::clicked, this, &PraticheSelezione::Cerca);
  // The search runs again at every change of the title text, so each keystroke queries the list.
  connect(Titolo, &QLineEdit::textChanged, this, &PraticheSelezione::Cerca);
  connect(OKButton, &QPushButton::clicked, this, &PraticheSelezione::EditRow);
  connect(Annulla, &QPushButton::clicked, this, &PraticheSelezione::annulla);
}

void PraticheSelezione::loadStep() {
  try {
    CList1->setBaseQuery(QStringLiteral(
        "SELECT PRATICHE.PRATICHE_ID as Id, PRATICHE.NOME as Titolo, CLIENTI.RAGIONE_SOCIALE as Cliente,"
        " left(PRATICHE.DESCRIZIONE_ESTESA,30) as Descrizione, PRATICHE.STATO "
        " FROM PRATICHE LEFT OUTER JOIN CLIENTI ON CLIENTI.CLIENTI_ID = PRATICHE.CLIENTI_ID "));
    // The first filter leaves cancelled cases out and orders the list by case name.
    CList1->Filter(QStringLiteral(" AND PRATICHE.STATO<>'Annullata' order by PRATICHE.NOME "));
    Cliente->setTabella(QStringLiteral("Clienti"));
    LkStato->setElenco(QStringLiteral("Activity_Stato"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Loading starts with no case chosen.
  Return_Id = 0;
}

void PraticheSelezione::Cerca() {
  // Each field that is set adds one AND condition; with every field empty the filter is an empty
  // string. A title of "Ros" gives " AND PRATICHE.NOME LIKE '%Ros%'".
  QString filtro;
  if (!Titolo->text().isEmpty())
    filtro +=
        QStringLiteral(" AND PRATICHE.NOME LIKE '%") + DAL::SqlEscape(Titolo->text()) + QStringLiteral("%'");
  // A client value of 0 means no client was chosen, so it adds no condition.
  if (const qint32 cliente = Cliente->GetValue())
    filtro += QStringLiteral(" AND PRATICHE.CLIENTI_ID =") + QString::number(cliente);
  // The state counts only while flStato is ticked, and its value is quoted by DAL::SqlString.
  if (flStato->isChecked())
    filtro += QStringLiteral(" AND PRATICHE.STATO=") + DAL::SqlString(LkStato->GetValue());
  try {
    CList1->Filter(filtro);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void PraticheSelezione::EditRow() {
  Return_Id = CList1->RecordID();
  hide();
}

void PraticheSelezione::annulla() {
  // Return_Id 0 tells the caller that no case was picked.
  CList1->ResetFilter();
  Return_Id = 0;
  hide();
}
