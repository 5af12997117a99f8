#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTableWidget>

#include "controls/clist.h"
#include "dal/clock.h"
#include "dal/literals.h"
#include "testoffice.h"
#include "timereports/timereportswindows.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// Stand-ins for the windows of other libraries that open the time reports, with the operations
// those windows offer by name.
class Caller : public QWidget {
  Q_OBJECT
 public:
  int agendaRefresh = 0;
  Q_INVOKABLE void Agenda_Refresh() { ++agendaRefresh; }
};
class WeekSheet : public QWidget {
  Q_OBJECT
 public:
  int refreshWeek = 0;
  Q_INVOKABLE void RefreshWeek() { ++refreshWeek; }
};
class Wizard : public QWidget {
  Q_OBJECT
 public:
  Wizard() { setObjectName(QStringLiteral("Wizard_Parcellazione")); }
  int refreshList = 0;
  Q_INVOKABLE void Refresh_LstRapportini() { ++refreshList; }
};

// A fresh office with two operators, the supervisor Rossi (hourly cost 30, division 1) and
// Bianchi (20, division 2), a few clients and one item of each tariff; the frame is shown and
// the time-report windows are registered. Log in with `as` before opening a window.
class TimereportsTest : public TestOffice {
 protected:
  void SetUp() override {
    TestOffice::SetUp();
    rossi = insert(
        "INSERT INTO EMPLOYEE (COGNOME,NOME,COSTO_ORARIO,Supervisore,DIVISION_ID) "
        "VALUES ('Rossi','Mario',30,-1,1)");
    bianchi = insert(
        "INSERT INTO EMPLOYEE (COGNOME,NOME,COSTO_ORARIO,Supervisore,DIVISION_ID) "
        "VALUES ('Bianchi','Laura',20,0,2)");
    alfa = insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Alfa Srl','Cliente')");
    beta = insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Beta Spa','Cliente')");
    oraria = voce("Consulenza", "NULL", 60);
    fissa = voce("Dichiarazione", "'FISSA'", 100);
    quantita = voce("Spese postali", "'QTA X IMPORTO'", 2.5);
    // Registered after the frame has loaded: the test logs its operator in before a window loads.
    showMain();
    registerTimereportsWindows();
    main->refreshCommands();
  }

  // The operator at the keyboard, as the login leaves it.
  void as(qint32 employee) {
    Dictionary &op = OperatoreCorrente();
    op.setItem("Employee_Id", employee);
    op.setItem("Supervisore", employee == rossi);
    op.setItem("Costo_Orario", employee == rossi ? "30" : "20");
    op.setItem("Division_Id", employee == rossi ? "1" : "2");
  }

  qint32 voce(const QString &descrizione, const QString &tariffa, double importo) {
    return insert(QString("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO_TARIFFA,IMPORTO,TIPO) "
                          "VALUES ('%1',%2,%3,'Prestazione')")
                      .arg(descrizione, tariffa)
                      .arg(importo));
  }
  // A stored report of 01:00 on Alfa, priced 60 and costed 30, not validated.
  qint32 report(qint32 employee, int daysFromToday = 0, const QString &verificatoDa = "NULL") {
    return insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,DIVISION_ID,CLIENTI_ID,"
                          "RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,"
                          "NOTE_ESTESE,VERIFICATO_DA) VALUES (%1,%2,%3,%4,%5,'01:00',30,60,-1,'Nota',%6)")
                      .arg(DAL::SqlDate(Clock::today().addDays(daysFromToday)))
                      .arg(employee)
                      .arg(employee == rossi ? 1 : 2)
                      .arg(alfa)
                      .arg(oraria)
                      .arg(verificatoDa));
  }

  static QList<qint32> listed(CList *list) {
    QList<qint32> ids;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) ids << item.Id();
    return ids;
  }

  QVariant column(const QString &col, qint32 id) {
    return db.scalar(QString("SELECT %1 FROM RAPPORTINI WHERE RAPPORTINI_ID=%2").arg(col).arg(id));
  }

  // Expects the boxes shown since the last check, as (title, text) pairs, and forgets them.
  void expectBoxes(const std::vector<std::pair<QString, QString>> &expected) {
    ASSERT_EQ(boxes.count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(boxes.shown()[i].title, expected[i].first);
      EXPECT_EQ(boxes.shown()[i].text, expected[i].second);
    }
    boxes.clear();
  }

  qint32 rossi = 0, bianchi = 0, alfa = 0, beta = 0, oraria = 0, fissa = 0, quantita = 0;
};
