/*
 * Names the upgrade trigger file after VersioneDB, splits a statements text into single statements
 * and writes the version row. At start, AggiornaVersione either writes that row directly or hands
 * the upgrade to the AggiornamentoVersione window.
 */
#include "upgrade.h"

#include <QFile>

#include "dal/dal.h"
#include "startup/aggiornamentoversione.h"
#include "dal/textfile.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"

QString NomeFileAggiornamento() {
  return QStringLiteral("Aggiornamento_") + VersioneDB + QStringLiteral(".txt");
}

QStringList SplitDDL(const QString &text) {
  QString joined = text;
  joined.remove(QLatin1Char('\r'));
  joined.remove(QLatin1Char('\n'));
  // For example, "CREATE X;\r\n¶DROP Y" gives "CREATE X;" and "DROP Y", and a trailing pilcrow
  // adds an empty last piece.
  QStringList pieces = joined.split(QChar(0x00B6));
  for (QString &piece : pieces) piece.remove(QChar(0x00C2));
  return pieces;
}

bool ScriviVersione() {
  try {
    DAL::Transaction t;
    // Deleting before inserting keeps a single 'Versione' row. A true result from ExecuteSQL
    // returns before commit().
    if (DAL::ExecuteSQL(QStringLiteral("DELETE FROM CONF_APPLICATION WHERE NOME='Versione'"))) return false;
    if (DAL::ExecuteSQL(QStringLiteral("INSERT INTO CONF_APPLICATION(NOME,VALORE) VALUES('Versione','") +
                        VersioneDB + QStringLiteral("') ")))
      return false;
    t.commit();
    return true;
  } catch (const DAL::DbError &e) {  // the transaction could not be opened or committed
    Ui::showQueryError(e);
    return false;
  }
}

void AggiornaVersione() {
  if (!QFile::exists(TextFile::inWorkingDir(NomeFileAggiornamento()))) {
    ScriviVersione();
    return;
  }
  AggiornamentoVersione window;
  // exec() runs only when Esegui returns true, and its result is not used.
  if (!window.Esegui()) return;
  window.exec();
}
