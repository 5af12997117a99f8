/*
 * Shows one year's cases in a tree, filtered by client name and by state boxes, and for the
 * selected case its details, activities, time reports, share of completed activities and a chart
 * of estimated value against reported cost. Refresh_Data is the single path for every refresh:
 * with reload it first rebuilds the tree through caricaAlbero, then refreshes the lists, the
 * completion, the details and finally the chart. caricaAlbero also fills clienti_ and valori_,
 * which clienteDi and GetGraphData read later, and sets caricando_ so that selection changes
 * during the rebuild trigger no refresh. Edits go to other windows through WindowRegistry and
 * Ui::OpenRecord, while copiaDaPratica copies the activities of a chosen case inside a single
 * transaction.
 */
#include "pratiche.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <charconv>

#include "binders/binders.h"
#include "charts/charts.h"
#include "controls/clist.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/money.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Each row pairs a box's caption with the stored STATO value that goes into the box's "tag"
// property. Row order must match kScadute and Filtro, because caricaAlbero finds the rows by
// index.
const char *const kFiltri[][2] = {
    {"Pianificate", "Pianificata"}, {"In Corso", "In Corso"},   {"Eseguite", "Eseguita"},
    {"Sospese", "Sospesa"},         {"Annullate", "Annullata"}, {"Scadute", "Scaduta"},
};
// This is the index of the "Scadute" row. The state loop in caricaAlbero stops before it, so its
// tag never enters the IN list; this box adds a due-date test instead.
constexpr int kScadute = 5;

// These captions share the index i with lblPratica, and label i shows column i of the query in
// Refresh_Dettaglio, so their order follows that query's column order.
const char *const kDidascalie[] = {
    "Titolo:", "Cliente:", "Data Apertura:", "Data Scadenza:", "Valore:", "Responsabile:", "Stato:"};

// Day zero of the time-of-day values other windows receive.
const QDateTime kOraZero(QDate(1899, 12, 30), QTime(0, 0));

// Keys are the image names that immagineDi returns, plus "Scaduta". Any other name gets the last
// colour.
QColor coloreDi(const QString &immagine) {
  if (immagine == QLatin1String("Pianificata")) return QColor(0x34, 0x65, 0xa4);
  if (immagine == QLatin1String("InCorso")) return QColor(0x4e, 0x9a, 0x06);
  if (immagine == QLatin1String("Sospesa")) return QColor(0xc4, 0xa0, 0x00);
  if (immagine == QLatin1String("Eseguita")) return QColor(0x55, 0x57, 0x53);
  if (immagine == QLatin1String("Annullata")) return QColor(0x75, 0x50, 0x7b);
  return QColor(0xcc, 0x00, 0x00);  // Scaduta
}

// The tree's pictures: a coloured disc per state.
QIcon iconaDi(const QString &immagine) {
  // Icons are drawn on first request and kept for the life of the process, so each image name is
  // painted once however many nodes use it.
  static QHash<QString, QIcon> icone;
  if (!icone.contains(immagine)) {
    // The pixmap is 16x16 and transparent, with a 12-pixel disc inset 2 pixels on every side.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(coloreDi(immagine));
    painter.drawEllipse(2, 2, 12, 12);
    // The overdue icon adds a white stroke and dot over its disc.
    if (immagine == QLatin1String("Scaduta")) {
      painter.setPen(QPen(Qt::white, 2));
      painter.drawLine(8, 4, 8, 9);
      painter.drawPoint(8, 12);
    }
    icone.insert(immagine, QIcon(p));
  }
  return icone.value(immagine);
}

// The image of a state as stored: upper case, blanks as underscores. No image for another text.
QString immagineDi(const QString &stato) {
  // Normalising first makes " in corso", "In Corso" and "IN_CORSO" all map to "InCorso". The
  // returned names are keys for coloreDi and iconaDi, not stored values.
  const QString s = stato.trimmed().toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
  if (s == QLatin1String("PIANIFICATA")) return QStringLiteral("Pianificata");
  if (s == QLatin1String("IN_CORSO")) return QStringLiteral("InCorso");
  if (s == QLatin1String("SOSPESA")) return QStringLiteral("Sospesa");
  if (s == QLatin1String("ANNULLATA")) return QStringLiteral("Annullata");
  if (s == QLatin1String("ESEGUITA")) return QStringLiteral("Eseguita");
  return {};
}

// A single-precision value as text, with a decimal comma ("25", "33,33").
QString testoSingolo(float v) {
  // std::to_chars with no format gives the shortest text that reads back as the same float. For
  // example 33.33f gives "33.33", which becomes "33,33", and 25.0f gives "25". 32 bytes is more
  // than that text needs.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf)).replace(QLatin1Char('.'), QLatin1Char(','));
}

// This returns column i of the current row as text through NullToStr. It is used for the detail
// labels and for the copy prompt.
QString testo(const DAL::Recordset &rs, int i) { return DAL::NullToStr(rs.Fields(i), DAL::vbString); }

// Widens the tree's column to its widest node, as fitting the header to its contents would, but
// measuring the layout of the few widest texts only: fitting the header measures every node at
// every change of geometry, which a year of an office's cases makes slow.
void adattaColonna(QTreeWidget *tree) {
  QHeaderView *header = tree->header();
  // Each character's advance is measured once: summed they find the few widest nodes, which are
  // then laid out. Shaping every node's text costs more than the rest of the year's load.
  const QFontMetricsF fm(tree->font());
  // The cache is keyed by UTF-16 code unit, so a year of titles measures each distinct character
  // only once.
  QHash<char16_t, qreal> avanzamenti;
  const auto avanzamento = [&](const QString &testo) -> int {
    qreal somma = 0;
    for (const QChar c : testo) {
      // Half of a surrogate pair can't be measured alone, so a text containing one is measured
      // whole.
      if (c.isSurrogate()) return qCeil(fm.horizontalAdvance(testo));
      auto it = avanzamenti.constFind(c.unicode());
      if (it == avanzamenti.cend()) it = avanzamenti.insert(c.unicode(), fm.horizontalAdvance(c));
      somma += *it;
    }
    return qCeil(somma);
  };
  // The icon width is the tree's own icon size when one is set, else the style's small-icon
  // metric.
  const int icona = tree->iconSize().isValid()
                        ? tree->iconSize().width()
                        : tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
  // The text's advance and the picture are what set a node's width; kerning and the layout may
  // differ from the summed advances by a few pixels, so every node close to the widest is measured.
  const int margine = icona + 16;
  // Estimates are kept alongside their nodes so that the second pass needn't sum the advances
  // again.
  QList<std::pair<int, QTreeWidgetItem *>> stime;
  int piuLargo = 0;
  // Example: with a 16-pixel icon the margin is 32. If the widest estimate is 400, every node
  // estimated at 368 or more gets a real sizeHintForIndex; narrower nodes are skipped.
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *nodo = tree->topLevelItem(i);
    const int stima = avanzamento(nodo->text(0)) + (nodo->icon(0).isNull() ? 0 : icona);
    stime.append({stima, nodo});
    piuLargo = std::max(piuLargo, stima);
  }
  // Starting from the header's own hint gives an empty tree a width as well.
  int larghezza = header->sectionSizeHint(0);
  for (const auto &[stima, nodo] : stime)
    if (stima >= piuLargo - margine)
      larghezza = std::max(larghezza, tree->sizeHintForIndex(tree->indexFromItem(nodo)).width());
  // The result is clamped so the section never leaves the header's minimum and maximum sizes.
  header->resizeSection(0, std::clamp(larghezza, header->minimumSectionSize(), header->maximumSectionSize()));
}

}  // namespace

// The constructor only builds widgets and connections; no data is read until loadStep.
Pratiche::Pratiche() {
  setObjectName(QStringLiteral("Pratiche"));
  setWindowTitle(QStringLiteral("Gestione Pratiche"));

  using Forms::Caption;
  // The cases: year and client, the state filters, the tree.
  Forms::make(this, {frmPratiche, "frmPratiche", Caption("Pratiche")});
  // The year and client boxes share one row, and the filter frame takes a row of its own.
  Forms::Grid(frmPratiche, 2)
      .add({{Anno, "Anno", "Anno:"}, {txtCliente, "txtCliente", "Cliente:"}})
      .addRow({Frame5, "Frame5", Caption("Visualizza")});
  Anno->setMaximumWidth(60);
  auto *filtri = new QGridLayout(Frame5);
  // Boxes are placed three per row (row i/3, column i%3), so the six filters fill two rows.
  for (int i = 0; i < static_cast<int>(Filtro.size()); ++i) {
    Filtro[i] = new QCheckBox(QString::fromUtf8(kFiltri[i][0]), Frame5);
    // All boxes share the object name "Filtro" and are told apart by their "Index" property.
    Filtro[i]->setObjectName(QStringLiteral("Filtro"));
    Filtro[i]->setProperty("Index", i);
    Filtro[i]->setProperty("tag", QString::fromUtf8(kFiltri[i][1]));
    // The first two filters start checked. This happens before the toggled connections below, so
    // it triggers no refresh.
    Filtro[i]->setChecked(i < 2);
    filtri->addWidget(Filtro[i], i / 3, i % 3);
  }
  trPratiche = new QTreeWidget(frmPratiche);
  trPratiche->setObjectName(QStringLiteral("trPratiche"));
  trPratiche->setHeaderHidden(true);
  trPratiche->setRootIsDecorated(false);
  trPratiche->setUniformRowHeights(true);  // one line and one picture each
  // Long titles scroll rather than being cut: the column is fitted to them at each load.
  trPratiche->header()->setStretchLastSection(false);
  // The tree takes row 2 across four cells, under the year/client row and the filter row. The cast
  // assumes Forms::Grid gave frmPratiche a QGridLayout.
  static_cast<QGridLayout *>(frmPratiche->layout())->addWidget(trPratiche, 2, 0, 1, 4);

  // The selected case's data.
  Forms::make(this, {Frame4, "Frame4", Caption("Dati Pratica")});
  auto *dati = new QGridLayout(Frame4);
  for (int i = 0; i < static_cast<int>(lblPratica.size()); ++i) {
    auto *didascalia = new QLabel(QString::fromUtf8(kDidascalie[i]), Frame4);
    didascalia->setObjectName(QStringLiteral("Label%1").arg(i));
    lblPratica[i] = new QLabel(Frame4);
    lblPratica[i]->setObjectName(QStringLiteral("lblPratica"));
    lblPratica[i]->setProperty("Index", i);
    lblPratica[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dati->addWidget(didascalia, i, 0);
    dati->addWidget(lblPratica[i], i, 1);
  }
  Forms::make(Frame4,
              {Descrizione_Estesa, "Descrizione_Estesa", Forms::Label("Descrizione Estesa:", "Label7")});
  // Rows 0–6 hold the seven captions, so the description's label and box take rows 7 and 8 across
  // both columns.
  dati->addWidget(Forms::labelOf(Descrizione_Estesa), 7, 0, 1, 2);
  dati->addWidget(Descrizione_Estesa, 8, 0, 1, 2);
  Descrizione_Estesa->setReadOnly(true);
  Descrizione_Estesa->setMaximumHeight(110);
  dati->setColumnStretch(1, 1);

  // Its activities and time reports.
  Forms::make(this, {Frame1, "Frame1", Caption("Attivita della Pratica")});
  auto *attivita = new QVBoxLayout(Frame1);
  attivita->addWidget(Forms::make(Frame1, {ListaAttivita, "ListaAttivita"}), 1);
  attivita->addLayout(
      Forms::buttonRow(Frame1, {{CopiaDaPratica, "CopiaDaPratica", Caption("Copia da pratica")},
                                {Command2, "Command2", Caption("Nuova")}}));
  Forms::make(this, {Frame2, "Frame2", Caption("Rapportini della Pratica")});
  auto *rapportini = new QVBoxLayout(Frame2);
  rapportini->addWidget(Forms::make(Frame2, {ListaRapportini, "ListaRapportini"}), 1);
  rapportini->addLayout(Forms::buttonRow(Frame2, {{Command3, "Command3", Caption("Nuovo")}}));

  // How much is done, and the value against the cost.
  Forms::make(this, {Completamento, "Completamento"});
  // The bar holds whole percents only, so its own text is hidden; lblCompletamento shows the value
  // with decimals.
  Completamento->setRange(0, 100);
  Completamento->setTextVisible(false);
  Forms::make(this, {lblCompletamento, "lblCompletamento", Caption("0 %")});
  Forms::make(this, {Frame3, "Frame3", Caption("Margine Pratica")});
  Grafico = new Charts::View(Frame3, {.legendFontScale = 0.85, .legendToolTips = true, .tight = true});
  Grafico->setObjectName(QStringLiteral("Grafico"));
  Grafico->setMinimumSize(260, 220);
  (new QVBoxLayout(Frame3))->addWidget(Grafico);

  // Details and chart share the top row. The activity and report lists take rows 1 and 2, which
  // get the spare height. The progress bar goes last.
  auto *destra = new QGridLayout;
  destra->addWidget(Frame4, 0, 0);
  destra->addWidget(Frame3, 0, 1);
  destra->addWidget(Frame1, 1, 0, 1, 2);
  destra->addWidget(Frame2, 2, 0, 1, 2);
  auto *barra = new QHBoxLayout;
  barra->addWidget(Completamento, 1);
  barra->addWidget(lblCompletamento);
  destra->addLayout(barra, 3, 0, 1, 2);
  destra->setColumnStretch(0, 1);
  destra->setColumnStretch(1, 1);
  destra->setRowStretch(1, 1);
  destra->setRowStretch(2, 1);
  // The tree side gets one share of the width and the right side two.
  auto *layout = new QHBoxLayout(this);
  layout->addWidget(frmPratiche, 1);
  layout->addLayout(destra, 2);

  // A year change goes through annoCambiato to be checked. The isLoaded guard keeps edits made
  // before loadStep from querying.
  connect(Anno, &QLineEdit::textChanged, this, [this] {
    if (isLoaded()) annoCambiato();
  });
  // Every keystroke in the client box reloads the tree with the new LIKE filter.
  connect(txtCliente, &QLineEdit::textChanged, this, [this] {
    if (isLoaded()) Refresh_Data(true);
  });
  for (QCheckBox *box : Filtro)
    connect(box, &QCheckBox::toggled, this, [this] {
      if (isLoaded()) Refresh_Data(true);
    });
  // clear() and setCurrentItem inside caricaAlbero change the current node. Without the caricando_
  // guard each change would refresh the lists against a half-built tree. Otherwise only the
  // selected case's panels are refreshed, with no reload.
  connect(trPratiche, &QTreeWidget::currentItemChanged, this, [this] {
    if (!caricando_) Refresh_Data(false);
  });
  // A double-click opens the selected case in insPratica, the same path as EditRow from the tree.
  connect(trPratiche, &QTreeWidget::itemDoubleClicked, this, [this] { editOn(trPratiche); });
  connect(Command2, &QPushButton::clicked, this, &Pratiche::nuovaAttivita);
  connect(Command3, &QPushButton::clicked, this, &Pratiche::nuovoRapportino);
  connect(CopiaDaPratica, &QPushButton::clicked, this, &Pratiche::copiaDaPratica);
}

// aggiornaGrafico draws nothing until this flag is set, so the refreshes below are the first to
// fill the chart.
void Pratiche::loadStep() {
  graficoPronto_ = true;
  // "Nuova" is enabled only while an "Attivita" window is registered.
  Command2->setEnabled(WindowRegistry::instance().isRegistered(QStringLiteral("Attivita")));
  clienti_.clear();
  valori_.clear();
  {
    // The year is loaded once, below, not also by the box's own change.
    const QSignalBlocker muto(Anno);
    Anno->setText(QString::number(Clock::today().year()));
  }
  // This single call loads the current year, since the signal blocker above kept the text change
  // from doing it too.
  annoCambiato();
  SetToolbarButtons(false, true, true, true, true);
}

// On activation the toolbar's "Nuovo" is turned on and room is made for an existing Attivita
// window.
void Pratiche::activateStep() {
  if (Ui::Toolbar *t = Ui::Toolbar::current()) t->setOn(QStringLiteral("Nuovo"), true);
  Ui::makeRoom(WindowRegistry::instance().existing(QStringLiteral("Attivita")));
  Command2->setEnabled(WindowRegistry::instance().isRegistered(QStringLiteral("Attivita")));
  ShowChildForm(this, false);
}

// Text that isn't a number shows a message and leaves anno_ and the tree as they were. Years up to
// 2003 are stored but not loaded. For example, typing "2025" passes through 2, 20 and 202 without
// a query, and reloads only at 2025.
void Pratiche::annoCambiato() {
  const std::optional<int> anno = DAL::parseAnno(Anno->text());
  if (!anno) {
    Ui::MsgBox(QStringLiteral("L'anno deve essere un numero"), Ui::Buttons::Ok, QStringLiteral("Anno Errato"),
               Ui::Icon::Critical);
    return;
  }
  anno_ = static_cast<qint16>(*anno);
  if (anno_ > 2003) Refresh_Data(true);
}

// The case id is the UserRole value set in caricaAlbero. No selection gives 0, which every Refresh
// step and action treats as "no case".
qint32 Pratiche::GetPratiche_Id() const {
  const QTreeWidgetItem *nodo = trPratiche->currentItem();
  return nodo ? nodo->data(0, Qt::UserRole).toInt() : 0;
}

// Clients are keyed by the id's text, and only non-zero clients are stored, so a missing case and
// a case with no client both give 0.
qint32 Pratiche::clienteDi(qint32 pratica) const { return clienti_.value(QString::number(pratica)); }

void Pratiche::caricaAlbero() {
  // Only a lower bound is set, so cases opened after the chosen year are listed too. The left join
  // keeps cases that have no client.
  QString sql = QStringLiteral(
                    "SELECT P.*,C.RAGIONE_SOCIALE AS RAGIONE_SOC FROM PRATICHE P "
                    "LEFT OUTER JOIN CLIENTI C ON P.CLIENTI_ID=C.CLIENTI_ID WHERE DATA_APERTURA>=") +
                DAL::SqlDate(QDate(anno_, 1, 1));
  // The client text is escaped and matched anywhere in the company name.
  if (!txtCliente->text().isEmpty())
    sql += QStringLiteral(" AND C.RAGIONE_SOCIALE LIKE '%") + DAL::SqlEscape(txtCliente->text()) +
           QStringLiteral("%'");
  QStringList stati;
  // The tags of the checked state boxes go into one IN list; for example, the first two boxes give
  // the SqlString forms of Pianificata and In Corso. With none checked, no state condition is
  // added and every state shows.
  for (int i = 0; i < kScadute; ++i)
    if (Filtro[i]->isChecked()) stati << DAL::SqlString(Filtro[i]->property("tag").toString());
  if (!stati.isEmpty())
    sql += QStringLiteral(" AND P.STATO IN (") + stati.join(QLatin1Char(',')) + QLatin1Char(')');
  const QDate oggi = Clock::today();
  // The due-date test is ANDed with the states. "Scadute" alone lists every past-due case, and
  // "Scadute" with "Pianificate" lists planned cases past due. A NULL due date fails the
  // comparison.
  if (Filtro[kScadute]->isChecked()) sql += QStringLiteral(" AND DATA_SCADENZA<") + DAL::SqlDate(oggi);
  sql += QStringLiteral(" ORDER BY DATA_APERTURA DESC");

  // The query runs before anything is cleared, so a failure leaves the old tree and maps.
  DAL::Recordset righe = DAL::OpenRecordset(sql);  // the tree stays as it was when this fails
  // The selection is read before clear() and restored below if the new rows still hold that id.
  const qint32 scelta = GetPratiche_Id();  // stays chosen when the reload still holds it
  caricando_ = true;
  trPratiche->clear();
  clienti_.clear();
  valori_.clear();
  // Built apart and added at once: the view takes in the whole year in one step.
  QList<QTreeWidgetItem *> nodi;
  nodi.reserve(righe.RecordCount());
  for (righe.MoveFirst(); !righe.Eof(); righe.MoveNext()) {
    // The id's text serves both as the node's prefix and as the key of clienti_ and valori_.
    const QString id = DAL::NullToStr(righe.Fields(QStringLiteral("PRATICHE_ID")), DAL::vbLong);
    auto *nodo = new QTreeWidgetItem;
    nodi.append(nodo);
    // The node text reads like "12:Nome(Cliente)". An empty client shows as "()".
    nodo->setText(
        0, id + QLatin1Char(':') + DAL::NullToStr(righe.Fields(QStringLiteral("NOME")), DAL::vbString) +
               QLatin1Char('(') + DAL::NullToStr(righe.Fields(QStringLiteral("RAGIONE_SOC")), DAL::vbString) +
               QLatin1Char(')'));
    QString immagine = immagineDi(DAL::NullToStr(righe.Fields(QStringLiteral("STATO")), DAL::vbString));
    const QVariant scadenza = righe.Fields(QStringLiteral("DATA_SCADENZA"));
    // A due date before today overrides the state's picture, even for an Eseguita or Annullata
    // case. A due date of today is not overdue.
    if (!scadenza.isNull() && scadenza.toDate() < oggi) immagine = QStringLiteral("Scaduta");
    nodo->setData(0, Qt::UserRole, id.toInt());
    // The image name is kept on the node, even when empty.
    nodo->setData(0, kImmagineRole, immagine);
    if (!immagine.isEmpty()) nodo->setIcon(0, iconaDi(immagine));
    const qint32 cliente = righe.Fields(QStringLiteral("CLIENTI_ID")).toInt();
    // Zero values are not stored, so lookups fall back to 0 for them as well.
    if (cliente != 0) clienti_.insert(id, cliente);
    const double valore = righe.Fields(QStringLiteral("VALORE_PREVENTIVATO")).toDouble();
    if (valore != 0) valori_.insert(id, valore);
  }
  // All nodes are handed to the tree in one call, which takes ownership of them.
  trPratiche->addTopLevelItems(nodi);
  for (QTreeWidgetItem *nodo : nodi)
    if (scelta != 0 && nodo->data(0, Qt::UserRole).toInt() == scelta) {
      trPratiche->setCurrentItem(nodo);
      break;
    }
  // The column is fitted after the nodes are in place, because the measurement reads the tree's
  // own items.
  adattaColonna(trPratiche);
  caricando_ = false;
}

// A failing query skips the remaining steps, since all of them sit in one try block.
void Pratiche::Refresh_Data(bool reload) {
  try {
    if (reload) caricaAlbero();
    Refresh_Activity();
    Refresh_Rapportini();
    Refresh_Completamento();
    Refresh_Dettaglio();
  } catch (const DAL::DbError &e) {
    // caricaAlbero may throw with caricando_ still set; without this reset, later selections would
    // never refresh.
    caricando_ = false;
    Ui::showQueryError(e);
  }
  // The chart is updated even after a failure, and GetGraphData reports its own query errors.
  aggiornaGrafico();
}

// The order, base query and case filter are set again on every call. Cancelled activities are left
// out of the list.
void Pratiche::Refresh_Activity() {
  const qint32 id = GetPratiche_Id();
  if (id == 0) return;
  ListaAttivita->setDefaultOrder(QStringLiteral("a.Data_PIANIFICATA "));
  ListaAttivita->setBaseQuery(QStringLiteral(
      "SELECT ACTIVITY_ID AS ID,A.TITOLO,DATA_PIANIFICATA AS DATA,ORA_PIANIFICATA AS ORA,"
      "E.COGNOME AS DIPENDENTE FROM ACTIVITY A LEFT OUTER JOIN EMPLOYEE E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID "));
  ListaAttivita->Filter(QStringLiteral(" AND A.PRATICHE_ID=") + QString::number(id) +
                        QStringLiteral(" AND A.STATO<>'Annullata' "));
}

// The right join on the verifier keeps reports that have no verifier. The inner joins need a
// client, an employee and a work item for each report.
void Pratiche::Refresh_Rapportini() {
  const qint32 id = GetPratiche_Id();
  if (id == 0) return;
  ListaRapportini->setDefaultOrder(QString());
  ListaRapportini->setBaseQuery(
      QStringLiteral("SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],RV.DESCRIZIONE AS [PRESTAZIONE],"
                     " R.TEMPO_IMPIEGATO AS [TEMPO IMP],R.IMPORTO  "
                     "FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON "
                     "R.CLIENTI_ID=C.CLIENTI_ID) "
                     "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
                     "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID= RV.RAPPORTINI_VOCI_ID) "
                     "ON V.EMPLOYEE_ID=R.VERIFICATO_DA "));
  ListaRapportini->Filter(QStringLiteral(" AND R.PRATICHE_ID=") + QString::number(id));
}

// Cancelled activities are counted too. Example: 1 done out of 3 gives 33.333…, rounded to 33.33;
// the bar shows 33 and the label "33,33 %". With no activities the value stays 0, and the second
// query and the division are skipped.
void Pratiche::Refresh_Completamento() {
  const qint32 id = GetPratiche_Id();
  if (id == 0) return;
  const QString tutte =
      QStringLiteral("SELECT COUNT(*) FROM ACTIVITY WHERE PRATICHE_ID= ") + QString::number(id);
  const qint64 totale = DAL::OpenRecordset(tutte).Fields(0).toLongLong();
  float valore = 0;
  if (totale != 0) {
    const qint64 eseguite =
        DAL::OpenRecordset(tutte + QStringLiteral(" AND STATO='Eseguita'")).Fields(0).toLongLong();
    valore = static_cast<float>(Money::roundTo(static_cast<double>(eseguite) / totale * 100, 2));
  }
  completamento_ = valore;
  Completamento->setValue(qRound(valore));
  lblCompletamento->setText(testoSingolo(valore) + QStringLiteral(" %"));
}

// If the case's row is missing, the labels keep the previous text. With no selection only the
// toolbar is set.
void Pratiche::Refresh_Dettaglio() {
  const qint32 id = GetPratiche_Id();
  if (id != 0) {
    AbilitaAllega(id, 1);
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT P.NOME, C.RAGIONE_SOCIALE, P.DATA_APERTURA,P.DATA_SCADENZA, "
                       "P.VALORE_PREVENTIVATO, E.COGNOME, P.STATO,P.DESCRIZIONE_ESTESA "
                       "FROM (PRATICHE AS P LEFT JOIN CLIENTI AS C ON P.CLIENTI_ID = C.CLIENTI_ID) "
                       "LEFT JOIN EMPLOYEE AS E ON P.RESPONSABILE = E.EMPLOYEE_ID WHERE P.PRATICHE_ID=") +
        QString::number(id));
    if (!rs.Eof()) {
      for (int i = 0; i < static_cast<int>(lblPratica.size()); ++i) lblPratica[i]->setText(testo(rs, i));
      Descrizione_Estesa->setPlainText(testo(rs, 7));
    }
  }
  SetToolbarButtons(false, false, true, true, true);
}

// The estimate comes from valori_, so a case with no estimate shows 0. A failed cost query is
// reported and leaves the cost at 0.
Pratiche::GraphData Pratiche::GetGraphData() const {
  GraphData g;
  const qint32 id = GetPratiche_Id();
  if (id == 0) return g;
  const double previsto = valori_.value(QString::number(id));
  double costo = 0;
  try {
    costo = DAL::OpenRecordset(QStringLiteral("SELECT SUM(IMPORTO) FROM RAPPORTINI  WHERE PRATICHE_ID=") +
                               QString::number(id))
                .Fields(0)
                .toDouble();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // The sum of the reports' amounts, to the cent: no binary remainder in its label.
  costo = Money::round2(costo);
  // Each label carries its amount, so the legend names both the figure and its value.
  g.etichetta = {QStringLiteral("Costo Previsto:") + DAL::NullToStr(previsto, DAL::vbDouble),
                 QStringLiteral("Costo Totale:") + DAL::NullToStr(costo, DAL::vbDouble)};
  g.valore = {previsto, costo};
  return g;
}

// Each bar set holds one value. The top is 10% above the highest bar, so 1000 and 1250 give 1375;
// with both at zero the top is 100.
void Pratiche::aggiornaGrafico() {
  if (!graficoPronto_) return;
  // The estimated value and the cost side by side, each named in the legend.
  const GraphData g = GetGraphData();
  Charts::Bars barre;
  for (int i = 0; i < 2; ++i) barre.sets << Charts::BarSet{g.etichetta[i], {g.valore[i]}};
  barre.valueFormat = QStringLiteral("%.0f");
  const double massimo = barre.highest();
  barre.top = massimo > 0 ? massimo * 1.1 : 100;
  Grafico->setBars(barre);
}

// The opener is set only after NewPratica agrees, so a refused request leaves that dialog's
// existing opener in place. After a save, insPratica calls back Refresh_Data(true) on this window.
void Pratiche::NewRow() {
  QWidget *dialogo = WindowRegistry::instance().open(QStringLiteral("insPratica"));
  // A case being typed there and kept by the user ("No") stays as it is, whoever opened it.
  if (!Ui::OpenRecord(dialogo, "NewPratica")) return;
  dialogo->setProperty("ObjSorgente", QVariant::fromValue<QObject *>(this));
}

// The walk goes up from the focused widget to the first of the three views. It returns true only
// when that view is the tree and a case is selected; editing from a list returns false.
bool Pratiche::EditRow() {
  for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget()) {
    if (w == ListaAttivita || w == ListaRapportini || w == trPratiche) {
      editOn(w);
      return w == trPratiche && GetPratiche_Id() != 0;
    }
  }
  return false;
}

// In the lists, the row's RecordID opens in the matching window through "extDetail". On the tree,
// the selected case opens in insPratica.
void Pratiche::editOn(QWidget *control) {
  WindowRegistry &registry = WindowRegistry::instance();
  if (control == ListaAttivita || control == ListaRapportini) {
    const qint32 id = static_cast<CList *>(control)->RecordID();
    const QString nome = control == ListaAttivita ? QStringLiteral("Attivita") : QStringLiteral("Rapportini");
    // Nothing follows: a "No" has brought the record being typed forward as it is.
    static_cast<void>(Ui::OpenRecord(registry.open(nome), "extDetail", id, this));
  } else if (control == trPratiche) {
    const qint32 id = GetPratiche_Id();
    if (id == 0) return;
    QWidget *dialogo = registry.open(QStringLiteral("insPratica"));
    // If the user keeps the case being typed, the opener and the window are left untouched.
    if (!Ui::OpenRecord(dialogo, "EditPratica", id)) return;
    dialogo->setProperty("ObjSorgente", QVariant::fromValue<QObject *>(this));
    registry.show(QStringLiteral("insPratica"));
  }
}

// Nothing happens with no case selected. Once the window accepts, the case and, when known, its
// client are set in its pickers if it has them.
void Pratiche::nuovaAttivita() {
  const qint32 id = GetPratiche_Id();
  if (id == 0) return;
  QWidget *w = WindowRegistry::instance().open(QStringLiteral("Attivita"));
  // Today at midnight, and the time 0:00 as a time of day travels. An activity being typed there
  // and kept by the user ("No") takes neither this case nor its client.
  if (!Ui::OpenRecord(w, "ExtNew", QDateTime(Clock::today(), QTime(0, 0)), kOraZero, this, 0)) return;
  try {
    if (auto *pratica = w->findChild<help *>(QStringLiteral("Pratiche_Id"))) pratica->SetValue(id);
    if (const qint32 cliente = clienteDi(id))
      if (auto *c = w->findChild<help *>(QStringLiteral("Clienti_Id"))) c->SetValue(cliente);
  } catch (const DAL::DbError &) {
    // The activity is begun all the same; the user picks case and client.
  }
}

// OpenFromScadenze is forced to false for this open and restored only when the window refuses.
// Unlike nuovaAttivita, this opens even with no case selected.
void Pratiche::nuovoRapportino() {
  QWidget *w = WindowRegistry::instance().open(QStringLiteral("Rapportini"));
  if (!w) return;
  const QVariant daScadenze = w->property("OpenFromScadenze");
  w->setProperty("OpenFromScadenze", false);
  // No date (1 January 1900), client or time: the time-report window's own defaults. A report
  // being typed there and kept by the user ("No") stays as it was, whoever opened it.
  if (!Ui::OpenRecord(w, "ExtNew", this, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, kOraZero)) {
    // A refused open keeps the window's state as the user left it.
    w->setProperty("OpenFromScadenze", daScadenze);
    return;
  }
  // With no case selected, the report keeps its case and client pickers as the window set them.
  const qint32 id = GetPratiche_Id();
  if (id == 0) return;
  try {
    if (auto *pratica = w->findChild<help *>(QStringLiteral("Pratiche_Id"))) pratica->SetValue(id);
    if (const qint32 cliente = clienteDi(id))
      if (auto *c = w->findChild<help *>(QStringLiteral("Clienti_Id"))) c->SetValue(cliente);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// A target case is needed first. Return_Id is reset to 0 so that a previous choice isn't taken
// again.
void Pratiche::copiaDaPratica() {
  const qint32 destinazione = GetPratiche_Id();
  if (destinazione == 0) {
    Ui::MsgBox(QStringLiteral("Selezionare una pratica in cui inserire le attivtà !"), Ui::Buttons::Ok,
               Ui::applicationTitle(), Ui::Icon::None);
    return;
  }
  WindowRegistry &registry = WindowRegistry::instance();
  QPointer<QWidget> selezione = registry.open(QStringLiteral("PraticheSelezione"));
  if (!selezione) return;
  // showModal returns once the selection window is hidden or closed.
  selezione->setProperty("Return_Id", 0);
  registry.showModal(QStringLiteral("PraticheSelezione"));
  // Closed by the user: unloaded, no choice.
  if (!selezione || registry.existing(QStringLiteral("PraticheSelezione")) != selezione) return;
  // 0 means nothing was chosen. The chosen case's name is then read for the confirmation prompt.
  const qint32 sorgente = selezione->property("Return_Id").toInt();
  if (sorgente == 0) return;
  try {
    DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT Nome from PRATICHE where PRATICHE_ID=") +
                                           QString::number(sorgente));
    if (rs.Eof()) return;
    if (Ui::MsgBox(QStringLiteral("Copiare tutte le attività dalla pratica \"") + testo(rs, 0) +
                       QStringLiteral("\" ?"),
                   Ui::Buttons::YesNo, QStringLiteral("Copia Attività da Pratica"),
                   Ui::Icon::None) != Ui::Answer::Yes)
      return;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  CopiaAttDaPratica(destinazione, sorgente);
}

// Each non-cancelled activity of the source becomes a new planned activity of the target. Its
// creator and assignee are the current operator, it is dated today, and its client is the target's
// client. nessunaCopia delays its message until the transaction has ended.
void Pratiche::CopiaAttDaPratica(int target, int source) {
  const auto nessunaCopia = [] {  // told once the copy's transaction has ended
    DAL::AfterTransaction([] {
      Ui::MsgBox(QStringLiteral("Nessuna attività è stata copiata"), Ui::Buttons::Ok,
                 QStringLiteral("Copia da pratica"), Ui::Icon::Critical);
    });
  };
  try {
    DAL::Recordset dest = DAL::OpenRecordset(
        QStringLiteral("SELECT Data_apertura, clienti_id from PRATICHE where PRATICHE_ID=") +
        QString::number(target));
    if (dest.Eof()) return;
    const QDate aperturaDest = dest.Fields(0).toDate();
    const QVariant clienteDest = dest.Fields(1);
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT ACTIVITY.*, PRATICHE.DATA_APERTURA as [apertura pratica] FROM PRATICHE "
                       " INNER JOIN ACTIVITY ON PRATICHE.PRATICHE_ID = ACTIVITY.PRATICHE_ID "
                       " where ACTIVITY.STATO<>'Annullata' AND ACTIVITY.PRATICHE_ID=") +
        QString::number(source));
    // The operator's id is turned into SQL once and used as both creator and assignee.
    const QString operatore = DAL::SqlValue(OperatoreCorrente().Item(QStringLiteral("Employee_Id")));
    const QString oggi = DAL::SqlDate(Clock::today());
    // The commit comes only after every insert; an early return or an exception leaves the scope
    // without it.
    DAL::Transaction transazione;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      // Planned day: as far from the target's opening as it was from the source's; due date: as
      // far from the planned day as before. A date without its anchor stays as it was.
      const QDate apertura = rs.Fields(QStringLiteral("apertura pratica")).toDate();
      const QDate pianificata = rs.Fields(QStringLiteral("DATA_PIANIFICATA")).toDate();
      const QDate scadenza = rs.Fields(QStringLiteral("DATA_SCADENZA")).toDate();
      // Example: the source opened 1 March and the activity was planned for 10 March, nine days
      // later. The target opened 5 April, so the new plan is 14 April. A due date of 20 March, ten
      // days after the plan, becomes 24 April.
      const auto sposta = [&](const QDate &giorno) {
        return giorno.isValid() && apertura.isValid() && aperturaDest.isValid()
                   ? aperturaDest.addDays(apertura.daysTo(giorno))
                   : giorno;
      };
      const QDate nuovaPianificata = sposta(pianificata);
      // With no planned day, the due date is moved from the opening like the plan would be. A
      // missing due date stays NULL.
      const QDate nuovaScadenza = !scadenza.isValid() ? QDate()
                                  : pianificata.isValid()
                                      ? nuovaPianificata.addDays(pianificata.daysTo(scadenza))
                                      : sposta(scadenza);
      const QVariant stimato = rs.Fields(QStringLiteral("TEMPO_STIMATO"));
      const auto data = [](const QDate &giorno) {
        return giorno.isValid() ? DAL::SqlDate(giorno) : QStringLiteral("NULL");
      };
      DAL::FieldSet f;
      f.Add(QStringLiteral("Data_Creazione"), oggi);
      f.Add(QStringLiteral("Creata_da"), operatore);
      f.Add(QStringLiteral("Employee_id"), operatore);
      f.Add(QStringLiteral("Stato"), QStringLiteral("'Pianificata'"));
      // These columns are copied as stored, turned into SQL values one by one.
      for (const char *colonna : {"Tipo", "Titolo", "Descrizione_estesa", "Parent_activity_id", "Lock_child",
                                  "Avviso", "Tempo_anticipo"})
        f.Add(QString::fromLatin1(colonna), DAL::SqlValue(rs.Fields(QString::fromLatin1(colonna))));
      f.Add(QStringLiteral("Tempo_stimato"),
            stimato.isNull() ? QStringLiteral("NULL") : DAL::SqlTime(stimato.toTime()));
      f.Add(QStringLiteral("Pratiche_id"), QString::number(target));
      f.Add(QStringLiteral("Clienti_id"),
            clienteDest.isNull() ? QStringLiteral("NULL") : DAL::SqlValue(clienteDest));
      f.Add(QStringLiteral("data_pianificata"), data(nuovaPianificata));
      f.Add(QStringLiteral("data_scadenza"), data(nuovaScadenza));
      // A true result from ExecuteSQL stops the copy, so later rows aren't tried.
      if (DAL::ExecuteSQL(DAL::BuildSQL(f, DAL::sqlInsert, QStringLiteral("ACTIVITY")))) {
        nessunaCopia();  // after the statement's own box; leaving the scope rolls back
        return;
      }
    }
    // Commit happens only when every row was inserted.
    transazione.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    // Any database error ends with the same "nothing copied" notice, once the transaction is over.
    nessunaCopia();
    return;
  }
  try {
    // Only the activity list is refreshed after the copy, and its own errors are shown apart from
    // the copy's.
    Refresh_Activity();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
