#pragma once

#include <QString>

// The configuration override file, in the working directory.
inline const QString kConfigurazioneTxt = QStringLiteral("Configurazione.Txt");

// Rebuilds Configurazione from CONF_APPLICATION, then "Configurazione.Txt", then the office's
// billing parameters of STUDIO; sets DirectoryArchivio, PercentualeCassa, PercentualeRa and the
// login window's logo, and upgrades the database when its stored version is not VersioneDB.
// Returns false when the load could not be completed (database not readable, no office row);
// the reason has then been shown to the operator.
bool CaricaConfigurazione();

// Applies "Configurazione.Txt" to Configurazione. A missing or unreadable file has no entries.
void LeggiConfigurazioneTxt();

// Applies the entries of an override text: ";" separates entries, the first "=" splits key from
// value, a second "=" ends the value; line breaks are removed, keys kept as written (blanks
// included), values trimmed.
void ApplicaConfigurazioneTxt(const QString &text);
