#include "rendita.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "clientiforfait.h"
#include "controls/dtpicker.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "forms/formbuilder.h"
#include "services/costicliente.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"
#include "report/busycursor.h"

namespace {

// A figure as the work table keeps it: fifteen significant digits, the binary noise of the
// sums beyond them dropped.
double stored(double v) { return QString::number(v, 'g', 15).toDouble(); }

void eseguiOFallisci(const QString &sql) {
  if (auto error = DAL::ExecuteSQLSilent(sql)) throw *error;
}

}  // namespace

namespace Analyses {

namespace {

const QColor kGrigio(0xE0, 0xE0, 0xE0);

std::unique_ptr<StampaRendita> &istanza() {
  static std::unique_ptr<StampaRendita> s;
  return s;
}

}  // namespace

void dteRenditaClienti::ApplyFilter() { setCommandText(QStringLiteral("SELECT * FROM RENDITA_CLIENTI")); }

dtrRendita_Clienti::dtrRendita_Clienti(dteRenditaClienti &dte)
    : StampaComando(QStringLiteral("Rendita Clienti")), dte_(dte) {
  datiStudio(720);
  auto &ph = pageHeader(QStringLiteral("IntestazionePagina"), 680);
  ph.box(0, 0, 10091, 675, kGrigio);
  ph.label(113, 30, 4000, QStringLiteral("Lista Rendita Clienti")).setBold();
  numeroPagina(ph, 8050, 30);
  struct Caption {
    int left, width;
    const char *text;
  };
  const Caption captions[] = {{226, 3600, "Cliente"},
                              {4422, 1300, "Forfait"},
                              {5795, 1100, "Costo"},
                              {6916, 1450, "Costo Fisso"},
                              {8391, 1650, "% costo/forfait"}};
  for (const Caption &c : captions) ph.label(c.left, 360, c.width, QString::fromUtf8(c.text)).setBold();
  auto &d = detail(QStringLiteral("Dettaglio"), 398);
  d.field(QStringLiteral("RAGIONE_SOCIALE"), 226, 0, 3402);
  const std::pair<const char *, int> importi[] = {{"FORFAIT", 3969}, {"COSTO", 5330}, {"COSTO_FISSO", 6690}};
  for (const auto &[name, left] : importi) denaro(d.field(QString::fromUtf8(name), left, 0, 1140));
  d.field(QStringLiteral("RENDITA"), 8504, 0, 1350)
      // No fee, no share of it.
      .setFormat([](const QVariant &v) { return v.isNull() ? QStringLiteral("n.d.") : Report::Format::percent(v); })
      .setAlign(Report::Align::Right);
  pageFooter(QStringLiteral("PieDiPaginaPagina"), 360);
  reportFooter(QStringLiteral("PieDiPaginaReport"), 660);
}

void dtrRendita_Clienti::Refresh() { setData(dte_.open()); }

dtrRendita_Clienti &StampaRendita::report() {
  if (!report_) report_ = std::make_unique<dtrRendita_Clienti>(dte);
  return *report_;
}

StampaRendita &stampaRendita() {
  if (!istanza()) istanza() = std::make_unique<StampaRendita>();
  return *istanza();
}

void resetStampaRendita() { istanza().reset(); }

void registerRenditaWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("Rendita_Clienti"), [] { return new Rendita_Clienti; });
  registry.registerWindow(QStringLiteral("Clienti_Forfait"), [] { return new Clienti_Forfait; });
}

}  // namespace Analyses

Rendita_Clienti::Rendita_Clienti() {
  setObjectName(QStringLiteral("Rendita_Clienti"));
  setWindowTitle(QStringLiteral("Rendita Clienti"));
  resize(520, 200);
  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Definizione Ricerca")});
  Forms::Grid(Frame1, 2)
      .add({{Tipologia_Commerciale, "Tipologia_Commerciale", "Tipologia Commerciale:"}, Forms::br})
      .add({{Data_Ini, "Data_Ini", "Data inizio:"}, {Data_Fine, "Data_Fine", "Data Fine:"}})
      .add({Search, "Search", Forms::Caption("Stampa")}, Qt::AlignRight);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Frame1);
  layout->addStretch(1);
  connect(Search, &QPushButton::clicked, this, &Rendita_Clienti::Stampa);
}

void Rendita_Clienti::loadStep() {
  ShowChildForm(this, false);
  const int year = Clock::today().year();
  Data_Ini->setValue(QDate(year, 1, 1));
  Data_Fine->setValue(QDate(year, 12, 31));
  try {
    Tipologia_Commerciale->setElenco(QStringLiteral("Clienti_Tipologia_Commerciale"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Rendita_Clienti::periodo(QDate &dal, QDate &al) const {
  const int year = Clock::today().year();
  dal = Data_Ini->date().isValid() ? Data_Ini->date() : QDate(year, 1, 1);
  al = Data_Fine->date().isValid() ? Data_Fine->date() : QDate(year, 12, 31);
}

void Rendita_Clienti::CostoCliente(qint32 clienteId, double &costo) {
  QDate dal, al;
  periodo(dal, al);
  costo = DAL::GetRicaviOreCliente(clienteId, dal, al)[1];
}

void Rendita_Clienti::GetData() {
  QDate p1, p2;
  periodo(p1, p2);
  eseguiOFallisci(QStringLiteral("DELETE FROM RENDITA_CLIENTI"));
  DAL::Recordset clienti = DAL::OpenRecordset(
      QStringLiteral("SELECT * FROM CLIENTI WHERE STATO AND TIPOLOGIA_COMMERCIALE=") +
      DAL::SqlString(Tipologia_Commerciale->GetValue()) + QStringLiteral(" AND TIPO_ANAGRAFICA='CLIENTE'"));
  // The office's hours and fixed costs are the same for every client, and every client's hours
  // and amounts come from one grouped reading: a few statements whatever the number of clients.
  const DAL::CostiStudio studio = DAL::GetCostiStudio(p1, p2);
  const QHash<qint32, DAL::RicaviOre> ricavi = DAL::GetRicaviOreClienti(p1, p2);
  // Runs in the caller's transaction: its rows need no answer one by one.
  const std::unique_ptr<DAL::Prepared> inserisci = DAL::connection().prepare(
      QStringLiteral("INSERT INTO RENDITA_CLIENTI(RAGIONE_SOCIALE,FORFAIT,COSTO,COSTO_FISSO,RENDITA) "
                     "VALUES (?,?,?,?,?)"),
      DAL::Connection::Outcome::Later);
  using K = DAL::FieldKind;
  DAL::RecordsetBuilder scritte({QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("FORFAIT"), QStringLiteral("COSTO"),
                                 QStringLiteral("COSTO_FISSO"), QStringLiteral("RENDITA")},
                                {K::Text, K::Double, K::Double, K::Double, K::Double});
  for (; !clienti.Eof(); clienti.MoveNext()) {
    const auto id = static_cast<qint32>(clienti.Fields(QStringLiteral("CLIENTI_ID")).toLongLong());
    const DAL::RicaviOre cliente = ricavi.value(id);
    const double fisso = DAL::QuotaCostiFissi(cliente.ore, p1, p2, studio);
    const double costo = cliente.importo + fisso;
    const QVariant annuo = clienti.Fields(QStringLiteral("FORFAIT"));
    const double forfait = DAL::ProRataAnnuo(annuo.isNull() ? 0 : annuo.toDouble(), p1, p2);
    // 1 less a two-decimal share has two decimals too; rounding again drops the binary noise.
    // Without a fee there is nothing to share the cost of: no figure.
    const QVariant rendita =
        forfait == 0 ? QVariant() : QVariant(stored(Money::round2(1 - Money::round2((forfait - costo) / forfait))));
    const QVariantList riga{DAL::NullToStr(clienti.Fields(QStringLiteral("RAGIONE_SOCIALE")), DAL::vbString),
                            stored(forfait), stored(costo), stored(fisso), rendita};
    if (auto error = inserisci->exec(riga)) throw *error;
    for (const QVariant &v : riga) scritte.addValue(v);
    scritte.endRow();
  }
  if (auto error = inserisci->finish()) throw *error;
  righe_ = scritte.finish();
}

void Rendita_Clienti::Stampa() {
  Analyses::StampaRendita &s = Analyses::stampaRendita();
  try {
    const Report::BusyCursor busy;  // five years of reports take a moment; boxes come after
    // The work table is shared by every operator: refilled in one transaction, a failed run
    // leaves the previous one in place.
    DAL::Transaction t;
    GetData();
    s.dte.ApplyFilter();
    // This run's rows as written, whatever another desk writes into the table meanwhile.
    s.report().setData(Report::ReportData(righe_));
    t.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  s.report().Mostra();
}
