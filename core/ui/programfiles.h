#pragma once

#include <QObject>
#include <QString>
#include <functional>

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

// The plugin object of one of the program's modules (a Qt plugin beside the program), loaded on
// the first call for that file and kept for the run: the libraries it links load only then.
// nullptr when the module is missing or refuses to load, said once on standard error as
// "<what> non disponibile: ...". `beforeLoad` runs once, just before a module found is loaded.
//
//   auto *maker = Ui::loadModule<Charts::Maker>(QStringLiteral(CHARTS_MODULE), "grafico");
QObject *loadModule(const QString &name, const char *what, const std::function<void()> &beforeLoad = {});
template <class Interface>
Interface *loadModule(const QString &name, const char *what, const std::function<void()> &beforeLoad = {}) {
  return qobject_cast<Interface *>(loadModule(name, what, beforeLoad));
}

// The user manual's file name.
inline const QString kManuale = QStringLiteral("Manuale_Utente_V1_5.pdf");

}  // namespace Ui
