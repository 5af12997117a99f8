#include "postaricevuta.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/looks.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "postadestinatari.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

QString operatore() {
  return QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
}

const QString kOrdine = QStringLiteral("DATA_PUB DESC");

// The operator's messages. The "+" keeps SQLite from reaching them one by one through their
// numbers, which would leave all of them to sort before the first row: it reads the messages
// newest first through their date and keeps the operator's.
QString soloDellOperatore() {
  return QStringLiteral(" And +N.NEWS_ID IN(SELECT NEWS_ID FROM NEWS_EMPLOYEE_RT WHERE EMPLOYEE_ID =") + operatore() +
         QLatin1Char(')');
}

// A reply or forward quotes the message under a line of dashes.
QString citazione(const QString &text) {
  return QStringLiteral("\n\n") + QString(20, QLatin1Char('-')) + QLatin1Char('\n') + text;
}

void toolbarLettura() { SetToolbarButtons(true, true, true, true, true); }
void toolbarRisposta() { SetToolbarButtons(true, true, false, false, true); }

}  // namespace

Posta_Ricevuta::Posta_Ricevuta() {
  setObjectName(QStringLiteral("Posta_Ricevuta"));
  setWindowTitle(QStringLiteral("Posta Ricevuta"));

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Posta ricevuta")});
  Forms::Grid(SearchBox, 3)
      .add({
          {Cognome, "Cognome", "Mittente"},
          {Data_Pub, "Data_Pub", "Data inizio ricerca"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  Data_Pub->setCheckBox(true);
  Data_Pub->setChecked(false);
  connect(Cognome, &QLineEdit::returnPressed, this, &Posta_Ricevuta::Cerca);
  connect(Search, &QPushButton::clicked, this, &Posta_Ricevuta::Cerca);

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));

  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Dettaglio Messaggio")});
  Dettaglio = new QWidget(Frame1);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  Forms::Grid grid(Dettaglio);
  grid.layout()->setContentsMargins(0, 0, 0, 0);
  grid.add({
      {Mittente, "Mittente", "Mittente:"},
      {Oggetto, "Oggetto", "Oggetto:"},
      {testo, "testo", "Testo:"},
      {Notifica_Lettura, "Notifica_Lettura", "Notifica Lettura:"},
  });
  grid.addRow(
      Forms::buttonRow(Dettaglio, {{btnRispondi, "btnRispondi", Forms::Caption("Rispondi")},
                                   {btnInoltra, "btnInoltra", Forms::Caption("Inoltra...")},
                                   {btnDestinatari, "btnDestinatari", Forms::Caption("Destinatari...")}}));
  testo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QPushButton *b : {btnRispondi, btnInoltra, btnDestinatari}) b->hide();
  connect(btnRispondi, &QPushButton::clicked, this, &Posta_Ricevuta::Rispondi);
  connect(btnInoltra, &QPushButton::clicked, this, &Posta_Ricevuta::Inoltra);
  connect(btnDestinatari, &QPushButton::clicked, this, &Posta_Ricevuta::scegliDestinatari);

  auto *frame = new QVBoxLayout(Frame1);
  frame->addWidget(Dettaglio);
  frame->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(SearchBox);
  layout->addWidget(CList1, 1);
  layout->addWidget(Frame1);
}

void Posta_Ricevuta::loadStep() {
  destinatari_.RemoveAll();
  id_ = 0;
  Dettaglio->hide();
  CList1->setBaseQuery(
      QStringLiteral("SELECT NEWS_ID AS ID,OGGETTO,N.DATA_PUB AS [SPEDITA IL],TESTO,E.COGNOME AS MITTENTE "
                     "FROM NEWS N INNER JOIN EMPLOYEE E ON N.MITTENTE=E.EMPLOYEE_ID "));
  CList1->setDefaultOrder(kOrdine);
  // Read when the window shows (showEvent), the only time the list can be seen: a window
  // preloaded at login reads it then anyway, for the messages arrived meanwhile.
  CList1->setFilterText(soloDellOperatore());
}

void Posta_Ricevuta::activateStep() {
  ShowChildForm(this, false);  // a reply being written keeps "Salva" and "Annulla"
  if (!isEditing()) toolbarLettura();
}

void Posta_Ricevuta::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // Loaded at login and shown later (by the new-mail alert, the menu): the messages that arrived
  // meanwhile are listed too.
  if (!event->spontaneous() && !risposta_) Cerca();
}

void Posta_Ricevuta::Cerca() {
  QString filter;
  if (!Cognome->text().isEmpty())
    filter += QStringLiteral(" AND N.MITTENTE IN(SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE COGNOME  LIKE '%") +
              DAL::SqlEscape(Cognome->text()) + QStringLiteral("%')");
  const QVariant da = Data_Pub->Value();
  if (!da.isNull()) filter += QStringLiteral(" AND DATA_PUB>=") + DAL::SqlDate(da.toDateTime());
  filter += soloDellOperatore();
  // The list forgets its order when shown or hidden: newest first is set for every search.
  CList1->setDefaultOrder(kOrdine);
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Posta_Ricevuta::Detail() { mostraSelezionato(); }

bool Posta_Ricevuta::extDetail(int newsId) {
  // A reply being written comes forward as written; another message only once the user lets it go.
  if (!mayReplaceRecord(risposta_ && newsId == id_)) return false;
  const QString name = WindowRegistry::instance().nameOf(this);
  if (!name.isEmpty())
    WindowRegistry::instance().show(name);
  else
    show();
  leggi(newsId, false);
  return true;
}

void Posta_Ricevuta::mostraSelezionato() {
  const qint32 id = CList1->RecordID();
  if (id == 0) {  // no message to show
    risposta_ = false;
    Dettaglio->hide();
    toolbarLettura();
    return;
  }
  leggi(id, true);
}

void Posta_Ricevuta::leggi(qint32 id, bool fromList) {
  id_ = id;
  risposta_ = false;
  // A reading step that failed has shown its box: the message is shown all the same and stays
  // unread, so its receipt goes at the next opening.
  Lettura_News();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral(
            "SELECT NEWS_ID AS ID,OGGETTO,TESTO,NOTIFICA_LETTURA,E.COGNOME AS MITTENTE,"
            "E.EMPLOYEE_ID AS CODMIT FROM NEWS N INNER JOIN EMPLOYEE E ON N.MITTENTE=E.EMPLOYEE_ID "
            "WHERE NEWS_ID= ") +
        QString::number(id));
    DAL::RecordToForm(this, rs);
    if (!rs.Eof()) mittente_ = rs.Fields(QStringLiteral("CODMIT")).toInt();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  btnRispondi->show();
  btnInoltra->show();
  if (fromList) {
    btnDestinatari->hide();
    AbilitaAllega(id, 2);
  }
  toolbarLettura();
}

bool Posta_Ricevuta::Lettura_News() {
  const QString id = QString::number(id_);
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(
        QStringLiteral("SELECT RT.LETTO,N.NOTIFICA_LETTURA,N.MITTENTE FROM NEWS_EMPLOYEE_RT RT "
                       "INNER JOIN NEWS N ON N.NEWS_ID=RT.NEWS_ID WHERE RT.NEWS_ID=") +
        id + QStringLiteral(" AND RT.EMPLOYEE_ID=") + operatore());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  if (rs.Eof()) return true;  // not one of the operator's messages
  mittente_ = rs.Fields(2).toInt();
  if (rs.Fields(0).toBool()) return true;  // read before: nothing more to do
  try {
    DAL::Transaction transaction;
    if (DAL::ExecuteSQL(QStringLiteral("UPDATE NEWS_EMPLOYEE_RT SET LETTO=-1,SHOWALERT=0 WHERE NEWS_ID=") +
                        id + QStringLiteral(" AND EMPLOYEE_ID=") + operatore()))
      return false;
    if (rs.Fields(1).toBool() && !Conferma_Lettura()) return false;
    transaction.commit();
  } catch (const DAL::DbError &e) {  // still unread, and no receipt sent
    Ui::showQueryError(e);
    return false;
  }
  return true;
}

bool Posta_Ricevuta::Conferma_Lettura() {
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(
        QStringLiteral("SELECT N.TESTO,E.COGNOME,E.EMPLOYEE_ID FROM NEWS N INNER JOIN EMPLOYEE E "
                       "ON N.MITTENTE=E.EMPLOYEE_ID WHERE NEWS_ID=") +
        QString::number(id_));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  if (rs.Eof()) return true;  // a sender who is no employee cannot be answered
  const QString op = operatore();
  try {
    DAL::Transaction transaction;
    if (DAL::ExecuteSQL(QStringLiteral("INSERT INTO NEWS(OGGETTO,TESTO,MITTENTE,DESTINATARI,EMPLOYEE_ID) "
                                       "VALUES('Conferma lettura news da ") +
                        DAL::SqlEscape(OperatoreCorrente().text(QStringLiteral("Cognome"))) +
                        QStringLiteral("',") + DAL::SqlString(DAL::NullToStr(rs.Fields(0), DAL::vbString)) +
                        QLatin1Char(',') + op + QLatin1Char(',') +
                        DAL::SqlString(DAL::NullToStr(rs.Fields(1), DAL::vbString)) + QLatin1Char(',') + op +
                        QLatin1Char(')')))
      return false;
    // The receipt's own key, from the connection.
    const QString receipt = QString::number(DAL::LastInsertId());
    if (DAL::ExecuteSQL(QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(") + receipt +
                        QLatin1Char(',') + QString::number(rs.Fields(2).toInt()) + QLatin1Char(')')))
      return false;
    transaction.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  return true;
}

QString Posta_Ricevuta::GetDestinatari() const { return DAL::SqlString(Posta::cognomi(destinatari_)); }

bool Posta_Ricevuta::apriRisposta(const QString &destinatarioColumn) {
  if (id_ == 0) return false;
  DAL::Recordset rs;
  try {
    rs = DAL::OpenRecordset(QStringLiteral("SELECT NEWS_ID AS ID,OGGETTO,TESTO,NOTIFICA_LETTURA,") +
                            DAL::SqlString(OperatoreCorrente().text(QStringLiteral("Cognome"))) +
                            QStringLiteral("  AS MITTENTE") + destinatarioColumn +
                            QStringLiteral(" FROM NEWS N INNER JOIN EMPLOYEE E ON N.MITTENTE=E.EMPLOYEE_ID "
                                           "WHERE NEWS_ID= ") +
                            QString::number(id_));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  if (rs.Eof()) return false;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  DAL::RecordToForm(this, rs);
  Mittente->setReadOnly(true);
  Looks::setEditableLook(Mittente, false);
  testo->setPlainText(citazione(testo->toPlainText()));
  if (!destinatarioColumn.isEmpty()) {
    destinatari_.RemoveAll();
    destinatari_.setItem(QString::number(mittente_),
                         DAL::NullToStr(rs.Fields(QStringLiteral("DESTINATARIO")), DAL::vbString));
  }
  btnRispondi->hide();
  btnInoltra->hide();
  risposta_ = true;
  toolbarRisposta();
  Oggetto->setFocus();
  return true;
}

void Posta_Ricevuta::Rispondi() {
  if (!apriRisposta(QStringLiteral(",E.COGNOME AS DESTINATARIO"))) return;
  Oggetto->setText(QStringLiteral("Re:") + Oggetto->text());
  btnDestinatari->hide();  // a reply goes to the sender only
}

void Posta_Ricevuta::Inoltra() {
  const qint32 inoltrato = id_;
  if (!apriRisposta(QString())) return;
  Oggetto->setText(QStringLiteral("I:") + Oggetto->text());
  Posta::caricaDestinatari(inoltrato, destinatari_);
  btnDestinatari->show();
}

void Posta_Ricevuta::scegliDestinatari() { Posta_Destinatari::scegli(id_, destinatari_); }

bool Posta_Ricevuta::SaveDestinatari(qint32 newsId) {
  const QString id = QString::number(newsId);
  if (DAL::ExecuteSQL(QStringLiteral("DELETE FROM NEWS_EMPLOYEE_RT WHERE NEWS_ID=") + id)) return false;
  for (const QString &key : destinatari_.Keys()) {
    bool ok = false;
    const qint32 employee = key.toInt(&ok);
    if (!ok) continue;
    if (DAL::ExecuteSQL(QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(") + id +
                        QLatin1Char(',') + QString::number(employee) + QLatin1Char(')')))
      return false;
  }
  return true;
}

void Posta_Ricevuta::SaveRow() {
  if (!risposta_) return;  // only a reply or a forward is written here
  if (destinatari_.Count() == 0) {
    Ui::MsgBox(QStringLiteral("Specificare i destinatari per l'inoltro"), Ui::Buttons::Ok,
               QStringLiteral("Destinatari mancanti"), Ui::Icon::Critical);
    Main::ErrOnSave = true;
    return;
  }
  auto fields = DAL::FormToDictionaryOrWarn(this);
  if (!fields) return;
  fields->setItem(QStringLiteral("Mittente"), operatore());
  fields->setItem(QStringLiteral("Destinatari"), GetDestinatari());
  fields->setItem(QStringLiteral("Data_Pub"), DAL::SqlDate(Clock::today()));
  // The message and its recipients are written together or not at all.
  try {
    DAL::Transaction transaction;
    if (DAL::ExecuteSQL(DAL::BuildSQL(*fields, DAL::sqlInsert, QStringLiteral("NEWS"))) ||
        !SaveDestinatari(static_cast<qint32>(DAL::LastInsertId()))) {
      Main::ErrOnSave = true;  // rolled back, its box follows; the reply stays as typed
      return;
    }
    transaction.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return;
  }
  Main::ErrOnSave = false;
  mostraSelezionato();
  Cerca();
}

void Posta_Ricevuta::CancelEditRow() {
  mostraSelezionato();
  btnRispondi->hide();
  btnInoltra->hide();
}
