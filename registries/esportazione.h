#pragma once

#include <QList>
#include <QSet>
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

// The office's identity in the exported files' names and UIDs, so that two offices of one
// user writing to the same folders never touch each other's files. Kept in the office itself
// (CONF_APPLICATION, kIdentita), made at the first export; empty when it cannot be read or
// stored (the export then refuses, with the engine's message shown).
inline const QString kIdentita = QStringLiteral("Identificativo_Esportazione");
QString IdentitaUfficio();

// Each writes (or replaces) one item's file of the office and gives false when it could not.
bool AddAppointment(Groupware::Appointment appuntamento);
bool AddContact(Groupware::Contact contatto);
// Removes the contact exported for that client; true when none remains.
bool DeleteContact(qint32 clientiId);
// Removes the office's files whose item is no longer exported, so the folder mirrors the
// export; gives how many could not be removed.
int Sfoltisci(Cartella cartella, const QSet<qint32> &esportati);
// The ids of the office's items that a folder holds.
QList<qint32> Presenti(Cartella cartella);

// The agenda's export button is switched off once a folder proves unreachable.
void DisabilitaSincronizzaAgenda();

}  // namespace Esportazione
