// calvasto-initdb: creates the office database in a folder or on a PostgreSQL server, or copies an
// office file to a server.
#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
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
#include "pgcopy.h"
#include "pgschema.h"
#include "serversession.h"

namespace {

// Prompts on stderr. When stdin is a terminal whose settings can be read, echo is turned off for
// the one line read, and the saved settings are restored afterwards; piped input is read as it
// comes. The newline is printed by hand because the typed one was not echoed.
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
  // getline drops the newline. At end of input the line stays empty, so two empty answers match
  // and then fail the empty-password check in main.
  std::getline(std::cin, line);
  if (tty) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
    err << "\n";
  }
  return QString::fromStdString(line);
}

// The new office's settings, gathered from the options in main, which lets grow be set only
// together with demo.
struct NewOffice {
  QString adminName, password, demoPassword;
  QString archive;  // the demo documents' folder, absolute; empty: beside the database
  bool demo = false, grow = false;
  Schema::OfficeScale scale;
};

// The office is made in its file by the program's own code, whether it stays there or goes on to
// a server.
void makeOfficeFile(const QString &path, const NewOffice &o) {
  // The scoped connection below closes at its brace, before the program-wide connection opens the
  // same file for the demo documents.
  Schema::createDatabase(path);
  {
    DAL::Connection db(path);
    Schema::createOperator(db, o.adminName, QString(), o.password, true, true);
    if (o.demo) Schema::addDemoOffice(db, o.demoPassword, o.archive);
  }
  if (o.demo) {
    // The billing code writes through the program's own connection.
    DAL::setDatabasePath(path);
    Billing::addDemoDocuments();
    AgendaDemo::addDemoMeeting();
    // Closed before the file is opened again for growth or handed to the server copy.
    DAL::ChiudiConnessione();
  }
  if (o.grow) {
    DAL::Connection db(path);
    // Growth runs on top of the demo office, since main refuses --office-scale without --demo.
    Schema::growToOfficeScale(db, o.scale);
  }
}

// Failures come from copyOfficeToServer as exceptions, so this returns 0 whenever it returns; made
// only picks the wording of the message.
int copyToServer(const QString &file, const QString &server, bool made) {
  const Schema::CopyResult done = Schema::copyOfficeToServer(file, server);
  QTextStream(stderr) << (made ? "Studio creato sul server: " : "Studio copiato sul server: ") << done.tables
                      << " tabelle, " << done.rows << " righe; conteggi e somme uguali a quelli del file.\n";
  return 0;
}

}  // namespace

// Exit codes: 0 when done, 2 for a wrong combination of options or passwords, 3 when a database
// file or server database already holds data, and 1 for any other error. Options are all checked
// before the server is contacted or the folder is touched.
int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("calvasto-initdb"));
  QCommandLineParser p;
  p.setApplicationDescription(
      QStringLiteral("Crea il database dello studio in una cartella o su un server PostgreSQL, o copia sul "
                     "server il database di uno studio. La password del server non va mai scritta qui: "
                     "la legge libpq da ~/.pgpass o dal file del servizio."));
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
  QCommandLineOption validated(
      QStringLiteral("validated"),
      QStringLiteral("con --office-scale: quota dei rapportini di oltre due settimane fa già validati "
                     "(1 = tutti; meno di 1: uno studio che valida di rado)"),
      QStringLiteral("quota"), QStringLiteral("1"));
  QCommandLineOption openActivities(
      QStringLiteral("open-activities"),
      QStringLiteral("con --office-scale: attività e telefonate aperte in più dell'operatore Rossi "
                     "(un operatore che lascia accumulare il lavoro)"),
      QStringLiteral("numero"), QStringLiteral("0"));
  QCommandLineOption server(
      QStringLiteral("server"),
      QStringLiteral("crea lo studio sul server PostgreSQL indicato, in un database vuoto "
                     "(\"service=studio\" oppure \"host=... dbname=...\")"),
      QStringLiteral("connessione"));
  QCommandLineOption copyFrom(QStringLiteral("copy-from"),
                              QStringLiteral("con --server: copia sul server lo studio di questa cartella "
                                             "(o di questo file) invece di crearne uno nuovo"),
                              QStringLiteral("cartella-o-file"));
  QCommandLineOption archive(
      QStringLiteral("archivio"),
      QStringLiteral("con --demo: la cartella dell'archivio documenti dimostrativo; con --server, che non ha una "
                     "cartella dello studio, ogni postazione deve raggiungerla allo stesso percorso "
                     "(predefinita: Archivio nella cartella corrente)"),
      QStringLiteral("cartella"));
  p.addOptions({adminName, password, demo, demoPassword, officeScale, seed, scale, validated, openActivities, server,
                copyFrom, archive});
  p.process(app);

  QTextStream err(stderr);
  const QStringList args = p.positionalArguments();
  const bool onServer = p.isSet(server);
  // Example: a folder alone passes; --server with a folder, or two folders without --server,
  // returns 2.
  if (onServer ? !args.isEmpty() : args.size() != 1) {
    err << (onServer ? "Con --server non si indica una cartella.\n" : "Indicare una sola cartella.\n");
    return 2;
  }
  // Copying refuses --demo, --password and --office-scale; the other new-office options are
  // accepted and go unused on that path.
  if (p.isSet(copyFrom) && (!onServer || p.isSet(demo) || p.isSet(password) || p.isSet(officeScale))) {
    err << "--copy-from vuole --server e nessuna opzione di un nuovo studio.\n";
    return 2;
  }
  // A password of only spaces counts as missing.
  if (p.isSet(demo) && p.value(demoPassword).trimmed().isEmpty()) {
    err << "Con --demo serve --demo-password.\n";
    return 2;
  }
  if (p.isSet(archive) && !p.isSet(demo)) {
    err << "--archivio vuole --demo.\n";
    return 2;
  }
  NewOffice office;
  office.adminName = p.value(adminName);
  office.demo = p.isSet(demo);
  // A server office's archive is one folder for every desk, named by its full path.
  if (office.demo && (onServer || p.isSet(archive)))
    office.archive = QDir::cleanPath(QDir::current().absoluteFilePath(p.value(archive).isEmpty() ? QStringLiteral("Archivio")
                                                                                                    : p.value(archive)));
  office.demoPassword = p.value(demoPassword);
  office.grow = p.isSet(officeScale);
  if (office.grow) {
    bool seedOk = false, scaleOk = false, validatedOk = false, openOk = false;
    // Each conversion reports its own success; a seed such as -1 or abc fails toUInt.
    office.scale.seed = p.value(seed).toUInt(&seedOk);
    office.scale.scale = p.value(scale).toDouble(&scaleOk);
    office.scale.validated = p.value(validated).toDouble(&validatedOk);
    office.scale.openActivities = p.value(openActivities).toInt(&openOk);
    // Example: --scale 0.5 passes while 0 or 11 fails; --validated 1.2 fails; --open-activities -3
    // fails.
    if (!office.demo || !seedOk || !scaleOk || office.scale.scale <= 0 || office.scale.scale > 10 || !validatedOk ||
        office.scale.validated < 0 || office.scale.validated > 1 || !openOk || office.scale.openActivities < 0) {
      err << "--office-scale vuole --demo, un seme intero, un fattore tra 0 e 10, una quota di validati tra 0 e 1 "
             "e un numero di attività aperte non negativo.\n";
      return 2;
    }
  }
  try {
    if (onServer) {
      // Copying returns here, without the UTF-8 and emptiness checks below.
      if (p.isSet(copyFrom))
        return copyToServer(Schema::officeFilePath(p.value(copyFrom)), p.value(server), false);
      // Asked before the office is made, which may take a while.
      Schema::ServerSession check(p.value(server));
      // Any DbError from opening the session or from these checks ends with code 1.
      check.requireUtf8();
      if (check.holdsTables()) {
        err << "Il database \"" << check.database()
            << "\" contiene già delle tabelle: lo studio va creato in un database vuoto.\n";
        // Code 3, as for an existing database file: nothing is overwritten.
        return 3;
      }
    }
  } catch (const DAL::DbError &e) {
    err << "Errore: " << e.description << "\n";
    return 1;
  }
  // Removed when main returns, after the copy has read the file; only the server path uses it.
  QTemporaryDir work;
  QString path;
  if (onServer) {
    if (!work.isValid()) {
      err << "Impossibile creare una cartella temporanea.\n";
      return 1;
    }
    // The office is always built in a local file first, here inside the temporary folder.
    path = QDir(work.path()).filePath(QString::fromLatin1(DAL::kDatabaseFile));
  } else {
    const QDir dir(args.first());
    // mkpath also makes any missing parent folders.
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
      err << "Impossibile creare la cartella " << dir.path() << "\n";
      return 1;
    }
    path = dir.filePath(QString::fromLatin1(DAL::kDatabaseFile));
    // An existing file is left as it is, with code 3.
    if (QFileInfo::exists(path)) {
      err << "Il database " << path << " esiste già: non viene modificato.\n";
      return 3;
    }
  }
  QString pw = p.value(password);
  // The password is asked twice when it is not given. A mismatch returns 2 before the database is
  // made, though a new folder may already exist.
  if (!p.isSet(password)) {
    pw = askPassword(QStringLiteral("Password del primo operatore: "));
    if (askPassword(QStringLiteral("Ripetere la password: ")) != pw) {
      err << "Le due password non coincidono.\n";
      return 2;
    }
  }
  // Applies to --password as well as to typed input.
  if (pw.trimmed().isEmpty()) {
    err << "La password non può essere vuota.\n";
    return 2;
  }
  office.password = pw;
  try {
    makeOfficeFile(path, office);
    // The archive is reported only when one was set, that is with --server or --archivio under
    // --demo.
    if (!office.archive.isEmpty())
      err << "Archivio documenti dimostrativo: " << office.archive
          << "\n(ogni postazione deve raggiungere questa cartella allo stesso percorso; si cambia in "
             "Configurazione Applicazione).\n";
    // The temporary file is copied to the server; the file itself is not kept.
    if (onServer) return copyToServer(path, p.value(server), true);
  } catch (const DAL::DbError &e) {
    err << "Errore: " << e.description << "\n";
    return 1;
  } catch (const std::exception &e) {
    err << "Errore: " << e.what() << "\n";
    return 1;
  }
  // Reached only for a folder office; the server path returned above.
  err << "Database creato: " << path << "\n";
  return 0;
}
