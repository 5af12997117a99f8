/*
 * Sets up the shared starting state for the stopwatch tests on top of TestOffice. SetUp inserts
 * two employees, two clients and two enabled report items and keeps their ids. It logs in as the
 * first employee and registers the time-report windows, then a RapportiniStub factory under
 * "Rapportini". Tests call start() before touching any window. window<W>() only returns a window
 * the registry already holds, while rapportini() goes through the registry's create().
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include "rapportini_stub.h"
#include "testoffice.h"
#include "timereports/timereportswindows.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A fresh office with an operator, two clients and two items; the time-report windows and a
// stand-in "Rapportini" registered. start() shows the frame, which preloads its windows.
class CronometriFixture : public TestOffice {
 protected:
  void SetUp() override {
    TestOffice::SetUp();
    operatore =
        insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO,COSTO_ORARIO) VALUES ('Rossi','Mario',-1,30)");
    altro = insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO,COSTO_ORARIO) VALUES ('Bianchi','Laura',-1,20)");
    alfa = insert(
        "INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,STATO) VALUES ('Alfa Costruzioni "
        "Srl','Cliente',-1)");
    beta = insert(
        "INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,STATO) VALUES ('Beta Spa','Cliente',-1)");
    consulenza = insert(
        "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO,IMPORTO,ABILITATO) VALUES "
        "('Consulenza','Prestazione',60,-1)");
    contabilita = insert(
        "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO,IMPORTO,ABILITATO) VALUES "
        "('Contabilità','Prestazione',45,-1)");
    // The second argument marks a supervisor login; the administration test later logs in with
    // false and is refused.
    login(operatore, true);
    registerTimereportsWindows();
    // Registered after registerTimereportsWindows, so this factory answers for "Rapportini".
    // CronometriRapportiniTest registers the time-report windows again to bring the real window
    // back.
    WindowRegistry::instance().registerWindow(QStringLiteral("Rapportini"),
                                              [] { return new RapportiniStub; });
  }

  void start() {
    showMain();
  }
  template <typename W>
  W *window(const QString &name) {
    return qobject_cast<W *>(WindowRegistry::instance().existing(name));
  }
  RapportiniStub *rapportini() {
    return qobject_cast<RapportiniStub *>(WindowRegistry::instance().create("Rapportini"));
  }

  qint32 operatore = 0, altro = 0, alfa = 0, beta = 0, consulenza = 0, contabilita = 0;
};
