#include "configurazione.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QtDebug>

#include "archive/archivio.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "schematext.h"
#include "startup/login.h"
#include "startup/startup.h"
#include "dal/textfile.h"
#include "startup/upgrade.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"

namespace {

QString withoutLineBreaks(QString s) {
  s.remove(QStringLiteral("\r\n"));
  s.remove(QLatin1Char('\n'));
  s.remove(QLatin1Char('\r'));
  return s;
}

// An office file made before an index joined the schema gets it now. Without it the program
// works the same, only slower: a file that cannot take it (read-only, locked) does not stop the
// start.
// A server named in the working folder, or a setting file that cannot be used: either way the
// connection has the last word, and its message is the one to show.
bool servesFromServer() {
  try {
    return DAL::serverOffice().has_value();
  } catch (const DAL::DbError &) {
    return true;
  }
}

void aggiungiIndici() {
  try {
    Schema::addMissingIndexes(DAL::connection());
  } catch (const DAL::DbError &e) {
    qWarning("Indici del database non aggiunti: %s", qUtf8Printable(e.description));
  }
}

void caricaTabella() {
  DAL::Recordset rs = Startup::loginRead(Startup::LoginRead::Configurazione);
  while (!rs.Eof()) {
    Configurazione().setItem(DAL::NullToStr(rs.Fields(QStringLiteral("Nome")), DAL::vbString),
                             DAL::NullToStr(rs.Fields(QStringLiteral("Valore")), DAL::vbString));
    rs.MoveNext();
  }
}

void caricaLogo() {
  Login *login = Login::existing();
  if (!login) return;
  const QString file = Configurazione().text(QStringLiteral("MainLogo"));
  if (file.isEmpty()) {
    login->setLogo(QPixmap());
    return;
  }
  // A picture of a few megabytes at most; a pipe or a device is never opened.
  constexpr qint64 kLogoLimit = 32 * 1024 * 1024;
  const QString refused = TextFile::refusal(file, kLogoLimit);
  QPixmap picture;
  if (refused.isEmpty()) picture.load(file);
  login->setLogo(picture);
  if (picture.isNull())
    Ui::MsgBox(QStringLiteral("Impossibile caricare il logo dello studio dal file \"%1\"%2.")
                   .arg(file, refused.isEmpty() ? QString() : QStringLiteral(": ") + refused),
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Exclamation);
}

// False when the office row is missing.
bool caricaStudio() {
  DAL::Recordset rs = Startup::loginRead(Startup::LoginRead::Studio);
  if (rs.Eof()) {
    Ui::MsgBox(QStringLiteral("Nel database manca l'anagrafica dello studio (tabella STUDIO vuota): "
                              "il programma non può proseguire."),
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Critical);
    return false;
  }
  const QVariant cassa = rs.Fields(QStringLiteral("Percentuale_Cassa"));
  PercentualeCassa() = cassa.isNull() ? 0.0 : cassa.toDouble();
  const QVariant ra = rs.Fields(QStringLiteral("Percentuale_Ra"));
  if (!ra.isNull()) PercentualeRa() = ra.toDouble();
  // The office keys come last and win over a table row or an override entry of the same name.
  Configurazione().setItem(QStringLiteral("Percentuale_Ra"), PercentualeRa());
  for (const char *key : {"Applica_Ra", "Applica_Cassa", "Iva_Per_Cassa", "Applica_Ra_Cassa"})
    Configurazione().setItem(QString::fromLatin1(key), rs.Fields(QString::fromLatin1(key)));
  return true;
}

}  // namespace

namespace {

// The entries of "Configurazione.Txt", key and value, in the file's order.
QList<std::pair<QString, QString>> vociTxt(const QString &text) {
  QList<std::pair<QString, QString>> out;
  for (const QString &entry : text.split(QLatin1Char(';'))) {
    const QStringList parts = entry.split(QLatin1Char('='));
    out.append({withoutLineBreaks(parts.at(0)),
                parts.size() > 1 ? withoutLineBreaks(parts.at(1)).trimmed() : QString()});
  }
  return out;
}

const QString kArchivio = QStringLiteral("Directory_Encyclopedia");

// The archive folder setting as a load would find it now: the table's row, unless the override
// file names one. Nothing when the table cannot be read.
std::optional<QString> impostazioneArchivio() {
  QString impostazione;
  try {
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT VALORE FROM CONF_APPLICATION WHERE NOME=") + DAL::SqlString(kArchivio));
    if (!rs.Eof()) impostazione = DAL::NullToStr(rs.Fields(0), DAL::vbString);
  } catch (const DAL::DbError &) {
    return std::nullopt;
  }
  if (const auto text = TextFile::read(TextFile::inWorkingDir(kConfigurazioneTxt)))
    for (const auto &[key, value] : vociTxt(*text))
      if (key == kArchivio) impostazione = value;
  return impostazione;
}

}  // namespace

void ApplicaConfigurazioneTxt(const QString &text) {
  for (const auto &[key, value] : vociTxt(text)) Configurazione().setItem(key, value);
}

void LeggiConfigurazioneTxt() {
  QString refused;
  const auto text = TextFile::read(TextFile::inWorkingDir(kConfigurazioneTxt), &refused);
  if (text) ApplicaConfigurazioneTxt(*text);
  if (!refused.isEmpty())
    Ui::MsgBox(QStringLiteral("Il file \"%1\" %2: le sue impostazioni non sono state lette.")
                   .arg(kConfigurazioneTxt, refused),
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Exclamation);
}

bool CaricaConfigurazione() {
  Configurazione().RemoveAll();
  if (!DAL::isOpen() && !servesFromServer() && !QFileInfo::exists(DAL::databasePath())) {
    // Most often the first start: say where the office is expected and how to make one there.
    const QFileInfo file(DAL::databasePath());
    const QString cartella = QDir::toNativeSeparators(file.absolutePath());
    Ui::MsgBox(QStringLiteral("Il database dello studio \"%1\" non è stato trovato.\n\n"
                              "Calvasto cerca lo studio nella cartella \"%2\". Per crearlo lì, da un "
                              "terminale:\n\n"
                              "  studio nuovo (chiede la password del primo operatore, da cambiare al "
                              "primo accesso):\n"
                              "    calvasto-initdb \"%2\"\n\n"
                              "  studio dimostrativo:\n"
                              "    calvasto-initdb --demo --demo-password PASSWORD \"%2\"\n\n"
                              "poi si riavvia Calvasto. Uno studio su un server PostgreSQL si indica "
                              "nella stessa cartella con il file \"calvasto-server.conf\" (vedi il "
                              "manuale).")
                   .arg(QDir::toNativeSeparators(file.absoluteFilePath()), cartella),
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Critical);
    return false;
  }
  try {
    caricaTabella();
    LeggiConfigurazioneTxt();
    DAL::AdottaImpostazioneArchivio(Configurazione().text(kArchivio));
    RunState::instance().leggiImpostazioneArchivio = impostazioneArchivio;
    caricaLogo();
    if (!Configurazione().Exists(QStringLiteral("Versione")) ||
        Configurazione().text(QStringLiteral("Versione")) != VersioneDB) {
      Startup::forgetReadAhead();  // the upgrade may change the rows read ahead
      AggiornaVersione();
    }
    aggiungiIndici();
    return caricaStudio();
  } catch (const DAL::DbError &e) {
    // Without a connection the file could not be opened (or its folder not written): saying it
    // could not be read would send the office looking in the wrong place.
    Ui::MsgBox((DAL::isOpen() ? QStringLiteral("Impossibile leggere il database dello studio \"%1\":\n%2")
                              : QStringLiteral("Impossibile aprire il database dello studio \"%1\":\n%2"))
                   .arg(DAL::officeDescription(), e.description),
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Critical);
    return false;
  }
}
