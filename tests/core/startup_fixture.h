#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <functional>

#include "dal/dal.h"
#include "seam_fakes.h"
#include "startup/startup.h"
#include "testoffice.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A fresh office database as the working folder, the frame and the windows destroyed afterwards.
// The run state (operator, configuration, reminders, shared values) is put back around every test
// by the test main.
class StartupTest : public TestOffice {
 protected:
  void writeFile(const QString &name, const QByteArray &bytes) {
    QFile f(QDir(db.dir()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Runs `step` once the next modal loop is running (or at the next event processing); the
  // timer dies with the test, so it never fires into another one.
  void whenModal(std::function<void()> step) {
    modalStep_ = std::make_unique<QTimer>();
    modalStep_->setSingleShot(true);
    QObject::connect(modalStep_.get(), &QTimer::timeout, std::move(step));
    modalStep_->start(0);
  }

  static QWidget *topLevel(const QString &objectName) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->objectName() == objectName) return w;
    return nullptr;
  }

  FakeSettingsStore userSettings;  // the frame remembers its geometry there, not in the tester's own

 private:
  std::unique_ptr<QTimer> modalStep_;
};

// A record window of the kind later subsystems build: counts the steps and operations the frame
// and the toolbar run on it.
class RecordWindow : public Ui::Form {
  Q_OBJECT
 public:
  explicit RecordWindow(bool canEdit = false) : canEdit_(canEdit) {}
  int loads = 0, activations = 0, unloads = 0, newRows = 0, saves = 0, restores = 0, cancels = 0;
  bool refuseSave = false;   // SaveRow refuses and sets ErrOnSave
  bool writeOnSave = false;  // SaveRow writes a row in a transaction and lets its failure escape
  bool refuseClose = false;  // queryUnload refuses
  QString state;             // survives hiding, not unloading

  Q_INVOKABLE void NewRow() { ++newRows; }
  Q_INVOKABLE void EditRow() {}
  Q_INVOKABLE void CancelEditRow() { ++cancels; }
  Q_INVOKABLE void SaveRow() {
    ++saves;
    if (refuseSave) Main::ErrOnSave = true;
    if (writeOnSave) {
      DAL::Transaction t;
      DAL::ExecuteSQL(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('salvata')"));
      t.commit();
    }
  }
  Q_INVOKABLE void RestoreButton() { ++restores; }

 protected:
  void loadStep() override { ++loads; }
  void activateStep() override {
    ++activations;
    ShowChildForm(this, canEdit_);
  }
  bool queryUnload() override { return !refuseClose; }
  void unloadStep() override { ++unloads; }

 private:
  bool canEdit_;
};

// A list-only window: offers none of the record operations.
class ListWindow : public Ui::Form {
  Q_OBJECT
 public:
  int loads = 0;
  int shownRecord = -1, shownKind = -1;
  Q_INVOKABLE void MostraAllegati(int id, int kind) {
    shownRecord = id;
    shownKind = kind;
  }

 protected:
  void loadStep() override { ++loads; }
};

// A window of another subsystem that the frame's commands set up: records the operations they
// call, with the window's visibility and public properties at the moment of the call.
class CommandWindow : public Ui::Form {
  Q_OBJECT
 public:
  QStringList calls;
  Q_INVOKABLE void Restore_Object_Position() { record(QStringLiteral("Restore_Object_Position")); }
  Q_INVOKABLE void Emetti_Fattura() { record(QStringLiteral("Emetti_Fattura")); }
  Q_INVOKABLE void LoadPage(const QString &page, bool show) {
    record(QStringLiteral("LoadPage(%1,%2)").arg(page, show ? "true" : "false"));
  }

 private:
  void record(const QString &operation) {
    QStringList s{operation, isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")};
    for (const QByteArray &p : dynamicPropertyNames()) {
      const QVariant v = property(p);
      s << QString::fromLatin1(p) + QLatin1Char('=') +
               (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate) : v.toString());
    }
    calls << s.join(QLatin1Char(' '));
  }
};
