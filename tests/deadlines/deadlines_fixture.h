#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTableWidget>

#include "dal/clock.h"
#include "deadlines/deadlineswindows.h"
#include "registries/registrieswindows.h"
#include "testoffice.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// Stands in for the time-report window: records ExtNew and keeps the deadline grid disabled
// while a report opened from the pop-up is pending, until SaveRow or CancelEditRow.
class RapportiniStub : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool OpenFromScadenze MEMBER OpenFromScadenze)
 public:
  bool OpenFromScadenze = false;
  struct Chiamata {
    QPointer<QObject> refForm;
    QDateTime data;
    int cliente = 0;
    QDateTime tempoImp;
  };
  QList<Chiamata> chiamate;

  RapportiniStub() { setObjectName(QStringLiteral("Rapportini")); }
  Q_INVOKABLE bool ExtNew(QObject *refForm, const QDateTime &data, int cliente, const QDateTime &tempoImp) {
    chiamate.append({refForm, data, cliente, tempoImp});
    if (OpenFromScadenze) griglia(false);
    return true;
  }
  Q_INVOKABLE void SaveRow() { fine(); }
  Q_INVOKABLE void CancelEditRow() { fine(); }

 private:
  void fine() {
    if (!OpenFromScadenze) return;
    griglia(true);
    OpenFromScadenze = false;
  }
  static void griglia(bool enabled) {
    if (QWidget *w = WindowRegistry::instance().existing(QStringLiteral("Analisi_Scadenze")))
      if (auto *dg = w->findChild<QTableWidget *>(QStringLiteral("DG"))) dg->setEnabled(enabled);
  }
};

// A fresh office database as the working folder, the frame shown with its toolbar, the
// registry and deadline windows registered (with the stand-in for "Rapportini") and an operator
// logged in; the shared state is put back afterwards. Today is fixed: 10 March 2024.
class DeadlinesTest : public TestOffice {
 protected:
  static QDate oggi() { return QDate(2024, 3, 10); }

  void SetUp() override {
    TestOffice::SetUp();
    fixClock(QDateTime(oggi(), QTime(9, 0)));
    supervisore =
        insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO,Supervisore) VALUES ('Rossi','Mario',-1,-1)");
    dipendente =
        insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO,Supervisore) VALUES ('Bianchi','Laura',-1,0)");
    collega = insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO,Supervisore) VALUES ('Verdi','Giulia',-1,0)");
    accedi(supervisore, true);
    registerRegistriesWindows();
    registerDeadlinesWindows();
    WindowRegistry::instance().registerWindow(QStringLiteral("Rapportini"),
                                              [] { return new RapportiniStub; });
    showMain();
  }

  void accedi(qint32 employee, bool isSupervisor) { login(employee, isSupervisor); }

  qint32 cliente(const QString &nome) {
    return insert(
        QStringLiteral(
            "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,STATO) VALUES ('Cliente','%1',-1)")
            .arg(nome));
  }
  qint32 tipo(const QString &descrizione) {
    return insert(QStringLiteral("INSERT INTO TIPI_SCADENZE (DESCRIZIONE) VALUES ('%1')").arg(descrizione));
  }
  // A deadline; stamps as SQL literals ("NULL" when absent).
  qint32 scadenza(qint32 client, qint32 type, const QDate &data, const QString &descrizione,
                  const QString &eseguitaDa = "NULL", const QString &eseguitaIl = "NULL",
                  const QString &verificataDa = "NULL", const QString &verificataIl = "NULL",
                  const QString &responsabile = "NULL") {
    return insert(
        QStringLiteral("INSERT INTO SCADENZE (DATA,TIPO,CLIENTE,RESPONSABILE,DESCRIZIONE,ESEGUITA_DA,"
                       "ESEGUITA_IL,VERIFICATA_DA,VERIFICATA_IL) VALUES ('%1',%2,%3,%4,'%5',%6,%7,%8,%9)")
            .arg(data.toString(Qt::ISODate))
            .arg(type)
            .arg(client)
            .arg(responsabile, descrizione, eseguitaDa, eseguitaIl, verificataDa, verificataIl));
  }
  QVariant colonna(const QString &col, qint32 id) {
    return db.scalar(QStringLiteral("SELECT %1 FROM SCADENZE WHERE SCADENZE_ID=%2").arg(col).arg(id));
  }

  qint32 supervisore = 0, dipendente = 0, collega = 0;
};
