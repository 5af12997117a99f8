#pragma once

#include <QString>
#include <QStringList>

// The upgrade trigger file ("Aggiornamento_V 1.6.txt") and the statements file, in the working
// directory.
QString NomeFileAggiornamento();
inline const QString kAggiornamentoDDL = QStringLiteral("Aggiornamento_DDL.txt");

// Brings the database to VersioneDB. Without the trigger file only the version row is written.
// With it, the statements of "Aggiornamento_DDL.txt" run in one transaction through the window
// AggiornamentoVersione, and the version row is written in the same transaction only when every
// statement succeeded; a failure leaves the database as it was, so the next start tries again.
// With the trigger file and no statements file the operator is told and the version row is left
// alone, so the message returns at each start until the file is supplied or the trigger removed.
void AggiornaVersione();

// Writes the version row (VersioneDB) in a transaction of its own, or joins the caller's. False
// when a statement, or its own transaction, failed (the message has been shown).
bool ScriviVersione();

// The statements of a statements file's text: line breaks removed (lines are joined with nothing
// between them), split on the pilcrow, every "Â" removed (a UTF-8 pilcrow read byte by byte).
// Pieces are returned as split, empty ones included.
QStringList SplitDDL(const QString &text);
