/*
 * Builds the vCard 3.0 text of a contact and writes or removes its file. toVCard sends each
 * property through line, which joins name and value, encodes UTF-8 and folds the result with
 * foldLine; text does the same but skips empty values. Values pass through escapeVCardText, which
 * runs plainText first. formattedName gives the FN shown by address books, and isOrganisation
 * decides whether the card is marked as a company. writeContact and removeContact reject an office
 * that isOfficeIdentity refuses before touching the folder.
 */
#include "groupware.h"

namespace Groupware {
namespace {

constexpr int kMaxOctets = 75;  // per physical line, line end not counted

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Components are escaped one by one before joining, so a ';' inside one stays escaped and never
// reads as a separator.
QString joined(const QStringList &components) {
  QStringList escaped;
  for (const QString &c : components) escaped << escapeVCardText(c);
  return escaped.join(QLatin1Char(';'));
}

}  // namespace

// A company of "-" counts as no company, the same as an empty one.
bool isOrganisation(const Contact &c) {
  const QString company = c.company.trimmed();
  return c.firstName.trimmed().isEmpty() && c.lastName.trimmed().isEmpty() && !company.isEmpty() &&
         company != QLatin1String("-");
}

// Tries the person, then the company, then the first non-blank email, phone or city. With all of
// them empty and id 42, the result is "Contatto 42".
QString formattedName(const Contact &c) {
  const QString person = (c.firstName.trimmed() + QLatin1Char(' ') + c.lastName.trimmed()).trimmed();
  if (!person.isEmpty()) return person;
  // A subject saved without a company name holds "-": no name to show.
  const QString company = c.company.trimmed();
  if (!company.isEmpty() && company != QLatin1String("-")) return company;
  for (const QString &other : {c.email, c.mobile, c.workPhone, c.workPhone2, c.fax, c.city})
    if (!other.trimmed().isEmpty()) return other.trimmed();
  return QStringLiteral("Contatto %1").arg(c.id);
}

// plainText runs first, so CR LF reaches here as one LF and comes out as the two characters
// backslash and n; "a;b" becomes a\;b.
QString escapeVCardText(const QString &text) {
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : plainText(text)) {
    if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (c == QLatin1Char('\n')) {
      out += QLatin1String("\\n");
    } else {
      out += c;
    }
  }
  return out;
}

// A 160-octet ASCII line becomes one line of 75 octets, then a blank plus 74, then a blank plus
// 11, each ending in CR LF.
QByteArray foldLine(const QByteArray &line) {
  QByteArray out;
  qsizetype start = 0;
  int room = kMaxOctets;
  while (line.size() - start > room) {
    // cut is always below line.size() here, because more than room octets remain. Stepping back
    // off continuation bytes moves a split character to the next line.
    qsizetype cut = start + room;
    // A character of several octets stays whole on one line.
    while (cut > start && isContinuationByte(line.at(cut))) --cut;
    out += line.mid(start, cut - start);
    out += "\r\n ";
    start = cut;
    room = kMaxOctets - 1;  // the leading blank of a continuation line counts
  }
  out += line.mid(start);
  out += "\r\n";
  return out;
}

QByteArray toVCard(const Contact &c) {
  QByteArray out;
  // line writes every property it is given; text writes only non-empty values and escapes them.
  const auto line = [&out](const QString &nameAndParams, const QString &value) {
    out += foldLine((nameAndParams + QLatin1Char(':') + value).toUtf8());
  };
  const auto text = [&line](const QString &nameAndParams, const QString &value) {
    if (!value.isEmpty()) line(nameAndParams, escapeVCardText(value));
  };

  line(QStringLiteral("BEGIN"), QStringLiteral("VCARD"));
  line(QStringLiteral("VERSION"), QStringLiteral("3.0"));
  line(QStringLiteral("PRODID"), QStringLiteral("-//Orvix srl//Calvasto//IT"));
  line(QStringLiteral("UID"), escapeVCardText(contactUid(c.office, c.id)));
  // N and FN are required, and address books show a contact by its FN.
  line(QStringLiteral("N"), joined({c.lastName, c.firstName, QString(), QString(), QString()}));
  line(QStringLiteral("FN"), escapeVCardText(formattedName(c)));
  if (isOrganisation(c)) {
    // KIND is vCard 4's; address books reading 3.0 cards look for Apple's name of it.
    line(QStringLiteral("KIND"), QStringLiteral("org"));
    line(QStringLiteral("X-ADDRESSBOOKSERVER-KIND"), QStringLiteral("org"));
  }
  // ORG is written whenever the company text is non-empty, a "-" included.
  if (!c.company.isEmpty()) line(QStringLiteral("ORG"), escapeVCardText(c.company));
  text(QStringLiteral("TEL;TYPE=WORK,VOICE"), c.workPhone);
  text(QStringLiteral("TEL;TYPE=WORK,VOICE"), c.workPhone2);
  text(QStringLiteral("TEL;TYPE=WORK,FAX"), c.fax);
  text(QStringLiteral("TEL;TYPE=CELL,VOICE"), c.mobile);
  text(QStringLiteral("EMAIL;TYPE=INTERNET"), c.email);
  // ADR goes out when any of its four parts is set; street, city, province and postal code fill
  // components 3 to 6 of the 7.
  if (!(c.street.isEmpty() && c.city.isEmpty() && c.province.isEmpty() && c.postalCode.isEmpty()))
    line(QStringLiteral("ADR;TYPE=WORK"),
         joined({QString(), QString(), c.street, c.city, c.province, c.postalCode, QString()}));
  // Digits only, so no escaping is needed.
  line(QStringLiteral("X-CALVASTO-CUSTOMER-ID"), QString::number(c.id));
  line(QStringLiteral("END"), QStringLiteral("VCARD"));
  return out;
}

bool writeContact(const Vdir &folder, const Contact &contact) {
  return isOfficeIdentity(contact.office) &&
         folder.put(contactFileName(contact.office, contact.id), toVCard(contact));
}

// Fails for a rejected office; a file already missing counts as removed.
bool removeContact(const Vdir &folder, const QString &office, qint32 id) {
  return isOfficeIdentity(office) && folder.remove(contactFileName(office, id));
}

}  // namespace Groupware
