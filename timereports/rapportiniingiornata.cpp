/*
 * Lists the time reports of one day, for one employee or for all of them. The constructor builds a
 * form with a single list whose base query joins each report to its client, its employee, its
 * service item and, through an outer join, its validator. Each time the window is shown, refresh
 * narrows that query to Data and, when Employee_Id is set, to that employee. A query error is
 * shown to the user rather than thrown.
 */
#include "rapportiniingiornata.h"

#include <QVBoxLayout>

#include "controls/clist.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

Rapportini_In_Giornata::Rapportini_In_Giornata() {
  setObjectName(QStringLiteral("Rapportini_In_Giornata"));
  setWindowTitle(QStringLiteral("Rapportini in giornata"));
  resize(760, 360);
  Forms::make(this, {CList1, "CList1"});
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(CList1, 1);
  // The validator's join is outer: reports nobody validated yet are listed too.
  CList1->setBaseQuery(
      QStringLiteral("SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],"
                     "C.RAGIONE_SOCIALE AS CLIENTE,RV.DESCRIZIONE AS [PRESTAZIONE],"
                     " R.TEMPO_IMPIEGATO AS [TEMPO IMP],"
                     "R.NOTE_ESTESE,V.COGNOME AS [VERIFICATO DA] "
                     "FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS "
                     "R INNER JOIN CLIENTI AS C ON R.CLIENTI_ID=C.CLIENTI_ID) "
                     "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
                     "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID= "
                     "RV.RAPPORTINI_VOCI_ID) "
                     "ON V.EMPLOYEE_ID=R.VERIFICATO_DA "));
}

void Rapportini_In_Giornata::setVisible(bool visible) {
  // The rows are read before the base class shows the window, so a Data set while it was hidden is
  // already applied.
  if (visible) refresh();
  Ui::Form::setVisible(visible);
}

void Rapportini_In_Giornata::refresh() {
  QString filtro = QStringLiteral(" AND Data_CREAZIONE= ") + DAL::SqlDate(Data);
  // An Employee_Id of 0 adds no employee condition, so every employee's reports for the day are
  // listed.
  if (Employee_Id != 0) filtro += QStringLiteral(" AND R.EMPLOYEE_ID=") + QString::number(Employee_Id);
  try {
    CList1->Filter(filtro);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
