// A tool built on the data layer, as a script or a probe is: it saves through the program's
// connection and returns from main with the office still open. Prints "salvato" once saved.
//   dal_endprobe <office file> | --server <conninfo>   <category to save>
#include <cstdio>

#include <QCoreApplication>

#include "dal/dal.h"
#include "dal/literals.h"

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) return 2;
  if (args[1] == QLatin1String("--server") && args.size() >= 4)
    DAL::setServerOffice(args[2]);
  else
    DAL::setDatabasePath(args[1]);
  const QString row = args.last();
  if (const auto err = DAL::connection().exec(
          QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')").arg(DAL::SqlEscape(row)))) {
    std::printf("%s\n", err->description.toUtf8().constData());
    return 1;
  }
  std::printf("salvato\n");  // left in the buffer: written out only by an orderly end
  return 0;
}
