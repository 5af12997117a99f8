/*
 * Builds and runs the operator's desktop. The constructor lays out the news frame, four CList
 * lists, the note box and the user line, and loadStep points the web view at the configured news
 * address. Each activation reloads the operator's name, the lists and the note, then turns the
 * record buttons off. Each list records a click on it, so Detail and EditRow, which are invoked by
 * name, can tell which list a double click came from and open the matching window through
 * WindowRegistry. The note is read on each refresh, saved by SalvaAppunti and kept from being
 * dropped by confirmUnload.
 */
#include "desktop.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/clist.h"
#include "controls/notebox.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "desktopclienti.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/seams.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

using Forms::Caption;

// The current operator's id as text for the SQL conditions; an Employee_Id that does not convert
// to a number reads 0.
QString operatore() {
  return QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
}

// The states in which an activity counts as open, already quoted. The list filter and the overdue
// check both use them, so they pick the same activities.
const QString kStatiAperti = QStringLiteral("'Pianificata','In Corso','Sospesa'");

// The desktop has no record of its own: every record button is off while it is in front.
void nessunRecord() { SetToolbarButtons(true, true, true, true, true); }

CList *lista(QGroupBox *frame, CList *&slot, const char *name) {
  Forms::make(frame, {slot, QString::fromUtf8(name)});
  (new QVBoxLayout(frame))->addWidget(slot);
  return slot;
}

}  // namespace

VirtualDesktop::VirtualDesktop() {
  setObjectName(QStringLiteral("VirtualDesktop"));
  setWindowTitle(QStringLiteral("Desktop"));

  Forms::make(this, {Label1, "Label1", Caption("Orvix Studio Virtual Desktop   Utente:")});
  Forms::make(this, {NomeUtente, "NomeUtente"});
  NomeUtente->setReadOnly(true);

  Forms::make(this, {FrameNews, "FrameNews", Caption("News Orvix")});
  Browser = Ui::createWebView(FrameNews);
  Browser->setObjectName(QStringLiteral("Browser"));
  Forms::make(FrameNews,
              {lblNoNews, "lblNoNews", Caption("News non disponibili per assenza collegamento a Internet")});
  lblNoNews->setAlignment(Qt::AlignCenter);
  lblNoNews->setWordWrap(true);
  // The label and the web view share the grid's single cell. Only one of them is meant to be
  // visible: the label is hidden here, and senzaNews hides the view and shows the label.
  auto *news = new QGridLayout(FrameNews);
  news->addWidget(lblNoNews, 0, 0);  // under the view
  news->addWidget(Browser, 0, 0);
  lblNoNews->hide();
  // Each finished load checks the page title, and a page that is not the news page switches to the
  // label.
  connect(Browser, &Ui::WebView::loadFinished, this, &VirtualDesktop::newsCaricate);

  Forms::make(this, {Frame3, "Frame3", Caption("Attività da Svolgere")});
  lista(Frame3, lstAttivita, "lstAttivita");
  Forms::make(this, {Frame4, "Frame4", Caption("Posta in arrivo")});
  lista(Frame4, lstPosta, "lstPosta");
  Forms::make(this, {Frame2, "Frame2", Caption("Chiamate ricevute")});
  lista(Frame2, lstChiamate, "lstChiamate");
  Forms::make(this, {Frame1, "Frame1", Caption("Pratiche in corso")});
  lista(Frame1, lstPratiche, "lstPratiche");
  // A double click on a case opens nothing, and the desktop still has no record to edit.
  connect(lstPratiche, &CList::AfterEditRow, this, nessunRecord);
  // A click only records the list. listaAttiva falls back on it when the focus is in no list.
  for (CList *l : {lstAttivita, lstPosta, lstChiamate, lstPratiche})
    connect(l, &CList::OnClick, this, [this, l] { ultima_ = l; });

  Forms::make(this, {Frame5, "Frame5", Caption("Appunti")});
  auto *note = new QVBoxLayout(Frame5);
  note->addWidget(Forms::make(Frame5, {Appunti, "Appunti"}), 1);
  note->addLayout(Forms::buttonRow(Frame5, {{Command4, "Command4", Caption("Salva")}}));
  connect(Command4, &QPushButton::clicked, this, &VirtualDesktop::SalvaAppunti);

  auto *utente = new QHBoxLayout;
  utente->addWidget(Label1);
  utente->addWidget(NomeUtente, 1);
  auto *griglia = new QGridLayout;
  griglia->addWidget(FrameNews, 0, 0);
  griglia->addWidget(Frame3, 0, 1);
  griglia->addWidget(Frame4, 1, 0);
  griglia->addWidget(Frame2, 1, 1);
  griglia->addWidget(Frame1, 2, 0);
  griglia->addWidget(Frame5, 2, 1);
  for (int i = 0; i < 3; ++i) griglia->setRowStretch(i, 1);
  for (int i = 0; i < 2; ++i) griglia->setColumnStretch(i, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(utente);
  layout->addLayout(griglia, 1);
}

void VirtualDesktop::loadStep() {
  // No address is built in: without one the desktop says there is no news.
  const QString url = Configurazione().text(QStringLiteral("Url_OrvixNews")).trimmed();
  if (url.isEmpty())
    senzaNews();
  else
    Browser->navigate(QUrl::fromUserInput(url));
}

// The ok flag is not read: the exact title alone decides, so a failed load is handled like any
// other page.
void VirtualDesktop::newsCaricate(bool) {
  if (Browser->title() != QLatin1String("Orvix News")) senzaNews();
}

void VirtualDesktop::senzaNews() {
  Browser->hide();
  lblNoNews->show();
}

// Runs on every activation, so the lists and the note are read again each time the window comes
// forward. The record buttons are set off after the reload.
void VirtualDesktop::activateStep() {
  ShowChildForm(this, false);
  Refresh_List();
  nessunRecord();
}

// Every list query is built again with the operator's id. A database error stops the steps that
// follow it, in order activities, overdue colouring, mail, calls, cases and note, and shows the
// query error box.
void VirtualDesktop::Refresh_List() {
  const Dictionary &op = OperatoreCorrente();
  NomeUtente->setText(op.text(QStringLiteral("Cognome")) + QLatin1Char(' ') +
                      op.text(QStringLiteral("Nome")));
  const QString id = operatore();
  try {
    lstAttivita->setBaseQuery(
        DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Titolo,Data_Pianificata as [Data]")), 3,
                      QStringLiteral("ACTIVITY")));
    // The operator's open activities that are not calls, latest planned first; calls have their
    // own list.
    lstAttivita->Filter(QStringLiteral(" AND EMPLOYEE_ID=") + id + QStringLiteral(" AND STATO IN (") +
                        kStatiAperti +
                        QStringLiteral(") AND TIPO<>'Telefonata' ORDER BY DATA_PIANIFICATA DESC"));
    CheckActivitiesDate();
    lstPosta->setBaseQuery(
        QStringLiteral("SELECT NEWS_ID AS ID,OGGETTO,TESTO,E.COGNOME AS MITTENTE "
                       "FROM NEWS N INNER JOIN EMPLOYEE E ON N.MITTENTE=E.EMPLOYEE_ID "));
    lstPosta->Filter(
        QStringLiteral("And N.NEWS_ID IN(SELECT NEWS_ID FROM NEWS_EMPLOYEE_RT WHERE EMPLOYEE_ID=") + id +
        QStringLiteral(" and LETTO=0)"));
    lstChiamate->setBaseQuery(QStringLiteral(
        "SELECT ACTIVITY_ID AS ID,A.TITOLO,DATA_PIANIFICATA AS DATA,C.RAGIONE_SOCIALE AS CLIENTE "
        "FROM ACTIVITY A LEFT JOIN CLIENTI C ON A.CLIENTI_ID=C.CLIENTI_ID"));
    // Calls still to handle are those neither done nor cancelled, a wider set than the three open
    // states the activity list uses.
    lstChiamate->Filter(QStringLiteral(" AND A.STATO Not in('Eseguita','Annullata') AND A.EMPLOYEE_ID=") +
                        id + QStringLiteral(" AND TIPO='Telefonata' ORDER BY DATA_PIANIFICATA DESC"));
    lstPratiche->setBaseQuery(
        QStringLiteral("SELECT P.PRATICHE_ID AS ID, P.NOME, C.RAGIONE_SOCIALE AS [CLIENTE], "
                       "P.DATA_SCADENZA AS [SCADENZA] FROM PRATICHE AS P INNER JOIN CLIENTI AS C "
                       "ON C.CLIENTI_ID = P.CLIENTI_ID"));
    // The cases the operator is responsible for, except cancelled, suspended or done ones; the
    // inner join leaves out any case without a client.
    lstPratiche->Filter(
        QStringLiteral(" AND P.STATO NOT IN ('Annullata','Sospesa','Eseguita') AND RESPONSABILE=") + id);
    // Only one note row of the operator is read, and its id is kept in appunti_ for appuntiId.
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT TOP 1 * FROM APPUNTI WHERE EMPLOYEE_ID=") + id);
    if (rs.Eof()) {
      appunti_ = 0;  // the box keeps what it holds
    } else {
      appunti_ = rs.Fields(QStringLiteral("Appunti_Id")).toInt();
      // A note being written stays: the desktop reads the note each time it comes forward.
      NoteBox::show(Appunti, id, rs.Fields(QStringLiteral("Testo")).toString());
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// Collects the ids of the operator's open activities that are not calls and are due before today,
// and hands them to the list to paint red. The conditions are those of the activity list's filter,
// so each id matches a row the list shows. On a database error the box is shown and nothing is
// painted.
void VirtualDesktop::CheckActivitiesDate() {
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT ACTIVITY_ID FROM ACTIVITY WHERE  EMPLOYEE_ID=") + operatore() +
        QStringLiteral(" AND STATO IN (") + kStatiAperti +
        QStringLiteral(") AND TIPO<>'Telefonata' AND DATA_SCADENZA<") + DAL::SqlDate(Clock::today()));
    QSet<qint32> scadute;
    for (; !rs.Eof(); rs.MoveNext()) scadute.insert(rs.Fields(0).toInt());
    lstAttivita->setForeColorOf(scadute, QColor(255, 0, 0));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// Walks up from the focused widget to the window and returns the list that contains it, so focus
// on a widget inside a list still finds that list.
CList *VirtualDesktop::listaAttiva() const {
  for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
    for (CList *l : {lstAttivita, lstPosta, lstChiamate, lstPratiche})
      if (w == l) return l;
  // Brought forward by the click, the window took the focus for itself.
  return ultima_;
}

void VirtualDesktop::Detail() {
  if (listaAttiva() == lstPratiche) nessunRecord();
}

// Always returns false: each branch hands the record to another window, and the desktop keeps no
// edit state of its own. With no list known it returns at once.
bool VirtualDesktop::EditRow() {
  WindowRegistry &registry = WindowRegistry::instance();
  CList *l = listaAttiva();
  if (!l) return false;
  const qint32 id = l->RecordID();
  if (l == lstAttivita) {
    if (QWidget *w = registry.existing(QStringLiteral("Attivita")); w && w->isVisible()) Ui::makeRoom(w);
    // Nothing follows: a "No" has brought the record being typed forward as it is.
    static_cast<void>(Ui::OpenRecord(registry.open(QStringLiteral("Attivita")), "extDetail", id, nullptr));
  } else if (l == lstChiamate) {
    if (QWidget *w = registry.open(QStringLiteral("Attivita_call_center"));
        Ui::OpenRecord(w, "extDetail", id)) {
      registry.show(QStringLiteral("Attivita_call_center"));
      w->setFocus();
    }
  } else if (l == lstPosta) {
    // A message row without an id opens nothing.
    if (id == 0) return false;
    if (QWidget *w = registry.open(QStringLiteral("Posta_Ricevuta")); Ui::OpenRecord(w, "extDetail", id)) {
      registry.show(QStringLiteral("Posta_Ricevuta"));
      w->setFocus();
    }
  } else {
    nessunRecord();
  }
  return false;
}

bool VirtualDesktop::confirmUnload() {
  // The close box, or the program's end, would drop a note being written.
  return Ui::Form::confirmUnload() &&
         NoteBox::letGo(Appunti, this, QStringLiteral("Chiudere comunque la finestra?"));
}

void VirtualDesktop::SalvaAppunti() {
  // A failed write has shown its box: the typed note stays, and nothing says it was saved.
  const auto id = NoteBox::write(Appunti, QStringLiteral("EMPLOYEE_ID"), operatore().toInt());
  if (!id) return;
  // Keeps the id the write returned, so appuntiId is known even when the operator had no note row
  // before.
  appunti_ = *id;
  Ui::MsgBox(QStringLiteral("Appunti Salvati"), Ui::Buttons::Ok, QStringLiteral("Conferma Salvataggio"),
             Ui::Icon::Information);
}

// Maps each window name to a lambda that creates a new instance; the registry decides when to call
// it.
void registerDesktopWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("VirtualDesktop"), [] { return new VirtualDesktop; });
  registry.registerWindow(QStringLiteral("Desktop_Clienti"), [] { return new Desktop_Clienti; });
}
