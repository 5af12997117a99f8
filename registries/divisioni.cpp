/*
 * Edits DIVISION rows with hand-written statements instead of the registry editor's defaults:
 * Detail, EditRow and SaveRow each read or write only the DESCRIZIONE column. A missing
 * description shows a box and hides the detail instead of keeping it open for correction.
 */
#include "divisioni.h"

#include <QLineEdit>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/clist.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"

Divisioni::Divisioni()
    : RegistryEditor(QStringLiteral("Divisioni"), QStringLiteral("Gestione Divisioni"),
                     QStringLiteral("DIVISION"), QStringLiteral("DIVISION_ID")) {
  detail({{Descrizione, "Descrizione", "Descrizione:"}});
  setFocusField(Descrizione);
}

QString Divisioni::listQuery() const {
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Descrizione as Divisione")), DAL::sqlSelect,
                       QStringLiteral("DIVISION"));
}

void Divisioni::Detail() {
  DAL::SetFormEditMode(this, 0);
  Dettaglio->show();
  const qint32 id = CList1->RecordID();
  // An id of 0 means no row is selected, so the detail is shown without loading anything.
  if (id != 0)
    showRow(QStringLiteral("SELECT DESCRIZIONE FROM DIVISION WHERE DIVISION_ID=") + QString::number(id));
}

bool Divisioni::EditRow() {
  const qint32 id = CList1->RecordID();
  if (id == 0) return false;
  DAL::SetFormEditMode(this, 1);
  // If the row cannot be read, the form goes back to read-only so the window is not left in edit
  // mode with stale values.
  if (!showRow(rowQuery(id))) {
    DAL::SetFormEditMode(this, 0);
    return false;
  }
  editingToolbar();
  // id_ is set only after the row has been read, so a failed read keeps the previous current row.
  id_ = id;
  Dettaglio->show();
  Descrizione->setFocus();
  Descrizione->selectAll();
  return true;
}

bool Divisioni::checkRequired() {
  if (!isEmpty(Descrizione)) return true;
  Ui::MsgBox(QStringLiteral("Campo descrizione obbligatorio"), Ui::Buttons::Ok,
             QStringLiteral("Campo Obbligatorio"), Ui::Icon::Critical);
  return false;
}

void Divisioni::SaveRow() {
  if (!checkRequired()) {
    Dettaglio->hide();  // the detail goes, refused or not
    return;
  }
  DAL::FieldSet fields;
  fields.Add(QStringLiteral("DESCRIZIONE"), DAL::SqlValueTextBox(Descrizione));
  // A division deleted meanwhile: the box says so and what was typed stays.
  if (!writeRow(fields)) return;
  finishSave();
}

void Divisioni::unloadStep() {
  if (Main *main = Main::existing()) main->setFocus();
}
