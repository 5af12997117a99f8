/*
 * Builds the search frame shared by the deadline lists and turns its filled filters into a
 * condition for the list. The constructor places the "Ricerca" frame above the editor's own
 * widgets. loadStep binds the four lookup boxes to their tables before the base class loads.
 * Refresh_Click joins a date bound, in the direction fixed at construction, with the
 * classification condition and hands the text to CList1. daScadenze gives the joined FROM clause
 * that subclasses append to their SELECT.
 */
#include "elencoscadenze.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "statoscadenza.h"
#include "ui/msgbox.h"

ElencoScadenze::ElencoScadenze(const QString &name, const QString &caption, const QString &dataCaption,
                               Limite limite)
    : RegistryEditor(name, caption, QStringLiteral("Scadenze"), QStringLiteral("Scadenze_Id")),
      limite_(limite) {
  setPreferredSize({1000, 640});
  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Ricerca")});
  Forms::Grid(Frame1, 3).add({
      {DataIni, "DataIni", dataCaption},
      {srcResponsabile, "srcResponsabile", "Responsabile:"},
      {Tipo_Contabilita, "Tipo_Contabilita", "Tipo Contabilità:"},
      {Periodo_Liquidazione, "Periodo_Liquidazione", "Periodo Liquidazione:"},
      {Modello_Reddito, "Modello_Reddito", "Modello Reddito:"},
      {Refresh, "Refresh", Forms::Caption("Cerca")},
  });
  // The cast relies on the base layout being a QVBoxLayout; index 0 puts the search frame above
  // everything the editor already holds.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, Frame1);
  DataIni->setCheckBox(true);
  // The date starts unticked. Refresh_Click adds a date bound only when DataIni->Value() is not
  // null.
  DataIni->setChecked(false);
  Refresh->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
  connect(Refresh, &QPushButton::clicked, this, &ElencoScadenze::Refresh_Click);
}

void ElencoScadenze::loadStep() {
  Tipo_Contabilita->setTabella(QStringLiteral("Tipi_Contabilita"));
  Periodo_Liquidazione->setTabella(QStringLiteral("Periodi_Liquidazione"));
  Modello_Reddito->setTabella(QStringLiteral("Modelli_Redditi"));
  srcResponsabile->setTabella(QStringLiteral("Employee"));
  for (help *filtro : {srcResponsabile, Tipo_Contabilita, Periodo_Liquidazione, Modello_Reddito})
    filtro->setModo(1);
  // The base load runs only after every lookup has its table.
  RegistryEditor::loadStep();
}

void ElencoScadenze::Refresh_Click() {
  QString filtro;
  const QVariant data = DataIni->Value();
  // Every fragment starts with " AND ", so the pieces simply concatenate. With Limite::Da and a
  // date picked, the text becomes " AND DATA>=" followed by DAL::SqlDate of that day; with
  // Limite::A the operator is "<=".
  if (!data.isNull())
    filtro += (limite_ == Limite::Da ? QStringLiteral(" AND DATA>=") : QStringLiteral(" AND DATA<=")) +
              DAL::SqlDate(data.toDateTime().date());
  filtro += Scadenze::filtroClassificazione(srcResponsabile->GetValue(), Tipo_Contabilita->GetValue(),
                                            Periodo_Liquidazione->GetValue(), Modello_Reddito->GetValue());
  try {
    CList1->Filter(filtro);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// The inner joins keep only deadlines whose type and client exist. The three left joins keep a
// deadline even when nobody executed, verified or answers for it.
QString ElencoScadenze::daScadenze() {
  return QStringLiteral(
      " FROM ((((Scadenze AS S INNER JOIN Tipi_Scadenze AS Ts ON S.Tipo = Ts.Tipi_Scadenze_Id) "
      "INNER JOIN CLIENTI AS C ON C.CLIENTI_ID = S.Cliente) "
      "LEFT JOIN EMPLOYEE AS E ON S.Eseguita_Da = E.EMPLOYEE_ID) "
      "LEFT JOIN EMPLOYEE AS R ON S.Responsabile = R.EMPLOYEE_ID) "
      "LEFT JOIN EMPLOYEE AS V ON S.Verificata_Da = V.EMPLOYEE_ID");
}
