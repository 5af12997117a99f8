#pragma once

#include <QString>

#include "groupware/groupware.h"

// The export of appointments and contacts to the two folders that calendar and address-book
// programs read: where the folders are, whether they can be written, and one item at a time.
// The wait windows (attesasincronizzazione.h) run the exports over the database rows.
//
//   if (!Esportazione::CartellaRaggiungibile(Esportazione::Cartella::Rubrica)) return;  // box shown
//   const bool scritto = Esportazione::AddContact(contatto);
namespace Esportazione {

// The per-user settings that name the folders; a missing store or value (or an empty one)
// means the program's data folder + "/calendario" or "/rubrica". Never written by the program.
inline const QString kOrganizzazione = QStringLiteral("Orvix srl");
inline const QString kApplicazione = QStringLiteral("Calvasto");
inline const QString kValoreCalendario = QStringLiteral("Cartella_Calendario");
inline const QString kValoreRubrica = QStringLiteral("Cartella_Rubrica");

enum class Cartella { Calendario, Rubrica };

QString percorso(Cartella cartella);

// True when the folder exists or can be created and can be written; otherwise the critical
// box 'Errore "Esportazione"' and false.
bool CartellaRaggiungibile(Cartella cartella);

// Each writes (or replaces) one item's file and gives false when it could not.
bool AddAppointment(const Groupware::Appointment &appuntamento);
bool AddContact(const Groupware::Contact &contatto);
// Removes the contact exported for that client; true when none remains.
bool DeleteContact(qint32 clientiId);

// The agenda's export button is switched off once a folder proves unreachable.
void DisabilitaSincronizzaAgenda();

}  // namespace Esportazione
