/*
 * Composes messages in NEWS for other employees and lists the messages the current operator has
 * sent. The list is always limited to MITTENTE equal to the operator and ordered by NEWS_ID, and
 * Cerca narrows it by recipient surname and by a start date. The recipients live in destinatari_:
 * prepareEditing loads them, the Posta_Destinatari picker changes them, and the read-only
 * Destinatari box shows them as surnames. SaveRow writes the NEWS row and rebuilds its
 * NEWS_EMPLOYEE_RT links in one transaction. On failure it restores id_ and sets Main::ErrOnSave.
 */
#include "invioposta.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/looks.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "postadestinatari.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

// Returns the operator's id as text, ready both for an SQL condition and for a field value.
QString operatore() {
  return QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
}

// In the order of sending, said outright: a search from a date could otherwise read the messages
// through their date, newest first.
const QString kOrdineDiInvio = QStringLiteral(" ORDER BY N.NEWS_ID");

}  // namespace

invioPosta::invioPosta()
    : RegistryEditor(QStringLiteral("invioPosta"), QStringLiteral("Invio Messaggi"), QStringLiteral("NEWS"),
                     QStringLiteral("NEWS_ID")) {
  setPreferredSize({640, 620});
  MainContainer->setTitle(QStringLiteral("Dettaglio/Inserimento"));

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Ricerca posta inviata")});
  Forms::Grid(SearchBox, 3)
      .add({
          {strDestinatario, "strDestinatario", "Destinatario"},
          {Data_Ini, "Data_Ini", "Data inizio ricerca"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  // The date condition stays off until ticked; filtro reads a null Value while it is clear.
  Data_Ini->setCheckBox(true);
  Data_Ini->setChecked(false);
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  connect(strDestinatario, &QLineEdit::returnPressed, this, &invioPosta::Cerca);
  connect(Search, &QPushButton::clicked, this, &invioPosta::Cerca);

  Forms::Grid(Dettaglio)
      .add({
          {Oggetto, "Oggetto", "Oggetto:"},
          {testo, "testo", "Testo:"},
          {Destinatari, "Destinatari", "Destinatari:"},
      })
      .add({btnDestinatari, "btnDestinatari", Forms::Caption("...")}, Qt::AlignRight)
      .add({{Notifica_Lettura, "Notifica_Lettura", "Notifica Lettura:"}});
  testo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Recipients can be chosen only while editing; prepareEditing enables the button.
  btnDestinatari->setEnabled(false);
  setFocusField(Oggetto);
  connect(btnDestinatari, &QPushButton::clicked, this, &invioPosta::scegliDestinatari);
  // Whatever reloads the list, the message shown may be gone from it.
  hideDetailOnLoad();
}

QString invioPosta::listQuery() const {
  return QStringLiteral(
      "SELECT NEWS_ID AS ID,OGGETTO,TESTO,N.DATA_PUB AS [DATA SPED],DESTINATARI FROM NEWS N ");
}

void invioPosta::loadStep() {
  // Clears the recipients and id_, so nothing from the previous load carries into the next
  // message.
  destinatari_.RemoveAll();
  id_ = 0;
  Dettaglio->hide();
  CList1->setBaseQuery(listQuery());
  try {
    CList1->Filter(QStringLiteral(" AND n.MITTENTE=") + operatore() + kOrdineDiInvio);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

QString invioPosta::filtro() const {
  QString filter = QStringLiteral(" AND n.MITTENTE=") + operatore();
  // A message matches when any of its recipients has a surname containing the typed text. For
  // example, "Ros" matches a recipient named Rossi.
  if (!strDestinatario->text().isEmpty())
    filter += QStringLiteral(
                  " AND N.NEWS_ID IN (SELECT NEWS_ID FROM NEWS_EMPLOYEE_RT WHERE EMPLOYEE_ID "
                  "IN(SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE COGNOME  LIKE '%") +
              DAL::SqlEscape(strDestinatario->text()) + QStringLiteral("%'))");
  const QVariant da = Data_Ini->Value();
  if (!da.isNull()) filter += QStringLiteral(" AND DATA_PUB>=") + DAL::SqlDate(da.toDateTime());
  // The ordering goes last, so it follows every condition added above.
  return filter + kOrdineDiInvio;
}

void invioPosta::Cerca() {
  try {
    CList1->Filter(filtro());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void invioPosta::Detail() {
  RegistryEditor::Detail();
  btnDestinatari->setEnabled(false);
  // Kind 2 is the message kind that Allegati filters on NEWS_ID.
  if (id_ != 0) AbilitaAllega(id_, 2);
}

void invioPosta::prepareEditing(bool isNew) {
  // The box stays read-only even while editing, so the recipients change only through the picker.
  Destinatari->setReadOnly(true);
  Looks::setEditableLook(Destinatari, false);
  btnDestinatari->setEnabled(true);
  // A new message starts with no recipients. An existing message reloads its stored recipients for
  // id_.
  if (isNew)
    destinatari_.RemoveAll();
  else
    Posta::caricaDestinatari(id_, destinatari_);
}

void invioPosta::scegliDestinatari() {
  Posta_Destinatari::scegli(id_, destinatari_);
  Destinatari->setText(Posta::cognomi(destinatari_));
}

bool invioPosta::checkRequired() {
  // The recipients are counted from destinatari_, not from the text in the box.
  if (!Oggetto->text().isEmpty() && destinatari_.Count() > 0) return true;
  return refuse(QStringLiteral("I Campi \"Oggetto\" e \"Destinatari\" sono obbligatori"),
                QStringLiteral("Campi Obbligatori"), nullptr);
}

void invioPosta::completeFields(DAL::FieldSet &fields) {
  fields.setItem(QStringLiteral("Mittente"), operatore());
  fields.setItem(QStringLiteral("Data_Pub"), DAL::SqlDate(Clock::today()));
  // Employee_Id is written as a literal NULL; the recipients are stored in NEWS_EMPLOYEE_RT
  // instead.
  fields.setItem(QStringLiteral("Employee_Id"), QStringLiteral("NULL"));
}

void invioPosta::SaveRow() {
  if (!checkRequired()) return;
  auto fields = collectFields();
  if (!fields) return;
  // Called here directly, so that the sender and the date are in the fields before the
  // transaction.
  completeFields(*fields);
  // The message and its recipients are written together or not at all.
  const qint32 before = id_;
  try {
    DAL::Transaction transaction;
    if (!writeRow(*fields)) return;
    const QString id = QString::number(id_);
    // ExecuteSQL's result is negated, so true counts as a failure. The old links are deleted only
    // for an existing message, and the INSERT adds only chosen ids that still exist in EMPLOYEE.
    const bool written =
        (before == 0 || !DAL::ExecuteSQL(QStringLiteral("DELETE FROM NEWS_EMPLOYEE_RT WHERE NEWS_ID=") + id)) &&
        !DAL::ExecuteSQL(QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) SELECT ") + id +
                         QStringLiteral(" AS NEWS_ID,EMPLOYEE_ID FROM EMPLOYEE WHERE EMPLOYEE_ID IN(") +
                         Posta::chiavi(destinatari_) + QLatin1Char(')'));
    if (!written) {  // rolled back with the message; its box follows
      id_ = before;
      Main::ErrOnSave = true;
      return;
    }
    // Nothing is kept unless this commit is reached.
    transaction.commit();
  } catch (const DAL::DbError &e) {  // nothing sent; the message stays as typed
    id_ = before;
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return;
  }
  Main::ErrOnSave = false;
  finishSave();
}

void invioPosta::CancelEditRow() {
  Dettaglio->hide();
  // Reloads the list with the current search box, which also drops the detail that was being
  // edited.
  Cerca();
}
