/*
 * Edits EMPLOYEE rows through the shared registry editor in a two-column detail, with the division
 * picked from the Division table. The current operator's Supervisore flag gates two controls:
 * prepareEditing locks them on screen for other operators, and completeFields drops them from what
 * is written, so the two steps must agree. An hourly cost that is not a valid number gets its own
 * error box, both when the box is left and when the save reports it.
 */
#include "dipendenti.h"

#include <QCheckBox>
#include <QLineEdit>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/help.h"
#include "controls/looks.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"

Dipendenti::Dipendenti()
    : RegistryEditor(QStringLiteral("Dipendenti"), QStringLiteral("Gestione Dipendenti"),
                     QStringLiteral("EMPLOYEE"), QStringLiteral("EMPLOYEE_ID")) {
  setDetailColumns(2);
  setPreferredSize({760, 560});
  detail({
      {Nome, "Nome", "Nome:"},
      {Cognome, "Cognome", "Cognome:"},
      {Indirizzo, "Indirizzo", "Indirizzo:"},
      {Cap, "Cap", "Cap:"},
      {Citta, "Citta", "Citta:"},
      {Provincia, "Provincia", "Provincia:"},
      {telefono, "telefono", "Telefono:"},
      {Cellulare, "Cellulare", "Cellulare:"},
      {Email, "Email", "Email:"},
      {Costo_Orario, "Costo_Orario", "Costo Orario:", Forms::Decimal},
      {Supervisore, "Supervisore", "Supervisore:"},
      {Agenda_Pubblica, "Agenda_Pubblica", "Agenda Pub:"},
      {Stato, "Stato", "Attivo:"},
      {Division_Id, "Division_Id", "Divisione:"},
  });

  Input::checkOnLeave(Costo_Orario, [this] { costoNonValido(); });
}

void Dipendenti::loadStep() {
  Division_Id->setTabella(QStringLiteral("Division"));
  RegistryEditor::loadStep();
}

QString Dipendenti::listQuery() const {
  // Every employee, active or not.
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Nome,Cognome,Telefono,Cellulare,Email")),
                       DAL::sqlSelect, QStringLiteral("EMPLOYEE"));
}

bool Dipendenti::checkRequired() {
  if (!isEmpty(Nome) && !isEmpty(Cognome)) return true;
  return refuse(QStringLiteral("I Campi Nome e Cognome sono obbligatori"),
                QStringLiteral("Campi Obbligatori"), nullptr);
}

// Read again on every call, so a change to the current operator's flag counts from the next edit
// or save.
bool Dipendenti::operatoreSupervisore() {
  return OperatoreCorrente().Item(QStringLiteral("Supervisore")).toBool();
}

void Dipendenti::prepareEditing(bool isNew) {
  if (isNew) Stato->setChecked(true);  // a new employee is active unless cleared
  if (operatoreSupervisore()) return;
  Supervisore->setEnabled(false);
  Costo_Orario->setReadOnly(true);
  Looks::setEditableLook(Costo_Orario, false);
}

void Dipendenti::completeFields(DAL::FieldSet &fields) {
  if (operatoreSupervisore()) return;
  // Not written at all: an update keeps the stored values, a new employee gets the defaults.
  fields.Remove(QStringLiteral("Supervisore"));
  fields.Remove(QStringLiteral("Costo_Orario"));
}

void Dipendenti::costoNonValido() {
  Ui::MsgBox(QStringLiteral("Dato non valido"), Ui::Buttons::Ok, QStringLiteral("Errore immisione numero"),
             Ui::Icon::Critical);
}

void Dipendenti::showFieldError(const DAL::FieldError &error) {
  // Errors on any other control go to the editor's default handling; the cost gets the same box as
  // when the field is left, then takes the focus.
  if (error.control != Costo_Orario) return RegistryEditor::showFieldError(error);
  costoNonValido();
  Costo_Orario->setFocus();
}
