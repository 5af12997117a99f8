/*
 * Builds the grid of a month's deadlines. The filters give the year, the month and the picker
 * values. MakeTimeSheet reads the clients that have deadlines under that condition, then lays each
 * client's deadlines along its row in date order. ids_ mirrors the grid cell by cell with the
 * deadline id, so DG_DblClick, Refresh_Cell and dimentica find a deadline by its position.
 * loadStep sets the filters before the first build, and rileggi clears and rebuilds only while the
 * year is valid. A database error is reported and leaves the grid as far as it was built.
 */
#include "analisiscadenze.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "binders/typedinput.h"
#include "controls/help.h"
#include "controls/mesi.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "statoscadenza.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Text width is estimated in twips and turned into pixels. 120/15 gives 8 pixels per character, so
// a 17-character cell text asks for 136 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kTwipsPerChar = 120;
constexpr int kClientColumnWidth = 220;  // pixels
constexpr int kCellWidth = 60;

const Input::Rule kAnnoRule{.kind = Input::Kind::Year, .required = true};

}  // namespace

Analisi_Scadenze::Analisi_Scadenze() {
  setObjectName(QStringLiteral("Analisi_Scadenze"));
  setWindowTitle(QStringLiteral("Analisi Scadenze"));

  auto *filtri = new QWidget(this);
  Forms::Grid(filtri, 4).add({
      {Anno, "Anno", "Anno in corso:"},
      {Mese, "Mese", "Mese:"},
      {Responsabile, "Responsabile", "Responsabile:"},
      Forms::br,
      {Tipo_Contabilita, "Tipo_Contabilita", "Tipo Contabilità:"},
      {Periodo_Liquidazione, "Periodo_Liquidazione", "Periodo Liquidazione:"},
      {Modello_Reddito, "Modello_Reddito", "Modello Reddito:"},
      {Refresh, "Refresh", Forms::Caption("Aggiorna")},
  });
  Refresh->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
  Anno->setMaxLength(4);
  Input::setRule(Anno, kAnnoRule);
  // Leaving the box only reports a bad year. WhereClauseScadenze refuses it again whenever a build
  // is asked for.
  Input::checkOnLeave(Anno, [this] { annoNonValido(); });
  connect(Refresh, &QPushButton::clicked, this, &Analisi_Scadenze::rileggi);

  TabStrip = new QTabWidget(this);
  TabStrip->setObjectName(QStringLiteral("TabStrip"));
  DG = new QTableWidget(TabStrip);
  DG->setObjectName(QStringLiteral("DG"));
  // Headers are hidden because row 0 and column 0 are filled with fixed cells that play their
  // part.
  DG->horizontalHeader()->hide();
  DG->verticalHeader()->hide();
  DG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The current cell is not painted over: its colour is what it tells.
  DG->setSelectionMode(QAbstractItemView::NoSelection);
  DG->horizontalHeader()->setDefaultSectionSize(kCellWidth);
  TabStrip->addTab(DG, QStringLiteral("Scadenze"));
  TabStrip->setTabToolTip(0, QStringLiteral("Mostra le scadenze nel mese"));
  connect(DG, &QTableWidget::cellDoubleClicked, this, &Analisi_Scadenze::DG_DblClick);

  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Legenda")});
  auto *legenda = new QHBoxLayout(Frame1);
  // These colours are written here and not read from Scadenze::colore, so a change there needs the
  // same change here.
  const struct {
    QColor colore;
    const char *testo;
  } voci[] = {{QColor(255, 255, 0), "Scadenza Aperta"},
              {QColor(255, 128, 128), "Scadenza in Ritardo"},
              {QColor(0, 192, 0), "Scadenza Eseguita"},
              {QColor(128, 128, 255), "Scadenza Verificata"}};
  // Numbers the label names from 1, giving Colore1 to Colore4 and Legenda1 to Legenda4.
  int n = 0;
  for (const auto &v : voci) {
    ++n;
    auto *campione = new QLabel(Frame1);
    campione->setObjectName(QStringLiteral("Colore%1").arg(n));
    campione->setFixedSize(16, 16);
    campione->setAutoFillBackground(true);
    campione->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(v.colore.name()));
    auto *testo = new QLabel(QString::fromUtf8(v.testo), Frame1);
    testo->setObjectName(QStringLiteral("Legenda%1").arg(n));
    legenda->addWidget(campione);
    legenda->addWidget(testo);
    legenda->addSpacing(12);
  }
  legenda->addStretch();

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(filtri);
  // The stretch factor 1 gives all spare height to the grid.
  layout->addWidget(TabStrip, 1);
  layout->addWidget(Frame1);
}

QSize Analisi_Scadenze::sizeHint() const { return {900, 600}; }

void Analisi_Scadenze::loadStep() {
  Anno->setText(QString::number(Clock::today().year()));
  Responsabile->setTabella(QStringLiteral("Employee"));
  Tipo_Contabilita->setTabella(QStringLiteral("Tipi_Contabilita"));
  Periodo_Liquidazione->setTabella(QStringLiteral("Periodi_Liquidazione"));
  Modello_Reddito->setTabella(QStringLiteral("Modelli_Redditi"));
  for (help *picker : {Responsabile, Tipo_Contabilita, Periodo_Liquidazione, Modello_Reddito})
    picker->setModo(1);
  riempiMesi(Mese);
  // Index 0 is taken as January, so in March index 2 is selected.
  Mese->setCurrentIndex(Clock::today().month() - 1);
  // The first build runs only after the year, the month and the pickers hold their values.
  MakeTimeSheet();
}

void Analisi_Scadenze::annoNonValido() {
  Ui::MsgBox(QStringLiteral("Anno non valido"), Ui::Buttons::Ok, QStringLiteral("Errore Immissione Anno"),
             Ui::Icon::Critical);
}

void Analisi_Scadenze::ClearTimeSheet() {
  // Setting both counts to 0 drops every item. Emptying ids_ makes idAt answer 0 for every cell
  // until the next build.
  DG->clearContents();
  DG->setRowCount(0);
  DG->setColumnCount(0);
  ids_.clear();
}

QColor Analisi_Scadenze::GetColor(const DAL::Recordset &rs) { return Scadenze::colore(rs); }

// Returns the largest number of deadlines any single client has under the condition. The IIF turns
// the null MAX of an empty set into 0, and no row at all also gives 0.
qint32 Analisi_Scadenze::GetMaxScadenze(const QString &condizione) {
  const DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT IIF(IsNull(MAX(N_SCADENZE)),0,MAX(N_SCADENZE)) FROM (SELECT COUNT(SCADENZE_ID)"
                     " AS N_SCADENZE,CLIENTE  FROM SCADENZE WHERE ") +
      condizione + QStringLiteral(" GROUP BY CLIENTE)"));
  return rs.Eof() ? 0 : rs.Fields(0).toInt();
}

// Lists the clients with at least one deadline under the condition. Each picker whose value is not
// 0 narrows them on a CLIENTI column, and 0 means no filter on that column.
QString Analisi_Scadenze::GetQueryClienti(const QString &condizione) const {
  QString sql = QStringLiteral(
                    "SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE FROM CLIENTI C "
                    "WHERE CLIENTI_ID IN "
                    "(SELECT DISTINCT CLIENTE FROM SCADENZE WHERE ") +
                condizione + QLatin1Char(')');
  if (Modello_Reddito->GetValue() != 0)
    sql += QStringLiteral(" AND MODELLO_REDDITO=") + QString::number(Modello_Reddito->GetValue());
  if (Tipo_Contabilita->GetValue() != 0)
    sql += QStringLiteral(" AND TIPO_CONTABILITA=") + QString::number(Tipo_Contabilita->GetValue());
  if (Periodo_Liquidazione->GetValue() != 0)
    sql += QStringLiteral("  AND PERIODO_LIQUIDAZIONE=") + QString::number(Periodo_Liquidazione->GetValue());
  return sql;
}

std::optional<QString> Analisi_Scadenze::WhereClauseScadenze() const {
  // The year as a number, "06" being 2006, never as typed.
  const auto anno = DAL::parseAnno(Anno->text());
  if (!anno) return std::nullopt;
  // The month comes from the combo's item data, not from its index.
  QString where = DAL::SqlDateRange(QStringLiteral("DATA"), *anno, Mese->currentData().toInt());
  // A Responsabile of 0 means every responsible person.
  if (Responsabile->GetValue() != 0)
    where += QStringLiteral(" AND RESPONSABILE=") + QString::number(Responsabile->GetValue());
  return where;
}

QString Analisi_Scadenze::GetQueryScadenze(const QString &condizione) const {
  return QStringLiteral("SELECT * FROM SCADENZE WHERE ") + condizione;
}

// Opens two recordsets: the clients for the rows and the month's deadlines sorted by client. One
// pass over the deadlines notes where each client's run starts and how long the longest run is,
// which sizes the columns. Each client row then jumps to its own run.
void Analisi_Scadenze::MakeTimeSheet() {
  const auto condizione = WhereClauseScadenze();
  // With an invalid year, the grid is left untouched.
  if (!condizione) return;
  try {
    DAL::Recordset clienti = DAL::OpenRecordset(GetQueryClienti(*condizione));
    // The month's deadlines are read once, each client's together by date (a statement per client
    // is hundreds of them on a large office). One pass notes where each client's run begins and
    // the longest run, which is what the count by client would answer: the columns follow the
    // busiest client of the month, whatever the classification keeps on the grid.
    DAL::Recordset scadenze = DAL::OpenRecordset(GetQueryScadenze(*condizione) +
                                                 QStringLiteral(" ORDER BY CLIENTE,DATA,SCADENZE_ID"));
    const int campoId = scadenze.FieldIndex(QStringLiteral("SCADENZE_ID"));
    const int campoCliente = scadenze.FieldIndex(QStringLiteral("CLIENTE"));
    const int campoData = scadenze.FieldIndex(QStringLiteral("DATA"));
    const int campoDescrizione = scadenze.FieldIndex(QStringLiteral("DESCRIZIONE"));
    const int campoEseguitaIl = scadenze.FieldIndex(QStringLiteral("ESEGUITA_IL"));
    const int campoVerificataDa = scadenze.FieldIndex(QStringLiteral("VERIFICATA_DA"));
    // Client ids are read as qint32 and widened, so this minimum can never equal a real client id.
    constexpr qint64 kNessuno = std::numeric_limits<qint64>::min();  // deadlines of no client: a run too
    QHash<qint32, int> inizio;
    int piuLunga = 0, lunghezza = 0;
    qint64 corrente = kNessuno;
    for (scadenze.MoveFirst(); !scadenze.Eof(); scadenze.MoveNext()) {
      const QVariant campo = scadenze.Fields(campoCliente);
      const qint64 cliente = campo.isNull() ? kNessuno : campo.toInt();
      // Starts a new run at the first record and whenever the client changes. For example, CLIENTE
      // 7,7,7,9 gives inizio {7:0, 9:3} and piuLunga 3, so colonne is 4.
      if (scadenze.AbsolutePosition() == 0 || cliente != corrente) {
        corrente = cliente;
        lunghezza = 0;
        // Deadlines with no client count towards piuLunga but get no entry in inizio, so no row
        // shows them.
        if (cliente != kNessuno) inizio.insert(static_cast<qint32>(cliente), scadenze.AbsolutePosition());
      }
      piuLunga = std::max(piuLunga, ++lunghezza);
    }

    // The extra row and column are the fixed header row and the client-name column.
    const int righe = clienti.RecordCount() + 1;
    const int colonne = piuLunga + 1;
    DG->setRowCount(righe);
    DG->setColumnCount(colonne);
    DG->setColumnWidth(0, kClientColumnWidth);
    for (int c = 1; c < colonne; ++c) DG->setColumnWidth(c, kCellWidth);
    // ids_ is one row and one column larger than the grid. idAt checks only ids_, so the spare
    // cells answer 0.
    ids_ = QVector<QVector<qint32>>(righe + 1, QVector<qint32>(colonne + 1, 0));

    // Fixed cells take the button brush and are enabled but not selectable, unlike deadline cells.
    const QBrush fisso = palette().button();
    const auto cellaFissa = [&](int r, int c, const QString &testo) {
      auto *item = new QTableWidgetItem(testo);
      item->setBackground(fisso);
      item->setFlags(Qt::ItemIsEnabled);
      DG->setItem(r, c, item);
    };
    for (int c = 0; c < colonne; ++c) cellaFissa(0, c, c == 0 ? QStringLiteral("Clienti") : QString());

    const int campoClienteId = clienti.FieldIndex(QStringLiteral("ID"));
    const int campoRagioneSociale = clienti.FieldIndex(QStringLiteral("RAGIONE_SOCIALE"));
    // Today is read once, so every cell is coloured against the same day.
    const QDate oggi = Clock::today();
    int i = 1;
    // A continue still runs MoveNext and ++i, so a client without a run keeps its row with only
    // its name.
    for (clienti.MoveFirst(); !clienti.Eof(); clienti.MoveNext(), ++i) {
      cellaFissa(i, 0, DAL::NullToStr(clienti.Fields(campoRagioneSociale), DAL::vbString));
      const qint32 cliente = clienti.Fields(campoClienteId).toInt();
      const auto primo = inizio.constFind(cliente);
      if (primo == inizio.constEnd()) continue;
      int j = 1;
      // Move is given the position noted in inizio. The walk stops at the end of the recordset, at
      // a null client, when the client changes, or when the columns are full.
      for (scadenze.Move(*primo); !scadenze.Eof() && !scadenze.Fields(campoCliente).isNull() &&
                                  scadenze.Fields(campoCliente).toInt() == cliente && j < colonne;
           scadenze.MoveNext(), ++j) {
        ids_[i][j] = scadenze.Fields(campoId).toInt();
        const QDate data = scadenze.Fields(campoData).toDate();
        // The text is the description cut to 10 characters, then the day and month. For example,
        // "Dichiarazione IVA" due 16 May gives "Dichiarazi(16/5)".
        const QString testo = DAL::NullToStr(scadenze.Fields(campoDescrizione), DAL::vbString).left(10) +
                              QLatin1Char('(') + QString::number(data.day()) + QLatin1Char('/') +
                              QString::number(data.month()) + QLatin1Char(')');
        auto *item = new QTableWidgetItem(testo);
        const Scadenze::Stato stato =
            Scadenze::statoDi(scadenze.Fields(campoEseguitaIl), scadenze.Fields(campoVerificataDa));
        // The colour depends on the state worked out from ESEGUITA_IL and VERIFICATA_DA, on the
        // due date and on today.
        item->setBackground(Scadenze::colore(stato, data, oggi));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        DG->setItem(i, j, item);
        // Columns widen to their longest text, never narrow.
        const int larghezza = static_cast<int>(testo.size()) * kTwipsPerChar / kTwipsPerPixel;
        // For example, a 16-character text gives 16*120/15 = 128 pixels, which widens a 60-pixel
        // column.
        if (larghezza > DG->columnWidth(j)) DG->setColumnWidth(j, larghezza);
      }
    }
    // The current cell is put on the fixed corner, which has no deadline.
    DG->setCurrentCell(0, 0);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// Returns true once a build has been started, even if that build then meets a database error.
bool Analisi_Scadenze::rileggi() {
  // A year refused on leaving its box keeps the grid shown until it is corrected.
  if (!WhereClauseScadenze()) return false;
  ClearTimeSheet();
  MakeTimeSheet();
  return true;
}

void Analisi_Scadenze::dimentica(qint32 scadenzeId) {
  // Scans every cell of ids_ and empties each one that holds the id, both in ids_ and in the grid.
  // A double click there then finds 0 and does nothing.
  for (int r = 0; r < ids_.size(); ++r)
    for (int c = 0; c < ids_[r].size(); ++c)
      if (ids_[r][c] == scadenzeId) {
        ids_[r][c] = 0;
        delete DG->takeItem(r, c);
      }
}

qint32 Analisi_Scadenze::idAt(int row, int column) const {
  // Out-of-range positions answer 0, the same as fixed and empty cells.
  if (row < 0 || row >= ids_.size() || column < 0 || column >= ids_[row].size()) return 0;
  return ids_[row][column];
}

void Analisi_Scadenze::DG_DblClick(int row, int column) {
  // Disabled while a time report opened from the pop-up is pending.
  if (!DG->isEnabled() || row <= 0) return;
  const qint32 id = idAt(row, column);
  if (id == 0) return;
  // open returns null when the pop-up cannot be opened, and then nothing happens. Otherwise the id
  // is passed straight to the pop-up's extDetail.
  if (QWidget *popup = WindowRegistry::instance().open(QStringLiteral("Scadenze_PopUp")))
    QMetaObject::invokeMethod(popup, "extDetail", Qt::DirectConnection, Q_ARG(int, id));
}

// Reads the single deadline first and only then looks for its cell. If the read fails, the cell
// keeps its colour.
void Analisi_Scadenze::Refresh_Cell(int scadenzeId) {
  QColor colore;
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("Select * from scadenze where Scadenze_ID=") +
                                                 QString::number(scadenzeId));
    if (rs.Eof()) {
      // Deleted meanwhile: the grid is read again, so that no cell leads to it.
      if (!rileggi()) dimentica(scadenzeId);
      return;
    }
    colore = GetColor(rs);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // Bounds are checked against both ids_ and the grid, because ids_ has a spare row and column.
  // Only the first matching cell is recoloured and made current.
  for (int r = 0; r < ids_.size() && r < DG->rowCount(); ++r) {
    for (int c = 0; c < ids_[r].size() && c < DG->columnCount(); ++c) {
      if (ids_[r][c] != scadenzeId) continue;
      DG->setCurrentCell(r, c);
      if (QTableWidgetItem *item = DG->item(r, c)) item->setBackground(colore);
      return;
    }
  }
}
