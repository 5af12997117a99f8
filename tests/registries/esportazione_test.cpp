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

class EsportazioneTest : public RegistriesTest {
 protected:
  void SetUp() override {
    RegistriesTest::SetUp();
    OperatoreCorrente().setItem(QStringLiteral("Employee_Id"), 5);
    calendario = out.filePath(QStringLiteral("calendario"));
    rubrica = out.filePath(QStringLiteral("rubrica"));
    useFolders(calendario, rubrica);
  }

  void useFolders(const QString &cal, const QString &rub) {
    settings.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, Esportazione::kValoreCalendario,
                 cal);
    settings.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, Esportazione::kValoreRubrica,
                 rub);
  }

  // Shows the wait window modally, as its callers do; returns it once it has hidden itself.
  AttesaSincronizzazioneBase *run(const QString &name) {
    auto *w = qobject_cast<AttesaSincronizzazioneBase *>(WindowRegistry::instance().open(name));
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    QTimer guard;  // a window that never hides would hold the test for ever
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, w, [w] {
      ADD_FAILURE() << "the wait window did not hide itself";
      w->hide();
    });
    guard.start(30000);
    EXPECT_TRUE(WindowRegistry::instance().showModal(name));
    EXPECT_FALSE(w->isVisible());
    return w;
  }

  qint32 activity(int employee, const QString &tipo, const QString &titolo, bool flagged,
                  const QString &data = QStringLiteral("'2024-05-10'"),
                  const QString &ora = QStringLiteral("'09:30'")) {
    return insert(QStringLiteral("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,"
                                 "ORA_PIANIFICATA,DOWNLOAD) VALUES (%1,%2,'Pianificata',%3,%4,%5,%6)")
                      .arg(DAL::SqlString(titolo), DAL::SqlString(tipo))
                      .arg(employee)
                      .arg(data, ora, flagged ? QStringLiteral("-1") : QStringLiteral("0")));
  }
  qint64 flagged(int employee) {
    return count("ACTIVITY", QStringLiteral("DOWNLOAD AND EMPLOYEE_ID=%1").arg(employee));
  }
  bool isFlagged(qint32 id) {
    return db.scalar(QStringLiteral("SELECT DOWNLOAD FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id)).toBool();
  }

  QStringList files(const QString &folder, const char *suffix) const {
    return QDir(folder).entryList({QLatin1Char('*') + QLatin1String(suffix)}, QDir::Files, QDir::Name);
  }
  static QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The one event of an exported appointment, read as a calendar program reads it.
  struct Event {
    QString summary, description;
    icaltimetype start{};
    bool floating = false, alarm = true, ok = false;
  };
  Event event(qint32 id) const {
    Event e;
    const QByteArray text = readAll(QDir(calendario).filePath(Groupware::appointmentFileName(id)));
    icalcomponent *cal = icalparser_parse_string(text.constData());
    if (!cal) return e;
    icalcomponent *ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
    if (ev && icalcomponent_count_errors(cal) == 0 &&
        QString::fromUtf8(icalcomponent_get_uid(ev)) == Groupware::appointmentUid(id)) {
      e.ok = true;
      e.summary = QString::fromUtf8(icalcomponent_get_summary(ev));
      const char *d = icalcomponent_get_description(ev);
      e.description = QString::fromUtf8(d ? d : "");
      e.start = icalcomponent_get_dtstart(ev);
      e.floating = !e.start.is_date && e.start.zone == nullptr;
      e.alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT) != nullptr;
    }
    icalcomponent_free(cal);
    return e;
  }

  QTemporaryDir out;
  QString calendario, rubrica;
  FakeSettingsStore settings;
};

TEST_F(EsportazioneTest, AFlaggedAppointmentBecomesAnEventAndTheOperatorsFlagsAreCleared) {
  const qint32 visita = activity(5, "Appuntamento", "Visita", true);
  const qint32 telefonata = activity(5, "Telefonata", "Richiamare", true, "'2024-05-10'", "NULL");
  activity(5, "Riunione", "Riunione di studio", true);
  const qint32 giaEsportata = activity(5, "Appuntamento", "Già esportata", false);
  const qint32 altrui = activity(6, "Appuntamento", "Di un altro", true);
  activity(6, "Telefonata", "Di un altro", true);

  boxes.answer(Ui::Answer::Ok);
  AttesaSincronizzazioneBase *w = run("Attesa_Sincronizzazione");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Sincronizzazione Attivita");
  expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Exclamation);
  EXPECT_EQ(w->Barra->value(), w->Barra->maximum());

  EXPECT_EQ(files(calendario, ".ics"), QStringList{Groupware::appointmentFileName(visita)});
  const Event e = event(visita);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.summary, "Visita");
  EXPECT_EQ(e.description, "");
  EXPECT_EQ(QDateTime(QDate(e.start.year, e.start.month, e.start.day), QTime(e.start.hour, e.start.minute)),
            QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
  EXPECT_TRUE(e.floating);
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
  EXPECT_EQ(files(calendario, ".ics"), QStringList{Groupware::appointmentFileName(visita)});
  const Event again = event(visita);
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.summary, "Visita, rinviata");
  EXPECT_EQ(again.description, "Portare; i documenti\nfirmati");
  EXPECT_EQ(again.start.hour, 11);
  EXPECT_FALSE(isFlagged(visita));
}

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

TEST_F(EsportazioneTest, AppointmentsThatCannotBeWrittenStayFlaggedAndAreCounted) {
  const qint32 bloccata = activity(5, "Appuntamento", "File occupato", true);
  const qint32 senzaData = activity(5, "Appuntamento", "Senza data", true, "NULL", "NULL");
  const qint32 buona = activity(5, "Appuntamento", "Buona", true);
  const qint32 telefonata = activity(5, "Telefonata", "Richiamare", true);
  // A folder where the event's file should go: the file cannot be written.
  ASSERT_TRUE(QDir().mkpath(QDir(calendario).filePath(Groupware::appointmentFileName(bloccata))));

  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione");
  expectBox("Non è stato possibile esportare 2 elementi", "Sincronizzazione Incompleta",
            Ui::Icon::Exclamation);
  EXPECT_EQ(files(calendario, ".ics"), QStringList{Groupware::appointmentFileName(buona)});
  EXPECT_TRUE(isFlagged(bloccata));
  EXPECT_TRUE(isFlagged(senzaData));
  EXPECT_FALSE(isFlagged(buona));
  EXPECT_FALSE(isFlagged(telefonata));
}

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
  const QStringList expected{Groupware::contactFileName(rossi), Groupware::contactFileName(contatto),
                             Groupware::contactFileName(fornitore)};

  for (const char *phone : {"02 111", "02 999"}) {
    SCOPED_TRACE(phone);
    db.exec(QStringLiteral("UPDATE CLIENTI SET TELEFONO1='%1' WHERE CLIENTI_ID=%2").arg(phone).arg(rossi));
    boxes.answer(Ui::Answer::Ok);
    AttesaSincronizzazioneBase *w = run("Attesa_Sincronizzazione_Contatti");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Sincronizzazione Contatti");
    expectBox("Sincronizzazione avvenuta con successo", "Sincronizzazione Completata", Ui::Icon::Information);
    EXPECT_EQ(w->Barra->value(), 3);
    QStringList names = files(rubrica, ".vcf");
    QStringList sorted = expected;
    names.sort();
    sorted.sort();
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(count("CLIENTI", "DOWNLOAD"), 0);

    const VCard card = readVCard(readAll(QDir(rubrica).filePath(Groupware::contactFileName(rossi))));
    ASSERT_TRUE(card.error.isEmpty()) << card.error.toStdString();
    const auto values = [&card](const char *name) { return card.one(QLatin1String(name)).values; };
    EXPECT_EQ(values("ORG"), QStringList{"Rossi, Bianchi; & C."});
    EXPECT_EQ(values("N"), (QStringList{"Rossi", "Mario", "", "", ""}));
    EXPECT_EQ(values("EMAIL"), QStringList{"info@rossibianchi.example"});
    EXPECT_EQ(values("ADR"), (QStringList{"", "", "Via Verdi, 3", "Milano", "MI", "20121", ""}));
    EXPECT_EQ(values("X-CALVASTO-CUSTOMER-ID"), QStringList{QString::number(rossi)});
    QStringList tel;
    for (const VCardProperty &p : card.all("TEL")) tel << p.values.value(0);
    EXPECT_EQ(tel, (QStringList{phone, "02 222", "02 333", "333 444"}));
  }
  const VCard company = readVCard(readAll(QDir(rubrica).filePath(Groupware::contactFileName(fornitore))));
  EXPECT_EQ(company.one("FN").values, QStringList{"Alfa Spa"});

  // A client's card is removed by its id alone.
  EXPECT_TRUE(Esportazione::DeleteContact(contatto));
  EXPECT_EQ(files(rubrica, ".vcf").size(), 2);
  EXPECT_FALSE(files(rubrica, ".vcf").contains(Groupware::contactFileName(contatto)));
}

TEST_F(EsportazioneTest, WithNoSubjectTheContactExportSaysSo) {
  boxes.answer(Ui::Answer::Ok);
  run("Attesa_Sincronizzazione_Contatti");
  expectBox("Non sono stati rilevati contatti da sincornizzare", "Agenda Sincronizzata",
            Ui::Icon::Information);
  EXPECT_TRUE(files(rubrica, ".vcf").isEmpty());
}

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
  auto *sincronizza = WindowRegistry::instance().create("Agenda")->findChild<QPushButton *>("Sincronizza");

  for (const char *window : {"Attesa_Sincronizzazione", "Attesa_Sincronizzazione_Contatti"}) {
    SCOPED_TRACE(window);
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
    if (c.store) store.create(Esportazione::kOrganizzazione, Esportazione::kApplicazione);
    if (c.value) {
      const QString v = QString::fromUtf8(c.value);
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
