#include "api_window_interface.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "archive/archivio.h"
#include "ui/msgbox.h"
#include "ui/seams.h"

namespace API_WINDOW_INTERFACE {
namespace {

// The desktop reports success once a viewer is started, even for a file that is not there:
// a missing file counts as a failure here.
bool openLocalFile(const QString &path) {
  return QFileInfo(path).isFile() && Ui::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace

bool ApriGuida(const QString &manuale) {
  // Callers join the program's folder and the manual's name with a backslash.
  const QString path = QString(manuale).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!QFileInfo(path).isFile()) {
    // No reader can help here: say which file is missing.
    Ui::MsgBox(QStringLiteral("Il manuale utente non è installato: manca il file %1").arg(QDir::toNativeSeparators(path)),
               Ui::Buttons::Ok, QStringLiteral("Guida in linea"), Ui::Icon::Critical);
    return false;
  }
  if (openLocalFile(path)) return true;
  Ui::MsgBox(QStringLiteral("Non è stato possibile avviare acrobat reader,per visualizzare la guida è "
                            "necessario installarlo"),
             Ui::Buttons::Ok, QStringLiteral("Errore Acrobat Reader"), Ui::Icon::Critical);
  return false;
}

bool ApriFileCondiviso(const QString &relativo) {
  const auto path = DAL::PercorsoCompletoArchivio(relativo);
  if (path && QFileInfo(*path).isFile()) {
    if (Ui::openUrl(QUrl::fromLocalFile(*path))) return true;
    // The file is there: what is missing is a program for its kind.
    const QString tipo = QFileInfo(*path).suffix();
    Ui::MsgBox(tipo.isEmpty()
                   ? QStringLiteral("Nessun programma è impostato per aprire questo tipo di file.")
                   : QStringLiteral("Nessun programma è impostato per aprire i file di tipo \".%1\".").arg(tipo),
               Ui::Buttons::Ok, QStringLiteral("Errore Apertura File"), Ui::Icon::Critical);
    return false;
  }
  Ui::MsgBox(QStringLiteral("Errore all'apertura del file,controllarne l'esistenza"), Ui::Buttons::Ok,
             QStringLiteral("Errore Apertura File"), Ui::Icon::Critical);
  return false;
}

}  // namespace API_WINDOW_INTERFACE
