#pragma once

#include <QString>

// The program's own files beside its executable: loadable modules and the user manual. In the
// build tree they sit next to the executable; installed, under the folders `cmake --install`
// gives them, found relative to the executable so any prefix works.
//
//   QPluginLoader loader(Ui::programFile(Ui::ProgramFile::Module, "libcalvasto_webengine.so"));
namespace Ui {

enum class ProgramFile { Module, Manual };

// The first existing place of the file; when it is nowhere, its installed place (so a message
// can name where it was looked for).
QString programFile(ProgramFile kind, const QString &name);

// The user manual's file name.
inline const QString kManuale = QStringLiteral("Manuale_Utente_V1_5.pdf");

}  // namespace Ui
