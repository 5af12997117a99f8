/*
 * Builds a shared test office for the analysis windows, with helpers to add time reports and to
 * read printed pages. SetUp adds two divisions and one employee in each. It adds three clients,
 * keeping no id for the last, and two service items, then registers the analysis windows. The ids
 * go into the fields below for tests to use. The recorded prints are reset before each test and
 * again after the office is torn down, so no print carries from one test into the next. The static
 * readers walk every placed item on every page of a PageModel.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/analyseswindows.h"
#include "analyses/reports.h"
#include "analyses/selettori.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/literals.h"
#include "report/report.h"
#include "testoffice.h"
#include "ui/windowregistry.h"

// An office with two employees in divisions 1 and 2, two clients (and one without reports),
// two service items; the print windows registered and every print recorded.
class AnalysesTest : public TestOffice {
 protected:
  void SetUp() override {
    TestOffice::SetUp();
    Analyses::resetStampe();
    contabilita = insert("INSERT INTO DIVISION (DESCRIZIONE) VALUES ('Contabilita')");
    paghe = insert("INSERT INTO DIVISION (DESCRIZIONE) VALUES ('Paghe')");
    rossi =
        insert("INSERT INTO EMPLOYEE (COGNOME,NOME,COSTO_ORARIO,DIVISION_ID) VALUES ('Rossi','Mario',30," +
               QString::number(contabilita) + ")");
    bianchi =
        insert("INSERT INTO EMPLOYEE (COGNOME,NOME,COSTO_ORARIO,DIVISION_ID) VALUES ('Bianchi','Laura',20," +
               QString::number(paghe) + ")");
    alfa = insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Alfa Srl','Cliente')");
    beta = insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Beta Spa','Cliente')");
    // Gamma's id is not kept: it is the client that never gets a report.
    insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Gamma Sas','Cliente')");
    consulenza = insert(
        "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,IMPORTO,TIPO) VALUES ('Consulenza',60,'Prestazione')");
    bilancio =
        insert("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,IMPORTO,TIPO) VALUES ('Bilancio',80,'Prestazione')");
    // Registered last, after every row exists.
    registerAnalysesWindows();
  }
  void TearDown() override {
    TestOffice::TearDown();
    Analyses::resetStampe();
  }

  // A time report of cost `importo`; the division is the employee's.
  qint32 report(qint32 employee, qint32 cliente, const QDate &day, double importo, bool daFatturare = true,
                qint32 voce = 0, const QString &pratica = "NULL") {
    // Any employee other than Rossi is filed under Paghe, a voce of 0 means Consulenza, and
    // pratica is pasted unquoted as SQL, so its default writes NULL. The billed amount is always
    // 60 and the time one hour, whatever importo is. For example, report(bianchi, alfa, d, 40,
    // false) writes IMPORTO 40 and DA_FATTURARE 0 in division Paghe.
    return insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,DIVISION_ID,CLIENTI_ID,"
                          "RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,"
                          "NOTE_ESTESE,PRATICHE_ID) VALUES (%1,%2,%3,%4,%5,'01:00',%6,60,%7,'Nota',%8)")
                      .arg(DAL::SqlDate(day))
                      .arg(employee)
                      .arg(employee == rossi ? contabilita : paghe)
                      .arg(cliente)
                      .arg(voce ? voce : consulenza)
                      .arg(importo)
                      .arg(daFatturare ? -1 : 0)
                      .arg(pratica));
  }

  static void period(DTPicker *picker, const QDate &d) {
    // The picker is ticked before its date is set.
    picker->setChecked(true);
    picker->setValue(d);
  }

  // The texts one section printed, per group (all groups with group -1), over every page.
  static QStringList texts(const Report::PageModel &m, const QString &section, int group = -1) {
    QStringList out;
    for (const Report::Page &p : m.pages)
      for (const Report::PlacedItem &it : p.items)
        if (it.kind == Report::PlacedItem::Kind::Text && it.section == section &&
            (group < 0 || it.group == group))
          out << it.text;
    return out;
  }
  static int groups(const Report::PageModel &m) {
    // The highest group index plus one: items in groups 0 and 2 give 3, and a model with no items
    // gives 0.
    int n = 0;
    for (const Report::Page &p : m.pages)
      for (const Report::PlacedItem &it : p.items) n = std::max(n, it.group + 1);
    return n;
  }
  static QStringList allTexts(const Report::PageModel &m) {
    QStringList out;
    // Each page's texts are appended in page order.
    for (const Report::Page &p : m.pages) out << p.texts();
    return out;
  }

  // Records the previews opened during a test.
  Report::RecordingPreviewService previews;
  qint32 contabilita = 0, paghe = 0;
  // Every id stays 0 until SetUp has inserted its row.
  qint32 rossi = 0, bianchi = 0, alfa = 0, beta = 0, consulenza = 0, bilancio = 0;
};
