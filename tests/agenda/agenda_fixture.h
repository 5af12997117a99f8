#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "agenda/agendawindows.h"
#include "dal/clock.h"
#include "testoffice.h"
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
class AgendaTest : public TestOffice {
 protected:
  void SetUp() override {
    TestOffice::SetUp();
    fixClock(QDateTime(QDate(2024, 3, 11), QTime(10, 0)));
    for (const char *cognome : {"Rossi", "Bianchi", "Verdi"})
      employees << insert(QString("INSERT INTO EMPLOYEE (COGNOME,NOME) VALUES ('%1','X')").arg(cognome));
    op = employees[0];
    login(op, supervisor());
    registerAgendaWindows();
    showMain();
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

  // An activity of an employee on a day, with its state, time and duration.
  qint32 activity(const QString &titolo, qint32 employee, const QDate &day,
                  const QString &stato = "Pianificata", const QString &ora = "9:00",
                  const QString &durata = "1:00", const QString &tipo = "Appuntamento") {
    return insert(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,CREATA_DA,DATA_PIANIFICATA,"
                          "ORA_PIANIFICATA,TEMPO_STIMATO) VALUES ('%1','%2','%3',%4,%4,'%5','%6',%7)")
                      .arg(titolo, tipo, stato)
                      .arg(employee)
                      .arg(day.toString(Qt::ISODate), ora, durata.isEmpty() ? "NULL" : "'" + durata + "'"));
  }
  QVariant column(const QString &col, qint32 id) {
    return db.scalar(QString("SELECT %1 FROM ACTIVITY WHERE ACTIVITY_ID=%2").arg(col).arg(id));
  }

  QList<qint32> employees;
  qint32 op = 0;
};
