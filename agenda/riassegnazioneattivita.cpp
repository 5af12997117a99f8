/*
 * Builds the reassignment window and runs its single write. The constructor lays out the two
 * employee lookups and the two date pickers in a one-column grid, and wires the "Riassegna" button
 * to Command1_Click through connectSave. loadStep points both lookups at the Employee table in
 * mode 1. Command1_Click asks for a supervisor and checks the two employees. After a Yes to its
 * confirmation it issues one UPDATE on ACTIVITY.
 */
#include "riassegnazioneattivita.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "admin/passwordpolicy.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

Riassegnazione_Attivita::Riassegnazione_Attivita() {
  setObjectName(QStringLiteral("Riassegnazione_Attivita"));
  setWindowTitle(QStringLiteral("Riassegnazione Attività"));
  auto *fields = new QWidget(this);
  Forms::Grid(fields, 1).add({
      {Origine, "Origine", "Dipendente Origine:"},
      {Destinazione, "Destinazione", "Dipendente  Destinazione:"},
      {DataIni, "DataIni", "Data Inizio:"},
      {DataFine, "DataFine", "Data Fine:"},
  });
  QHBoxLayout *buttons = Forms::buttonRow(this, {{Command1, "Command1", Forms::Caption("Riassegna")}});
  connectSave(Command1, this, [this] { Command1_Click(); });
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fields);
  layout->addLayout(buttons);
  layout->addStretch(1);
}

void Riassegnazione_Attivita::loadStep() {
  // Both lookups search the same table, so the origin and the destination are chosen from the same
  // employees.
  for (help *h : {Origine, Destinazione}) {
    h->setTabella(QStringLiteral("Employee"));
    h->setModo(1);
  }
}

void Riassegnazione_Attivita::Command1_Click() {
  // The supervisor check comes first, so without it no field is even checked.
  if (!Admin::richiediSupervisore()) return;
  const qint32 origine = Origine->GetValue(), destinazione = Destinazione->GetValue();
  // The origin must be above 0 and the destination must not be 0; otherwise the box is shown and
  // nothing is written.
  if (origine <= 0 || destinazione == 0) {
    Ui::MsgBox(
        QStringLiteral("I Campi \"Dipendente Origine\" e \"Dipendente Destinazione\" sono obbligatori "),
        Ui::Buttons::Ok, QStringLiteral("Campi Obbligatori"), Ui::Icon::Critical);
    return;
  }
  if (Ui::MsgBox(QStringLiteral("Procedere con il riassegnamento delle attività?"), Ui::Buttons::YesNo,
                 QStringLiteral("Conferma Operazione")) != Ui::Answer::Yes)
    return;
  // A failure is reported by the data layer's box; there is nothing else to undo.
  DAL::ExecuteSQL(QStringLiteral("UPDATE ACTIVITY SET EMPLOYEE_ID=") + QString::number(destinazione) +
                  QStringLiteral(",SHOWALERT=1 WHERE EMPLOYEE_ID=") + QString::number(origine) +
                  QStringLiteral(" AND DATA_PIANIFICATA>=") + DAL::SqlDate(DataIni->date()) +
                  QStringLiteral(" AND DATA_PIANIFICATA<=") + DAL::SqlDate(DataFine->date()));
}
