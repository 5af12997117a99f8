/*
 * Builds the office letterhead text from the first row of a STUDIO recordset and puts it into a
 * report header label. composeLetterhead reads columns by name through column and adds the
 * optional parts only when present finds non-blank text. addLetterheadBand creates the band and
 * its empty label. SetIntestazioneReport later finds them by name, so a band with those names must
 * exist first.
 */
#include "letterhead.h"

#include "dal/dal.h"
#include "report.h"

namespace Report {
namespace {

// A column missing from the result reads as Null instead of failing, so STUDIO may lack any
// optional column.
QVariant column(const DAL::Recordset &rs, const char *name) {
  const int i = rs.FieldIndex(QString::fromLatin1(name));
  return i < 0 ? QVariant() : rs.Fields(i);
}

// An optional part is left out when its column is Null or holds only blanks.
std::optional<QString> present(const DAL::Recordset &rs, const char *name) {
  const QVariant v = column(rs, name);
  if (v.isNull()) return std::nullopt;
  // The trimmed text is what gets printed: " MI " in Provincia becomes " (MI)".
  const QString t = v.toString().trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

}  // namespace

std::optional<QString> composeLetterhead(const DAL::Recordset &studio) {
  DAL::Recordset rs = studio;
  rs.MoveFirst();
  // With no row there is no text, and the caller leaves the label as it was.
  if (rs.Eof()) return std::nullopt;
  const QString crlf = QStringLiteral("\r\n");
  // The first five values go in as stored, blanks included.
  auto raw = [&](const char *name) { return column(rs, name).toString(); };
  QString text = raw("Ragione_Sociale") + crlf + raw("Indirizzo") + QStringLiteral(" - ") + raw("Cap") +
                 QLatin1Char(' ') + raw("Citta");
  if (auto p = present(rs, "Provincia")) text += QStringLiteral(" (") + *p + QLatin1Char(')');
  if (auto t = present(rs, "Telefono")) text += crlf + QStringLiteral("Tel. ") + *t;
  // The fax joins whatever line came last: the telephone line, or the address line when there is
  // no telephone.
  if (auto f = present(rs, "Fax")) text += QStringLiteral(" - Fax ") + *f;
  if (auto e = present(rs, "Email")) text += crlf + QStringLiteral("eMail ") + *e;
  return text;
}

Item &addLetterheadBand(BandedReport &report, int height, int width, int labelHeight, int left) {
  return report.reportHeader(QStringLiteral("DatiStudio"), height)
      .label(left, 0, width, QString(), labelHeight)
      .setName(QStringLiteral("lblStudio"));
}

void SetIntestazioneReport(BandedReport &report) {
  Item &label = report.item(QStringLiteral("DatiStudio"), QStringLiteral("lblStudio"));
  const auto text = composeLetterhead(DAL::OpenRecordset(QStringLiteral("SELECT * FROM STUDIO ")));
  if (!text) return;
  label.setText(*text);
  // Growing lets the layout raise the label's height, so every CR LF separated line is shown.
  label.setCanGrow(true);
}

}  // namespace Report
