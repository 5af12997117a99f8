#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include "boxes.h"
#include "rapportini_stub.h"
#include "testdb.h"
#include "timereports/timereportswindows.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A fresh office with an operator, two clients and two items; the time-report windows and a
// stand-in "Rapportini" registered. start() shows the frame, which preloads its windows.
class CronometriFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(db.dir());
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
    login(operatore, true);
    registerTimereportsWindows();
    WindowRegistry::instance().registerWindow(QStringLiteral("Rapportini"),
                                              [] { return new RapportiniStub; });
  }
  void TearDown() override {
    WindowRegistry::instance().reset();
    Main::destroyInstance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(oldDir_);
  }

  void login(qint32 employee, bool supervisor) {
    OperatoreCorrente().setItem(QStringLiteral("Employee_Id"), employee);
    OperatoreCorrente().setItem(QStringLiteral("Supervisore"), supervisor);
  }
  void start() {
    main = Main::instance();
    main->show();
  }
  template <typename W>
  W *window(const QString &name) {
    return qobject_cast<W *>(WindowRegistry::instance().existing(name));
  }
  template <typename W>
  W *open(const QString &name) {
    auto *w = qobject_cast<W *>(WindowRegistry::instance().show(name));
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }
  RapportiniStub *rapportini() {
    return qobject_cast<RapportiniStub *>(WindowRegistry::instance().create("Rapportini"));
  }

  void click(const QString &key) { main->Toolbar1_ButtonClick(key); }
  bool on(const QString &key) const { return main->Toolbar1()->isOn(key); }
  QString recordButtons() const {  // "Nuovo", "Modifica", "Salva", "Annulla" as 1 and 0
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla"})
      s += on(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }

  qint32 insert(const QString &sql) {
    db.exec(sql);
    return static_cast<qint32>(db.db().lastInsertId());
  }
  qint64 count(const QString &table, const QString &where = QString()) {
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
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
  qint32 operatore = 0, altro = 0, alfa = 0, beta = 0, consulenza = 0, contabilita = 0;

 private:
  QString oldDir_;
};
