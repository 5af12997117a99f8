#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/startup.h"

int main(int argc, char **argv) {
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Calvasto"));
  QApplication::setOrganizationName(QStringLiteral("Orvix srl"));
  QTranslator qtItalian;
  if (qtItalian.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtItalian);
  return Startup::run(app);
}
