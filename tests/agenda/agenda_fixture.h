#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "agenda/agendawindows.h"
#include "boxes.h"
#include "dal/clock.h"
#include "testdb.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A window of a later library, standing in under its name: it records the properties it had when
// shown and how often it was shown, and closes itself at once, as a modal picker the user closes.
class StubWindow : public QWidget {
 public:
  int shown = 0;
  QVariantMap seen;  // properties read when shown
  QStringList watched;

 protected:
  void showEvent(QShowEvent *) override {
    ++shown;
    for (const QString &p : watched) seen.insert(p, property(p.toUtf8().constData()));
    QTimer::singleShot(0, this, [this] { hide(); });
  }
};

// A fresh office with three employees (the operator first), the frame shown with its toolbar and
// the agenda's windows registered; today is Monday 11 March 2024, 10:00.
class AgendaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(db.dir());
    Clock::setOverride([] { return QDateTime(QDate(2024, 3, 11), QTime(10, 0)); });
    for (const char *cognome : {"Rossi", "Bianchi", "Verdi"})
      employees << insert(QString("INSERT INTO EMPLOYEE (COGNOME,NOME) VALUES ('%1','X')").arg(cognome));
    op = employees[0];
    OperatoreCorrente().setItem("Employee_Id", op);
    OperatoreCorrente().setItem("Supervisore", supervisor());
    registerAgendaWindows();
    main = Main::instance();
    main->show();
  }
  void TearDown() override {
    WindowRegistry::instance().reset();
    Main::destroyInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(oldDir_);
  }
  virtual bool supervisor() const { return true; }

  template <typename W>
  W *openFromMenu(const QString &entry, const QString &window) {
    QAction *a = main->menuItem(entry);
    EXPECT_TRUE(a && a->isEnabled()) << entry.toStdString();
    if (a) a->trigger();
    auto *w = qobject_cast<W *>(WindowRegistry::instance().existing(window));
    EXPECT_TRUE(w && w->isVisible()) << window.toStdString();
    return w;
  }

  // Registers a stand-in of its own kind under that name, watching those properties.
  StubWindow *stub(const QString &name, const QStringList &watched) {
    WindowRegistry::instance().registerWindow(
        name,
        [watched] {
          auto *w = new StubWindow;
          w->watched = watched;
          return w;
        },
        WindowRegistry::Kind::TopLevel);
    return static_cast<StubWindow *>(WindowRegistry::instance().create(name));
  }

  void click(const QString &key) { main->Toolbar1_ButtonClick(key); }
  bool on(const QString &key) const { return main->Toolbar1()->isOn(key); }
  // "Nuovo", "Modifica", "Salva", "Annulla" as 1 (on) and 0 (off).
  QString recordButtons() const {
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla"})
      s += on(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }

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
  // An activity of an employee on a day, with its state, time and duration.
  qint32 activity(const QString &titolo, qint32 employee, const QDate &day,
                  const QString &stato = "Pianificata", const QString &ora = "9:00",
                  const QString &durata = "1:00", const QString &tipo = "Appuntamento") {
    return insert(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,CREATA_DA,DATA_PIANIFICATA,"
                          "ORA_PIANIFICATA,TEMPO_STIMATO) VALUES ('%1','%2','%3',%4,%4,'%5','%6','%7')")
                      .arg(titolo, tipo, stato)
                      .arg(employee)
                      .arg(day.toString(Qt::ISODate), ora, durata));
  }
  QVariant column(const QString &col, qint32 id) {
    return db.scalar(QString("SELECT %1 FROM ACTIVITY WHERE ACTIVITY_ID=%2").arg(col).arg(id));
  }

  // Expects one box with that text, title and icon, and forgets the boxes shown.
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
  QList<qint32> employees;
  qint32 op = 0;

 private:
  QString oldDir_;
};
