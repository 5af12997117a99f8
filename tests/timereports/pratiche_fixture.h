/*
 * Shared setup for the case tests: PraticheTest builds the office, fixes the clock at kOggi and
 * logs an operator in, and offers helpers that insert clients, cases and activities with plain SQL
 * and read the cases window's tree. StubAttivita and StubRapportini are registered by name in
 * place of the activity and time-report windows and record each ExtNew and extDetail call with its
 * opener. Their ExtNew resets Pratiche_Id and Clienti_Id to 0, so the values a test reads
 * afterwards are those the caller set after the call.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QTreeWidget>

#include "controls/help.h"
#include "dal/clock.h"
#include "testoffice.h"
#include "timereports/pratiche.h"
#include "timereports/timereportswindows.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// Stands in for the activity window: records what the cases ask of it.
class StubAttivita : public Ui::Form {
  Q_OBJECT
 public:
  // The two help fields carry the object names Pratiche_Id and Clienti_Id, which tests read back
  // after a call.
  StubAttivita() {
    setObjectName("Attivita");
    Pratiche_Id = new help(this);
    Pratiche_Id->setObjectName("Pratiche_Id");
    Clienti_Id = new help(this);
    Clienti_Id->setObjectName("Clienti_Id");
  }
  help *Pratiche_Id, *Clienti_Id;
  QStringList calls;
  QObject *caller = nullptr;

  // Logs date, time and employee as one line, such as ExtNew 2026-05-20 00:00 1899-12-30 00:00 0,
  // and keeps the opener so a test can call it back.
  Q_INVOKABLE bool ExtNew(const QDateTime &data, const QDateTime &ora, QObject *chiamante, int employeeId) {
    calls << QString("ExtNew %1 %2 %3")
                 .arg(data.toString("yyyy-MM-dd HH:mm"), ora.toString("yyyy-MM-dd HH:mm"))
                 .arg(employeeId);
    caller = chiamante;
    Pratiche_Id->SetValue(0, true);
    Clienti_Id->SetValue(0, true);
    return true;
  }
  Q_INVOKABLE bool extDetail(int id, QObject *chiamante) {
    calls << QString("extDetail %1").arg(id);
    caller = chiamante;
    return true;
  }

 protected:
  // The tables are bound when the form loads, not in the constructor.
  void loadStep() override {
    Pratiche_Id->setTabella("Pratiche");
    Clienti_Id->setTabella("Clienti");
  }
};

// Stands in for the time-report window, with the names the cases use.
class StubRapportini : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(bool OpenFromScadenze MEMBER OpenFromScadenze)
 public:
  StubRapportini() {
    setObjectName("Rapportini");
    Pratiche_Id = new help(this);
    Pratiche_Id->setObjectName("Pratiche_Id");
    Clienti_Id = new help(this);
    Clienti_Id->setObjectName("Clienti_Id");
  }
  // Starts true, so a call logged with - shows the caller cleared the flag through its property
  // before ExtNew.
  bool OpenFromScadenze = true;
  help *Pratiche_Id, *Clienti_Id;
  QStringList calls;
  QObject *caller = nullptr;

  // Logs date, client, time and the flag, such as ExtNew 1900-01-01 0 1899-12-30 00:00 -, and
  // keeps the opener.
  Q_INVOKABLE bool ExtNew(QObject *refForm, const QDateTime &data, int cliente, const QDateTime &tempoImp) {
    calls << QString("ExtNew %1 %2 %3 %4")
                 .arg(data.toString("yyyy-MM-dd"))
                 .arg(cliente)
                 .arg(tempoImp.toString("yyyy-MM-dd HH:mm"))
                 .arg(OpenFromScadenze ? "scadenze" : "-");
    caller = refForm;
    Pratiche_Id->SetValue(0, true);
    Clienti_Id->SetValue(0, true);
    return true;
  }
  Q_INVOKABLE bool extDetail(int id, QObject *refForm) {
    calls << QString("extDetail %1").arg(id);
    caller = refForm;
    return true;
  }

 protected:
  void loadStep() override {
    Pratiche_Id->setTabella("Pratiche");
    Clienti_Id->setTabella("Clienti");
  }
};

// A fresh office as the working folder on 20 May 2026, the case windows registered and a
// supervisor logged in; the frame starts at the first opening; the shared state is put back afterwards.
class PraticheTest : public TestOffice {
 protected:
  static inline const QDate kOggi{2026, 5, 20};

  void SetUp() override {
    TestOffice::SetUp();
    // The clock is fixed at 10:00 on kOggi, so today in the windows and in the SQL checks agree.
    fixClock(QDateTime(kOggi, QTime(10, 0)));
    // An active employee with an hourly cost of 40; it becomes the RESPONSABILE of every case and
    // the EMPLOYEE_ID of every activity the helpers insert.
    operatore =
        insert("INSERT INTO EMPLOYEE (COGNOME, NOME, STATO, COSTO_ORARIO) VALUES ('Rossi', 'Mario', -1, 40)");
    login(operatore, true);
    // The case windows are registered after the login and before avvia starts the frame.
    registerTimereportsWindows();
  }

  qint32 cliente(const QString &nome) {
    // Apostrophes are doubled so names like O'Neil fit inside the quoted SQL literal.
    return insert(
        QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE, TIPO_ANAGRAFICA, STATO) VALUES ('%1', 'Cliente', -1)")
            .arg(QString(nome).replace("'", "''")));
  }
  // A case: id (0: the next one), title, client (0: none), opening and due dates, state, value.
  qint32 pratica(qint32 id, const QString &nome, qint32 clienteId, const QDate &apertura,
                 const QDate &scadenza, const QString &stato, double valore = 0) {
    // %1 to %7 are filled by the first multi-argument arg, %8 by the value and %9 by the operator;
    // with id 0 the PRATICHE_ID column is left out and the table assigns the next id.
    return insert(QString("INSERT INTO PRATICHE (%1NOME, CLIENTI_ID, DATA_APERTURA, DATA_SCADENZA, STATO, "
                          "VALORE_PREVENTIVATO, RESPONSABILE) VALUES (%2'%3', %4, %5, %6, '%7', %8, %9)")
                      .arg(id ? "PRATICHE_ID, " : "", id ? QString::number(id) + ", " : "",
                           QString(nome).replace("'", "''"), clienteId ? QString::number(clienteId) : "NULL",
                           data(apertura), data(scadenza), stato)
                      .arg(valore)
                      .arg(operatore));
  }
  // Activities are appointments of the operator, 01:30 estimated, with the notice on and 15 as
  // lead time; empty dates become NULL.
  qint32 attivita(qint32 praticaId, const QString &titolo, const QString &stato,
                  const QDate &pianificata = {}, const QDate &scadenza = {}) {
    return insert(
        QString("INSERT INTO ACTIVITY (TITOLO, TIPO, STATO, PRATICHE_ID, EMPLOYEE_ID, DATA_PIANIFICATA, "
                "DATA_SCADENZA, TEMPO_STIMATO, AVVISO, TEMPO_ANTICIPO) VALUES ('%1', 'Appuntamento', "
                "'%2', %3, %4, %5, %6, '01:30:00', -1, 15)")
            .arg(titolo, stato)
            .arg(praticaId)
            .arg(operatore)
            .arg(data(pianificata), data(scadenza)));
  }
  // An invalid date, such as a default QDate, becomes NULL; a valid one a quoted ISO date.
  static QString data(const QDate &d) { return d.isValid() ? "'" + d.toString(Qt::ISODate) + "'" : "NULL"; }
  qint64 count(const QString &table, const QString &where = QString()) {
    return db.scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where))
        .toLongLong();
  }

  // The frame, shown as at login: it loads the cases window with the rows the test made.
  void avvia() {
    // The frame is shown once; later calls reuse it.
    if (main) return;
    showMain();
  }
  Pratiche *apri() {
    avvia();
    // The window is loaded if needed and brought up; a failed cast is reported but still returned
    // as null.
    auto *w = qobject_cast<Pratiche *>(WindowRegistry::instance().show("Pratiche"));
    EXPECT_TRUE(w);
    return w;
  }
  static QStringList nodi(const Pratiche *w) {
    QStringList out;
    // Only top-level items are read, each node's column 0 text being the case as id:title(client).
    for (int i = 0; i < w->trPratiche->topLevelItemCount(); ++i)
      out << w->trPratiche->topLevelItem(i)->text(0);
    return out;
  }
  static void seleziona(Pratiche *w, qint32 id) {
    // Matches the case id kept in Qt::UserRole; with no match the current item is left as it was.
    for (int i = 0; i < w->trPratiche->topLevelItemCount(); ++i)
      if (w->trPratiche->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id)
        w->trPratiche->setCurrentItem(w->trPratiche->topLevelItem(i));
  }

  qint32 operatore = 0;
};
