#include "attivitalistapopup.h"

#include <QVBoxLayout>

#include "controls/clist.h"
#include "dal/dberror.h"
#include "dal/literals.h"
#include "ui/msgbox.h"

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
  if (visible) refresh();
  Ui::Form::setVisible(visible);
}

void Attivita_Lista_PopUp::refresh() {
  QString f = QStringLiteral(" AND Data_Pianificata = ") + DAL::SqlDate(Data);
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
