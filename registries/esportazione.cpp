/*
 * Finds the calendar and address-book export folders, checks that they can be written, and writes,
 * removes or lists single items in them through Groupware::Vdir. Every item operation carries the
 * office identity, which is read from CONF_APPLICATION and created on first use. The folder path
 * is resolved again on every call, so a changed setting counts from the next operation.
 */
#include "esportazione.h"

#include <QAbstractButton>
#include <QStandardPaths>
#include <QUuid>
#include <QWidget>

#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/msgbox.h"
#include "ui/seams.h"
#include "ui/windowregistry.h"

namespace Esportazione {

QString percorso(Cartella cartella) {
  const bool calendario = cartella == Cartella::Calendario;
  const std::optional<QString> scelta = Ui::settingsStore().read(
      kOrganizzazione, kApplicazione, calendario ? kValoreCalendario : kValoreRubrica);
  // A stored path made only of spaces counts as unset and falls back to the data folder.
  if (scelta && !scelta->trimmed().isEmpty()) return *scelta;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         (calendario ? QStringLiteral("/calendario") : QStringLiteral("/rubrica"));
}

bool CartellaRaggiungibile(Cartella cartella) {
  if (Groupware::Vdir(percorso(cartella)).ensureReachable()) return true;
  Ui::MsgBox(QStringLiteral("La cartella di esportazione non è disponibile,operazione annullata"),
             Ui::Buttons::Ok, QStringLiteral("Errore \"Esportazione\""), Ui::Icon::Critical);
  return false;
}

QString IdentitaUfficio() {
  const QString nome = DAL::SqlString(kIdentita);
  const auto leggi = [&nome]() -> std::optional<QString> {
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT VALORE FROM CONF_APPLICATION WHERE NOME=") + nome);
    // A missing row is told apart from a NULL value, which reads as an empty string: the first
    // needs an INSERT, the second an UPDATE.
    if (rs.Eof()) return std::nullopt;
    return DAL::NullToStr(rs.Fields(0), DAL::vbString);
  };
  try {
    const std::optional<QString> valore = leggi();
    if (valore && Groupware::isOfficeIdentity(*valore)) return *valore;
    // Another operator may make it at the same moment: whoever stores first wins, and both
    // read back the one stored. A value that cannot name a file is replaced.
    const QString nuovo = DAL::SqlString(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The NOT EXISTS in the INSERT, and the match in the UPDATE on the value just read, make each
    // write change nothing when another operator got there first.
    const std::optional<DAL::DbError> errore =
        !valore ? DAL::ExecuteSQLSilent(QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) SELECT ") +
                                        nome + QLatin1Char(',') + nuovo +
                                        QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM CONF_APPLICATION "
                                                       "WHERE NOME=") +
                                        nome + QLatin1Char(')'))
                : DAL::ExecuteSQLSilent(QStringLiteral("UPDATE CONF_APPLICATION SET VALORE=") + nuovo +
                                        QStringLiteral(" WHERE NOME=") + nome +
                                        QStringLiteral(" AND (VALORE IS NULL OR VALORE=") +
                                        DAL::SqlString(*valore) + QStringLiteral(")"));
    // A failed write is rethrown, so it reaches the same error box as a failed read.
    if (errore) throw *errore;
    const std::optional<QString> stored = leggi();
    // The value read back is returned rather than the generated one, so concurrent callers agree;
    // a value that is still invalid gives an empty identity.
    return stored && Groupware::isOfficeIdentity(*stored) ? *stored : QString();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return {};
  }
}

bool AddAppointment(Groupware::Appointment appuntamento) {
  appuntamento.office = IdentitaUfficio();
  // The identity is set on the caller's copy, since the item is taken by value.
  return Groupware::writeAppointment(Groupware::Vdir(percorso(Cartella::Calendario)), appuntamento,
                                     Clock::now());
}

bool AddContact(Groupware::Contact contatto) {
  contatto.office = IdentitaUfficio();
  return Groupware::writeContact(Groupware::Vdir(percorso(Cartella::Rubrica)), contatto);
}

bool DeleteContact(qint32 clientiId) {
  return Groupware::removeContact(Groupware::Vdir(percorso(Cartella::Rubrica)), IdentitaUfficio(), clientiId);
}

int Sfoltisci(Cartella cartella, const QSet<qint32> &esportati) {
  const Groupware::Vdir vdir(percorso(cartella));
  // The office identity is passed along, so only this office's files are considered.
  return cartella == Cartella::Calendario ? Groupware::pruneAppointments(vdir, IdentitaUfficio(), esportati)
                                          : Groupware::pruneContacts(vdir, IdentitaUfficio(), esportati);
}

QList<qint32> Presenti(Cartella cartella) {
  const Groupware::Vdir vdir(percorso(cartella));
  return cartella == Cartella::Calendario ? Groupware::appointmentIds(vdir, IdentitaUfficio())
                                          : Groupware::contactIds(vdir, IdentitaUfficio());
}

void DisabilitaSincronizzaAgenda() {
  QWidget *agenda = WindowRegistry::instance().existing(QStringLiteral("Agenda"));
  if (!agenda) return;
  // The agenda is looked up only if it is already open; a missing window or button leaves nothing
  // to do.
  if (auto *sincronizza = agenda->findChild<QAbstractButton *>(QStringLiteral("Sincronizza")))
    sincronizza->setEnabled(false);
}

}  // namespace Esportazione
