#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "billing/billingwindows.h"
#include "dal/clock.h"
#include "report/presenter.h"
#include "testoffice.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

// Stands for the time-report window: records how the wizard opens it and, as the real one does
// after a save, can write a report and call the wizard back by name.
class RapportiniStub : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int CreatoDaParcellazione MEMBER creatoDaParcellazione)
 public:
  RapportiniStub() { setObjectName(QStringLiteral("Rapportini")); }
  int creatoDaParcellazione = -1;
  struct Call {
    QString name;
    QObject *refForm = nullptr;
    QDateTime data, tempoImp;
    int id = 0;  // client for ExtNew, report for extDetail
  };
  QList<Call> calls;

  Q_INVOKABLE bool ExtNew(QObject *refForm, const QDateTime &data, int cliente, const QDateTime &tempoImp) {
    calls.append({QStringLiteral("ExtNew"), refForm, data, tempoImp, cliente});
    refForm_ = refForm;
    return true;
  }
  Q_INVOKABLE bool extDetail(int id, QObject *refForm) {
    calls.append({QStringLiteral("extDetail"), refForm, {}, {}, id});
    refForm_ = refForm;
    return true;
  }
  QPointer<QObject> refForm_;
};

// A fresh office, "today" fixed, the frame with its toolbar, the billing windows and the stub
// time-report window registered, a supervisor logged in.
class BillingTest : public TestOffice {
 protected:
  static QDate oggi() { return QDate(2024, 6, 14); }

  void SetUp() override {
    TestOffice::SetUp();
    fixClock(QDateTime(oggi(), QTime(10, 30)));
    login(7, true);
    registerBillingWindows();
    WindowRegistry::instance().registerWindow(QStringLiteral("Rapportini"),
                                              [] { return new RapportiniStub; });
    showMain();
    impostazioni(false, 0, false, 0, false, 0);
  }

  // The office's billing settings as a configuration load leaves them.
  void impostazioni(bool applicaCassa, double cassa, bool applicaRa, double ra, bool raCassa,
                    qint32 ivaPerCassa) {
    Configurazione().setItem("Applica_Cassa", applicaCassa);
    Configurazione().setItem("Applica_Ra", applicaRa);
    Configurazione().setItem("Applica_Ra_Cassa", raCassa);
    Configurazione().setItem("Percentuale_Ra", ra);
    Configurazione().setItem("Iva_Per_Cassa", ivaPerCassa == 0 ? QVariant() : QVariant(ivaPerCassa));
    PercentualeCassa() = cassa;
    PercentualeRa() = ra;
  }

  qint32 codiceIva(const QString &codice, double percentuale) {
    return insert(QString("INSERT INTO CODICI_IVA (CODICE,DESCRIZIONE,PERCENTUALE) VALUES ('%1','Iva %1',%2)")
                      .arg(codice)
                      .arg(percentuale));
  }
  // An item: its type, VAT code (0 none) and whether it belongs to the contribution and
  // withholding bases.
  qint32 voce(const QString &tipo, qint32 iva, bool cassa, bool ra, const QString &nome = QString()) {
    return insert(
        QString("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO,CODICE_IVA,IMPONIBILE_CASSA,IMPONIBILE_RA) "
                "VALUES ('%1','%2',%3,%4,%5)")
            .arg(nome.isEmpty() ? tipo : nome, tipo, iva ? QString::number(iva) : "NULL")
            .arg(cassa ? -1 : 0)
            .arg(ra ? -1 : 0));
  }
  // A client with its seat's address only.
  qint32 cliente(const QString &nome, bool escludiIva = false, bool escludiRa = false) {
    return insert(QString("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,INDIRIZZO,CITTA,ESCLUDI_IVA,"
                          "ESCLUDI_RA) VALUES ('Cliente','%1','Via Roma 1','Parma',%2,%3)")
                      .arg(nome)
                      .arg(escludiIva ? -1 : 0)
                      .arg(escludiRa ? -1 : 0));
  }
  qint32 rapportino(qint32 cliente, qint32 voce, double importo, QDate data = QDate(2024, 5, 2),
                    bool daFatturare = true, bool creato = false) {
    return insert(
        QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,CLIENTI_ID,RAPPORTINI_VOCI_ID,IMPORTO_FATTURAZIONE,"
                "DA_FATTURARE,CREATO_DA_PARCELLAZIONE) VALUES ('%1',%2,%3,%4,%5,%6)")
            .arg(data.toString(Qt::ISODate))
            .arg(cliente)
            .arg(voce)
            .arg(importo)
            .arg(daFatturare ? -1 : 0)
            .arg(creato ? -1 : 0));
  }
  // A saved document holding the reports.
  qint32 documento(const QString &tipo, qint64 numero, qint32 cliente, const QList<qint32> &rapportini,
                   QDate data = oggi()) {
    const qint32 id = insert(QString("INSERT INTO FATTURE (NUMERO_DOCUMENTO,DATA_DOCUMENTO,TIPO,CLIENTE) "
                                     "VALUES (%1,'%2','%3',%4)")
                                 .arg(numero)
                                 .arg(data.toString(Qt::ISODate), tipo)
                                 .arg(cliente));
    for (qint32 r : rapportini)
      db.exec(QString("INSERT INTO FATTURE_RAPPORTINI_RT VALUES (%1,%2)").arg(id).arg(r));
    return id;
  }

  QVariant progressivo(const QString &tabella, int anno = oggi().year()) {
    return db.scalar(QString("SELECT PROGRESSIVO FROM %1 WHERE ANNO=%2").arg(tabella).arg(anno));
  }

  Report::RecordingPreviewService previews;  // the printed documents
};
