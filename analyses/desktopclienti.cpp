/*
 * Runs the per-client dashboard. A client chosen in the search list through Detail becomes
 * cliente_, and the activity, report and case lists, the case totals, the chart and the client's
 * note are then read for the year in Anno. The figures panel sets the client's activities, report
 * hours and calls beside the whole office's for the same year. The office's figures are costly, so
 * activateStep shows the lists first and then reads those figures a month or a statement at a
 * time, while RefreshAllList reads them all at once. A note being written is guarded when the
 * client changes or the window closes.
 */
#include "desktopclienti.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <memory>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "charts/charts.h"
#include "controls/clist.h"
#include "controls/notebox.h"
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

using Forms::Caption;

// A number as the program writes it in a label: decimal comma, no grouping, every decimal it has.
QString numero(double v) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // FloatingPointShortest writes the fewest digits that read back as the same double: 1234.5 shows
  // as 1234,5 where the locale's decimal sign is a comma, with no group separator.
  return locale.toString(v, 'f', QLocale::FloatingPointShortest);
}

// The first column of the first row as a double; a missing row also reads 0.
double scalare(const QString &sql) {
  const DAL::Recordset rs = DAL::OpenRecordset(sql);
  return rs.Eof() ? 0 : rs.Fields(0).toDouble();  // NULL reads 0
}

QString lit(const QDate &d) { return DAL::SqlDate(d); }

// The office's hours from d1 to d2, counted per distinct time through the index on (time, date):
// each count reads only its stretch of the index, and no year's rows are gathered or sorted.
// The distinct times are found one by one as the least above the last, a step each through the
// same index; an office with a great many distinct times has the year's rows grouped by time.
// Summed in hundredths as the data layer's SommaOre sums them.
constexpr int kTempiContati = 64;

// Counts hours in phases, one statement per call to passo. cercaTempi_ marks the search for
// distinct times, and perTempo_ chooses between one count per time and a single grouped count.
// Both flags only go from true to false, so each phase runs at most once, and centesimi_ adds up
// across all the steps.
class OreStudio {
 public:
  OreStudio(const QDate &d1, const QDate &d2)
      : periodo_(QStringLiteral("DATA_CREAZIONE>=") + lit(d1) + QStringLiteral(" AND DATA_CREAZIONE<=") + lit(d2)) {}

  // Runs one statement; true while more are left.
  bool passo() {
    // Each step asks for the least time above the last one found, over the whole table rather than
    // only the period; a time that occurs only outside the period simply counts 0 later.
    if (cercaTempi_) {
      const DAL::Recordset rs = DAL::OpenRecordset(
          QStringLiteral("SELECT MIN(TEMPO_IMPIEGATO) FROM RAPPORTINI") +
          (ultimo_.isEmpty() ? QString() : QStringLiteral(" WHERE TEMPO_IMPIEGATO>") + ultimo_));
      // No further time: the search ends and the counting begins with what was found. With none
      // found, the next passo returns false at once, because contati_ (0) is not below the size
      // (0).
      if (rs.Eof() || rs.Fields(0).isNull()) {
        cercaTempi_ = false;
        return true;
      }
      const QTime t = rs.Fields(0).toTime();
      // A time that does not convert, or a 65th distinct time once 64 are held, drops the per-time
      // plan, and the grouped count below then reads the period in one statement.
      if (!t.isValid() || tempi_.size() == kTempiContati) {
        perTempo_ = false;
        cercaTempi_ = false;
        return true;
      }
      // Stored with its seconds, so the next MIN query steps exactly past this value.
      ultimo_ = tempoSql(t);
      tempi_ << t;
      return true;
    }
    if (perTempo_) {
      // A count of its own for each time: the engine's plain count steps through a stretch of the
      // index more cheaply than a grouping over all of them.
      if (contati_ >= tempi_.size()) return false;
      const QTime &tempo = tempi_[contati_++];
      conta(DAL::OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM RAPPORTINI WHERE TEMPO_IMPIEGATO=") +
                               tempoSql(tempo) + QStringLiteral(" AND ") + periodo_),
            tempo);
      // Returns false right after the last count, so the caller makes no extra call.
      return contati_ < tempi_.size();
    }
    // The grouped fallback: one row per time with its count and the time itself, always the last
    // step.
    for (DAL::Recordset rs = DAL::OpenRecordset(
             QStringLiteral("SELECT COUNT(*),TEMPO_IMPIEGATO FROM RAPPORTINI WHERE ") + periodo_ +
             QStringLiteral(" GROUP BY TEMPO_IMPIEGATO"));
         !rs.Eof(); rs.MoveNext())
      conta(rs, rs.Fields(1));
    return false;
  }

  double ore() const { return static_cast<double>(centesimi_) / 100; }

 private:
  // A time as it is stored, seconds and all.
  static QString tempoSql(const QTime &t) {
    return QLatin1Char('\'') + t.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
  }
  void conta(const DAL::Recordset &rs, const QVariant &tempo) {
    // Each time's decimal hours are rounded to hundredths before being multiplied by its count. A
    // time worth 1.25 hours counted 3 times adds 125 × 3 = 375, and ore() then gives 3.75. An
    // empty result adds nothing.
    if (!rs.Eof()) centesimi_ += qRound64(DAL::OreDecimali(tempo) * 100) * rs.Fields(0).toLongLong();
  }

  const QString periodo_;
  QList<QTime> tempi_;
  QString ultimo_;
  bool cercaTempi_ = true;
  bool perTempo_ = true;
  qsizetype contati_ = 0;
  qint64 centesimi_ = 0;
};

// Runs every step in one go for callers that can wait; activateStep drives the same class one step
// at a time.
double oreStudio(const QDate &d1, const QDate &d2) {
  OreStudio ore(d1, d2);
  while (ore.passo()) {
  }
  return ore.ore();
}

// Captions of the 15 figure labels. Labels 0 to 5 caption the six rows of the left column, labels
// 6 to 11 are the value cells that mostraCifre fills, and labels 12 to 14 caption the case totals.
const char *const kDidascalie[15] = {"Tot Att. Cliente:",
                                     "Tot Att. Studio:",
                                     "Tot Ore Rapp. Cliente:",
                                     "Tot Ore Rapp. studio:",
                                     "Tot telefonate Cliente:",
                                     "Tot Telefonate Studio:",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "",
                                     "Tot Pratiche Cliente:",
                                     "Tot Prev. Pratiche :",
                                     "Tot Costo Pratiche:"};

// Cases counted in the totals: every state but suspended and cancelled, so done cases count here
// even though the case list leaves them out.
const QString kPraticheAttive = QStringLiteral(" AND STATO NOT IN('Sospesa','Annullata')");

}  // namespace

Desktop_Clienti::Desktop_Clienti() {
  setObjectName(QStringLiteral("Desktop_Clienti"));
  setWindowTitle(QStringLiteral("Desktop Clienti"));

  auto *cerca = new QWidget(this);
  Forms::Grid(cerca).add({
      {NomeCliente, "NomeCliente", Forms::Label("Desktop Cliente:", "Label1")},
      {Anno, "Anno", Forms::Label("Anno in corso:", "Label2")},
      {Ragione_Soc, "Ragione_Soc", Forms::Label("Ragione Sociale:", "Label3")},
  });
  Label1 = Forms::labelOf(NomeCliente);
  Label2 = Forms::labelOf(Anno);
  Label3 = Forms::labelOf(Ragione_Soc);
  NomeCliente->setReadOnly(true);
  Anno->setMaxLength(4);
  // The year is checked when the focus leaves Anno. A valid year becomes the fallback year, and
  // once the window has loaded it refreshes everything.
  Input::validateOnLeave(Anno, [this] { return annoValido(); });
  // Each keystroke in Ragione_Soc filters the client list again.
  connect(Ragione_Soc, &QLineEdit::textChanged, this, &Desktop_Clienti::cerca);

  const auto riquadro = [this](QGroupBox *&frame, const char *name, const char *caption, CList *&list,
                               const char *listName) {
    Forms::make(this, {frame, QString::fromUtf8(name), Caption(QString::fromUtf8(caption))});
    (new QVBoxLayout(frame))->addWidget(Forms::make(frame, {list, QString::fromUtf8(listName)}));
  };
  riquadro(Frame1, "Frame1", "Ricerca Cliente", lstClienti, "lstClienti");
  riquadro(Frame2, "Frame2", "Attività da Svolgere", lstAttivita, "lstAttivita");
  riquadro(Frame3, "Frame3", "Rapportini", LstRapportini, "LstRapportini");
  riquadro(Frame4, "Frame4", "Pratiche", lstPratiche, "lstPratiche");
  for (CList *l : {lstClienti, lstAttivita, LstRapportini, lstPratiche})
    connect(l, &CList::OnClick, this, [this, l] { ultima_ = l; });

  Forms::make(this, {Frame5, "Frame5", Caption("Analisi")});
  Rendita = new Charts::View(Frame5, {.tight = true});
  Rendita->setObjectName(QStringLiteral("Rendita"));
  Rendita->setMinimumSize(416, 313);
  // All 15 labels share one object name and are told apart by their Index property.
  for (int i = 0; i < 15; ++i) {
    Label4[i] = new QLabel(QString::fromUtf8(kDidascalie[i]), Frame5);
    Label4[i]->setObjectName(QStringLiteral("Label4"));
    Label4[i]->setProperty("Index", i);
  }
  for (int i = 0; i < 3; ++i) {
    Label5[i] = new QLabel(QStringLiteral("%"), Frame5);
    Label5[i]->setObjectName(QStringLiteral("Label5"));
    Label5[i]->setProperty("Index", i);
  }
  Forms::make(Frame5, {TotPratiche, "TotPratiche"});
  Forms::make(Frame5, {PratichePrev, "PratichePrev"});
  Forms::make(Frame5, {PraticheCosto, "PraticheCosto"});
  // Six rows of caption and value, with a percentage on each client row (rows 0, 2 and 4), then
  // the three case totals on rows 6 to 8.
  auto *cifre = new QGridLayout;
  for (int r = 0; r < 6; ++r) {
    cifre->addWidget(Label4[r], r, 0);
    cifre->addWidget(Label4[r + 6], r, 1, Qt::AlignRight);
    if (r % 2 == 0) cifre->addWidget(Label5[r / 2], r, 2, Qt::AlignRight);
  }
  QLabel *const pratiche[3] = {TotPratiche, PratichePrev, PraticheCosto};
  for (int r = 0; r < 3; ++r) {
    cifre->addWidget(Label4[12 + r], 6 + r, 0);
    cifre->addWidget(pratiche[r], 6 + r, 1, Qt::AlignRight);
  }
  auto *analisi = new QVBoxLayout(Frame5);
  analisi->addWidget(Rendita, 1);
  analisi->addLayout(cifre);

  Forms::make(this, {Frame6, "Frame6", Caption("Appunti")});
  auto *note = new QVBoxLayout(Frame6);
  note->addWidget(Forms::make(Frame6, {AppuntiCliente, "AppuntiCliente"}), 1);
  note->addLayout(Forms::buttonRow(Frame6, {{Command1, "Command1", Caption("Salva")}}));
  connect(Command1, &QPushButton::clicked, this, &Desktop_Clienti::SalvaAppunti);

  auto *sinistra = new QVBoxLayout;
  sinistra->addWidget(cerca);
  sinistra->addWidget(Frame1, 1);
  auto *centro = new QVBoxLayout;
  for (QGroupBox *f : {Frame2, Frame3, Frame4}) centro->addWidget(f, 1);
  auto *destra = new QVBoxLayout;
  destra->addWidget(Frame5, 3);
  destra->addWidget(Frame6, 1);
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(sinistra, 1);
  layout->addLayout(centro, 2);
  layout->addLayout(destra, 2);
}

void Desktop_Clienti::loadStep() {
  // A dashboard opened again starts with no client.
  cliente_ = 0;
  caricato_ = false;
  // inizioAnno_ starts at the current year and is the value anno() falls back on while the typed
  // text is not a year.
  const int adesso = Clock::today().year();
  Anno->setText(QString::number(adesso));
  inizioAnno_ = adesso;
  try {
    lstClienti->setBaseQuery(
        QStringLiteral("SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE AS [RAGIONE SOC] FROM CLIENTI C "));
    lstClienti->Filter(QStringLiteral(" AND TIPO_ANAGRAFICA='Cliente'"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  lstAttivita->setBaseQuery(
      QStringLiteral("SELECT A.ACTIVITY_ID, A.TITOLO, A.DATA_PIANIFICATA, A.STATO "
                     "FROM (ACTIVITY AS A LEFT JOIN CLIENTI AS C ON A.CLIENTI_ID = C.CLIENTI_ID) "
                     "INNER JOIN EMPLOYEE AS E ON A.EMPLOYEE_ID = E.EMPLOYEE_ID"));
  LstRapportini->setBaseQuery(
      QStringLiteral("SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],RV.DESCRIZIONE AS [PRESTAZIONE],"
                     " R.TEMPO_IMPIEGATO AS [TEMPO IMP] FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS "
                     "R INNER JOIN CLIENTI AS C ON R.CLIENTI_ID=C.CLIENTI_ID) "
                     "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
                     "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID= RV.RAPPORTINI_VOCI_ID) "
                     "ON V.EMPLOYEE_ID=R.VERIFICATO_DA "));
  lstPratiche->setBaseQuery(
      QStringLiteral("SELECT P.PRATICHE_ID AS ID, P.NOME, E.COGNOME AS [RESPONSABILE],P.STATO, "
                     "P.VALORE_PREVENTIVATO AS  [VAL PREV],P.DATA_APERTURA AS [APERTA IL], "
                     "P.DATA_SCADENZA AS [SCADENZA] FROM PRATICHE AS P INNER JOIN EMPLOYEE E "
                     "ON E.EMPLOYEE_ID= P.RESPONSABILE "));
  // caricato_ becomes true only here, so a year check made while loading does not refresh the
  // lists.
  caricato_ = true;
}

void Desktop_Clienti::activateStep() {
  ShowChildForm(this, false);
  SetToolbarButtons(false, true, true, true, true);
  // The office's figures count the whole year's work: the lists show first.
  try {
    const Report::BusyCursor busy;
    aggiornaListe();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Only one stepwise read runs at a time: an activation while one is pending refreshes the lists
  // and leaves the figures to the read already under way.
  if (cifreInAttesa_) return;
  cifreInAttesa_ = true;
  // Read a statement or a month at a time, the window answering between pieces.
  struct Studio {
    int anno;
    OreStudio ore;
    int mese = 1;
    qint64 attivita = 0;
    qint64 telefonate = 0;
  };
  const int a = anno();
  auto studio = std::make_shared<Studio>(Studio{a, OreStudio(QDate(a, 1, 1), QDate(a, 12, 31))});
  // Each call works for up to kStepNs and returns true to be called again. It returns false once
  // the twelve months and every OreStudio step are done, or after an error.
  afterFirstPaintInSteps([this, studio] {
    try {
      QElapsedTimer clock;
      clock.start();
      bool altro = true;
      while (altro && clock.nsecsElapsed() < kStepNs) {
        // First the activity and call counts, one statement per month (twelve in all), then the
        // hours, one OreStudio step at a time.
        if (studio->mese <= 12) {
          const QDate inizio(studio->anno, studio->mese, 1);
          // Every month but December ends before the next month's first day; month 3, for example,
          // reads from 1 March up to but not including 1 April.
          const QDate fine = inizio.addMonths(1);
          // December ends where the year's reading ends, on its last day.
          const DAL::Recordset conti = DAL::OpenRecordset(
              QStringLiteral("SELECT SUM(IIf(TIPO<>'Telefonata',1,0)),SUM(IIf(TIPO='Telefonata',1,0)) FROM "
                             "ACTIVITY WHERE DATA_PIANIFICATA>=") +
              lit(inizio) +
              (studio->mese == 12 ? QStringLiteral(" AND DATA_PIANIFICATA<=") + lit(QDate(studio->anno, 12, 31))
                                  : QStringLiteral(" AND DATA_PIANIFICATA<") + lit(fine)));
          if (!conti.Eof()) {
            studio->attivita += conti.Fields(0).toLongLong();
            studio->telefonate += conti.Fields(1).toLongLong();
          }
          ++studio->mese;
        } else {
          altro = studio->ore.passo();
        }
      }
      // Work is left, so the lambda asks to be called again after the window has had its turn.
      if (altro) return true;
      cifreInAttesa_ = false;
      // A year changed meanwhile is read whole, as the refresh reads it.
      if (anno() != studio->anno)
        aggiornaCifre();
      else
        mostraCifre({studio->attivita, Money::roundTo(studio->ore.ore(), 2), studio->telefonate, QString()});
    } catch (const DAL::DbError &e) {
      // Clears the pending flag so that the next activation can start a new read.
      cifreInAttesa_ = false;
      Ui::showQueryError(e);
    }
    return false;
  });
}

// The typed year when it parses, otherwise the last year that was accepted.
int Desktop_Clienti::anno() const { return DAL::parseAnno(Anno->text()).value_or(inizioAnno_); }

// An unparsable year shows an error box and returns false, so the focus check fails.
bool Desktop_Clienti::annoValido() {
  const std::optional<int> a = DAL::parseAnno(Anno->text());
  if (!a) {
    Ui::MsgBox(QStringLiteral("Anno non valido"), Ui::Buttons::Ok, QStringLiteral("Errore Immissione Anno"),
               Ui::Icon::Critical);
    return false;
  }
  inizioAnno_ = *a;
  if (caricato_) RefreshAllList();
  return true;
}

void Desktop_Clienti::cerca() {
  try {
    // The typed text matches anywhere in the name and reaches the SQL only after DAL::SqlEscape.
    lstClienti->Filter(QStringLiteral(" AND C.RAGIONE_SOCIALE LIKE '%") +
                       DAL::SqlEscape(Ragione_Soc->text()) +
                       QStringLiteral("%' AND TIPO_ANAGRAFICA='Cliente'"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// Counts the year's activities and calls that match condizione in one query, then the report
// hours: DAL::SommaOre over a client's reports, or oreStudio for the office when clientiId is 0. A
// value passed in ore skips the hours step and is used as given. The result holds activities,
// hours, calls and an empty fourth entry, in the order mostraCifre reads by index.
QVariantList Desktop_Clienti::totali(const QString &condizione, qint32 clientiId, std::optional<double> ore) const {
  QDate d1(anno(), 1, 1), d2(anno(), 12, 31);
  // The activities and the calls of the year in one pass over them.
  const DAL::Recordset conti = DAL::OpenRecordset(
      QStringLiteral("SELECT SUM(IIf(TIPO<>'Telefonata',1,0)),SUM(IIf(TIPO='Telefonata',1,0)) FROM ACTIVITY "
                     "WHERE DATA_PIANIFICATA>=") +
      lit(d1) + QStringLiteral(" AND DATA_PIANIFICATA<=") + lit(d2) + condizione);
  const qint64 attivita = conti.Eof() ? 0 : conti.Fields(0).toLongLong();  // NULL without rows reads 0
  const qint64 telefonate = conti.Eof() ? 0 : conti.Fields(1).toLongLong();
  // Each report's hours have two decimals: their sum is rounded to drop the binary remainder.
  if (!ore) {
    if (clientiId != 0)
      ore = DAL::SommaOre(QStringLiteral("TEMPO_IMPIEGATO"),
                          QStringLiteral("FROM RAPPORTINI WHERE DATA_CREAZIONE>=") + lit(d1) +
                              QStringLiteral(" AND DATA_CREAZIONE<=") + lit(d2) + QStringLiteral(" AND CLIENTI_ID=") +
                              QString::number(clientiId));
    else
      ore = oreStudio(d1, d2);
    ore = Money::roundTo(*ore, 2);
  }
  return {attivita, *ore, telefonate, QString()};
}

QVariantList Desktop_Clienti::GetTotaliCliente(int clientiId) const {
  return totali(QStringLiteral(" AND CLIENTI_ID=") + QString::number(clientiId), clientiId);
}

// Reads the office's hours all in one go; activateStep builds the same list in steps instead.
QVariantList Desktop_Clienti::GetTotaliStudio() const { return totali(QString(), 0); }

// An office total of zero gives "0%" instead of dividing by zero. Otherwise the share is rounded
// to two decimals: 3 of 8 gives 37.5, written by numero and followed by %.
QString Desktop_Clienti::FormatPer(double value, double total) const {
  if (total == 0) return QStringLiteral("0%");
  return numero(Money::roundTo(value / total * 100, 2)) + QLatin1Char('%');
}

// Counts the client's cases that are not suspended or cancelled, from any year; 0 when no client
// is chosen.
int Desktop_Clienti::GetNPratiche() const {
  if (cliente_ == 0) return 0;
  return static_cast<int>(scalare(QStringLiteral("SELECT COUNT(*) FROM PRATICHE WHERE CLIENTI_ID=") +
                                  QString::number(cliente_) + kPraticheAttive));
}

double Desktop_Clienti::GetPrevPratiche() const {
  if (cliente_ == 0) return 0;
  return scalare(QStringLiteral("SELECT SUM(VALORE_PREVENTIVATO) FROM PRATICHE WHERE CLIENTI_ID=") +
                 QString::number(cliente_) + kPraticheAttive);
}

// Sums the amount of every report linked to one of the client's counted cases, from any year.
double Desktop_Clienti::GetCostoPratiche() const {
  if (cliente_ == 0) return 0;
  return scalare(
      QStringLiteral(
          "SELECT SUM(IMPORTO) FROM RAPPORTINI WHERE PRATICHE_ID IN(SELECT PRATICHE_ID FROM PRATICHE "
          "WHERE CLIENTI_ID=") +
      QString::number(cliente_) + kPraticheAttive + QStringLiteral(" )"));
}

// Reads the office's figures first, blocking under the busy cursor, then the lists. A database
// error stops the rest and shows the box.
void Desktop_Clienti::RefreshAllList() {
  try {
    const Report::BusyCursor busy;
    aggiornaCifre();
    aggiornaListe();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Desktop_Clienti::aggiornaCifre() { mostraCifre(GetTotaliStudio()); }

void Desktop_Clienti::mostraCifre(const QVariantList &studio) {
  // Without a client, the client's figures are all nought: none of the office's is a client's.
  const QVariantList cliente =
      cliente_ == 0 ? QVariantList{qint64(0), 0.0, qint64(0), QString()} : GetTotaliCliente(cliente_);
  // k walks through activities, hours and calls. The client's values go to labels 6, 8 and 10, the
  // office's to 7, 9 and 11, and the shares to Label5[k]. Only the hours (k == 1) go through
  // numero; the counts are printed as whole numbers.
  for (int k = 0; k < 3; ++k) {
    const QString valore = k == 1 ? numero(cliente[k].toDouble()) : cliente[k].toString();
    const QString totale = k == 1 ? numero(studio[k].toDouble()) : studio[k].toString();
    Label4[6 + 2 * k]->setText(valore);
    Label5[k]->setText(FormatPer(cliente[k].toDouble(), studio[k].toDouble()));
    Label4[7 + 2 * k]->setText(totale);
  }
}

void Desktop_Clienti::aggiornaListe() {
  const QDate d1(anno(), 1, 1), d2(anno(), 12, 31);
  const QString id = QString::number(cliente_);
  // All three lists are bounded by the year in Anno. The case list also leaves out done cases,
  // which the case totals below still count.
  lstAttivita->Filter(QStringLiteral(" AND C.CLIENTI_ID=") + id +
                      QStringLiteral(" AND TIPO<>'Telefonata' AND DATA_PIANIFICATA>=") + lit(d1) +
                      QStringLiteral(" AND DATA_PIANIFICATA<=") + lit(d2));
  LstRapportini->Filter(QStringLiteral(" AND R.CLIENTI_ID=") + id + QStringLiteral(" AND DATA_CREAZIONE>=") +
                        lit(d1) + QStringLiteral(" AND DATA_CREAZIONE<=") + lit(d2));
  lstPratiche->Filter(QStringLiteral(" AND P.CLIENTI_ID=") + id + QStringLiteral(" AND P.DATA_APERTURA>=") +
                      lit(d1) + QStringLiteral(" AND P.DATA_APERTURA<=") + lit(d2) +
                      QStringLiteral(" AND P.STATO NOT IN ('Annullata','Sospesa','Eseguita')"));
  PratichePrev->setText(numero(GetPrevPratiche()));
  PraticheCosto->setText(numero(GetCostoPratiche()));
  TotPratiche->setText(QString::number(GetNPratiche()));
  disegna(GetGraphData());
  // The client's note row, if there is one, fills AppuntiCliente; without one the box gets an
  // empty text.
  const DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM APPUNTI WHERE CLIENTI_ID=") + id);
  NoteBox::show(AppuntiCliente, cliente_, rs.Eof() ? QString() : rs.Fields(QStringLiteral("Testo")).toString());
}

Desktop_Clienti::GraphData Desktop_Clienti::GetGraphData() const {
  GraphData g;
  // No client gives the default GraphData. Index 0 is the client's fee, 1 the billable report
  // amounts of the year, 2 the non-billable ones, and 3 the fixed cost from
  // DAL::CalcolaCostoCliente; each caption gets its value appended.
  if (cliente_ == 0) return g;
  const QString id = QString::number(cliente_);
  QDate d1(anno(), 1, 1), d2(anno(), 12, 31);
  const QString rapportini = QStringLiteral(" AND CLIENTI_ID=") + id +
                             QStringLiteral(" AND DATA_CREAZIONE>=") + lit(QDate(inizioAnno_, 1, 1)) +
                             QStringLiteral(" AND DATA_CREAZIONE<=") + lit(d2);
  g.valori[0] = scalare(QStringLiteral("SELECT FORFAIT FROM CLIENTI WHERE CLIENTI_ID=") + id);
  g.valori[1] =
      scalare(QStringLiteral("SELECT SUM(IMPORTO) FROM RAPPORTINI  WHERE DA_FATTURARE") + rapportini);
  g.valori[2] =
      scalare(QStringLiteral("SELECT SUM(IMPORTO) FROM RAPPORTINI  WHERE NOT DA_FATTURARE") + rapportini);
  g.valori[3] = DAL::CalcolaCostoCliente(cliente_, d1, d2);
  const char *const didascalie[4] = {
      "Forfait:", "Rapportini da Fatturare:", "Costo Totale:", "Costo fisso Cliente:"};
  for (int k = 0; k < 4; ++k) g.etichette[k] = QString::fromUtf8(didascalie[k]) + numero(g.valori[k]);
  return g;
}

void Desktop_Clienti::disegna(const GraphData &dati) {
  // Two stacked bars: the flat fee under the billable reports, the fixed costs under the rest.
  Charts::Bars barre;
  barre.stacked = true;
  // Each set has two values, one per bar. Sets 0 and 1 put their value on the first bar and 0 on
  // the second, and sets 3 and 2 the other way round, so each pair stacks on its own bar.
  for (int k : {0, 1, 3, 2})
    barre.sets << Charts::BarSet{dati.etichette[k], {k < 2 ? dati.valori[k] : 0, k < 2 ? 0 : dati.valori[k]}};
  barre.top = barre.highest();
  Rendita->setBars(barre);
}

CList *Desktop_Clienti::listaAttiva() const {
  for (QWidget *w = focusWidget(); w && w != this; w = w->parentWidget())
    for (CList *l : {lstClienti, lstAttivita, LstRapportini, lstPratiche})
      if (w == l) return l;
  // Brought forward by the click, the window took the focus for itself.
  return ultima_;
}

// Only the client list reacts. Choosing another client while a note is being written asks first,
// and a No puts the list back on the current client.
void Desktop_Clienti::Detail() {
  if (listaAttiva() != lstClienti) return;
  // Another client would replace a note being written.
  if (lstClienti->RecordID() != cliente_ &&
      !lasciaAppunti(QStringLiteral("Passare comunque a un altro cliente?"))) {
    lstClienti->setRecordID(cliente_);
    return;
  }
  // Choosing the same client again still reloads the figures and the lists.
  cliente_ = lstClienti->RecordID();
  try {
    const DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("Select Ragione_Sociale from clienti where clienti_id=") + QString::number(cliente_));
    NomeCliente->setText(rs.Eof() ? QString() : rs.Fields(0).toString());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  RefreshAllList();
}

bool Desktop_Clienti::lasciaAppunti(const QString &domanda) {
  return NoteBox::letGo(AppuntiCliente, this, domanda);
}

bool Desktop_Clienti::confirmUnload() {
  // The close box, or the program's end, would drop a note being written.
  return Ui::Form::confirmUnload() && lasciaAppunti(QStringLiteral("Chiudere comunque la finestra?"));
}

// The case list opens nothing and returns false. A client row also becomes the dashboard's client,
// without the lists being reloaded, and opens in the Clienti window. Activities and reports open
// with this window as their opener.
bool Desktop_Clienti::EditRow() {
  CList *l = listaAttiva();
  if (!l || l == lstPratiche) return false;
  const qint32 id = l->RecordID();
  WindowRegistry &registry = WindowRegistry::instance();
  if (l == lstClienti) {
    cliente_ = id;
    if (Ui::OpenRecord(registry.open(QStringLiteral("Clienti")), "extDetail", id))
      registry.show(QStringLiteral("Clienti"));
  } else {
    const QString nome = l == lstAttivita ? QStringLiteral("Attivita") : QStringLiteral("Rapportini");
    if (Ui::OpenRecord(registry.open(nome), "extDetail", id, this)) registry.show(nome);
  }
  return false;
}

void Desktop_Clienti::SalvaAppunti() {
  // A note can be saved only for a chosen client, since it is stored under CLIENTI_ID.
  if (cliente_ == 0) {
    Ui::MsgBox(QStringLiteral("Selezionare un cliente"), Ui::Buttons::Ok, QStringLiteral("Appunti"),
               Ui::Icon::Exclamation);
    return;
  }
  // A failed write has shown its box: the typed note stays, and nothing says it was saved.
  if (!NoteBox::write(AppuntiCliente, QStringLiteral("CLIENTI_ID"), cliente_)) return;
  Ui::MsgBox(QStringLiteral("Appunti Salvati"), Ui::Buttons::Ok, QStringLiteral("Conferma Salvataggio"),
             Ui::Icon::Exclamation);
}
