/*
 * Builds a client-set statement from the classification values the operator ticks. Each
 * programmatic show reloads the four lists through CaricaListe and carica, all unticked.
 * btnOk_Click collects each list's ticked values with valori, makes one IN clause per list that
 * has ticks and joins the clauses with AND. The result is stored in query_, which the generator
 * reads through the "query" property after the modal window returns.
 */
#include "insiemeclienti.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

namespace {

// With conId, column 0 is the id and column 1 the text. Without it, column 0 is the text and every
// item's id is 0. Each item is made tickable and starts unticked.
void carica(QListWidget *list, const QString &sql, bool conId) {
  list->clear();
  try {
    for (DAL::Recordset rs = DAL::OpenRecordset(sql); !rs.Eof(); rs.MoveNext()) {
      auto *item = new QListWidgetItem(rs.Fields(conId ? 1 : 0).toString(), list);
      item->setData(Qt::UserRole, conId ? rs.Fields(0).toInt() : 0);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// The list's ticked values as SQL literals: its texts quoted, or its ids.
QStringList valori(const QListWidget *list, bool testi) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem *item = list->item(i);
    if (item->checkState() != Qt::Checked) continue;
    // The client types have no ids, so they are matched by quoted text. For the other lists,
    // ticked ids 3 and 7 give the literals 3 and 7.
    out << (testi ? DAL::SqlString(item->text()) : QString::number(item->data(Qt::UserRole).toInt()));
  }
  return out;
}

}  // namespace

Definizione_Insieme_Clienti::Definizione_Insieme_Clienti() {
  setObjectName(QStringLiteral("Definizione_Insieme_Clienti"));
  setWindowTitle(QStringLiteral("Definizione insieme clienti"));
  setChildWindow(false);
  Forms::make(this, {fraDati, "fraDati", Forms::Caption("Dati Statistici clienti")});
  Forms::Grid(fraDati, 2)
      .add({
          {Tipi_Cliente, "Tipi_Cliente", "Tipi Cliente:"},
          {Tipi_Contabilita, "Tipi_Contabilita", "Tipi di Contabilita:"},
          {Periodi_Liquidazione, "Periodi_Liquidazione", "Periodi Liquidazione:"},
          {Modelli_Redditi, "Modelli_Redditi", "Modelli Redditi:"},
      });
  for (QListWidget *list : {Tipi_Cliente, Tipi_Contabilita, Periodi_Liquidazione, Modelli_Redditi})
    list->setSelectionMode(QAbstractItemView::NoSelection);  // ticks choose
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fraDati);
  layout->addLayout(Forms::buttonRow(
      this, {{btnOk, "btnOk", Forms::Caption("Ok")}, {btnAnnulla, "btnAnnulla", Forms::Caption("Annulla")}}));
  connect(btnOk, &QPushButton::clicked, this, &Definizione_Insieme_Clienti::btnOk_Click);
  connect(btnAnnulla, &QPushButton::clicked, this, &QWidget::hide);
}

void Definizione_Insieme_Clienti::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // Shows that come from the window system, such as a restore, keep the ticks. Only a show by the
  // program clears and reloads the lists.
  if (!event->spontaneous()) CaricaListe();
}

void Definizione_Insieme_Clienti::CaricaListe() {
  // Every value is offered, the disabled commercial types too, in the order the rows come.
  carica(Tipi_Cliente, QStringLiteral("SELECT VALORE FROM LOOKUP_ITEM WHERE LOOKUP_ID=3"), false);
  // The list's object name is both the table and the prefix of its id column. Tipi_Contabilita,
  // for example, gives "SELECT Tipi_Contabilita_ID AS ID,DESCRIZIONE FROM Tipi_Contabilita".
  for (QListWidget *list : {Tipi_Contabilita, Periodi_Liquidazione, Modelli_Redditi})
    carica(list,
           QStringLiteral("SELECT ") + list->objectName() + QStringLiteral("_ID AS ID,DESCRIZIONE FROM ") +
               list->objectName(),
           true);
}

void Definizione_Insieme_Clienti::btnOk_Click() {
  const struct {
    QListWidget *list;
    const char *colonna;
  } liste[] = {{Tipi_Cliente, "Tipologia_Commerciale"},
               {Tipi_Contabilita, "Tipo_Contabilita"},
               {Periodi_Liquidazione, "Periodo_Liquidazione"},
               {Modelli_Redditi, "Modello_Reddito"}};
  QStringList clausole;
  for (const auto &l : liste) {
    // Texts are used only for Tipi_Cliente, whose items were loaded without ids.
    const QStringList v = valori(l.list, l.list == Tipi_Cliente);
    if (!v.isEmpty())
      clausole << QString::fromLatin1(l.colonna) + QStringLiteral(" in (") + v.join(',') + ')';
  }
  // With no tick anywhere, the statement is empty and the generator shows no set. Otherwise, ticks
  // in two lists give "... WHERE Tipologia_Commerciale in ('X') AND Modello_Reddito in (2) AND
  // TIPO_ANAGRAFICA='CLIENTE' AND STATO=-1 ".
  query_ = clausole.isEmpty() ? QString()
                              : QStringLiteral("SELECT CLIENTI_ID,Ragione_Sociale FROM CLIENTI  WHERE ") +
                                    clausole.join(QStringLiteral(" AND ")) +
                                    QStringLiteral(" AND TIPO_ANAGRAFICA='CLIENTE' AND STATO=-1 ");
  // Hiding rather than closing keeps query_ for the caller to read and for the next use.
  hide();
}
