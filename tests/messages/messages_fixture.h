#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <QTreeWidget>

#include "dal/clock.h"
#include "messages/messageswindows.h"
#include "messages/postadestinatari.h"
#include "testoffice.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A fresh office with four employees, the frame shown with its toolbar, the message windows
// registered and Rossi logged in; the shared state is put back afterwards.
class MessagesTest : public TestOffice {
 protected:
  void SetUp() override {
    TestOffice::SetUp();
    rossi = employee("Rossi");
    bianchi = employee("Bianchi");
    verdi = employee("Verdi");
    rossetti = employee("Rossetti");
    login(rossi);
    registerMessagesWindows();
    showMain();
  }

  qint32 employee(const QString &cognome) {
    return insert(
        QStringLiteral("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO) VALUES ('%1','N. %1',-1)").arg(cognome));
  }
  // Another operator logs in: the message windows open anew for them.
  void login(qint32 id) {
    OperatoreCorrente().setItem(QStringLiteral("Employee_Id"), id);
    OperatoreCorrente().setItem(
        QStringLiteral("Cognome"),
        db.scalar(QStringLiteral("SELECT COGNOME FROM EMPLOYEE WHERE EMPLOYEE_ID=%1").arg(id)));
    for (const char *w : {"invioPosta", "Posta_Ricevuta"})
      WindowRegistry::instance().unload(QString::fromLatin1(w));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A message as the program writes it: its recipients unread and alerting.
  qint32 message(qint32 from, const QString &oggetto, const QString &testo, const QList<qint32> &to,
                 const QDate &pub = Clock::today(), bool notifica = false) {
    QStringList cognomi;
    for (qint32 id : to)
      cognomi << db.scalar(QStringLiteral("SELECT COGNOME FROM EMPLOYEE WHERE EMPLOYEE_ID=%1").arg(id))
                     .toString();
    const qint32 id = insert(QStringLiteral("INSERT INTO NEWS (OGGETTO,TESTO,MITTENTE,DESTINATARI,DATA_PUB,"
                                            "NOTIFICA_LETTURA) VALUES ('%1','%2',%3,'%4','%5',%6)")
                                 .arg(oggetto, testo)
                                 .arg(from)
                                 .arg(cognomi.join(';'), pub.toString(Qt::ISODate))
                                 .arg(notifica ? -1 : 0));
    for (qint32 e : to)
      db.exec(
          QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID) VALUES (%1,%2)").arg(id).arg(e));
    return id;
  }


  // Answers the next opening of the recipient picker: notes the surnames it shows ticked, then
  // ticks exactly `tick` and presses "Ok", or "Annulla" when ok is false.
  void onPicker(const QStringList &tick, bool ok = true, QStringList *shownTicked = nullptr) {
    QTimer::singleShot(0, [tick, ok, shownTicked] {
      auto *p = qobject_cast<Posta_Destinatari *>(WindowRegistry::instance().existing("Posta_Destinatari"));
      if (!p || !p->isVisible()) {
        ADD_FAILURE() << "the recipient picker is not shown";
        return;
      }
      if (shownTicked) shownTicked->clear();
      for (int i = 0; i < p->Lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = p->Lista->topLevelItem(i);
        if (shownTicked && item->checkState(0) == Qt::Checked) *shownTicked << item->text(0);
        item->setCheckState(0, tick.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
      }
      (ok ? p->Command1 : p->Command2)->click();
    });
  }

  // The recipients of a message as "surname:read:alerting", by surname.
  QStringList recipients(qint32 news) {
    QStringList out;
    DAL::Recordset rs = db.db().query(
        QStringLiteral(
            "SELECT E.COGNOME,RT.LETTO,RT.SHOWALERT FROM NEWS_EMPLOYEE_RT RT INNER JOIN EMPLOYEE E "
            "ON E.EMPLOYEE_ID=RT.EMPLOYEE_ID WHERE RT.NEWS_ID=%1 ORDER BY E.COGNOME")
            .arg(news));
    for (; !rs.Eof(); rs.MoveNext())
      out << QStringLiteral("%1:%2:%3")
                 .arg(rs.Fields(0).toString())
                 .arg(rs.Fields(1).toBool() ? "letto" : "nuovo")
                 .arg(rs.Fields(2).toBool() ? "avviso" : "-");
    return out;
  }
  // A write of that kind on that table fails until unblock().
  void block(const char *what, const char *table) {
    db.refuseWrites(QString::fromLatin1(what), QString::fromLatin1(table), QStringLiteral("scrittura bloccata"));
  }
  void unblock() { db.allowWrites(); }
  // Expects one box with that text (or its beginning) and title, and forgets the boxes shown.
  void expectBox(const QString &text, const QString &title, Ui::Icon icon = Ui::Icon::Critical) {
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(text)) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().title, title);
    EXPECT_EQ(boxes.last().icon, icon);
    boxes.clear();
  }
  // The data layer's box of a refused statement.
  void expectQueryError() {
    expectBox(QStringLiteral("Errore nell'esecuzione della query : "), Ui::applicationTitle(),
              Ui::Icon::None);
  }

  qint32 rossi = 0, bianchi = 0, verdi = 0, rossetti = 0;
};
