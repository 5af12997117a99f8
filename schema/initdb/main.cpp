// calvasto-initdb: creates the office database in a folder.
#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>

#include "agenda/riunioniwindows.h"
#include "billing/demo.h"
#include "dal/connection.h"
#include "dal/dal.h"
#include "dbinit.h"
#include "demo.h"
#include "officescale.h"

namespace {

QString askPassword(const QString &prompt) {
  QTextStream err(stderr);
  err << prompt << Qt::flush;
  termios old{};
  const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &old) == 0;
  if (tty) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    err << "\n";
  }
  return QString::fromStdString(line);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("calvasto-initdb"));
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Crea il database dello studio in una cartella."));
  p.addHelpOption();
  p.addPositionalArgument(QStringLiteral("cartella"), QStringLiteral("cartella di lavoro del programma"));
  QCommandLineOption adminName(QStringLiteral("amministratore"),
                               QStringLiteral("cognome del primo operatore (supervisore)"),
                               QStringLiteral("cognome"), QStringLiteral("Amministratore"));
  QCommandLineOption password(QStringLiteral("password"),
                              QStringLiteral("password del primo operatore (da cambiare al primo accesso); "
                                             "se manca viene chiesta"),
                              QStringLiteral("password"));
  QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("aggiunge uno studio dimostrativo"));
  QCommandLineOption demoPassword(
      QStringLiteral("demo-password"),
      QStringLiteral("password degli operatori dimostrativi (obbligatoria con --demo)"),
      QStringLiteral("password"));
  QCommandLineOption officeScale(
      QStringLiteral("office-scale"),
      QStringLiteral("con --demo: porta lo studio a cinque anni di lavoro di uno studio reale "
                     "(2.000 clienti, 200.000 rapportini...), per misurare la velocità"));
  QCommandLineOption seed(QStringLiteral("seed"),
                          QStringLiteral("con --office-scale: il seme dei dati (lo stesso seme, gli stessi dati)"),
                          QStringLiteral("numero"), QStringLiteral("1"));
  QCommandLineOption scale(QStringLiteral("scale"),
                           QStringLiteral("con --office-scale: fattore sulle quantità (1 = studio intero)"),
                           QStringLiteral("fattore"), QStringLiteral("1"));
  p.addOptions({adminName, password, demo, demoPassword, officeScale, seed, scale});
  p.process(app);

  QTextStream err(stderr);
  const QStringList args = p.positionalArguments();
  if (args.size() != 1) {
    err << "Indicare una sola cartella.\n";
    return 2;
  }
  if (p.isSet(demo) && p.value(demoPassword).trimmed().isEmpty()) {
    err << "Con --demo serve --demo-password.\n";
    return 2;
  }
  Schema::OfficeScale grow;
  if (p.isSet(officeScale)) {
    bool seedOk = false, scaleOk = false;
    grow.seed = p.value(seed).toUInt(&seedOk);
    grow.scale = p.value(scale).toDouble(&scaleOk);
    if (!p.isSet(demo) || !seedOk || !scaleOk || grow.scale <= 0 || grow.scale > 10) {
      err << "--office-scale vuole --demo, un seme intero e un fattore tra 0 e 10.\n";
      return 2;
    }
  }
  const QDir dir(args.first());
  if (!dir.exists() && !QDir().mkpath(dir.path())) {
    err << "Impossibile creare la cartella " << dir.path() << "\n";
    return 1;
  }
  const QString path = dir.filePath(QString::fromLatin1(DAL::kDatabaseFile));
  if (QFileInfo::exists(path)) {
    err << "Il database " << path << " esiste già: non viene modificato.\n";
    return 3;
  }
  QString pw = p.value(password);
  if (!p.isSet(password)) {
    pw = askPassword(QStringLiteral("Password del primo operatore: "));
    if (askPassword(QStringLiteral("Ripetere la password: ")) != pw) {
      err << "Le due password non coincidono.\n";
      return 2;
    }
  }
  if (pw.trimmed().isEmpty()) {
    err << "La password non può essere vuota.\n";
    return 2;
  }
  try {
    Schema::createDatabase(path);
    {
      DAL::Connection db(path);
      Schema::createOperator(db, p.value(adminName), QString(), pw, true, true);
      if (p.isSet(demo)) Schema::addDemoOffice(db, p.value(demoPassword));
    }
    if (p.isSet(demo)) {
      // The billing code writes through the program's own connection.
      DAL::setDatabasePath(path);
      Billing::addDemoDocuments();
      AgendaDemo::addDemoMeeting();
      DAL::ChiudiConnessione();
    }
    if (p.isSet(officeScale)) {
      DAL::Connection db(path);
      Schema::growToOfficeScale(db, grow);
    }
  } catch (const DAL::DbError &e) {
    err << "Errore: " << e.description << "\n";
    return 1;
  } catch (const std::exception &e) {
    err << "Errore: " << e.what() << "\n";
    return 1;
  }
  err << "Database creato: " << path << "\n";
  return 0;
}
