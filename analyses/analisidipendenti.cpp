#include "analisidipendenti.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "controls/columnwidths.h"
#include "controls/mesi.h"
#include "dal/clock.h"
#include "dal/cursor.h"
#include "dal/dal.h"
#include "dal/dberror.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace Analyses {

namespace {

// The employee's share of an office total: "33,33%", or "0 %" when the office has none.
QString quota(double figura, double totale) {
  if (totale == 0) return QStringLiteral("0 %");
  return DAL::NullToStr(Money::roundTo(figura / totale * 100, 2), DAL::vbDouble) + QLatin1Char('%');
}

qint32 conta(const QString &sql) {
  const DAL::Recordset rs = DAL::OpenRecordset(sql);
  return rs.Eof() ? 0 : DAL::NullToStr(rs.Fields(0), DAL::vbLong).toInt();
}

}  // namespace

Analisi_Dipendenti::Analisi_Dipendenti() {
  setObjectName(QStringLiteral("Analisi_Dipendenti"));
  setWindowTitle(QStringLiteral("Analisi Dipendenti"));

  Statistiche = new QTreeWidget(this);
  Statistiche->setObjectName(QStringLiteral("Statistiche"));
  Statistiche->setRootIsDecorated(false);
  Statistiche->setHeaderLabels({"Dipendente", "N.Att", "Tot Att", "%", "Tempo Rapp.", "Tot Rapp.", "%",
                                "N Clienti", "Tot Clienti", "%"});
  Statistiche->header()->setSectionsClickable(true);
  connect(Statistiche->header(), &QHeaderView::sectionClicked, this, &Analisi_Dipendenti::ordina);
  ColumnWidths::keepFitted(Statistiche);

  auto *filtri = new QWidget(this);
  Forms::Grid(filtri, 3).add({
      {Mese, "Mese", Forms::Label("Mese:", "Label1")},
      {Anno, "Anno", Forms::Label("Anno in corso", "Label2")},
      {btnRefresh, "btnRefresh", Forms::Caption("Refresh")},
  });
  MonthGrid::controllaAnno(Anno);
  connect(btnRefresh, &QPushButton::clicked, this, [this] {
    // A year refused on leaving its box keeps the grid shown until it is corrected.
    if (!DAL::parseAnno(Anno->text())) return;
    ClearTimeSheet();
    MakeTimeSheet();
  });

  TabStrip = new QTabBar(this);
  TabStrip->setObjectName(QStringLiteral("TabStrip"));
  const struct {
    const char *testo, *suggerimento;
  } schede[] = {{"Attivita", "Mostra la disponibilità dei vari dipendenti"},
                {"Rapportini", "Tempo impiegato sui rapportini"}};
  for (const auto &s : schede) {
    const int i = TabStrip->addTab(QString::fromUtf8(s.testo));
    TabStrip->setTabData(i, QString::fromUtf8(s.testo));
    TabStrip->setTabToolTip(i, QString::fromUtf8(s.suggerimento));
  }
  connect(TabStrip, &QTabBar::currentChanged, this, [this] {
    if (!isLoaded() || !DAL::parseAnno(Anno->text())) return;
    ClearTimeSheet();
    MakeTimeSheet();
  });

  Grafico = new MonthGrid(QStringLiteral("Dipend.:"));
  Grafico->setObjectName(QStringLiteral("Grafico"));
  Grafico->setTitle(QStringLiteral("Disponibilità"));
  connect(Grafico, &MonthGrid::cellClicked, this, &Analisi_Dipendenti::apriGiorno);
  connect(Grafico, &MonthGrid::dayClicked, this, [this](const QDate &day) { apriGiorno(day, 0); });
  auto *scorri = new QScrollArea(this);
  scorri->setWidget(Grafico);
  scorri->setWidgetResizable(true);

  Frame1 = MonthGrid::legenda(this);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Statistiche, 1);
  layout->addWidget(filtri);
  layout->addWidget(TabStrip);
  layout->addWidget(scorri, 1);
  layout->addWidget(Frame1);
  resize(800, 640);
}

// The year's figures of every employee. The year's rows are read once, in date order through
// the covering indexes (asked for: a server would otherwise read them in key order, skipping the
// older years), and counted here: grouping them by employee in SQL sorts tens of
// thousands of rows on a large office, and a statement per employee is too many. A null employee
// is key 0, and every row counts in the office's totals.
struct Analisi_Dipendenti::Figure {
  qint32 attivita = 0;
  qint64 centesimi = 0;  // hours in hundredths, each time as OreDecimali counts it
  qint32 clienti = 0;
};

// Counts the year's activities, then its reports, as they are read. Each employee met gets a place
// in an array, found by number for the usual small ones: the rows come in date order, and a hash
// lookup per row costs more than the counting.
class Analisi_Dipendenti::Conteggio {
 public:
  explicit Conteggio(int anno) : anno_(anno) {}

  // Reads and counts for about `ns` nanoseconds; true while rows are left.
  bool passo(qint64 ns) {
    QElapsedTimer clock;
    clock.start();
    while (fase_ < 2) {
      if (!cursor_) {
        cursor_ = DAL::connection().openCursor(
            fase_ == 0
                ? QStringLiteral("SELECT EMPLOYEE_ID FROM ACTIVITY WHERE ") +
                      DAL::SqlDateRange(QStringLiteral("DATA_PIANIFICATA"), anno_) +
                      QStringLiteral(" AND TIPO<>'Telefonata' ORDER BY DATA_PIANIFICATA")
                : QStringLiteral("SELECT EMPLOYEE_ID,CLIENTI_ID,TEMPO_IMPIEGATO FROM RAPPORTINI WHERE ") +
                      DAL::SqlDateRange(QStringLiteral("DATA_CREAZIONE"), anno_) +
                      QStringLiteral(" ORDER BY DATA_CREAZIONE"));
        letti_ = 0;
      }
      if (letti_ == cursor_->fetched()) {
        if (cursor_->atEnd()) {
          if (cursor_->error()) throw *cursor_->error();
          cursor_.reset();
          ++fase_;
          continue;
        }
        cursor_->fetch(kRighe);
      }
      // Rows read stay valid until the next read: they are counted first.
      for (; letti_ < cursor_->fetched(); ++letti_) {
        if (fase_ == 0)
          attivita(cursor_->row(letti_));
        else
          rapportino(cursor_->row(letti_));
      }
      if (clock.nsecsElapsed() >= ns) return fase_ < 2;
    }
    return false;
  }

  QHash<qint32, Figure> figure() {
    std::sort(altriClienti_.begin(), altriClienti_.end());
    altriClienti_.erase(std::unique(altriClienti_.begin(), altriClienti_.end()), altriClienti_.end());
    for (const auto &coppia : altriClienti_) ++figure_[coppia.first].clienti;
    altriClienti_.clear();
    QHash<qint32, Figure> out;
    out.reserve(static_cast<qsizetype>(figure_.size()));
    for (std::size_t i = 0; i < figure_.size(); ++i) out.insert(chi_[i], figure_[i]);
    return out;
  }

 private:
  static constexpr int kRighe = 512;  // rows read at a time
  static constexpr qint32 kDiretti = 1 << 16;
  // Keys are read in place, a null one apart from every number: a QVariant per value costs more
  // than the counting.
  static constexpr qint64 kNull = std::numeric_limits<qint64>::min();
  static qint64 chiave(const DAL::RowRef &riga, int i) {
    const std::optional<qint64> k = riga.keyAt(i);
    return k ? *k : kNull;
  }

  // A null employee is key 0, and every row counts in the office's totals.
  int posto(qint64 dipendente) {
    const qint32 id = dipendente == kNull ? 0 : static_cast<qint32>(dipendente);
    int *p = nullptr;
    if (id >= 0 && id < kDiretti) {
      if (id >= static_cast<qint32>(posti_.size())) posti_.resize(id + 1, -1);
      p = &posti_[id];
    } else {
      auto it = altri_.find(id);
      if (it == altri_.end()) it = altri_.insert(id, -1);
      p = &*it;
    }
    if (*p < 0) {
      *p = static_cast<int>(figure_.size());
      figure_.emplace_back();
      chi_.push_back(id);
    }
    return *p;
  }

  void attivita(const DAL::RowRef &riga) { ++figure_[posto(chiave(riga, 0))].attivita; }

  // Each employee's distinct clients: the usual small client numbers marked per employee as they
  // come, any other (and the missing client, which counts as one more) kept to be sorted and
  // counted at the end.
  void rapportino(const DAL::RowRef &riga) {
    const int p = posto(chiave(riga, 0));
    figure_[p].centesimi += qRound64(ore_(riga[2]) * 100);
    const qint64 cliente = chiave(riga, 1);
    if (cliente < 0 || cliente >= kDiretti) {
      altriClienti_.emplace_back(p, cliente);
      return;
    }
    if (p >= static_cast<int>(visti_.size())) visti_.resize(p + 1);
    std::vector<bool> &suoi = visti_[p];
    if (cliente >= static_cast<qint64>(suoi.size())) suoi.resize(cliente + 1);
    if (!suoi[cliente]) {
      suoi[cliente] = true;
      ++figure_[p].clienti;
    }
  }

  int anno_;
  int fase_ = 0;  // 0 the activities, 1 the reports, 2 done
  std::shared_ptr<DAL::Cursor> cursor_;
  int letti_ = 0;  // rows of the cursor counted
  std::vector<Figure> figure_;
  std::vector<qint32> chi_;
  std::vector<int> posti_;  // by employee number below kDiretti: the place, or -1
  QHash<qint32, int> altri_;
  DAL::OreDecimaliLette ore_;
  std::vector<std::vector<bool>> visti_;
  std::vector<std::pair<int, qint64>> altriClienti_;
};

void Analisi_Dipendenti::loadStep() {
  Anno->setText(QString::number(Clock::today().year()));
  anno_ = Clock::today().year();
  try {
    leggiDipendenti();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  riempiMesi(Mese);
  Mese->setCurrentIndex(Clock::today().month() - 1);
  MakeTimeSheet();
  // The year's figures read every report of the year: the month shows first, and the reports are
  // counted a piece at a time, the window answering between pieces.
  auto conteggio = std::make_shared<Conteggio>(anno_);
  afterFirstPaintInSteps([this, conteggio] {
    try {
      if (conteggio->passo(kStepNs)) return true;
      riempiLista(statistiche(conteggio->figure()));
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
    // A header clicked meanwhile keeps its order.
    if (QHeaderView *h = Statistiche->header(); h->isSortIndicatorShown())
      Statistiche->sortItems(h->sortIndicatorSection(), h->sortIndicatorOrder());
    return false;
  });
}

void Analisi_Dipendenti::leggiDipendenti() {
  dipendenti_.clear();
  DAL::Recordset rs =
      DAL::OpenRecordset(QStringLiteral("SELECT EMPLOYEE_ID AS ID,COGNOME FROM EMPLOYEE WHERE STATO"));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    dipendenti_.append({rs.Fields(0).toInt(), DAL::NullToStr(rs.Fields(1), DAL::vbString)});
}

QString Analisi_Dipendenti::tabKey() const { return TabStrip->tabData(TabStrip->currentIndex()).toString(); }

double Analisi_Dipendenti::GetTotRapportini(qint32 employeeId) const {
  QString where =
      QStringLiteral("FROM RAPPORTINI WHERE ") + DAL::SqlDateRange(QStringLiteral("DATA_CREAZIONE"), anno_);
  if (employeeId != 0) where += QStringLiteral(" AND EMPLOYEE_ID=") + QString::number(employeeId);
  return DAL::SommaOre(QStringLiteral("TEMPO_IMPIEGATO"), where);
}

QVariantList Analisi_Dipendenti::GetTotaliStudio() const {
  const QString attivita =
      QString::number(conta(QStringLiteral("SELECT COUNT(*) FROM ACTIVITY WHERE ") +
                            DAL::SqlDateRange(QStringLiteral("DATA_PIANIFICATA"), anno_) +
                            QStringLiteral(" AND TIPO<>'Telefonata'")));
  const QString clienti = QString::number(
      conta(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE STATO AND TIPO_ANAGRAFICA='CLIENTE'")));
  return {attivita, GetTotRapportini(), clienti, QVariant()};
}

QHash<qint32, Analisi_Dipendenti::Figure> Analisi_Dipendenti::figure() const {
  Conteggio conteggio(anno_);
  while (conteggio.passo(std::numeric_limits<qint64>::max())) {
  }
  return conteggio.figure();
}

QList<QVariantList> Analisi_Dipendenti::GeneraStatistiche() { return statistiche(figure()); }

QList<QVariantList> Analisi_Dipendenti::statistiche(const QHash<qint32, Figure> &figure) const {
  // Office totals as 32-bit numbers: a large office outgrows 16 bits.
  qint32 totAttivita = 0;
  qint64 centesimi = 0;
  for (const Figure &f : figure) {
    totAttivita += f.attivita;
    centesimi += f.centesimi;
  }
  const double totOre = static_cast<double>(centesimi) / 100;
  const qint32 totClienti =
      conta(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE STATO AND TIPO_ANAGRAFICA='CLIENTE'"));

  QList<QVariantList> tabella;
  for (const MonthGrid::Row &d : dipendenti_) {
    const Figure f = figure.value(d.key);
    const double ore = static_cast<double>(f.centesimi) / 100;
    tabella.append({d.name, f.attivita, totAttivita, quota(f.attivita, totAttivita), ore, totOre,
                    quota(ore, totOre), f.clienti, totClienti, quota(f.clienti, totClienti), QVariant(),
                    QVariant()});
  }
  return tabella;
}

qint32 Analisi_Dipendenti::GetCliForEmp(qint32 employeeId) const {
  // Reports without a client count as one more client.
  return DAL::OpenRecordset(QStringLiteral("SELECT DISTINCT CLIENTI_ID FROM RAPPORTINI WHERE EMPLOYEE_ID=") +
                            QString::number(employeeId) + QStringLiteral(" AND ") +
                            DAL::SqlDateRange(QStringLiteral("DATA_CREAZIONE"), anno_))
      .RecordCount();
}

qint32 Analisi_Dipendenti::GetAttPerEmp(qint32 employeeId) const {
  return conta(QStringLiteral("SELECT COUNT(*) FROM ACTIVITY WHERE ") +
               DAL::SqlDateRange(QStringLiteral("DATA_PIANIFICATA"), anno_) +
               QStringLiteral(" AND TIPO<>'Telefonata' AND EMPLOYEE_ID=") + QString::number(employeeId));
}

void Analisi_Dipendenti::MakeList() { riempiLista(GeneraStatistiche()); }

void Analisi_Dipendenti::riempiLista(const QList<QVariantList> &righe) {
  for (const QVariantList &riga : righe) {
    QStringList testi;
    for (int c = 0; c < Statistiche->columnCount(); ++c) testi << DAL::NullToStr(riga[c], DAL::vbString);
    Statistiche->addTopLevelItem(new QTreeWidgetItem(testi));
  }
}

void Analisi_Dipendenti::ordina(int colonna) {
  // One order for every column: each click turns it, whichever header was clicked.
  discendente_ = !discendente_;
  const Qt::SortOrder ordine = discendente_ ? Qt::DescendingOrder : Qt::AscendingOrder;
  Statistiche->sortItems(colonna, ordine);
  Statistiche->header()->setSortIndicatorShown(true);
  Statistiche->header()->setSortIndicator(colonna, ordine);
}

void Analisi_Dipendenti::MakeTimeSheet() {
  const auto anno = DAL::parseAnno(Anno->text());
  if (!anno) return;
  const bool rapportini = tabKey() == QLatin1String("Rapportini");
  Grafico->setTitle(rapportini ? QStringLiteral("Tempo Impiegato Per Rapportini")
                               : QStringLiteral("Disponibilità"));
  // The month is read once, in the order of entry, and each cell takes its sum from it.
  const QString sql =
      rapportini
          ? QStringLiteral(
                "SELECT EMPLOYEE_ID,TEMPO_IMPIEGATO,DATA_CREAZIONE AS [DATA] FROM RAPPORTINI WHERE ") +
                DAL::SqlDateRange(QStringLiteral("DATA_CREAZIONE"), *anno, Mese->currentData().toInt()) +
                QStringLiteral(" ORDER BY RAPPORTINI_ID")
          : QStringLiteral(
                "SELECT EMPLOYEE_ID,TEMPO_STIMATO,DATA_PIANIFICATA AS [DATA] FROM ACTIVITY WHERE ") +
                DAL::SqlDateRange(QStringLiteral("DATA_PIANIFICATA"), *anno, Mese->currentData().toInt()) +
                QStringLiteral(" ORDER BY ACTIVITY_ID");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  btnRefresh->setEnabled(false);
  try {
    Grafico->MakeTimeSheet(QDate(*anno, Mese->currentData().toInt(), 1), dipendenti_,
                           MonthGrid::oreLette(sql));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  btnRefresh->setEnabled(true);
  QApplication::restoreOverrideCursor();
}

void Analisi_Dipendenti::apriGiorno(const QDate &day, qint32 employee) const {
  if (tabKey() == QLatin1String("Rapportini"))
    MonthGrid::apriLista(QStringLiteral("Rapportini_In_Giornata"),
                         {{"Data", day}, {"Employee_Id", employee}});
  else
    MonthGrid::apriLista(QStringLiteral("Attivita_Lista_PopUp"),
                         {{"Data", day}, {"Employee_Id", employee}, {"Sale_Riunioni_Id", 0}});
}

void registerDipendentiWindows() {
  WindowRegistry::instance().registerWindow(QStringLiteral("Analisi_Dipendenti"),
                                            [] { return new Analisi_Dipendenti; });
}

}  // namespace Analyses
