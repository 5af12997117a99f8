/*
 * Builds the deletion list on top of the shared deadline list. It adds select-all, deselect-all
 * and delete buttons above the list and turns on the list's check boxes. After one confirmation it
 * deletes every ticked row in a single statement. The detail panel only displays the current
 * deadline.
 */
#include "scadenzeeliminazione.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "statoscadenza.h"
#include "ui/msgbox.h"

Scadenze_Eliminazione::Scadenze_Eliminazione()
    : ElencoScadenze(QStringLiteral("Scadenze_Eliminazione"), QStringLiteral("Eliminazione Scadenze"),
                     QStringLiteral("Data A:"), Limite::A) {
  // The cast assumes the base built a QVBoxLayout; the button row goes in at position 2 of it.
  auto *main = static_cast<QVBoxLayout *>(layout());
  main->insertLayout(2,
                     Forms::buttonRow(this, {
                                                {selAll, "selAll", Forms::Caption("Seleziona Tutto")},
                                                {DeSelAll, "DeSelAll", Forms::Caption("Deseleziona Tutto")},
                                                {btnElimina, "btnElimina", Forms::Caption("Elimina")},
                                            }));
  connect(selAll, &QPushButton::clicked, this, &Scadenze_Eliminazione::selAll_Click);
  connect(DeSelAll, &QPushButton::clicked, this, &Scadenze_Eliminazione::DeSelAll_Click);
  connect(btnElimina, &QPushButton::clicked, this, &Scadenze_Eliminazione::btnElimina_Click);

  setDetailColumns(2);
  detail({
      {Data, "Data", "Data Scadenza:"},
      {Cliente, "Cliente", "Cliente:"},
      {Tipo, "Tipo", "Tipo Scadenza:"},
      {Responsabile, "Responsabile", "Responsabile:"},
  });
}

// Lookup tables and check boxes are set before the base step runs, so they are already in place
// for it.
void Scadenze_Eliminazione::loadStep() {
  Tipo->setTabella(QStringLiteral("Tipi_Scadenze"));
  Cliente->setTabella(QStringLiteral("Clienti"));
  Responsabile->setTabella(QStringLiteral("Employee"));
  CList1->setCheckBox(true);
  ElencoScadenze::loadStep();
}

QString Scadenze_Eliminazione::listQuery() const {
  return QStringLiteral(
      "SELECT S.Scadenze_Id, S.Data, "
      " C.RAGIONE_SOCIALE as [CLIENTE], S.Eseguita_Il,"
      " E.COGNOME AS [ESEGUITA DA], S.Verificata_Il, "
      "V.COGNOME AS [VERIFICATA DA], "
      "R.COGNOME AS [RESPONSABILE]") +
         daScadenze();
}

void Scadenze_Eliminazione::tick(bool on) {
  // Items are addressed from 1 to count() inclusive; those with an empty Tag are left as they are.
  for (int k = 1; k <= CList1->count(); ++k) {
    CListItem item = CList1->ListItem(k);
    if (!item.Tag().isEmpty()) item.setChecked(on);
  }
}

void Scadenze_Eliminazione::btnElimina_Click() {
  QStringList ids;
  for (const qint32 id : CList1->CheckedIds()) ids << QString::number(id);
  // The question says how many go.
  const QString quante = ids.isEmpty()      ? QString()
                         : ids.size() == 1 ? QStringLiteral("Verrà eliminata 1 scadenza. ")
                                           : QStringLiteral("Verranno eliminate %1 scadenze. ").arg(ids.size());
  // The question is asked even with nothing ticked (then without the count); the empty case
  // returns only after Ok. Example: ids 4, 9 and 12 ticked give "Verranno eliminate 3 scadenze. "
  // and DELETE ... IN(4,9,12).
  if (Ui::MsgBox(quante + QStringLiteral("Attenzione,l'operazione è irreversibile,continuare?"),
                 Ui::Buttons::OkCancel, QStringLiteral("Conferma Cancellazione"),
                 Ui::Icon::Question) != Ui::Answer::Ok)
    return;
  if (ids.isEmpty()) return;
  DAL::ExecuteSQL(QStringLiteral("DELETE FROM SCADENZE WHERE SCADENZE_ID IN(") + ids.join(QLatin1Char(',')) +
                  QLatin1Char(')'));  // a failure shows its box; the list is reloaded all the same
  // The detail may be showing a row just deleted, so it is hidden before the list reloads.
  Dettaglio->hide();
  refreshList();
}
