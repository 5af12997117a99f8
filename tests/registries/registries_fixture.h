#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>

#include "boxes.h"
#include "controls/clist.h"
#include "forms/registryeditor.h"
#include "registries/registrieswindows.h"
#include "testdb.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A fresh office database as the working folder, the frame shown with its toolbar, the registry
// windows registered and a supervisor logged in; the shared state is put back afterwards.
class RegistriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(db.dir());
    OperatoreCorrente().setItem(QStringLiteral("Supervisore"), true);
    registerRegistriesWindows();
    main = Main::instance();
    main->show();
  }
  void TearDown() override {
    WindowRegistry::instance().reset();
    Main::destroyInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(oldDir_);
  }

  // Opens a window as its menu entry does and makes it the frame's active child.
  template <typename W>
  W *open(const QString &name) {
    auto *w = qobject_cast<W *>(WindowRegistry::instance().show(name));
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }

  // The user's click on a toolbar button.
  void click(const QString &key) { main->Toolbar1_ButtonClick(key); }
  bool on(const QString &key) const { return main->Toolbar1()->isOn(key); }
  // "Nuovo", "Modifica", "Salva", "Annulla" as 1 (on) and 0 (off).
  QString recordButtons() const {
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla"})
      s += on(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }

  // The user moves the focus from one control to another of the same window (Tab, a click),
  // the frame being the active window as it is on screen.
  void moveFocus(QWidget *from, QWidget *to) {
    QApplication::setActiveWindow(main);
    from->setFocus(Qt::MouseFocusReason);
    to->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }

  // The user's click on the list row of that record.
  static void clickRow(RegistryEditor *w, qint32 id) { w->CList1->setRecordID(id); }

  qint64 count(const QString &table, const QString &where = QString()) {
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
  }
  qint32 insert(const QString &sql) {
    db.exec(sql);
    return static_cast<qint32>(db.db().lastInsertId());
  }

  // The next message box is expected: it is answered Ok.
  void boxExpected() { boxes.answer(Ui::Answer::Ok); }
  // Expects one critical box with that text and title, and forgets the boxes shown.
  void expectBox(const QString &text, const QString &title, Ui::Icon icon = Ui::Icon::Critical) {
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, text);
    EXPECT_EQ(boxes.last().title, title);
    EXPECT_EQ(boxes.last().icon, icon);
    boxes.clear();
  }

  TestDb db;
  RecordingBoxes boxes;
  Main *main = nullptr;

 private:
  QString oldDir_;
};
