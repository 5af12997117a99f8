/*
 * Builds and shows the printed draft or invoice for one billing document. dteBozzeFatture is a
 * single shared filter: AppliFilter stores the document and client ids and a shaped command made
 * of one document row plus its reports, with one select per item type joined by UNION ALL.
 * dtrBozzeFatture lays out the banded report once. Prepara reads that filter back, so AppliFilter
 * must run first. Prepara fills the header labels and works out every total into totali_, which
 * the page footer writes only on the last page; VAT rows beyond four go to the report footer.
 * MakeReport prepares the report, refreshes visible document lists and shows it modally.
 */
#include "stampadocumento.h"

#include <QRegularExpression>
#include <cmath>

#include "billing/bozzefatture.h"
#include "billing/totali.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "report/textmetrics.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {

const QColor kGrigio(0xE0E0E0);
// Line separator inside multi-line labels such as the studio block and the addressee.
const QString kCrLf = QStringLiteral("\r\n");

// Any value that does not convert, including the NULL a SUM gives over no rows, counts as 0, so
// callers never have to test for NULL.
double numero(const QVariant &v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0;
}

// A field the recordset lacks gives an empty string rather than an error, so pieno and the address
// helpers can name columns freely.
QString testo(const DAL::Recordset &rs, const QString &campo) {
  const int i = rs.FieldIndex(campo);
  return i < 0 ? QString() : DAL::NullToStr(rs.Fields(i), DAL::vbString);
}

QString euro(double v) { return Money::formatEuro(v); }

// The date as stored, also when the union hands it over as text.
QString dataBreve(const QVariant &v) {
  // The report's short-date format is tried first. An empty result from a non-null value means the
  // value was not a date, so its first ten characters are read as an ISO date, e.g. text of the
  // form yyyy-MM-ddThh:mm:ss becomes dd/MM/yyyy. Any other text prints unchanged.
  const QString t = Report::Format::shortDate(v);
  if (!t.isEmpty() || v.isNull()) return t;
  const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
}

// The three selects of the child rows, one per item type, each with the same columns.
QString selectPerTipo(const QString &tipo, const QString &d) {
  // Only the column matching this select's type carries the amount and the other two are 0, so the
  // three UNION ALL parts line up column by column. For "Spesa" a row gives Prestazioni 0, Spese
  // amount, Anticipazione/Fondi 0.
  auto importo = [&](const QString &t) {
    return t == tipo ? QStringLiteral("R.IMPORTO_FATTURAZIONE") : QStringLiteral("0");
  };
  // The quantity is cast to text so that all three parts share one column type. A report without
  // quantity falls back to its time spent, which stdTFormat_Format later prints as hh:mm. `d` is
  // the document id, pasted straight into the WHERE clause.
  return QStringLiteral("SELECT R.DATA_CREAZIONE AS DATA, RV.DESCRIZIONE, ") + importo("Prestazione") +
         QStringLiteral(" AS Prestazioni, ") + importo("Spesa") + QStringLiteral(" AS Spese, ") +
         importo("Fondo") + QStringLiteral(" AS [Anticipazione/Fondi], RT.FATTURA, ") +
         // A fixed fee is billed once, whatever time was spent on it: one of its unit.
         QStringLiteral("IIF(ISNull(Quantita) AND RV.TIPO_TARIFFA='FISSA','1',") +
         QStringLiteral("Cstr(IIF(ISNull(Quantita),TEMPO_IMPIEGATO,Quantita))) AS QUANTITA, RV.UM, ") +
         QStringLiteral("R.NOTE_ESTESE FROM (RAPPORTINI_VOCI RV INNER JOIN RAPPORTINI R ") +
         QStringLiteral("ON RV.RAPPORTINI_VOCI_ID=R.RAPPORTINI_VOCI_ID) ") +
         QStringLiteral("INNER JOIN FATTURE_RAPPORTINI_RT RT ON R.RAPPORTINI_ID=RT.RAPPORTINO ") +
         QStringLiteral("WHERE RV.TIPO='") + tipo + QStringLiteral("' AND RT.FATTURA=") + d;
}

// "43100 Parma(PR)", without the parentheses when there is no province.
QString citta(const DAL::Recordset &rs, const QString &suffisso) {
  // The suffix "_SPED" picks the shipping columns and an empty suffix picks the main ones. The
  // province is tested trimmed but appended as stored.
  QString t = testo(rs, QStringLiteral("CAP") + suffisso) + QLatin1Char(' ') + testo(rs, QStringLiteral("CITTA") + suffisso);
  const QString provincia = testo(rs, QStringLiteral("PROVINCIA") + suffisso);
  if (!provincia.trimmed().isEmpty()) t += QLatin1Char('(') + provincia + QLatin1Char(')');
  return t;
}

// True as soon as one listed field holds non-blank text. Fields absent from the recordset count as
// blank through testo.
bool pieno(const DAL::Recordset &rs, std::initializer_list<const char *> campi) {
  for (const char *c : campi)
    if (!testo(rs, QString::fromLatin1(c)).trimmed().isEmpty()) return true;
  return false;
}

}  // namespace

namespace Billing {

QString destinatario(const DAL::Recordset &cli) {
  // The addressee of an invoice is the client, whose VAT number it carries wherever it is sent.
  const bool spedizione = pieno(cli, {"RAGIONE_SOCIALE_SPED", "INDIRIZZO_SPED", "CAP_SPED", "CITTA_SPED"});
  // If any single shipping field is filled, the whole shipping block replaces the main address, so
  // a half-filled shipping address prints with its empty lines. The VAT line is added only when
  // the number is non-blank.
  QString t = spedizione ? testo(cli, "RAGIONE_SOCIALE_SPED") + kCrLf + testo(cli, "INDIRIZZO_SPED") + kCrLf +
                               citta(cli, QStringLiteral("_SPED"))
                         : testo(cli, "RAGIONE_SOCIALE") + kCrLf + testo(cli, "INDIRIZZO") + kCrLf +
                               citta(cli, QString());
  const QString partitaIva = testo(cli, "PARTITA_IVA").trimmed();
  if (!partitaIva.isEmpty()) t += kCrLf + QStringLiteral("P.IVA ") + partitaIva;
  return t;
}

// False when the client row does not exist. Otherwise true if either the shipping or the main
// address or city holds text.
bool haIndirizzo(qint32 cliente) {
  const DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM CLIENTI WHERE CLIENTI_ID=") +
                                               QString::number(cliente));
  return !rs.Eof() && pieno(rs, {"INDIRIZZO_SPED", "CITTA_SPED", "INDIRIZZO", "CITTA"});
}

}  // namespace Billing

dteBozzeFatture &dteBozzeFatture::instance() {
  // Function-local static built on first use: every caller shares the same filter, so the ids set
  // by AppliFilter are the ones Prepara and the totals read.
  static dteBozzeFatture d;
  return d;
}

// Stores the ids that SetIntestazioneReportFatture, somma, SetTotali, SetIva and Prepara read back
// through instance(). The parent select returns one row for the document; the child select lists
// its reports by date and is tied to it through ID = FATTURA. The client name shown comes from the
// shipping name column.
void dteBozzeFatture::AppliFilter(const qint32 &fatturaId, const qint32 &clienteId) {
  FatturaId = fatturaId;
  ClienteId = clienteId;
  const QString d = QString::number(fatturaId);
  ComandoSql = QStringLiteral("  SHAPE {SELECT F.FATTURE_ID AS ID,F.NUMERO_DOCUMENTO ") +
               QStringLiteral(", F.DATA_DOCUMENTO, F.TIPO, C.RAGIONE_SOCIALE_SPED ") +
               QStringLiteral("AS CLIENTE, FT.TOTALE_IMPONIBILE, FT.TOTALE_IVA,") +
               QStringLiteral("FT.TOTALE_DOCUMENTO, FT.RITENUTA_ACCONTO, ") +
               QStringLiteral("FT.CASSA_PREVIDENZA, C.INDIRIZZO_SPED, C.CAP_SPED,") +
               QStringLiteral("C.CITTA_SPED, C.PROVINCIA_SPED,'X' as X FROM (CLIENTI AS C ") +
               QStringLiteral("INNER JOIN FATTURE AS F ON C.CLIENTI_ID = F.CLIENTE) ") +
               QStringLiteral("INNER JOIN FATTURE_TOTALI AS FT ON F.FATTURE_ID = FT.FATTURA ") +
               QStringLiteral("WHERE F.FATTURE_ID=") + d + QStringLiteral("}  AS Fatture APPEND ") +
               QStringLiteral("({") + selectPerTipo(QStringLiteral("Prestazione"), d) +
               QStringLiteral(" Union All ") + selectPerTipo(QStringLiteral("Spesa"), d) +
               QStringLiteral(" Union All ") + selectPerTipo(QStringLiteral("Fondo"), d) +
               QStringLiteral(" ORDER BY DATA}  ") +
               QStringLiteral("AS Rapportini RELATE 'ID' TO 'FATTURA') AS Rapportini ");
  // The command is also kept in ComandoSql, which Prepara opens as the report's data.
  setCommandText(ComandoSql);
}

dtrBozzeFatture &dtrBozzeFatture::instance() {
  // Same single shared instance as the filter, so totali_ and the other state carry over between
  // prints until Prepara resets them.
  static dtrBozzeFatture r;
  return r;
}

// Sections from top to bottom: the report header with the studio block and the addressee frame,
// the page header with the document reference and column headings, a detail of two lines per
// report (the figures, then the extended notes), and the page footer with the totals block. Named
// labels are filled later by name through item() or totali_.
dtrBozzeFatture::dtrBozzeFatture() : BandedReport(QStringLiteral("Stampa Bozze/Fatture")) {
  using Report::Align;
  // The report header prints only once, which is why limitaNote subtracts its height on page 1
  // only.
  auto &ds = reportHeader(QStringLiteral("DatiStudio"), 3840);
  ds.label(0, 0, 4080, QString(), 900).setName(QStringLiteral("lblStudio"));
  ds.frame(5055, 2339, 4590, 1275);
  ds.label(5159, 2412, 4396, QStringLiteral("Spettabile")).setName(QStringLiteral("LblTitolo"));
  ds.label(5159, 2767, 4396, QString(), 776).setName(QStringLiteral("lblCliente"));

  auto &in = pageHeader(QStringLiteral("Intestazione"), 1320);
  in.frame(0, 0, 9660, 708);
  in.label(113, 0, 2000, QStringLiteral("Riferimento"));
  in.label(5000, 0, 2455, QStringLiteral("Pagina %p di %P")).setAlign(Align::Right);
  in.label(113, 354, 1350, QStringLiteral("Tipo Doc")).setName(QStringLiteral("lblTipo"));
  in.label(1500, 354, 850, QStringLiteral("Numero"));
  in.label(2370, 354, 880, QString()).setName(QStringLiteral("lblNumero"));
  in.label(3270, 354, 420, QStringLiteral("del"));
  in.label(3705, 354, 1600, QString()).setName(QStringLiteral("lblData"));
  in.label(5370, 354, 2500, QStringLiteral("condizioni di pagamento:"));
  in.label(7885, 354, 1775, QString()).setName(QStringLiteral("lblDesc_Pag")).setCanGrow();
  // Grey band behind the column headings, drawn before their labels.
  in.box(0, 850, 9660, 345, kGrigio);
  in.label(113, 910, 1300, QStringLiteral("Data"));
  // Quantity and unit take room from the description and the fees' left margin: a unit such as
  // "cedolino" or a time such as "01:30" prints whole.
  in.label(1474, 910, 2450, QStringLiteral("Descrizione"));
  // Heading positions match the detail fields below: quantity at 3980 and unit at 4700, each with
  // the same width.
  in.label(3980, 910, 650, QStringLiteral("Qnt")).setAlign(Align::Right);
  in.label(4700, 910, 1100, QStringLiteral("Um"));
  in.label(5895, 910, 1135, QStringLiteral("Prestazioni")).setAlign(Align::Right);
  in.label(7144, 910, 1134, QStringLiteral("Spese")).setAlign(Align::Right);
  in.label(8470, 910, 1134, QStringLiteral("Anti/Fondi")).setAlign(Align::Right);

  groupHeader(QStringLiteral("IntestazionePagina"), 0);

  auto &det = detail(QStringLiteral("Dettaglio"), 567);
  // Field names are the column aliases of the child select (DATA, DESCRIZIONE, QUANTITA, UM, the
  // three amounts and NOTE_ESTESE). Renaming a column there means renaming it here too.
  det.field(QStringLiteral("DATA"), 113, 0, 1248, 225)
      .setName(QStringLiteral("TextBox2"))
      .setFormat(dataBreve);
  det.field(QStringLiteral("DESCRIZIONE"), 1474, 0, 2450, 225).setName(QStringLiteral("TextBox3")).setCanGrow();
  det.field(QStringLiteral("Quantita"), 3980, 0, 650, 225)
      .setName(QStringLiteral("Quantita"))
      .setAlign(Align::Right)
      .setFormat(stdTFormat_Format);
  det.field(QStringLiteral("UM"), 4700, 0, 1100, 225).setName(QStringLiteral("Um"));
  // This field starts left of its heading but ends where it does, 5850+1180 = 5895+1135 = 7030, so
  // the right-aligned amounts sit under the right-aligned heading.
  det.field(QStringLiteral("Prestazioni"), 5850, 0, 1180, 225)
      .setName(QStringLiteral("TextBox4"))
      .setAlign(Align::Right)
      .setFormat(stdPrestazioni_Format);
  det.field(QStringLiteral("Spese"), 7144, 0, 1134, 225)
      .setName(QStringLiteral("TextBox5"))
      .setAlign(Align::Right)
      .setFormat(stdSpese_Format);
  det.field(QStringLiteral("Anticipazione/Fondi"), 8470, 0, 1134, 225)
      .setName(QStringLiteral("TextBox6"))
      .setAlign(Align::Right)
      .setFormat(dFormat_Format);
  // The notes take the second line of the detail, at 283, across almost the full width. They can
  // grow, and limitaNote caps them to one page.
  det.field(QStringLiteral("Note_estese"), 1470, 283, 8145, 225)
      .setName(QStringLiteral("TextBox1"))
      .setCanGrow();
  // Runs before each detail row is placed, so every report's note is measured against the page it
  // lands on.
  det.setBeforePlace([this](Report::SectionEvent &e) { limitaNote(e); });

  groupFooter(QStringLiteral("Spaziatura"), 0);

  // Printed on every page with its full height; the amounts appear only on the last page (see the
  // hook below).
  auto &tot = pageFooter(QStringLiteral("Totali"), 5034);
  tot.box(0, 0, 9660, 420, kGrigio);
  tot.label(106, 100, 3000, QStringLiteral("TOTALI DOCUMENTO")).setBold();
  tot.label(6285, 100, 3000, QStringLiteral("RIEPILOGO")).setBold();
  tot.line(6180, 420, 0, 4614);
  // A right-aligned empty label with a name, so that a key of totali_ can fill it.
  auto valore = [&](int left, int top, const QString &name, int width = 2200) -> Report::Item & {
    return tot.label(left, top, width, QString()).setName(name).setAlign(Align::Right);
  };
  const struct {
    const char *caption;
    int top;
    const char *name;
    int valueTop;
  } importi[] = {{"PRESTAZIONI", 496, "lblPrestazioni", 496},
                 {"SPESE", 780, "lblSpese", 781},
                 {"ANTICIPAZIONI", 1063, "lblAnticipazioni", 1066},
                 {"CASSA PREVIDENZA", 1346, "lblCassa", 1351}};
  // Values sit at 3932 with width 2200 and end at 6132, just left of the divider line at 6180 that
  // separates them from the summary.
  for (const auto &i : importi) {
    tot.label(106, i.top, 2500, QString::fromUtf8(i.caption));
    valore(3932, i.valueTop, QString::fromUtf8(i.name), 2200);
  }
  tot.label(106, 1680, 1200, QStringLiteral("C.IVA")).setBold();
  tot.label(1402, 1680, 1900, QStringLiteral("Descrizione")).setBold();
  tot.label(3415, 1680, 1450, QStringLiteral("Imponibile IVA")).setBold();
  tot.label(4921, 1680, 1250, QStringLiteral("Importo IVA")).setBold();
  // VAT rows are about 284 apart. rigaIva places rows five and up in the report footer with the
  // same step.
  const int topIva[] = {1984, 2268, 2551, 2835};
  for (int n = 1; n <= 4; ++n) {
    const QString s = QString::number(n);
    tot.label(106, topIva[n - 1], 1250, QString()).setName(QStringLiteral("CIva") + s);
    tot.label(1387, topIva[n - 1], 2000, QString()).setName(QStringLiteral("DescIva") + s);
    tot.label(3460, topIva[n - 1], 1400, QString())
        .setName(QStringLiteral("ImpIva") + s)
        .setAlign(Align::Right);
    tot.label(4936, topIva[n - 1], 1234, QString())
        .setName(QStringLiteral("ImportoIva") + s)
        .setAlign(Align::Right);
  }
  tot.label(106, 3118, 1250, QStringLiteral("% Ritenute")).setBold();
  tot.label(1387, 3118, 2000, QStringLiteral("Descrizione")).setBold();
  tot.label(3415, 3118, 1450, QStringLiteral("Imponibile")).setBold();
  tot.label(4951, 3118, 1220, QStringLiteral("Imposta")).setBold();
  tot.label(106, 3472, 1250, QString()).setName(QStringLiteral("lblRitenutaPer"));
  // Carries a default caption, so SetTotali blanks it explicitly when withholding does not apply.
  tot.label(1387, 3472, 2000, QStringLiteral("Ritenuta d'acconto"))
      .setName(QStringLiteral("lblDescRitenuta"));
  tot.label(3460, 3472, 1400, QString()).setName(QStringLiteral("lblImpRa")).setAlign(Align::Right);
  tot.label(4936, 3472, 1234, QString()).setName(QStringLiteral("lblRitenutaImp")).setAlign(Align::Right);

  const struct {
    const char *caption;
    int top;
    const char *name;
    bool bold;
  } riepilogo[] = {
      {"Totale Documento", 496, "lblTotDocumento", false}, {"Totale IVA", 850, "lblTotIva", false},
      {"TOTALE LORDO", 1346, "lblTotLordo", true},         {"A DEDURRE", 1680, nullptr, true},
      {"Ritenuta", 1984, "lblRitenuta2", false},           {"Fondi", 2409, "lblTotFondi", false},
      {"TOTALE NETTO", 3260, "lblTotNetto", true}};
  // "A DEDURRE" has no name: it is a heading with no value beside it.
  for (const auto &r : riepilogo) {
    tot.label(6285, r.top, 1900, QString::fromUtf8(r.caption)).setBold(r.bold);
    if (r.name) valore(8280, r.top, QString::fromUtf8(r.name), 1335).setBold(r.bold);
  }
  // Sits exactly where lblTotNetto is, at 8280,3260, and is hidden by default, so on a non-last
  // page the word replaces the net total.
  tot.label(8280, 3260, 1335, QStringLiteral("Continua"))
      .setName(QStringLiteral("lblcont"))
      .setAlign(Align::Right)
      .setVisible(false);
  // The amounts only on the page where the document ends; the others say it goes on.
  tot.setBeforePlace([this](Report::SectionEvent &e) {
    // While the page count is still unknown (0), the page is treated as not the last, so it gets
    // "Continua". Every key of totali_ is the name of an item in this section.
    if (e.pageCount() > 0 && e.page() == e.pageCount()) {
      for (auto it = totali_.constBegin(); it != totali_.constEnd(); ++it) e.setText(it.key(), it.value());
    } else {
      e.setVisible(QStringLiteral("lblcont"), true);
    }
  });

  reportFooter(QStringLiteral("PieReport"), 0);
}

// A note taller than a page body would overflow into the totals: it stops at the body's end.
void dtrBozzeFatture::limitaNote(Report::SectionEvent &e) const {
  // The note is read from the row's data, not from the cell, so the text set below never feeds
  // back into the next measurement.
  const QString note = e.value(QStringLiteral("NOTE_ESTESE")).toString();
  if (note.isEmpty()) return;
  const Report::Section &det = e.section();
  const Report::Item &cell = det.items()[det.indexOf(QStringLiteral("TextBox1"))];
  const Report::Section *ph = sectionOf(Report::SectionKind::PageHeader);
  const Report::Section *pf = sectionOf(Report::SectionKind::PageFooter);
  const Report::Section *rh = sectionOf(Report::SectionKind::ReportHeader);
  // Body height: paper minus both margins and the page header and footer heights. On page 1 the
  // report header also takes its share.
  int corpo = page().paper().height() - page().topMargin - page().bottomMargin - (ph ? ph->height() : 0) -
              (pf ? pf->height() : 0);
  if (e.page() == 1 && rh) corpo -= rh->height();
  Report::detail::TextMeasurer misura;
  // The cell's own font wins over the section's, which wins over the report's. A missing family
  // falls back to the report's, then to the default, so the measurement uses the face that will
  // print.
  Report::Font f = cell.resolvedFont(det.font() ? *det.font() : font());
  if (f.family.isEmpty()) f.family = font().family.isEmpty() ? Report::defaultFontFamily() : font().family;
  const auto &m = misura.metrics(f);
  // Assumes the detail row starts at the top of the body. The room left is what lies below the
  // note's offset inside the row.
  const int disponibile = corpo - cell.rect().top();
  // The first line needs the font's full height and each further line one line spacing. For
  // example, room 1000, height 200 and spacing 250 give (800/250)+1 = 4 lines. At least one line
  // is always kept.
  const int righeMax = std::max(1, int((disponibile - m.height) / m.lineSpacing) + 1);
  const QStringList righe = misura.lines(f, note, cell.rect().width());
  if (righe.size() <= righeMax) return;
  // Keeps one line fewer than fits and adds an ellipsis line, so the total is exactly righeMax
  // lines.
  QStringList tenute = righe.mid(0, righeMax - 1);
  tenute << QStringLiteral("…");
  // The kept lines are already wrapped to the cell width, so joining them with newlines reproduces
  // the same layout.
  e.setText(QStringLiteral("TextBox1"), tenute.join(QLatin1Char('\n')));
}

// Every amount to the cent, a zero too: a bare "0" beside "€ 16,00" reads as a missing value.
QString dtrBozzeFatture::MyFormat(double value) { return Report::Format::money(value); }

// The three amount columns share one format: numero turns a NULL amount into 0, which then prints
// to the cent.
QString dtrBozzeFatture::dFormat_Format(const QVariant &v) { return MyFormat(numero(v)); }
QString dtrBozzeFatture::stdPrestazioni_Format(const QVariant &v) { return MyFormat(numero(v)); }
QString dtrBozzeFatture::stdSpese_Format(const QVariant &v) { return MyFormat(numero(v)); }

// A quantity prints as it comes; a time spent (a report without quantity) as hh:mm.
QString dtrBozzeFatture::stdTFormat_Format(const QVariant &v) {
  // A real time value, or the time part of a date-time, prints as hh:mm.
  if (v.typeId() == QMetaType::QTime) return v.toTime().toString(QStringLiteral("hh:mm"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time().toString(QStringLiteral("hh:mm"));
  const QString t = v.toString();
  // The child select casts quantity and time to text, so times usually arrive here as strings. The
  // hour is padded and the seconds are dropped, e.g. "1:30:00" becomes "01:30" and "12:05:00.5"
  // becomes "12:05".
  static const QRegularExpression ora(QStringLiteral("^(\\d{1,2}):(\\d{2})(:\\d{2}(\\.\\d+)?)?$"));
  const auto m = ora.match(t.trimmed());
  if (m.hasMatch())
    return QStringLiteral("%1:%2").arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0')).arg(m.captured(2));
  // Plain numbers go through the report's default text. Any other text, such as "2", prints as it
  // came.
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
    return Report::Format::defaultText(v);
  return t;
}

void dtrBozzeFatture::SetIntestazioneReportFatture() {
  // Cleared first, so the studio block stays empty when there is no STUDIO row or when printing of
  // the header is off.
  Report::Item &studio = item(QStringLiteral("DatiStudio"), QStringLiteral("lblStudio"));
  studio.setText(QString());
  DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM STUDIO "));
  if (!rs.Eof()) {
    // Only the first STUDIO row is used. Unlike citta, the parentheses are always added, even
    // around an empty province.
    const QString t = testo(rs, "RAGIONE_SOCIALE") + kCrLf + testo(rs, "INDIRIZZO") + QLatin1Char(' ') +
                      testo(rs, "CAP") + QLatin1Char(' ') + testo(rs, "CITTA") + QLatin1Char('(') +
                      testo(rs, "PROVINCIA").trimmed() + QLatin1Char(')') + kCrLf +
                      QStringLiteral("Partita Iva     ") + testo(rs, "PARTITA_IVA") + kCrLf +
                      QStringLiteral("Cod. Fiscale    ") + testo(rs, "CODICE_FISCALE");
    const QVariant stampa = rs.Fields(QStringLiteral("STAMPA_INTESTAZIONE_FT"));
    // The block is printed only when the flag is present and non-zero.
    if (!stampa.isNull() && numero(stampa) != 0) studio.setText(t);
  }
  studio.setCanGrow(true);

  // The client comes from the shared filter, so AppliFilter must have run for the same document.
  const dteBozzeFatture &dte = dteBozzeFatture::instance();
  DAL::Recordset cli = DAL::OpenRecordset(
      QStringLiteral("SELECT C.*, CP.DESCRIZIONE AS DESCRIZIONE_PAGAMENTO FROM CLIENTI C ") +
      QStringLiteral("LEFT OUTER JOIN CONDIZIONI_PAGAMENTO CP ") +
      QStringLiteral("ON C.CONDIZIONE_PAGAMENTO=CP.CONDIZIONI_PAGAMENTO_ID ") +
      QStringLiteral("WHERE CLIENTI_ID=") + QString::number(dte.ClienteId));
  QString indirizzo, pagamento, titolo;
  if (!cli.Eof()) {
    indirizzo = Billing::destinatario(cli);
    pagamento = testo(cli, "DESCRIZIONE_PAGAMENTO");
    titolo = testo(cli, "TITOLO");
  }
  item(QStringLiteral("Intestazione"), QStringLiteral("lblDesc_Pag")).setText(pagamento);
  item(QStringLiteral("DatiStudio"), QStringLiteral("LblTitolo"))
      .setText(titolo.trimmed().isEmpty() ? QStringLiteral("Spettabile") : titolo);
  item(QStringLiteral("DatiStudio"), QStringLiteral("lblCliente")).setText(indirizzo);
}

// Sums the billable amount of the reports linked to the current document. `condizione` must be a
// complete predicate because it follows " AND ". The IN subquery counts each report once even if
// it is linked twice, and no rows give 0 through numero.
double dtrBozzeFatture::somma(const QString &condizione) const {
  const QVariant v =
      DAL::OpenRecordset(QStringLiteral("SELECT SUM(RAPPORTINI.IMPORTO_FATTURAZIONE) FROM RAPPORTINI ") +
                         QStringLiteral("INNER JOIN RAPPORTINI_VOCI RV ON ") +
                         QStringLiteral("RAPPORTINI.RAPPORTINI_VOCI_ID=RV.RAPPORTINI_VOCI_ID ") +
                         QStringLiteral("WHERE RAPPORTINI_ID IN(SELECT RAPPORTINO FROM ") +
                         QStringLiteral("FATTURE_RAPPORTINI_RT WHERE FATTURA=") +
                         QString::number(dteBozzeFatture::instance().FatturaId) + QStringLiteral(") AND ") +
                         condizione)
          .Fields(0);
  return numero(v);
}

double dtrBozzeFatture::GetTotalePrestazioni() const {
  return somma(QStringLiteral("RV.tipo='Prestazione' "));
}
double dtrBozzeFatture::GetTotaleSpese() const { return somma(QStringLiteral("RV.tipo='Spesa' ")); }
double dtrBozzeFatture::GetTotaleFondi() const { return somma(QStringLiteral("RV.tipo='Fondo' ")); }

// The withholding base is the reports flagged IMPONIBILE_RA=-1, plus the contribution when
// Applica_Ra_Cassa is set. Callers pass the rounded contribution.
double dtrBozzeFatture::GetImponibileRa(double cassa) const {
  return somma(QStringLiteral("RV.IMPONIBILE_RA=-1")) +
         (Billing::flag(QStringLiteral("Applica_Ra_Cassa")) ? cassa : 0.0);
}

void dtrBozzeFatture::SetTotali() {
  DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE_TOTALI WHERE FATTURA=") +
                                         QString::number(dteBozzeFatture::instance().FatturaId));
  // A document without a totals row prints zero for every stored total instead of failing.
  auto campo = [&](const char *nome) {
    return rs.Eof() ? 0.0 : numero(rs.Fields(QString::fromLatin1(nome)));
  };
  // The contribution as printed, also for a document saved with it unrounded: its VAT row is made
  // from the printed figure.
  const double t = campo("TOTALE_DOCUMENTO"), v = campo("TOTALE_IVA"), r = campo("RITENUTA_ACCONTO"),
               c = Money::round2(campo("CASSA_PREVIDENZA"));
  const double f = GetTotaleFondi();
  // Gross is document total plus VAT, and net is gross minus withholding and funds. For example t
  // 1000, v 220, r 200, f 50 give lordo 1220 and netto 970.
  const double lordo = t + v;
  const double netto = lordo - (r + f);

  totali_.insert(QStringLiteral("lblTotIva"), euro(v));
  // With withholding off, all its labels are blanked, including the default description, so the
  // row disappears entirely.
  if (Billing::flag(QStringLiteral("Applica_Ra"))) {
    // The document's own percentage, not whatever the wizard computed last.
    const double percentuale = Billing::escluso(esclusioni_, QStringLiteral("EscludiRA"))
                                   ? 0.0
                                   : numero(Configurazione().Item(QStringLiteral("Percentuale_Ra")));
    totali_.insert(QStringLiteral("lblRitenutaImp"), euro(r));
    totali_.insert(QStringLiteral("lblRitenuta2"), euro(r));
    totali_.insert(QStringLiteral("lblRitenutaPer"),
                   Report::Format::number(percentuale, 2) + QLatin1Char('%'));
    // Uses the rounded contribution c, the same figure printed in lblCassa.
    totali_.insert(QStringLiteral("lblImpRa"), euro(GetImponibileRa(c)));
  } else {
    for (const char *n : {"lblRitenutaImp", "lblRitenuta2", "lblRitenutaPer", "lblImpRa", "lblDescRitenuta"})
      totali_.insert(QString::fromLatin1(n), QString());
  }
  totali_.insert(QStringLiteral("lblCassa"), euro(c));
  totali_.insert(QStringLiteral("lblTotDocumento"), euro(t));
  totali_.insert(QStringLiteral("lblTotNetto"), euro(netto));
  totali_.insert(QStringLiteral("lblTotLordo"), euro(lordo));
  totali_.insert(QStringLiteral("lblTotFondi"), euro(f));
  totali_.insert(QStringLiteral("lblPrestazioni"), euro(GetTotalePrestazioni()));
  // Funds show both in the fees block and in the deductions, from one query.
  totali_.insert(QStringLiteral("lblAnticipazioni"), euro(f));
  totali_.insert(QStringLiteral("lblSpese"), euro(GetTotaleSpese()));
  // VAT rows are skipped entirely for a document that excludes VAT. The rounded contribution is
  // passed on so that its row matches the printed figure.
  if (!Billing::escluso(esclusioni_, QStringLiteral("EscludiIva"))) SetIva(c);
}

// Rows 1 to 4 go through totali_ into the page footer, so they appear only on the last page. Later
// rows become labels in the report footer at (n-5)*284, so row 6 sits at 284. righeIvaPiede_ ends
// as the count of footer rows; this relies on rows arriving in increasing order.
void dtrBozzeFatture::rigaIva(int n, const QString &codice, const QString &descrizione, double imponibile,
                              double iva) {
  const QString s = QString::number(n);
  if (n <= 4) {
    totali_.insert(QStringLiteral("CIva") + s, codice);
    totali_.insert(QStringLiteral("DescIva") + s, descrizione);
    totali_.insert(QStringLiteral("ImpIva") + s, euro(imponibile));
    totali_.insert(QStringLiteral("ImportoIva") + s, euro(iva));
    return;
  }
  // Rows beyond the block's four go to the report footer, on the same last page.
  Report::Section &pie = section(QStringLiteral("PieReport"));
  const int top = (n - 5) * 284;
  auto riga = [&](const QString &nome, int left, int width, Report::Align a) -> Report::Item & {
    // A label created by an earlier print is reused. Prepara only hides footer items, so
    // setVisible(true) shows it again.
    Report::Item *it = pie.findItem(nome + s);
    if (!it) it = &pie.label(left, top, width, QString()).setName(nome + s).setAlign(a);
    return it->setVisible(true);
  };
  riga(QStringLiteral("CIva"), 106, 1250, Report::Align::Left).setText(codice);
  riga(QStringLiteral("DescIva"), 1387, 2000, Report::Align::Left).setText(descrizione);
  riga(QStringLiteral("ImpIva"), 3460, 1400, Report::Align::Right).setText(euro(imponibile));
  riga(QStringLiteral("ImportoIva"), 4936, 1234, Report::Align::Right).setText(euro(iva));
  righeIvaPiede_ = n - 4;
}

void dtrBozzeFatture::SetIva(double cassa) {
  const QString id = QString::number(dteBozzeFatture::instance().FatturaId);
  // One row per VAT code, with the document's reports summed by code. Columns are read by index: 0
  // code, 1 description, 2 percentage, 3 taxable. The query's own [Importo Iva] column is not
  // read; Billing::rigaIva builds the row from the percentage.
  DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT CI.CODICE, CI.DESCRIZIONE AS [Descrizione Iva], ") +
      QStringLiteral("CI.PERCENTUALE, Sum(RAPPORTINI.IMPORTO_FATTURAZIONE) ") +
      QStringLiteral(" AS Imponibile, ") +
      QStringLiteral("(Sum(rapportini.Importo_FATTURAZIONE)*ci.percentuale)/100 AS ") +
      QStringLiteral("[Importo Iva] FROM (RAPPORTINI_VOCI AS RV ") +
      QStringLiteral("INNER JOIN CODICI_IVA AS CI ON RV.CODICE_IVA = ") +
      QStringLiteral("CI.CODICI_IVA_ID) INNER JOIN RAPPORTINI ON ") +
      QStringLiteral("RV.RAPPORTINI_VOCI_ID = RAPPORTINI.RAPPORTINI_VOCI_ID ") +
      QStringLiteral("WHERE RAPPORTINI.RAPPORTINI_ID ") + QStringLiteral("IN (SELECT RAPPORTINO FROM ") +
      QStringLiteral("FATTURE_RAPPORTINI_RT WHERE FATTURA=") + id + QStringLiteral(") ") +
      QStringLiteral(" GROUP BY CI.CODICE, CI.DESCRIZIONE, CI.PERCENTUALE "));

  QString codiceCassa, descrizioneCassa;
  double percentualeCassa = 0;
  // A zero setting means the contribution has no VAT code, so it is added to no row.
  const qint32 ivaPerCassa =
      static_cast<qint32>(numero(Configurazione().Item(QStringLiteral("Iva_Per_Cassa"))));
  if (ivaPerCassa != 0) {
    DAL::Recordset ci =
        DAL::OpenRecordset(QStringLiteral("SELECT * FROM CODICI_IVA ") +
                           QStringLiteral("WHERE CODICI_IVA_ID=") + QString::number(ivaPerCassa));
    // When the configured code is missing, a message is shown and the contribution stays out of
    // the VAT rows.
    if (ci.Eof()) {
      Ui::MsgBox(QStringLiteral("Il codice iva della cassa previdenza indicato nei dati dello studio non "
                                "esiste,controllare le impostazione dal menu amministrazione"),
                 Ui::Buttons::Ok, QStringLiteral("Errore codici iva"), Ui::Icon::Critical);
    } else {
      codiceCassa = testo(ci, "CODICE");
      descrizioneCassa = testo(ci, "DESCRIZIONE");
      percentualeCassa = numero(ci.Fields(QStringLiteral("PERCENTUALE")));
    }
  }
  int n = 0;
  bool collocata = false;
  const auto stampaRiga = [this](int riga, const Billing::RigaIva &r) {
    rigaIva(riga, r.codice, r.descrizione, r.imponibile, r.importo);
  };
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    ++n;
    const QString codice = DAL::NullToStr(rs.Fields(0), DAL::vbString);
    double imponibile = numero(rs.Fields(3));
    // The contribution joins the row whose code matches, compared trimmed. For example, taxable
    // 1000 with contribution 40 becomes 1040.
    if (!codiceCassa.isEmpty() && codice.trimmed() == codiceCassa.trimmed()) {
      imponibile += cassa;
      collocata = true;
    }
    stampaRiga(n, Billing::rigaIva(codice, DAL::NullToStr(rs.Fields(1), DAL::vbString), imponibile,
                                   numero(rs.Fields(2))));
  }
  // When no report uses the contribution's code, that code gets its own row after the others.
  if (!codiceCassa.isEmpty() && !collocata)
    stampaRiga(n + 1, Billing::rigaIva(codiceCassa, descrizioneCassa, cassa, percentualeCassa));
}

namespace {

// Cases: with no number the year follows a space ("Fattura 2026"); a blank type becomes
// "Documento"; an invalid date adds no year.
QString nomeFile(const DAL::Recordset &f) {
  const QString tipo = DAL::NullToStr(f.Fields(QStringLiteral("TIPO")), DAL::vbString).trimmed();
  const QString numero = DAL::NullToStr(f.Fields(QStringLiteral("NUMERO_DOCUMENTO")), DAL::vbString).trimmed();
  const QDate data = f.Fields(QStringLiteral("DATA_DOCUMENTO")).toDate();
  QString nome = tipo.isEmpty() ? QStringLiteral("Documento") : tipo;
  if (!numero.isEmpty()) nome += QLatin1Char(' ') + numero;
  if (data.isValid()) nome += (numero.isEmpty() ? QStringLiteral(" ") : QStringLiteral("-")) + QString::number(data.year());
  return nome;
}

}  // namespace

void dtrBozzeFatture::Prepara(const Dictionary &esclusioni) {
  // The report is a single shared instance, so the totals and extra footer rows from the previous
  // document are cleared before anything is filled.
  totali_.clear();
  righeIvaPiede_ = 0;
  Report::Section &pie = section(QStringLiteral("PieReport"));
  // Items are hidden by name, not removed, so rigaIva can reuse them.
  for (const Report::Item &it : pie.items()) pie.item(it.name()).setVisible(false);

  SetIntestazioneReportFatture();
  // Must be set before SetTotali, which reads the exclusions for withholding and VAT.
  esclusioni_ = esclusioni;
  const dteBozzeFatture &dte = dteBozzeFatture::instance();
  const QString id = QString::number(dte.FatturaId);
  // COUNT(*) of the links, so a report linked twice counts twice here, unlike in somma.
  numeroRapportini_ = static_cast<int>(numero(
      DAL::OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM FATTURE_RAPPORTINI_RT WHERE FATTURA=") + id)
          .Fields(0)));

  DAL::Recordset f = DAL::OpenRecordset(QStringLiteral("SELECT * FROM FATTURE WHERE FATTURE_ID=") + id);
  // A document that no longer exists leaves the header blank and proposes no file name.
  const bool trovato = !f.Eof();
  item(QStringLiteral("Intestazione"), QStringLiteral("lblNumero"))
      .setText(trovato ? DAL::NullToStr(f.Fields(QStringLiteral("NUMERO_DOCUMENTO")), DAL::vbString)
                       : QString());
  item(QStringLiteral("Intestazione"), QStringLiteral("lblData"))
      .setText(trovato ? Report::Format::shortDate(f.Fields(QStringLiteral("DATA_DOCUMENTO"))) : QString());
  item(QStringLiteral("Intestazione"), QStringLiteral("lblTipo"))
      .setText(trovato ? DAL::NullToStr(f.Fields(QStringLiteral("TIPO")), DAL::vbString) : QString());
  // Saved to a file, each document proposes its own name: "Fattura 12-2026", "Bozza 3-2026".
  setFileName(trovato ? nomeFile(f) : QString());

  // Totals are computed now and printed on the last page by the footer's hook.
  SetTotali();
  // Must follow SetTotali, which sets righeIvaPiede_. With four rows or fewer the height is 0.
  section(QStringLiteral("PieReport")).setHeight(righeIvaPiede_ * 284);
  // Opens the shaped command built by AppliFilter, so the rows printed belong to the same document
  // as the totals.
  setData(Report::openCommand(dte.ComandoSql));
}

void dtrBozzeFatture::MakeReport(const Dictionary &esclusioni) {
  Prepara(esclusioni);
  // The billing wizard's window is unloaded before the lists are refreshed.
  WindowRegistry::instance().unload(QStringLiteral("Wizard_Parcellazione"));
  // The document lists on screen show the document as saved.
  for (const char *nome : {"Bozze", "Fatture"})
    if (auto *elenco =
            qobject_cast<ElencoDocumenti *>(WindowRegistry::instance().existing(QLatin1String(nome))))
      if (elenco->isVisible()) elenco->AggiornaLista();
  // Modal: control returns only when the preview is closed.
  show(Report::ShowMode::Modal);
}
