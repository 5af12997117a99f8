#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "controls/clist.h"
#include "dal/dal.h"
#include "ui/windowregistry.h"

// The time-report window as the stopwatches and the weekly sheet see it: its entries record
// their calls. salvaDaCronometro does what the real window does after a report made from a
// stopwatch is stored.
class RapportiniStub : public QWidget {
  Q_OBJECT
 public:
  struct Nuovo {
    QPointer<QObject> refForm;
    QDateTime data;
    int cliente = 0;
    QDateTime tempoImp;
  };
  QList<int> daCronometro;
  QList<Nuovo> nuovi;
  QList<std::pair<int, QPointer<QObject>>> dettagli;

  RapportiniStub() { setObjectName(QStringLiteral("Rapportini")); }

  Q_INVOKABLE bool NewFromCronometro(int id) {
    daCronometro << id;
    return true;
  }
  Q_INVOKABLE bool ExtNew(QObject *refForm, const QDateTime &data, int cliente, const QDateTime &tempoImp) {
    nuovi << Nuovo{refForm, data, cliente, tempoImp};
    return true;
  }
  Q_INVOKABLE bool extDetail(int id, QObject *refForm) {
    dettagli << std::make_pair(id, QPointer<QObject>(refForm));
    return true;
  }

  void salvaDaCronometro(int id) {
    DAL::ExecuteSQL(QStringLiteral("UPDATE CRONOMETRI SET STATO='Chiuso' Where Id=") + QString::number(id));
    if (QWidget *cronometri = WindowRegistry::instance().existing(QStringLiteral("Cronometri"))) {
      if (auto *list = cronometri->findChild<CList *>(QStringLiteral("CList1"))) list->Refresh();
      if (QWidget *dettaglio = cronometri->findChild<QWidget *>(QStringLiteral("Dettaglio")))
        dettaglio->hide();
    }
  }
};
