#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QTableView>

#include "analyses/desktop.h"
#include "analyses/desktopclienti.h"
#include "controls/clist.h"
#include "dal/clock.h"
#include "dal/literals.h"
#include "messages/messageswindows.h"
#include "seam_fakes.h"
#include "testoffice.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// Stands in for a window the desktops open by name: records each extDetail with its opener.
class DesktopOpenedStub : public QWidget {
  Q_OBJECT
 public:
  struct Call {
    int id = 0;
    QPointer<QObject> opener;
    bool withOpener = false;
  };
  QList<Call> calls;
  Q_INVOKABLE bool extDetail(int id) {
    calls.append({id, nullptr, false});
    return true;
  }
  Q_INVOKABLE bool extDetail(int id, QObject *opener) {
    calls.append({id, opener, true});
    return true;
  }
};

// A fresh office as the working folder, the frame with its toolbar, the two desktops, the
// received-mail window and stand-ins for the client, activity, call and time-report windows;
// web views recorded. The operator is Rossi Mario; today is 10 March 2024. start() logs in.
class DesktopTest : public TestOffice {
 protected:
  static QDate oggi() { return QDate(2024, 3, 10); }

  void SetUp() override {
    TestOffice::SetUp();
    fixClock(QDateTime(oggi(), QTime(9, 0)));
    rossi = insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO) VALUES ('Rossi','Mario',-1)");
    bianchi = insert("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO) VALUES ('Bianchi','Laura',-1)");
    alfa = cliente("Alfa Srl");
    beta = cliente("Beta Spa");
    OperatoreCorrente().setItem(QStringLiteral("Employee_Id"), rossi);
    OperatoreCorrente().setItem(QStringLiteral("Cognome"), QStringLiteral("Rossi"));
    OperatoreCorrente().setItem(QStringLiteral("Nome"), QStringLiteral("Mario"));
    registerDesktopWindows();
    registerMessagesWindows();
    for (const char *name : {"Clienti", "Attivita", "Attivita_call_center", "Rapportini"})
      WindowRegistry::instance().registerWindow(QString::fromUtf8(name),
                                                [] { return new DesktopOpenedStub; });
  }

  // The frame shown after a login: it brings up the operator's desktop.
  VirtualDesktop *start() {
    showMain();
    QApplication::setActiveWindow(main);
    return qobject_cast<VirtualDesktop *>(
        WindowRegistry::instance().existing(QStringLiteral("VirtualDesktop")));
  }
  DesktopOpenedStub *stub(const QString &name) {
    return qobject_cast<DesktopOpenedStub *>(WindowRegistry::instance().existing(name));
  }

  // "Nuovo", "Modifica", "Salva", "Annulla", "Cerca" as 1 (on) and 0 (off).
  QString recordButtons() const {
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca"})
      s += main->Toolbar1()->isOn(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }

  // A user's click and double click on the row of a record.
  static void click(CList *list, qint32 id) {
    list->ListView()->setFocus();
    list->setSelIndex(list->IndexOf(id));
    list->Click();
  }
  // A double click's first press is a click.
  static void doubleClick(CList *list, qint32 id) {
    click(list, id);
    list->DoubleClick();
  }
  static QList<qint32> ids(const CList *list) {
    QList<qint32> out;
    for (const CListItem &item : list->Items())
      if (!item.Tag().isEmpty()) out << item.Id();
    return out;
  }
  static QColor color(const CList *list, qint32 id) {
    const int row = list->IndexOf(id) - 1;
    return list->ListView()->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
  }

  qint32 cliente(const QString &nome) {
    return insert(QStringLiteral("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,STATO) VALUES "
                                 "('Cliente',%1,-1)")
                      .arg(DAL::SqlString(nome)));
  }
  // An activity or call (tipo 'Telefonata'); state and due date as SQL literals.
  qint32 attivita(qint32 employee, const QString &tipo, const QString &stato, const QDate &pianificata,
                  const QString &scadenza = "NULL", qint32 clienteId = 0, const QString &titolo = "Lavoro") {
    return insert(QStringLiteral("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,"
                                 "DATA_SCADENZA,CLIENTI_ID) VALUES ('%1','%2',%3,%4,%5,%6,%7)")
                      .arg(titolo, tipo, stato)
                      .arg(employee)
                      .arg(DAL::SqlDate(pianificata), scadenza)
                      .arg(clienteId ? QString::number(clienteId) : QStringLiteral("NULL")));
  }
  QVariant scalar(const QString &sql) { return db.scalar(sql); }

  FakeWebViews views;
  qint32 rossi = 0, bianchi = 0, alfa = 0, beta = 0;
};
