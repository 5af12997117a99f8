/*
 * Checks the archive path rules: which paths count as inside the archive folder, and how a path
 * inside becomes the stored relative form with backslashes. It also checks that a shared file or
 * the manual is handed to the desktop service only when it passes those rules. The fixture builds
 * a temporary tree with links that lead out of the archive, back into it and nowhere, and points
 * DirectoryArchivio at it. FakeDesktop records what would be opened and can be told to fail, and
 * RecordingBoxes captures the error boxes. The last test drives the folder picker through
 * FakeFileDialogs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "admin/selezionedir.h"
#include "archive/api_window_interface.h"
#include "archive/archivio.h"
#include "boxes.h"
#include "seam_fakes.h"
#include "ui/runstate.h"

using namespace DAL;

namespace {

// archivio/ (the archive: top.pdf, Clienti/a.pdf, fuori -> ../fuori, profondo -> ../fuori/profondo,
// dentro -> Clienti), fuori/ (x.pdf, top.pdf, segreto.txt, profondo/), archivio2/y.pdf
class Archive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    QDir d(tmp.path());
    for (const char *dir : {"archivio/Clienti", "fuori/profondo", "archivio2"}) ASSERT_TRUE(d.mkpath(dir));
    for (const char *file : {"archivio/top.pdf", "archivio/Clienti/a.pdf", "fuori/x.pdf", "fuori/top.pdf",
                             "fuori/segreto.txt", "archivio2/y.pdf"})
      touch(file);
    // Two links lead outside, one to a nested folder so that ".." after it still lands outside,
    // and one leads back in. Together they separate a path's text from where the system resolves
    // it.
    ASSERT_TRUE(QFile::link(path("fuori"), path("archivio/fuori")));
    ASSERT_TRUE(QFile::link(path("fuori/profondo"), path("archivio/profondo")));
    ASSERT_TRUE(QFile::link(path("archivio/Clienti"), path("archivio/dentro")));
    // Assigned through the reference DirectoryArchivio returns, which the functions under test
    // read.
    DirectoryArchivio() = archive();
  }

  QString path(const QString &rel) const { return QDir(tmp.path()).filePath(rel); }
  QString archive() const { return path("archivio"); }
  void touch(const QString &rel) {
    QFile f(path(rel));
    // Opening for writing creates the empty file, which is closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  QTemporaryDir tmp;
};

}  // namespace

TEST_F(Archive, OnlyFilesBelowTheArchiveFolderAreInIt) {
  struct Case {
    QString path;
    bool inside;
  } cases[] = {
      {archive(), false},  // the folder itself
      {archive() + "/", false},
      {archive() + "/Clienti/a.pdf", true},
      {archive() + "/top.pdf", true},
      {archive() + "/Clienti/nuovo.pdf", true},  // not there yet, still below
      {path("fuori/x.pdf"), false},
      {path("fuori/top.pdf"), false},  // same name as a file of the archive, still outside
      {archive() + "/../fuori/x.pdf", false},
      {archive() + "/Clienti/../../fuori/x.pdf", false},
      {archive() + "/fuori/x.pdf", false},  // through a link that leads outside
      // ".." after a link climbs from where the link leads, as the system opens the path
      {archive() + "/profondo/../segreto.txt", false},
      {archive() + "/profondo/../profondo/../x.pdf", false},
      {archive() + "/dentro/../top.pdf", true},
      {archive() + "/dentro/a.pdf", true},
      {path("archivio2/y.pdf"), false},  // a folder whose name only begins like the archive's
      {QString(), false},
  };
  // The path is printed on failure so that the failing case can be told apart.
  for (const auto &c : cases) EXPECT_EQ(IsInArchivio(c.path), c.inside) << c.path.toStdString();

  // With no archive folder set, nothing is inside.
  DirectoryArchivio() = QString();
  EXPECT_FALSE(IsInArchivio(archive() + "/top.pdf"));
  // A folder that does not exist contains nothing either.
  DirectoryArchivio() = path("manca");
  EXPECT_FALSE(IsInArchivio(path("manca/top.pdf")));
}

TEST_F(Archive, RelativePathKeepsTheStoredBackslashForm) {
  EXPECT_EQ(PercorsoArchivio(archive() + "/Clienti/a.pdf"), "Clienti\\a.pdf");
  EXPECT_EQ(PercorsoArchivio(archive() + "/top.pdf"), "top.pdf");
  // "." and ".." are resolved before the relative form is taken.
  EXPECT_EQ(PercorsoArchivio(archive() + "/Clienti/./../Clienti/a.pdf"), "Clienti\\a.pdf");
  EXPECT_EQ(PercorsoArchivio(path("fuori/top.pdf")), "");
  EXPECT_EQ(PercorsoArchivio(archive() + "/fuori/x.pdf"), "");
  EXPECT_EQ(PercorsoArchivio(archive() + "/profondo/../segreto.txt"), "");
  // dentro leads back into the archive, so ".." after it lands in the archive itself.
  EXPECT_EQ(PercorsoArchivio(archive() + "/dentro/../top.pdf"), "top.pdf");
  // A link that leads nowhere: where a ".." after it would go is unknown.
  ASSERT_TRUE(QFile::link(path("manca"), path("archivio/rotto")));
  EXPECT_EQ(PercorsoArchivio(archive() + "/rotto/../top.pdf"), "");
  // An archive folder reached through a link gives the same relative paths.
  ASSERT_TRUE(QFile::link(archive(), path("collegamento")));
  DirectoryArchivio() = path("collegamento");
  EXPECT_EQ(PercorsoArchivio(archive() + "/Clienti/a.pdf"), "Clienti\\a.pdf");
  EXPECT_TRUE(IsInArchivio(path("collegamento/top.pdf")));
}

TEST_F(Archive, SharedFileOpensBelowTheArchiveOnly) {
  FakeDesktop desktop;
  RecordingBoxes boxes;
  EXPECT_TRUE(API_WINDOW_INTERFACE::ApriFileCondiviso("Clienti\\a.pdf"));
  ASSERT_EQ(desktop.opened().size(), 1);
  // The URL opened uses the archive's canonical path.
  EXPECT_EQ(desktop.opened()[0], QUrl::fromLocalFile(QDir(archive()).canonicalPath() + "/Clienti/a.pdf"));
  EXPECT_EQ(boxes.count(), 0);

  // Climbing out, links leading out, an empty name, a folder and a missing file all get the same
  // box and open nothing.
  for (const char *refused : {"..\\..\\etc\\passwd", "..\\fuori\\x.pdf", "fuori\\x.pdf",
                              "profondo\\..\\segreto.txt", "", "Clienti", "Clienti\\manca.pdf"}) {
    boxes.answer(Ui::Answer::Ok);
    EXPECT_FALSE(API_WINDOW_INTERFACE::ApriFileCondiviso(QString::fromLatin1(refused))) << refused;
    ASSERT_EQ(boxes.count(), 1) << refused;
    EXPECT_EQ(boxes.last().title, "Errore Apertura File");
    EXPECT_EQ(boxes.last().text, "Errore all'apertura del file,controllarne l'esistenza");
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
    EXPECT_EQ(boxes.last().buttons, Ui::Buttons::Ok);
    boxes.clear();
  }
  EXPECT_EQ(desktop.opened().size(), 1);  // nothing more was opened

  desktop.setResult(false);  // no program for the file's type
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(API_WINDOW_INTERFACE::ApriFileCondiviso("top.pdf"));
  EXPECT_EQ(boxes.last().title, "Errore Apertura File");
  // When the desktop cannot open an existing file, the box names the extension instead of saying
  // the file is missing.
  EXPECT_EQ(boxes.last().text, "Nessun programma è impostato per aprire i file di tipo \".pdf\".")
      << "the file is there: the box says what is missing";
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
}

TEST_F(Archive, ManualOpensOnceOrSaysAReaderIsNeeded) {
  FakeDesktop desktop;
  RecordingBoxes boxes;
  touch("Manuale_Utente_V1_5.pdf");
  // The path is joined with a backslash, yet the file is opened at the slash form, so a backslash
  // is read as a separator here.
  EXPECT_TRUE(API_WINDOW_INTERFACE::ApriGuida(tmp.path() + "\\Manuale_Utente_V1_5.pdf"));
  ASSERT_EQ(desktop.opened().size(), 1);
  EXPECT_EQ(desktop.opened()[0], QUrl::fromLocalFile(path("Manuale_Utente_V1_5.pdf")));

  desktop.setResult(false);
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(API_WINDOW_INTERFACE::ApriGuida(path("Manuale_Utente_V1_5.pdf")));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Errore Acrobat Reader");
  EXPECT_EQ(
      boxes.last().text,
      "Non è stato possibile avviare acrobat reader,per visualizzare la guida è necessario installarlo");
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);

  // No manual at all: the box says which file is missing, and no reader is started.
  desktop.setResult(true);
  boxes.clear();
  boxes.answer(Ui::Answer::Ok);
  // The file's existence is checked before the desktop is asked.
  EXPECT_FALSE(API_WINDOW_INTERFACE::ApriGuida(path("Mancante.pdf")));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Guida in linea");
  EXPECT_EQ(boxes.last().text, "Il manuale utente non è installato: manca il file " + path("Mancante.pdf"));
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
  EXPECT_EQ(desktop.opened().size(), 2);  // the two tries above, none for the missing file
}

TEST_F(Archive, FolderPickerGivesTheChosenFolderAndCancelKeepsTheOldOne) {
  FakeFileDialogs dialogs;
  SelezioneDir sel;
  sel.strPath = archive();
  // The trailing slash of the answer is dropped from strPath.
  dialogs.answer(path("fuori") + "/");
  EXPECT_TRUE(sel.OpenSel());
  EXPECT_EQ(sel.strPath, path("fuori"));
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].kind, FakeFileDialogs::Request::Folder);
  EXPECT_EQ(dialogs.requests()[0].caption, "Seleziona la directory");
  EXPECT_EQ(dialogs.requests()[0].dir, archive());  // starts from the current choice

  // A cancelled dialog returns false and leaves strPath as it was.
  dialogs.cancelNext();
  EXPECT_FALSE(sel.OpenSel());
  EXPECT_EQ(sel.strPath, path("fuori"));

  // The drive is the first two characters of the path.
  EXPECT_EQ(SelezioneDir::GetDrive("X:\\Archivio\\2006"), "X:");
}
