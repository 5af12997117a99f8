#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QStringEncoder>
#include <atomic>
#include <thread>

#include "archive/api_window_interface.h"
#include "archive/archivio.h"
#include "dal/dal.h"
#include "faultydisk.h"
#include "schematext.h"
#include "seam_fakes.h"
#include "startup/configurazione.h"
#include "startup/login.h"
#include "dal/textfile.h"
#include "startup_fixture.h"

namespace {

using ConfigTest = StartupTest;

TEST_F(ConfigTest, OverrideFileBeatsTableAsWrittenLetterForLetter) {
  QImage(4, 4, QImage::Format_RGB32).save(QDir(db.dir()).filePath("logo.png"));
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Lunghezza_Password','8')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('MainLogo','logo.png')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Vuoto',NULL)");
  writeFile("Configurazione.Txt",
            "Lunghezza_Password= 6 ;Url_OrvixNews=http://x; MainLogo=a.png;A=b=c;Solo;"
            "Dup=1;Dup=2;X=1\r\nY=2;Riga=a\nb");
  Login login;
  ASSERT_TRUE(CaricaConfigurazione());
  const Dictionary &c = Configurazione();
  EXPECT_EQ(c.Item("Lunghezza_Password"), QVariant(QString("6")));
  EXPECT_EQ(c.text("Url_OrvixNews"), "http://x");
  EXPECT_EQ(c.text(" MainLogo"), "a.png");
  EXPECT_EQ(c.text("MainLogo"), "logo.png");
  EXPECT_EQ(c.text("A"), "b");
  EXPECT_TRUE(c.Exists("Solo"));
  EXPECT_EQ(c.text("Solo"), "");
  EXPECT_EQ(c.text("Dup"), "2");
  EXPECT_EQ(c.text("X"), "1Y");  // no ";" between them: the line break joins the entries
  EXPECT_FALSE(c.Exists("Y"));
  EXPECT_EQ(c.text("Riga"), "ab");
  EXPECT_EQ(c.Item("Vuoto"), QVariant(QString("")));
  EXPECT_FALSE(c.Exists("lunghezza_password"));
  // The logo named by the table's row was loaded on the login window.
  auto *logo = login.findChild<QLabel *>("MainLogo");
  EXPECT_FALSE(logo->pixmap().isNull());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ConfigTest, MissingOverrideFileAddsNothing) {
  ASSERT_TRUE(CaricaConfigurazione());
  const int rows = db.scalar("SELECT COUNT(*) FROM CONF_APPLICATION").toInt();
  EXPECT_EQ(Configurazione().Count(), rows + 5);  // the table's rows and the five office keys
  EXPECT_FALSE(Configurazione().Exists(""));
}

TEST_F(ConfigTest, OfficeParametersAndTheirReload) {
  db.exec("UPDATE STUDIO SET Percentuale_Cassa=NULL, Percentuale_Ra=20, Applica_Ra=-1, Iva_Per_Cassa=NULL");
  PercentualeCassa() = 4;
  ASSERT_TRUE(CaricaConfigurazione());
  EXPECT_EQ(PercentualeCassa(), 0.0);
  EXPECT_EQ(PercentualeRa(), 20.0);
  EXPECT_EQ(Configurazione().Item("Percentuale_Ra").toDouble(), 20.0);
  EXPECT_EQ(Configurazione().Item("Applica_Ra"), QVariant(true));
  EXPECT_TRUE(Configurazione().Exists("Iva_Per_Cassa"));
  EXPECT_TRUE(Configurazione().Item("Iva_Per_Cassa").isNull());

  // Emptied withholding keeps the last value; emptied contribution becomes 0.
  db.exec("UPDATE STUDIO SET Percentuale_Cassa=4, Percentuale_Ra=NULL");
  ASSERT_TRUE(CaricaConfigurazione());
  EXPECT_EQ(PercentualeCassa(), 4.0);
  EXPECT_EQ(PercentualeRa(), 20.0);
  EXPECT_EQ(Configurazione().Item("Percentuale_Ra").toDouble(), 20.0);
}

// The supervisor moves the archive while another desk runs: that desk opens and accepts the
// documents of the folder the office holds now; an archive set in the override file stays its own.
TEST_F(ConfigTest, ADeskFollowsTheArchiveFolderTheOfficeHoldsNow) {
  const QString office = QDir(db.dir()).canonicalPath();
  ASSERT_TRUE(QDir(office).mkpath("vecchio") && QDir(office).mkpath("nuovo/Clienti"));
  writeFile("vecchio/x.txt", "x");
  writeFile("nuovo/Clienti/a.txt", "a");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Directory_Encyclopedia','" + office + "/vecchio')");
  ASSERT_TRUE(CaricaConfigurazione());
  EXPECT_EQ(DAL::CartellaArchivio(), office + "/vecchio");
  ASSERT_FALSE(db.anotherDesk().exec("UPDATE CONF_APPLICATION SET VALORE='" + office + "/nuovo' WHERE NOME='Directory_Encyclopedia'"));
  FakeDesktop desktop;
  EXPECT_TRUE(API_WINDOW_INTERFACE::ApriFileCondiviso("Clienti\\a.txt"));
  EXPECT_EQ(desktop.opened(), QList<QUrl>{QUrl::fromLocalFile(office + "/nuovo/Clienti/a.txt")});
  EXPECT_TRUE(DAL::IsInArchivio(office + "/nuovo/Clienti/a.txt"));
  EXPECT_FALSE(DAL::IsInArchivio(office + "/vecchio/x.txt"));
  EXPECT_EQ(boxes.count(), 0);

  writeFile("Configurazione.Txt", ("Directory_Encyclopedia=" + office + "/vecchio").toUtf8());
  EXPECT_EQ(DAL::CartellaArchivio(), office + "/vecchio");
}

TEST_F(ConfigTest, OfficeKeysWinOverTheOverrideFile) {
  db.exec("UPDATE STUDIO SET Percentuale_Ra=15");
  writeFile("Configurazione.Txt", "Percentuale_Ra=99;Directory_Encyclopedia= /srv/archivio ");
  ASSERT_TRUE(CaricaConfigurazione());
  EXPECT_EQ(Configurazione().Item("Percentuale_Ra").toDouble(), 15.0);
  EXPECT_EQ(DirectoryArchivio(), "/srv/archivio");
}

TEST_F(ConfigTest, AnArchiveFolderInsideTheOfficeFolderIsFoundWhereverTheProgramRuns) {
  const QString office = QDir(db.dir()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(office + "/Archivio/Clienti"));
  const struct {
    const char *setting;
    QString folder;
  } cases[] = {
      {"Archivio", office + "/Archivio"},
      {"Archivio\\Clienti", office + "/Archivio/Clienti"},
      {"/srv/archivio", "/srv/archivio"},
      {"\\\\server\\docs", "\\\\server\\docs"},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setting);
    QDir::setCurrent(office);
    db.exec("DELETE FROM CONF_APPLICATION WHERE NOME='Directory_Encyclopedia'");
    db.exec(QString("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Directory_Encyclopedia','%1')")
                .arg(c.setting));
    ASSERT_TRUE(CaricaConfigurazione());
    EXPECT_EQ(DirectoryArchivio(), c.folder);
    EXPECT_EQ(Configurazione().text("Directory_Encyclopedia"), c.setting);  // the setting as stored
  }
  // The program run from another folder still finds the office's archive.
  writeFile("Archivio/Clienti/a.pdf", "x");
  db.exec("UPDATE CONF_APPLICATION SET VALORE='Archivio' WHERE NOME='Directory_Encyclopedia'");
  EXPECT_EQ(DAL::CartellaArchivio(), office + "/Archivio");
  QDir::setCurrent(QDir::tempPath());
  EXPECT_TRUE(DAL::IsInArchivio(office + "/Archivio/Clienti/a.pdf"));
  EXPECT_EQ(DAL::PercorsoCompletoArchivio("Clienti\\a.pdf"),
            QFileInfo(office + "/Archivio/Clienti/a.pdf").canonicalFilePath());
  QDir::setCurrent(office);
  // And a folder chosen inside the office's folder is set relative to it; others as chosen.
  EXPECT_EQ(DAL::ImpostazioneArchivioDi(office + "/Archivio/Clienti"), QDir::toNativeSeparators("Archivio/Clienti"));
  EXPECT_EQ(DAL::ImpostazioneArchivioDi(office), office);
  EXPECT_EQ(DAL::ImpostazioneArchivioDi("/srv/archivio"), "/srv/archivio");
}

TEST_F(ConfigTest, OverrideVersionSuppressesTheUpgrade) {
  db.exec("UPDATE CONF_APPLICATION SET VALORE='V 1.5' WHERE NOME='Versione'");
  writeFile("Configurazione.Txt", "Versione=V 1.6");
  ASSERT_TRUE(CaricaConfigurazione());
  EXPECT_EQ(db.scalar("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='Versione'").toString(), "V 1.5");
}

TEST_F(ConfigTest, UnreadableLogoIsReportedAndTheLoadGoesOn) {
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('MainLogo','manca.png')");
  Login login;
  boxes.answer(Ui::Answer::Ok);
  ASSERT_TRUE(CaricaConfigurazione());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("manca.png"));
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Exclamation);
  EXPECT_TRUE(Configurazione().Exists("Applica_Cassa"));
}

// A file the office names that is a pipe, a device or huge would hang the start or fill the memory:
// only a regular file is read, anything else is named in a box and the start goes on without it.
TEST_F(ConfigTest, APipeADeviceOrAHugeFileIsNamedAndSkipped) {
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Lunghezza_Password','8')");
  const QString fifo = QDir(db.dir()).filePath("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A writer waits on the pipe: a reader that opens it gets an empty file at once, so that a
  // fault fails the test instead of hanging it. Opened here at the end, it lets the writer go.
  std::atomic<bool> done{false};
  std::thread writer([&done, path = QFile::encodeName(fifo)] {
    while (!done) {
      const int fd = ::open(path.constData(), O_WRONLY);
      if (fd >= 0) ::close(fd);
    }
  });
  const struct {
    const char *name;
    const char *logo;  // the logo's file, or nothing
    const char *link;  // what Configurazione.Txt is, or nothing
    const char *named;  // the file the box names
    const char *why;
  } cases[] = {
      {"override file a pipe", nullptr, "pipe", "Configurazione.Txt", "non è un file normale"},
      {"override file the zero device", nullptr, "/dev/zero", "Configurazione.Txt", "non è un file normale"},
      {"override file too large", nullptr, "grande", "Configurazione.Txt", "è troppo grande"},
      {"logo a pipe", "pipe", nullptr, "pipe", "non è un file normale"},
      {"logo the zero device", "/dev/zero", nullptr, "/dev/zero", "non è un file normale"},
      {"logo a folder", ".", nullptr, ".", "non è un file normale"},
  };
  QFile large(QDir(db.dir()).filePath("grande"));  // sparse: no room taken
  ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(TextFile::kTextLimit + 1));
  large.close();
  Login login;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    db.exec("DELETE FROM CONF_APPLICATION WHERE NOME='MainLogo'");
    if (c.logo) db.exec(QString("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('MainLogo','%1')").arg(c.logo));
    QFile::remove(QDir(db.dir()).filePath("Configurazione.Txt"));
    if (c.link) ASSERT_TRUE(QFile::link(c.link, QDir(db.dir()).filePath("Configurazione.Txt")));
    boxes.answer(Ui::Answer::Ok);
    ASSERT_TRUE(CaricaConfigurazione());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QString("\"%1\"").arg(c.named))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QString::fromUtf8(c.why))) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Exclamation);
    EXPECT_EQ(Configurazione().text("Lunghezza_Password"), "8");
    EXPECT_TRUE(Configurazione().Exists("Applica_Cassa"));
    EXPECT_TRUE(login.findChild<QLabel *>("MainLogo")->pixmap().isNull());
  }
  done = true;
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (reader >= 0) ::close(reader);
}

TEST_F(ConfigTest, NoOfficeRowStopsTheLoad) {
  db.exec("DELETE FROM STUDIO");
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(CaricaConfigurazione());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("STUDIO"));
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
}

TEST_F(ConfigTest, MissingDatabaseStopsTheLoadAndCreatesNoFile) {
  const QString missing = QDir(db.dir()).filePath("altro/Vazazuru_Ravarad.mdb");
  DAL::ChiudiConnessione();
  DAL::setDatabasePath(missing);
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(CaricaConfigurazione());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("non è stato trovato"));
  // It names the folder where the office is expected and how to make one there.
  const QString cartella = QDir::toNativeSeparators(QFileInfo(missing).absolutePath());
  EXPECT_TRUE(boxes.last().text.contains("nella cartella \"" + cartella + "\"")) << boxes.last().text.toStdString();
  EXPECT_TRUE(boxes.last().text.contains("calvasto-initdb \"" + cartella + "\""));
  EXPECT_TRUE(boxes.last().text.contains("calvasto-initdb --demo --demo-password PASSWORD \"" + cartella + "\""));
  EXPECT_FALSE(QFile::exists(missing));
}

// What an index may not change: every other object of the file and every row.
QStringList contents(DAL::Connection &c) {
  QStringList out;
  for (DAL::Recordset rs = c.queryNative("SELECT type,name,sql FROM sqlite_master WHERE type<>'index' ORDER BY name");
       !rs.Eof(); rs.MoveNext()) {
    out << rs.Fields(0).toString() + ' ' + rs.Fields(1).toString() + ' ' + rs.Fields(2).toString();
    if (rs.Fields(0).toString() != "table") continue;
    for (DAL::Recordset rows = c.queryNative("SELECT * FROM \"" + rs.Fields(1).toString() + "\" ORDER BY rowid");
         !rows.Eof(); rows.MoveNext())
      for (int i = 0; i < rows.FieldCount(); ++i) out << rows.Fields(i).toString();
  }
  return out;
}

// An office file made before an index joined the schema gets it when the program opens the file.
TEST_F(ConfigTest, OpeningAnOlderOfficeFileAddsTheMissingIndexesAndNothingElse) {
  db.exec("INSERT INTO RAPPORTINI (CLIENTI_ID,PRATICHE_ID,DATA_CREAZIONE) VALUES (1,2,#3/4/2024#)");
  db.exec("INSERT INTO ACTIVITY (TITOLO,EMPLOYEE_ID,SHOWALERT) VALUES ('a',1,True)");
  db.exec("INSERT INTO FATTURE_RAPPORTINI_RT (FATTURA,RAPPORTINO) VALUES (1,1)");
  const QList<Schema::Index> indexes = Schema::schemaIndexes();
  ASSERT_FALSE(indexes.isEmpty());
  for (const Schema::Index &i : indexes) ASSERT_FALSE(db.db().execNative("DROP INDEX " + i.name));
  const QStringList before = contents(db.db());
  DAL::ChiudiConnessione();

  ASSERT_TRUE(CaricaConfigurazione());
  EXPECT_EQ(boxes.count(), 0);
  for (const Schema::Index &i : indexes) {
    SCOPED_TRACE(i.name.toStdString());
    const DAL::Recordset rs =
        db.db().queryNative("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name='" + i.name + "'");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(0).toString().toUpper(), i.table.toUpper());
  }
  EXPECT_EQ(db.db().queryNative("PRAGMA integrity_check").Fields(0).toString(), "ok");
  EXPECT_EQ(contents(db.db()), before);
  EXPECT_EQ(Schema::addMissingIndexes(db.db()), 0);  // the next start finds them all
}

QByteArray utf16(const QString &text, QStringConverter::Encoding order) {
  QStringEncoder encoder(order);
  return (order == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) +
         QByteArray(encoder.encode(text));
}

// Windows editors save "Unicode" text as UTF-16 with its byte-order mark.
TEST_F(ConfigTest, OverrideFileSavedAsUtf16) {
  for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    SCOPED_TRACE(order);
    writeFile("Configurazione.Txt",
              utf16(QString::fromUtf8("Città= Forlì ;\r\nUrl_OrvixNews=http://x;Simbolo=€"), order));
    ASSERT_TRUE(CaricaConfigurazione());
    EXPECT_EQ(Configurazione().text(QString::fromUtf8("Città")), QString::fromUtf8("Forlì"));
    EXPECT_EQ(Configurazione().text("Url_OrvixNews"), "http://x");
    EXPECT_EQ(Configurazione().text("Simbolo"), QString::fromUtf8("€"));
  }
  EXPECT_EQ(boxes.count(), 0);
}

// A folder the program cannot write keeps the engine from opening the file: the operator is told
// that, not that the database cannot be read.
TEST_F(ConfigTest, ReadOnlyFolderAtStartIsNamed) {
  FaultyDisk disk;
  disk.setReadOnlyFolder(db.dir());
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(CaricaConfigurazione());
  ASSERT_EQ(boxes.count(), 1);
  const QString text = boxes.last().text;
  EXPECT_TRUE(text.startsWith("Impossibile aprire il database dello studio")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString("La cartella del database \"%1\" non è scrivibile").arg(db.dir())))
      << text.toStdString();
  EXPECT_FALSE(text.contains("leggere"));
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
}

TEST(TextFile, SingleByteFilesReadInTheWindowsCodePage) {
  // Euro sign, ellipsis, typographic quote, accented letter and pilcrow of a single-byte file.
  EXPECT_EQ(TextFile::decode("Costo \x80 10\x85 \x93x\x94 \xE8 \xB6"),
            QString::fromUtf8("Costo € 10… “x” è ¶"));
  EXPECT_EQ(TextFile::decode("\xEF\xBB\xBFgià ¶"), QString::fromUtf8("già ¶"));  // UTF-8, mark dropped
  EXPECT_EQ(TextFile::decode(utf16(QString::fromUtf8("già ¶"), QStringConverter::Utf16LE)),
            QString::fromUtf8("già ¶"));
  EXPECT_EQ(TextFile::decode(utf16(QString::fromUtf8("già ¶"), QStringConverter::Utf16BE)),
            QString::fromUtf8("già ¶"));
}

}  // namespace
