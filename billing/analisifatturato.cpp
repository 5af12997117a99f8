/*
 * Builds the "Analisi Fatturato" form: a period and client filter, a search button, four amount
 * labels and a bar chart. loadStep sets the period from the first day of the current year to today
 * and runs RefreshData once; after that only Search runs it again. RefreshData builds three SQL
 * sums from the helpers below, runs each through somma, stores the results in valori_, and fills
 * the labels and chart from valori_. A database error leaves valori_, the labels and the chart as
 * they were.
 */
#include "analisifatturato.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "charts/charts.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "report/busycursor.h"

namespace {

// Series names of the chart, in the order of valori_: invoiced, drafts, to bill.
const char *const kSerie[] = {"Fatturato", "Bozze", "Da fatturare"};

// Sums IMPORTO_FATTURAZIONE over the reports matching `condizione`; the IIf/IsNull wrapper turns
// the null sum of no matching rows into 0.
QString sommaRapportini(const QString &condizione) {
  return QStringLiteral(
             "SELECT IIf(IsNull(Sum(IMPORTO_FATTURAZIONE)),0,Sum(IMPORTO_FATTURAZIONE)) AS Totale "
             "FROM RAPPORTINI WHERE ") +
         condizione;
}

// The reports linked to documents of the type, dated in the period when one is given; `oltre`
// narrows them further.
QString rapportiniDi(const QString &tipo, const QString &periodo = QString(), const QString &oltre = QString()) {
  // `periodo` and `oltre` are appended right after the type test, so each must start with " AND ";
  // with both empty the subquery yields every report linked to any document of that type.
  return QStringLiteral(
             "(SELECT FATTURE_RAPPORTINI_RT.RAPPORTINO FROM FATTURE INNER JOIN FATTURE_RAPPORTINI_RT "
             "ON FATTURE.FATTURE_ID = FATTURE_RAPPORTINI_RT.FATTURA WHERE FATTURE.TIPO=") +
         DAL::SqlString(tipo) + periodo + oltre + QLatin1Char(')');
}

}  // namespace

AnalisiFatturato::AnalisiFatturato() {
  setObjectName(QStringLiteral("AnalisiFatturato"));
  setWindowTitle(QStringLiteral("Analisi Fatturato"));
  using Forms::Caption;
  Forms::make(this, {Frame1, "Frame1", Caption("Periodo di analisi")});
  Forms::Grid(Frame1, 2).add({
      {DT_dataDa, "DT_dataDa", "Data da"},
      {DT_dataA, "DT_dataA", "a"},
      Forms::br,
      {HlpCliente, "HlpCliente", "Cliente"},
  });
  Forms::make(this, {Search, "Search"});
  Search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Search->setToolTip(QStringLiteral("Cerca"));

  auto *cifre = new QWidget(this);
  Forms::Grid(cifre, 1).add({
      {Fatturato, "Fatturato", "Totale fatturato:"},
      {Bozze, "Bozze", "Totale bozze:"},
      {Rapportini, "Rapportini", "Rapportini da fatt."},
      {Totale, "Totale", "TOTALE"},
  });
  for (QLabel *l : {Fatturato, Bozze, Rapportini, Totale}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont grassetto = Totale->font();
  grassetto.setBold(true);
  Totale->setFont(grassetto);

  MSChart1 = new Charts::View(this);
  MSChart1->setObjectName(QStringLiteral("MSChart1"));
  MSChart1->setMinimumSize(360, 260);

  auto *alto = new QHBoxLayout;
  alto->addWidget(Frame1, 1);
  alto->addWidget(Search, 0, Qt::AlignBottom);
  auto *sinistra = new QVBoxLayout;
  sinistra->addWidget(cifre);
  sinistra->addStretch(1);
  auto *basso = new QHBoxLayout;
  basso->addLayout(sinistra);
  basso->addWidget(MSChart1, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(alto);
  layout->addLayout(basso, 1);
  resize(720, 460);

  connect(Search, &QPushButton::clicked, this, &AnalisiFatturato::RefreshData);
}

void AnalisiFatturato::loadStep() {
  HlpCliente->setTabella(QStringLiteral("CLIENTI"));
  HlpCliente->setModo(1);
  // The default period runs from the first day of the current year up to today.
  const QDate oggi = Clock::today();
  DT_dataA->setValue(oggi);
  DT_dataDa->setValue(QDate(oggi.year(), 1, 1));
  // The figures are computed once on opening, before the user presses Search.
  RefreshData();
}

// Returns the first field of the first row, or 0 when the query returns no rows; a DAL::DbError
// reaches RefreshData.
double AnalisiFatturato::somma(const QString &sql) const {
  const DAL::Recordset rs = DAL::OpenRecordset(sql);
  return rs.Eof() ? 0 : rs.Fields(0).toDouble();
}

void AnalisiFatturato::RefreshData() {
  // Both bounds are inclusive: the filters use >= and <=.
  const QString da = DAL::SqlDate(DT_dataDa->date());
  const QString a = DAL::SqlDate(DT_dataA->date());
  const qint32 cliente = HlpCliente->GetValue();
  // `documenti` filters documents by their own date; `propri` filters the reports by their
  // creation date.
  QString documenti = QStringLiteral(" AND FATTURE.DATA_DOCUMENTO>=") + da +
                      QStringLiteral(" AND FATTURE.DATA_DOCUMENTO<=") + a;
  // A client value of 0 means no client chosen, so no client condition is added.
  if (cliente != 0) documenti += QStringLiteral(" AND FATTURE.CLIENTE = ") + QString::number(cliente);
  // To bill: reports flagged DA_FATTURARE that are linked to no document of any type, drafts
  // included.
  QString propri = QStringLiteral(
                       "DA_FATTURARE = True AND RAPPORTINI_ID NOT IN "
                       "(SELECT DISTINCT RAPPORTINO FROM FATTURE_RAPPORTINI_RT) "
                       "AND DATA_CREAZIONE >=") +
                   da + QStringLiteral(" AND DATA_CREAZIONE <=") + a;
  if (cliente != 0) propri += QStringLiteral(" AND CLIENTI_ID = ") + QString::number(cliente);

  // A report is summed once per amount, by its id: one held by two documents is one report.
  const QString query[3] = {
      sommaRapportini(QStringLiteral("RAPPORTINI_ID IN ") +
                      rapportiniDi(QStringLiteral("Fattura"), documenti)),
      // The draft's reports in no invoice, found among the draft's few: a server would otherwise
      // test every report of the office against the invoices before looking at the drafts.
      sommaRapportini(QStringLiteral("RAPPORTINI_ID IN ") +
                      rapportiniDi(QStringLiteral("Bozza"), documenti,
                                   QStringLiteral(" AND FATTURE_RAPPORTINI_RT.RAPPORTINO NOT IN ") +
                                       rapportiniDi(QStringLiteral("Fattura")))),
      sommaRapportini(propri),
  };
  // The sums go into a local array first, so a query that throws partway leaves valori_ untouched.
  try {
    const Report::BusyCursor busy;
    std::array<double, 3> valori{};
    for (int i = 0; i < 3; ++i) valori[i] = somma(query[i]);
    valori_ = valori;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  QLabel *const etichette[3] = {Fatturato, Bozze, Rapportini};
  for (int i = 0; i < 3; ++i) etichette[i]->setText(DAL::NullToStr(valori_[i], DAL::vbDouble));
  // The total is the sum of the three stored amounts.
  Totale->setText(DAL::NullToStr(valori_[1] + valori_[0] + valori_[2], DAL::vbDouble));

  // The three amounts side by side.
  Charts::Bars barre;
  barre.title = QStringLiteral("Prestazioni Fatturate / da Fatturare");
  for (int i = 0; i < 3; ++i) barre.sets << Charts::BarSet{QString::fromLatin1(kSerie[i]), {valori_[i]}};
  barre.valueFormat = QStringLiteral("%.0f");
  // The chart's top is the largest of the three values.
  barre.top = barre.highest();
  MSChart1->setBars(barre);
}
