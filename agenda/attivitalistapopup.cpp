/*
 * A small window that lists one day's activities with their assignee and estimated time,
 * optionally narrowed to one employee and to the activities of one meeting room that are not
 * cancelled. The caller sets Data, Employee_Id and Sale_Riunioni_Id, and optionally an opener,
 * before showing it, because every show reruns the query with the current values. Editing a row
 * opens the meeting of a Riunione activity. The window closes on a plain Escape or when its opener
 * is destroyed.
 */
#include "attivitalistapopup.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "dal/dal.h"
#include "dal/dberror.h"
#include "dal/literals.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

Attivita_Lista_PopUp::Attivita_Lista_PopUp() {
  setObjectName(QStringLiteral("Attivita_Lista_PopUp"));
  setWindowTitle(QStringLiteral("Attivita in Giornata"));
  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(CList1);
  resize(640, 320);
}

void Attivita_Lista_PopUp::setVisible(bool visible) {
  // The list refreshes before the base class shows the window, so values set since the last
  // showing take effect.
  if (visible) refresh();
  Ui::Form::setVisible(visible);
}

void Attivita_Lista_PopUp::refresh() {
  QString f = QStringLiteral(" AND Data_Pianificata = ") + DAL::SqlDate(Data);
  // A value of 0 in Employee_Id or Sale_Riunioni_Id adds no condition for it.
  if (Employee_Id != 0) f += QStringLiteral(" AND A.EMPLOYEE_ID=") + QString::number(Employee_Id);
  if (Sale_Riunioni_Id != 0)
    f += QStringLiteral(" AND A.SALE_RIUNIONI_ID=") + QString::number(Sale_Riunioni_Id) +
         QStringLiteral(" AND A.STATO<>'Annullata'");
  CList1->setBaseQuery(
      QStringLiteral("SELECT ACTIVITY_ID AS ID,a.TITOLO,DATA_PIANIFICATA AS [DATA],ORA_PIANIFICATA AS ORA,"
                     "E.COGNOME AS DIPENDENTE,TEMPO_STIMATO AS [TEMPO PREV] FROM ACTIVITY A LEFT OUTER JOIN "
                     "EMPLOYEE E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID "));
  try {
    CList1->Filter(f);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Attivita_Lista_PopUp::setOpener(QObject *opener) {
  // Drops the links to the previous opener, so its destruction no longer closes this list.
  if (opener_) disconnect(opener_, nullptr, this, nullptr);
  opener_ = opener;
  // A list left behind by a closed window would show a day nobody is looking at.
  if (opener) connect(opener, &QObject::destroyed, this, [this] { close(); });
}

bool Attivita_Lista_PopUp::EditRow() {
  // The result is false in every case, whether or not a meeting was opened.
  if (const qint32 id = CList1->RecordID(); id != 0) ApriRiunioneDellAttivita(id);
  return false;
}

void Attivita_Lista_PopUp::keyPressEvent(QKeyEvent *event) {
  // Escape with a modifier goes on to the base handler.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  Ui::Form::keyPressEvent(event);
}

bool ApriRiunioneDellAttivita(qint32 activityId) {
  QVariant riunione;
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT RIUNIONI_ID FROM ACTIVITY WHERE TIPO='Riunione' AND ACTIVITY_ID=") +
        QString::number(activityId));
    if (!rs.Eof()) riunione = rs.Fields(0);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    // Returns true after a query error, just as it does when the meeting opens. It returns false
    // only when there is no meeting: no matching row, a kind other than Riunione, or a null
    // RIUNIONI_ID.
    return true;
  }
  if (!riunione.isValid() || riunione.isNull()) return false;
  // Nothing follows: a "No" has brought the answer being changed forward as it is.
  static_cast<void>(Ui::OpenRecord(WindowRegistry::instance().open(QStringLiteral("Riunioni_Da_Agenda")),
                                   "extDetail", riunione.toInt()));
  return true;
}
