// The export of appointments and registry subjects to the calendar and contacts folders,
// driven through the two wait windows as the agenda and the contacts book open them.

#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "dal/literals.h"
#include "registries/attesasincronizzazione.h"
#include "registries/esportazione.h"
#include "registries_fixture.h"
#include "seam_fakes.h"
#include "vcardreader.h"

namespace {

// Fixture that makes operator 5 the current one and points both export folders into a per-test
// temporary directory. Rows for employee 5 are the operator's own; employee 6 stands for someone
// else.
class EsportazioneTest : public RegistriesTest {
 protected:
  void SetUp() override {
    RegistriesTest::SetUp();
    OperatoreCorrente().setItem(QStringLiteral("Employee_Id"), 5);
    calendario = out.filePath(QStringLiteral("calendario"));
    rubrica = out.filePath(QStringLiteral("rubrica"));
    useFolders(calendario, rubrica);
  }

  // Writes both folder paths into the fake settings store under the keys Esportazione defines. The
  // unwritable-folder test calls it again to redirect both exports.
  void useFolders(const QString &cal, const QString &rub) {
    settings.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, Esportazione::kValoreCalendario,
                 cal);
    settings.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, Esportazione::kValoreRubrica,
                 rub);
  }

  // Shows the wait window modally, as its callers do; returns it once it has hidden itself.
  AttesaSincronizzazioneBase *run(const QString &name) {
    // The cast yields null if the registered window is not a wait window; the test then fails here
    // instead of crashing on it.
    auto *w = qobject_cast<AttesaSincronizzazioneBase *>(WindowRegistry::instance().open(name));
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    QTimer guard;  // a window that never hides would hold the test for ever
    guard.setSingleShot(true);
    // On timeout, records the failure and hides the window so that showModal returns. Using w as
    // the connection context drops the slot if the window is destroyed.
    QObject::connect(&guard, &QTimer::timeout, w, [w] {
      ADD_FAILURE() << "the wait window did not hide itself";
      w->hide();
    });
    guard.start(30000);
    EXPECT_TRUE(WindowRegistry::instance().showModal(name));
    // The window must have hidden itself by the time the modal show returns.
    EXPECT_FALSE(w->isVisible());
    return w;
  }

  // The date and time are SQL literals, quotes included, so "NULL" gives a missing value.
  // QString::arg fills the lowest free marker, so the chain fills %1 and %2, then %3, then %4 to
  // %6. A flagged row stores DOWNLOAD -1, otherwise 0.
  qint32 activity(int employee, const QString &tipo, const QString &titolo, bool flagged,
                  const QString &data = QStringLiteral("'2024-05-10'"),
                  const QString &ora = QStringLiteral("'09:30'")) {
    return insert(QStringLiteral("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,"
                                 "ORA_PIANIFICATA,DOWNLOAD) VALUES (%1,%2,'Pianificata',%3,%4,%5,%6)")
                      .arg(DAL::SqlString(titolo), DAL::SqlString(tipo))
                      .arg(employee)
                      .arg(data, ora, flagged ? QStringLiteral("-1") : QStringLiteral("0")));
  }
  // Counts the employee's rows whose DOWNLOAD is true; -1 counts, 0 does not.
  qint64 flagged(int employee) {
    return count("ACTIVITY", QStringLiteral("DOWNLOAD AND EMPLOYEE_ID=%1").arg(employee));
  }
  bool isFlagged(qint32 id) {
    return db.scalar(QStringLiteral("SELECT DOWNLOAD FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id)).toBool();
  }

  // File names come from the same functions the export uses, with this office's identity, so the
  // tests never hard-code a naming scheme.
  static QString ics(qint32 id) { return Groupware::appointmentFileName(Esportazione::IdentitaUfficio(), id); }
  static QString vcf(qint32 id) { return Groupware::contactFileName(Esportazione::IdentitaUfficio(), id); }

  // Sorted by name, so the result compares directly with sorted expected lists.
  QStringList files(const QString &folder, const char *suffix) const {
    return QDir(folder).entryList({QLatin1Char('*') + QLatin1String(suffix)}, QDir::Files, QDir::Name);
  }
  // An unreadable file gives an empty array, which the parser below then rejects.
  static QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The one event of an exported appointment, read as a calendar program reads it.
  struct Event {
    // The parsed event's summary and description, copied out before the tree is freed.
    QString summary, description;
    icaltimetype start{}, end{};
    QString tzid;
    // ok stays false unless parsing succeeds and the UID matches. alarm starts true, so the "no
    // alarm" checks pass only on an event that was really read.
    bool alarm = true, ok = false;
    icalproperty_status status = ICAL_STATUS_NONE;
  };
  // Reads the appointment's file and fills an Event only when libical parses it, finds a VEVENT,
  // counts no errors and sees the UID expected for this office and id.
  Event event(qint32 id) const {
    Event e;
    const QByteArray text = readAll(QDir(calendario).filePath(ics(id)));
    icalcomponent *cal = icalparser_parse_string(text.constData());
    if (!cal) return e;
    icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
    // libical records parse problems as X-LIC-ERROR properties, which icalcomponent_count_errors
    // counts; a malformed file therefore leaves ok false.
    if (ev && icalcomponent_count_errors(cal) == 0 &&
        QString::fromUtf8(icalcomponent_get_uid(ev)) == Groupware::appointmentUid(Esportazione::IdentitaUfficio(), id)) {
      e.ok = true;
      e.summary = QString::fromUtf8(icalcomponent_get_summary(ev));
      // An event without DESCRIPTION gives a null pointer, read here as an empty string.
      const char *d = icalcomponent_get_description(ev);
      e.description = QString::fromUtf8(d ? d : "");
      e.start = icalcomponent_get_dtstart(ev);
      e.end = icalcomponent_get_dtend(ev);
      icalproperty *start = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
      // Reads TZID from DTSTART's parameters; a floating or date-only start leaves tzid empty.
      if (icalparameter *tz = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER))
        e.tzid = QString::fromUtf8(icalparameter_get_tzid(tz));
      e.alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT) != nullptr;
      e.status = icalcomponent_get_status(ev);
    }
    // The strings libical returned belong to the tree, which is why they were copied into QString
    // before this free.
    icalcomponent_free(cal);
    return e;
  }

  // Deleted with the fixture, so each test starts from empty folders.
  QTemporaryDir out;
  QString calendario, rubrica;
  FakeSettingsStore settings;
};

// Of the six rows, only "Visita" is exported. The phone call and the meeting are not appointments,
// one appointment is not flagged, and one belongs to employee 6. Even so, every flag of employee 5
// is cleared.
TEST_F(EsportazioneTest, AFlaggedAppointmentBecomesAnEventAndTheOperatorsFlagsAreCleared) {
  const qint32 visita = activity(5, "Appuntamento", "Visita", true);
  const qint32 telefonata = activity(5, "Telefonata", "Richiamare", true, "'2024-05-10'", "NULL");
  activity(5, "Riunione", "Riunione di studio", true);
  const qint32 giaEsportata = activity(5, "Appuntamento", "Già esportata", false);
  const qint32 altrui = activity(6, "Appuntamento", "Di un altro", true);
  activity(6, "Telefonata", "Di un altro", true);

  // The answer is queued before the run because the completion box appears while the window is
  // modal.
  boxes.answer(Ui::Answer::Ok);
  AttesaSincronizzazioneBase *w = run("Attesa_Sincronizzazione");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Sincronizzazione Attivita");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Exclamation);
  // The progress bar ends full.
  EXPECT_EQ(w->Barra->value(), w->Barra->maximum());

  EXPECT_EQ(files(calendario, ".ics"), QStringList{ics(visita)});
  const Event e = event(visita);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.summary, "Visita");
  // No DESCRIZIONE_ESTESA is set, so the event's description is empty.
  EXPECT_EQ(e.description, "");
  EXPECT_EQ(QDateTime(QDate(e.start.year, e.start.month, e.start.day), QTime(e.start.hour, e.start.minute)),
            QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
  EXPECT_EQ(e.tzid, "Europe/Rome");
  EXPECT_FALSE(e.alarm);

  // Every flag of operator 5 is cleared, whatever the kind; operator 6 keeps both.
  EXPECT_EQ(flagged(5), 0);
  EXPECT_EQ(flagged(6), 2);
  EXPECT_FALSE(isFlagged(telefonata));
  EXPECT_FALSE(isFlagged(giaEsportata));
  EXPECT_TRUE(isFlagged(altrui));

  // Changed and flagged again, the appointment replaces its earlier event.
  db.exec(
      QStringLiteral("UPDATE ACTIVITY SET TITOLO='Visita, rinviata',ORA_PIANIFICATA='11:00',"
                     "DESCRIZIONE_ESTESA='Portare; i documenti\nfirmati',DOWNLOAD=-1 WHERE ACTIVITY_ID=%1")
          .arg(visita));
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Exclamation);
  // The second run overwrites the same file instead of adding one.
  EXPECT_EQ(files(calendario, ".ics"), QStringList{ics(visita)});
  const Event again = event(visita);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.summary, "Visita, rinviata");
  // The semicolon and newline survive the escaping and parsing unchanged.
  EXPECT_EQ(again.description, "Portare; i documenti\nfirmati");
  EXPECT_EQ(again.start.hour, 11);
  EXPECT_FALSE(isFlagged(visita));
}

// Setting STATO to 'Annullata' and flagging the row again rewrites the event with STATUS
// CANCELLED. The file is kept, and so is the summary.
TEST_F(EsportazioneTest, ACancelledAppointmentStaysInTheCalendarAsCancelled) {
  const qint32 visita = activity(5, "Appuntamento", "Visita", true);
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Exclamation);
  ASSERT_TRUE(event(visita).ok);
  EXPECT_NE(event(visita).status, ICAL_STATUS_CANCELLED);

  db.exec(QStringLiteral("UPDATE ACTIVITY SET STATO='Annullata',DOWNLOAD=-1 WHERE ACTIVITY_ID=%1").arg(visita));
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Exclamation);
  const Event e = event(visita);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.summary, "Visita");
  EXPECT_EQ(e.status, ICAL_STATUS_CANCELLED);
}

// TEMPO_STIMATO 03:00 added to a 09:30 start ends the event at 12:30. With no time, the event
// becomes all-day on 2024-05-11, and its exclusive end is the next day.
TEST_F(EsportazioneTest, AnAppointmentEndsAfterItsEstimatedTimeAndOneWithoutTimeTakesTheDay) {
  const qint32 lunga = activity(5, "Appuntamento", "Bilancio", true, "'2024-05-10'", "'09:30'");
  db.exec(QStringLiteral("UPDATE ACTIVITY SET TEMPO_STIMATO='03:00' WHERE ACTIVITY_ID=%1").arg(lunga));
  const qint32 giornata = activity(5, "Appuntamento", "Fiera", true, "'2024-05-11'", "NULL");
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Exclamation);

  const Event e = event(lunga);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.tzid, "Europe/Rome");
  EXPECT_FALSE(e.start.is_date);
  EXPECT_EQ(QTime(e.end.hour, e.end.minute), QTime(12, 30));
  const Event d = event(giornata);
  ASSERT_TRUE(d.ok);
  EXPECT_TRUE(d.start.is_date);
  EXPECT_EQ(QDate(d.start.year, d.start.month, d.start.day), QDate(2024, 5, 11));
  EXPECT_EQ(QDate(d.end.year, d.end.month, d.end.day), QDate(2024, 5, 12));
}

// After a first export of both folders, the folders receive a colleague's appointment written with
// this office's identity, three appointments and two cards from another identity with the same
// ids, and two empty files in the old naming. After some rows are deleted or changed, a new export
// removes only this office's files for rows that are gone or are no longer appointments.
TEST_F(EsportazioneTest, TheFoldersMirrorTheOfficeAndLeaveAnotherOfficesFilesAlone) {
  const qint32 resta = activity(5, "Appuntamento", "Resta", true);
  const qint32 cancellata = activity(5, "Appuntamento", "Cancellata", true);
  const qint32 cambiata = activity(5, "Appuntamento", "Diventa telefonata", true);
  const qint32 altrui = activity(6, "Appuntamento", "Di un collega", false);
  const qint32 cliente = insert(QStringLiteral("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE) VALUES ('Cliente','Alfa')"));
  const qint32 eliminato = insert(QStringLiteral("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE) VALUES ('Cliente','Beta')"));
  // Both folders are exported once, so files exist before the rows change.
  for (const char *w : {"Attesa_Sincronizzazione", "Attesa_Sincronizzazione_Contatti"}) {
    boxes.answer(Ui::Answer::Ok);
    run(QString::fromLatin1(w));
    boxes.clear();
  }
  // A colleague's appointment exported from the same desk earlier.
  const QString ufficio = Esportazione::IdentitaUfficio();
  // The colleague's appointment uses this office's identity. It stays because its row is still an
  // appointment, even though it is not flagged and belongs to employee 6.
  ASSERT_TRUE(Groupware::writeAppointment(Groupware::Vdir(calendario),
                                          {ufficio, altrui, "Di un collega", {}, QDate(2024, 5, 10), QTime(9, 0), {}}, {}));

  // Another office of the same user, with the same ids, and files nobody's.
  const QString altro = QStringLiteral("9b1e0c3a-altro");
  for (const qint32 id : {resta, cancellata, cambiata})
    ASSERT_TRUE(Groupware::writeAppointment(Groupware::Vdir(calendario),
                                            {altro, id, "Altro", {}, QDate(2024, 5, 10), QTime(9, 0), {}}, {}));
  for (const qint32 id : {cliente, eliminato}) {
    Groupware::Contact c;
    c.office = altro;
    c.id = id;
    ASSERT_TRUE(Groupware::writeContact(Groupware::Vdir(rubrica), c));
  }
  // These files are created empty. Their names do not follow the office naming, and the cleanup
  // must leave them.
  for (const QString &nota : {calendario + "/attivita-" + QString::number(cancellata) + ".ics",
                              rubrica + "/cliente-" + QString::number(eliminato) + ".vcf"}) {
    QFile f(nota);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList altriCalendario = files(calendario, ".ics").filter(altro);
  const QStringList altriRubrica = files(rubrica, ".vcf").filter(altro);
  ASSERT_EQ(altriCalendario.size(), 3);
  ASSERT_EQ(altriRubrica.size(), 2);
  // Equal ids give different file names under different identities, which keeps the two offices'
  // files apart.
  EXPECT_NE(ics(resta), Groupware::appointmentFileName(altro, resta));

  db.exec(QStringLiteral("DELETE FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(cancellata));
  // As a Telefonata it is no longer an appointment, so its earlier event is removed.
  db.exec(QStringLiteral("UPDATE ACTIVITY SET TIPO='Telefonata' WHERE ACTIVITY_ID=%1").arg(cambiata));
  db.exec(QStringLiteral("DELETE FROM CLIENTI WHERE CLIENTI_ID=%1").arg(eliminato));

  // Nothing flagged: the run says so and still clears the folder of what is gone.
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  // The calendar run finds nothing flagged and reports that, yet it still removes this office's
  // files for the deleted and the retyped activity.
  expectBox("Non Sono state rilevate attivita da sincornizzare", "Agenda Sincronizzata", Ui::Icon::Information);
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione_Contatti");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Information);

  QStringList calendarioAtteso = altriCalendario;
  calendarioAtteso << ics(resta) << ics(altrui) << "attivita-" + QString::number(cancellata) + ".ics";
  calendarioAtteso.sort();
  EXPECT_EQ(files(calendario, ".ics"), calendarioAtteso);
  QStringList rubricaAttesa = altriRubrica;
  rubricaAttesa << vcf(cliente) << "cliente-" + QString::number(eliminato) + ".vcf";
  rubricaAttesa.sort();
  EXPECT_EQ(files(rubrica, ".vcf"), rubricaAttesa);

  // The identity is the office's own, kept in its file, and stays the same run after run.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='%1'").arg(Esportazione::kIdentita))
                .toString(),
            ufficio);
  EXPECT_TRUE(Groupware::isOfficeIdentity(ufficio));
}

// Each stored value is one that cannot form part of a file name, "" included. IdentitaUfficio
// returns an identity that isOfficeIdentity accepts, and a second call returns the same one.
TEST_F(EsportazioneTest, AnIdentityThatCannotNameAFileIsReplaced) {
  for (const char *stored : {"", "../../etc", "a b"}) {
    SCOPED_TRACE(stored);
    // Deleting first leaves exactly one stored row per pass.
    db.exec(QStringLiteral("DELETE FROM CONF_APPLICATION WHERE NOME='%1'").arg(Esportazione::kIdentita));
    db.exec(QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('%1','%2')")
                .arg(Esportazione::kIdentita, QString::fromLatin1(stored)));
    const QString identita = Esportazione::IdentitaUfficio();
    EXPECT_TRUE(Groupware::isOfficeIdentity(identita)) << identita.toStdString();
    EXPECT_EQ(Esportazione::IdentitaUfficio(), identita);
  }
}

// Employee 5 has no flagged appointment. The box says nothing was found, but the flagged phone
// call is cleared all the same, while employee 6's row stays flagged.
TEST_F(EsportazioneTest, WithNoAppointmentToExportTheOtherFlagsAreClearedAllTheSame) {
  activity(5, "Telefonata", "Richiamare", true, "'2024-05-10'", "NULL");
  activity(5, "Appuntamento", "Di ieri", false);
  activity(6, "Appuntamento", "Di un altro", true);
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Non Sono state rilevate attivita da sincornizzare", "Agenda Sincronizzata",
            Ui::Icon::Information);
  EXPECT_TRUE(files(calendario, ".ics").isEmpty());
  EXPECT_EQ(flagged(5), 0);
  EXPECT_EQ(flagged(6), 1);
}

// "Bloccata" fails because a directory occupies its file path, and "Senza data" fails for lack of
// a date. Both stay flagged, and the box counts the 2. "Buona" is written and cleared, and the
// phone call is cleared without any file.
TEST_F(EsportazioneTest, AppointmentsThatCannotBeWrittenStayFlaggedAndAreCounted) {
  const qint32 bloccata = activity(5, "Appuntamento", "File occupato", true);
  const qint32 senzaData = activity(5, "Appuntamento", "Senza data", true, "NULL", "NULL");
  const qint32 buona = activity(5, "Appuntamento", "Buona", true);
  const qint32 telefonata = activity(5, "Telefonata", "Richiamare", true);
  // A folder where the event's file should go: the file cannot be written.
  ASSERT_TRUE(QDir().mkpath(QDir(calendario).filePath(ics(bloccata))));

  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Non è stato possibile esportare 2 elementi", "Sincronizzazione Incompleta",
            Ui::Icon::Exclamation);
  EXPECT_EQ(files(calendario, ".ics"), QStringList{ics(buona)});
  EXPECT_TRUE(isFlagged(bloccata));
  EXPECT_TRUE(isFlagged(senzaData));
  EXPECT_FALSE(isFlagged(buona));
  EXPECT_FALSE(isFlagged(telefonata));
}

// Three subjects of three kinds each become one card. This includes the Contatto with STATO 0 and
// DOWNLOAD 0. The loop changes TELEFONO1 and exports twice; each run replaces Rossi's card instead
// of adding another.
TEST_F(EsportazioneTest, EverySubjectBecomesOneCardThatEachRunReplaces) {
  const qint32 rossi = insert(QStringLiteral(
      "INSERT INTO CLIENTI "
      "(TIPO_ANAGRAFICA,RAGIONE_SOCIALE,NOME,COGNOME,TELEFONO1,Telefono2,FAX,Cellulare,EMAIL,"
      "INDIRIZZO,CAP,CITTA,PROVINCIA) VALUES ('Cliente','Rossi, Bianchi; & C.','Mario','Rossi','02 111',"
      "'02 222','02 333','333 444','info@rossibianchi.example','Via Verdi, 3','20121','Milano','MI')"));
  const qint32 contatto = insert(QStringLiteral(
      "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,NOME,COGNOME,Cellulare,STATO,DOWNLOAD) "
      "VALUES ('Contatto','Amato Giorgio','Giorgio','Amato','335 1',0,0)"));
  const qint32 fornitore = insert(QStringLiteral(
      "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE) VALUES ('Fornitore','Alfa Spa')"));
  const QStringList expected{vcf(rossi), vcf(contatto),
                             vcf(fornitore)};

  for (const char *phone : {"02 111", "02 999"}) {
    SCOPED_TRACE(phone);
    db.exec(QStringLiteral("UPDATE CLIENTI SET TELEFONO1='%1' WHERE CLIENTI_ID=%2").arg(phone).arg(rossi));
    boxes.answer(Ui::Answer::Ok);
    AttesaSincronizzazioneBase *w = run("Attesa_Sincronizzazione_Contatti");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Sincronizzazione Contatti");
    expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Information);
    // The bar stops at 3, one step for each subject.
    EXPECT_EQ(w->Barra->value(), 3);
    QStringList names = files(rubrica, ".vcf");
    QStringList sorted = expected;
    names.sort();
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // No CLIENTI row is left flagged after the export.
    EXPECT_EQ(count("CLIENTI", "DOWNLOAD"), 0);

    const VCard card = readVCard(readAll(QDir(rubrica).filePath(vcf(rossi))));
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    const auto values = [&card](const char *name) { return card.one(QLatin1String(name)).values; };
    // The comma, semicolon and ampersand in the company name come back unchanged.
    EXPECT_EQ(values("ORG"), QStringList{"Rossi, Bianchi; & C."});
    // N has five fields: family name "Rossi" first, then given name "Mario", and the other three
    // empty.
    EXPECT_EQ(values("N"), (QStringList{"Rossi", "Mario", "", "", ""}));
    EXPECT_EQ(values("EMAIL"), QStringList{"info@rossibianchi.example"});
    // ADR has seven fields: street, city, province and postcode in the third to sixth, with the
    // others empty.
    EXPECT_EQ(values("ADR"), (QStringList{"", "", "Via Verdi, 3", "Milano", "MI", "20121", ""}));
    EXPECT_EQ(values("X-CALVASTO-CUSTOMER-ID"), QStringList{QString::number(rossi)});
    QStringList tel;
    for (const VCardProperty &p : card.all("TEL")) tel << p.values.value(0);
    // The numbers follow the column order TELEFONO1, Telefono2, FAX, Cellulare, and the first one
    // reflects this pass's change.
    EXPECT_EQ(tel, (QStringList{phone, "02 222", "02 333", "333 444"}));
  }
  const VCard company = readVCard(readAll(QDir(rubrica).filePath(vcf(fornitore))));
  EXPECT_EQ(company.one("FN").values, QStringList{"Alfa Spa"});
  // A company is an organisation for the address book; people at a company stay people.
  EXPECT_EQ(company.one("KIND").values, QStringList{"org"});
  EXPECT_EQ(company.one("X-ADDRESSBOOKSERVER-KIND").values, QStringList{"org"});
  for (const qint32 person : {rossi, contatto}) {
    const VCard card = readVCard(readAll(QDir(rubrica).filePath(vcf(person))));
    EXPECT_TRUE(card.all("KIND").isEmpty()) << person;
  }

  // A client's card is removed by its id alone.
  EXPECT_TRUE(Esportazione::DeleteContact(contatto));
  EXPECT_EQ(files(rubrica, ".vcf").size(), 2);
  EXPECT_FALSE(files(rubrica, ".vcf").contains(vcf(contatto)));
}

// With no subject in CLIENTI the contact export reports so and writes nothing.
TEST_F(EsportazioneTest, WithNoSubjectTheContactExportSaysSo) {
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione_Contatti");
  expectBox("Non sono stati rilevati contatti da sincornizzare", "Agenda Sincronizzata",
            Ui::Icon::Information);
  EXPECT_TRUE(files(rubrica, ".vcf").isEmpty());
}

// Both exports stop before touching anything when the folders cannot be created. The flag counts
// are the same after each of the two passes, the agenda's button ends disabled, and the blocking
// file is left as it was.
TEST_F(EsportazioneTest, AnUnwritableFolderRefusesEitherExportAndChangesNoFlag) {
  insert(QStringLiteral("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE) VALUES ('Cliente','Alfa')"));
  activity(5, "Appuntamento", "Visita", true);
  activity(5, "Telefonata", "Richiamare", true);
  // Under a regular file no folder can be created, whoever runs the test.
  const QString blocco = out.filePath(QStringLiteral("blocco"));
  QFile file(blocco);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  useFolders(blocco + QStringLiteral("/calendario"), blocco + QStringLiteral("/rubrica"));
  // The agenda, by name only: its export button is switched off by either export.
  WindowRegistry::instance().registerWindow(QStringLiteral("Agenda"), [] {
    auto *agenda = new QWidget;
    (new QPushButton(agenda))->setObjectName(QStringLiteral("Sincronizza"));
    return agenda;
  });
  // create builds the agenda without showing it, so the button can be found and re-enabled before
  // each pass.
  auto *sincronizza = WindowRegistry::instance().create("Agenda")->findChild<QPushButton *>("Sincronizza");

  for (const char *window : {"Attesa_Sincronizzazione", "Attesa_Sincronizzazione_Contatti"}) {
    SCOPED_TRACE(window);
    // Re-enabled each time, so each export is shown to disable it on its own.
    sincronizza->setEnabled(true);
    boxes.answer(Ui::Answer::Ok);
    run(QString::fromLatin1(window));
    expectBox("La cartella di esportazione non è disponibile,operazione annullata",
              "Errore \"Esportazione\"");
    EXPECT_FALSE(sincronizza->isEnabled());
    EXPECT_EQ(flagged(5), 2);
    EXPECT_EQ(count("CLIENTI", "DOWNLOAD"), 1);
  }
  EXPECT_TRUE(QFileInfo(blocco).isFile());
}

// Default paths under the application data folder are used when there is no store, no value or an
// empty value; a chosen value is used as stored. Resolving a path never writes to the store.
TEST_F(EsportazioneTest, FoldersComeFromTheSettingsStoreOrTheDataFolder) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const struct {
    const char *label;
    bool store;
    const char *value;                 // nullptr: no value
    const char *calendario, *rubrica;  // nullptr: the default
  } cases[] = {
      {"no store", false, nullptr, nullptr, nullptr},
      {"no value", true, nullptr, nullptr, nullptr},
      {"empty value", true, "", nullptr, nullptr},
      {"chosen folders", true, "/srv/condivisa", "/srv/condivisa/cal", "/srv/condivisa/rub"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    FakeSettingsStore store;
    // Only the cases with a store create one; "no store" leaves it absent.
    if (c.store) store.create(Esportazione::kOrganizzazione, Esportazione::kApplicazione);
    if (c.value) {
      const QString v = QString::fromUtf8(c.value);
      // An empty value is written as empty; any other value gets the folder's suffix, for example
      // "/srv/condivisa" becomes "/srv/condivisa/cal".
      store.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, "Cartella_Calendario",
                v.isEmpty() ? v : v + "/cal");
      store.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, "Cartella_Rubrica",
                v.isEmpty() ? v : v + "/rub");
    }
    EXPECT_EQ(Esportazione::percorso(Esportazione::Cartella::Calendario),
              c.calendario ? QString::fromUtf8(c.calendario) : data + "/calendario");
    EXPECT_EQ(Esportazione::percorso(Esportazione::Cartella::Rubrica),
              c.rubrica ? QString::fromUtf8(c.rubrica) : data + "/rubrica");
    EXPECT_TRUE(store.writes().isEmpty());
  }
}

}  // namespace
