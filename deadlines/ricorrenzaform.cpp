/*
 * Provides the common recurrence-pattern window: criterion choice, one page of options per
 * criterion, a start date and how the series ends, all laid out in corpo for subclasses to extend.
 * schema() reads the controls into a Ricorrenza::Schema, keeps it in corrente_ and drops any
 * cached series. genera dispatches on that schema's criterion to conta. conta with scrivi false
 * computes and caches the dates. With scrivi true it reuses them, calls WriteOnDb for each and
 * lets subclasses write through esegui, which keeps one prepared command for the run. Callers go
 * schema, genera(false), ammessa, genera(true).
 */
#include "ricorrenzaform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <limits>

#include "binders/binders.h"
#include "binders/typedinput.h"
#include "controls/dtpicker.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

using Ricorrenza::Criterio;

namespace {

// Index i names the box whose Tag is i + 1, so Monday is 1 and Sunday 7, as Schema::giorni
// expects.
const char *const kGiorni[] = {"Lunedi", "Martedi", "Mercoledi", "Giovedi", "Venerdi", "Sabato", "Domenica"};

QLabel *testo(QWidget *parent, const QString &text) { return new QLabel(text, parent); }

// A whole number from min to max typed in the box, or the box's error named `caption`.
int intero(QLineEdit *box, const QString &caption, qint64 min, qint64 max) {
  qint64 v = 0;
  // The thrown FieldError is caught in schema(), which shows it and returns no schema.
  if (!DAL::parseWhole(box->text(), min, max, v))
    throw DAL::FieldError(box, caption, QStringLiteral("not a whole number from %1 to %2").arg(min).arg(max));
  // Every call here passes a max no larger than qint32's maximum, so the value fits in int.
  return static_cast<int>(v);
}

}  // namespace

RicorrenzaForm::RicorrenzaForm(const QString &fineDopo, Ricorrenza::Confronto confronto)
    : confronto_(confronto) {
  Forms::make(this, {fraCriterio, "fraCriterio", Forms::Caption("Criterio Ricorrenza")});
  auto *criteri = new QVBoxLayout(fraCriterio);
  for (QWidget *w :
       {Forms::make(fraCriterio, {opGiorno, "opGiorno", Forms::Caption("Giornaliera")}),
        Forms::make(fraCriterio, {opSettimanale, "opSettimanale", Forms::Caption("Settimanale")}),
        Forms::make(fraCriterio, {opMensile, "opMensile", Forms::Caption("Mensile")})})
    criteri->addWidget(w);
  criteri->addStretch();

  Forms::make(this, {fraPeriodo, "fraPeriodo", Forms::Caption("Definizione Periodo ricorrenza:")});
  auto *periodo = new QVBoxLayout(fraPeriodo);

  frmGiorno = new QWidget(fraPeriodo);
  frmGiorno->setObjectName(QStringLiteral("frmGiorno"));
  auto *giorno = new QHBoxLayout(frmGiorno);
  Forms::make(frmGiorno, {OgniXGiorni, "OgniXGiorni", "Ogni:"});
  giorno->addWidget(Forms::labelOf(OgniXGiorni));
  giorno->addWidget(OgniXGiorni);
  giorno->addWidget(testo(frmGiorno, QStringLiteral("Giorni")));
  giorno->addStretch();

  frmSettimanale = new QWidget(fraPeriodo);
  frmSettimanale->setObjectName(QStringLiteral("frmSettimanale"));
  auto *settimana = new QGridLayout(frmSettimanale);
  Forms::make(frmSettimanale, {nSettimane, "nSettimane", "Ogni"});
  settimana->addWidget(Forms::labelOf(nSettimane), 0, 0);
  settimana->addWidget(nSettimane, 0, 1);
  settimana->addWidget(testo(frmSettimanale, QStringLiteral("Settimana/e e di:")), 0, 2, 1, 2);
  for (int i = 0; i < 7; ++i) {
    // All seven boxes share one object name; their Tag property tells them apart.
    Forms::make(frmSettimanale, {GiorniSettimana[i], QStringLiteral("GiorniSettimana"),
                                 Forms::Caption(QString::fromLatin1(kGiorni[i]))});
    GiorniSettimana[i]->setProperty("Tag", QString::number(i + 1));
    // Boxes 0 to 3 fill row 1; boxes 4 to 6 fill row 2, columns 0 to 2.
    settimana->addWidget(GiorniSettimana[i], 1 + i / 4, i % 4);
  }

  frmMese = new QWidget(fraPeriodo);
  frmMese->setObjectName(QStringLiteral("frmMese"));
  auto *mese = new QGridLayout(frmMese);
  Forms::make(frmMese, {OgniXMesi, "OgniXMesi", "Ogni"});
  mese->addWidget(Forms::labelOf(OgniXMesi), 0, 0);
  mese->addWidget(OgniXMesi, 0, 1);
  mese->addWidget(testo(frmMese, QStringLiteral("Mesi")), 0, 2);
  Forms::make(frmMese, {fraAlGiorno, "fraAlGiorno", Forms::Caption("Al Giorno")});
  auto *alGiornoLayout = new QGridLayout(fraAlGiorno);
  Forms::make(fraAlGiorno, {alGiorno, "alGiorno"});
  Forms::make(fraAlGiorno, {GiornoMese, "GiornoMese"});
  Forms::make(fraAlGiorno, {UltimoDelMese, "UltimoDelMese", Forms::Caption("Ultimo Del Mese")});
  alGiornoLayout->addWidget(alGiorno, 0, 0);
  alGiornoLayout->addWidget(GiornoMese, 0, 1);
  alGiornoLayout->addWidget(UltimoDelMese, 1, 0, 1, 2);
  mese->addWidget(fraAlGiorno, 1, 0, 1, 3);

  // One page per criterion, the window sized for the tallest: every option has its room at the
  // first showing, whichever criterion is chosen later.
  pagine_ = new QStackedWidget(fraPeriodo);
  for (QWidget *w : {frmGiorno, frmSettimanale, frmMese}) pagine_->addWidget(w);
  periodo->addWidget(pagine_);
  periodo->addStretch();

  auto *inizio = new QWidget(this);
  inizio->setObjectName(QStringLiteral("fraInizio"));
  Forms::Grid(inizio).add({{DataInizio, "DataInizio", "Inizio:"}});

  Forms::make(this, {fraIntervallo, "fraIntervallo", Forms::Caption("Intervallo di Ricorrenza:")});
  auto *intervallo = new QGridLayout(fraIntervallo);
  Forms::make(fraIntervallo, {opNOccorrenze, "opNOccorrenze", Forms::Caption(fineDopo)});
  Forms::make(fraIntervallo, {nOccorrenze, "nOccorrenze"});
  Forms::make(fraIntervallo, {opDataTermine, "opDataTermine", Forms::Caption("Data Termine:")});
  Forms::make(fraIntervallo, {DataFine, "DataFine"});
  intervallo->addWidget(opNOccorrenze, 0, 0);
  intervallo->addWidget(nOccorrenze, 0, 1);
  intervallo->addWidget(testo(fraIntervallo, QStringLiteral("Occorrenze")), 0, 2);
  intervallo->addWidget(opDataTermine, 1, 0);
  intervallo->addWidget(DataFine, 1, 1, 1, 2);

  auto *sopra = new QHBoxLayout;
  sopra->addWidget(fraCriterio);
  sopra->addWidget(fraPeriodo, 1);
  // Subclasses insert their own widgets into corpo, before and after these frames.
  corpo = new QVBoxLayout(this);
  corpo->addLayout(sopra);
  corpo->addWidget(inizio);
  corpo->addWidget(fraIntervallo);

  // Initial values; later uses keep what the operator left.
  opGiorno->setChecked(true);
  OgniXGiorni->setText(QStringLiteral("1"));
  nSettimane->setText(QStringLiteral("1"));
  OgniXMesi->setText(QStringLiteral("1"));
  alGiorno->setChecked(true);
  GiornoMese->setText(QStringLiteral("1"));
  opNOccorrenze->setChecked(true);
  nOccorrenze->setText(QStringLiteral("10"));
  DataInizio->setValue(Clock::today());
  // Shows the daily page, matching the radio checked above.
  mostraFrame();

  for (QRadioButton *op : {opGiorno, opSettimanale, opMensile})
    connect(op, &QRadioButton::toggled, this, [this](bool on) {
      // toggled fires for the radio turned off as well; only the one turned on changes the page.
      if (on) mostraFrame();
    });
  // The two steps typed most often keep the focus until they hold a number.
  for (QLineEdit *box : {OgniXGiorni, nSettimane})
    Input::validateOnLeave(box, [box] {
      double v = 0;
      return DAL::parseNumber(box->text(), v);
    });
}

void RicorrenzaForm::mostraFrame() {
  // Weekly is tested first, then monthly; anything else shows the daily page.
  pagine_->setCurrentWidget(opSettimanale->isChecked() ? frmSettimanale
                            : opMensile->isChecked()   ? frmMese
                                                       : frmGiorno);
}

void RicorrenzaForm::selezionaGiornaliero() {
  opGiorno->setChecked(true);
  mostraFrame();
}

std::optional<Ricorrenza::Schema> RicorrenzaForm::schema() {
  Ricorrenza::Schema s;
  const QString ogni = QStringLiteral("Ogni");
  try {
    if (opSettimanale->isChecked()) {
      s.criterio = Criterio::Settimanale;
      // Each step must be from 1 to Ricorrenza::kMassimo, since the series functions need a step
      // of at least 1.
      s.ogniSettimane = intero(nSettimane, ogni, 1, Ricorrenza::kMassimo);
      for (QCheckBox *box : GiorniSettimana)
        if (box->isChecked()) s.giorni.append(box->property("Tag").toInt());
    } else if (opMensile->isChecked()) {
      s.criterio = Criterio::Mensile;
      s.ogniMesi = intero(OgniXMesi, ogni, 1, Ricorrenza::kMassimo);
      s.ultimoDelMese = UltimoDelMese->isChecked();
      // With the last day ticked, the day box is not read and giornoMese keeps its default of 1.
      if (!s.ultimoDelMese) s.giornoMese = intero(GiornoMese, QStringLiteral("Al Giorno"), 1, 31);
    } else {
      s.ogniGiorni = intero(OgniXGiorni, ogni, 1, Ricorrenza::kMassimo);
    }
    s.perOccorrenze = !opDataTermine->isChecked();
    // A count above the limit is read, then refused as a series too long.
    if (s.perOccorrenze)
      s.occorrenze = intero(nOccorrenze, QStringLiteral("Fine Dopo"), 0, std::numeric_limits<qint32>::max());
  } catch (const DAL::FieldError &e) {
    DAL::ShowFieldError(e);
    // On an error, corrente_ and the cached series stay as they were.
    return std::nullopt;
  }
  s.inizio = DataInizio->date();
  s.fine = DataFine->date();
  corrente_ = s;
  // The cache is dropped so the next genera computes dates for this schema.
  serie_.reset();
  return s;
}

bool RicorrenzaForm::ammessa(qint64 righe, const QString &titolo) const {
  QString testo;
  // The date limit is checked only when a series was counted since the last schema(), and it wins
  // over the size limit.
  if (serie_ && Ricorrenza::oltreUltimaData(*serie_))
    testo = QStringLiteral("La ricorrenza va oltre il %1, l'ultima data che lo studio può registrare: "
                           "ridurre le occorrenze o l'intervallo")
                .arg(Ricorrenza::ultimaData().toString(QStringLiteral("dd/MM/yyyy")));
  else if (righe > Ricorrenza::kMassimo)
    testo = QStringLiteral("Impossibile generare più di 32767 elementi");
  else
    return true;
  Ui::MsgBox(testo, Ui::Buttons::Ok, titolo, Ui::Icon::Critical);
  return false;
}

int RicorrenzaForm::conta(Generatore criterio, bool scrivi) {
  // Without a successful schema() there is nothing to count or write.
  if (!corrente_) return 0;
  // Counted once; the writing takes the dates counted.
  if (!scrivi || !serie_ || serieDi_ != criterio) {
    serieDi_ = criterio;
    serie_.emplace();
    for (const QDate &d : criterio(*corrente_, confronto_))
      if (!skips(d)) serie_->append(d);
  }
  const QList<QDate> date = *serie_;
  if (!scrivi) return static_cast<int>(date.size());
  // The cache is used once: after a write, the next count computes again.
  serie_.reset();
  fallita_ = false;
  int n = 0;
  // inCorsa_ makes esegui prepare its command with Outcome::Later and keep it from row to row.
  inCorsa_ = true;
  // The destructor runs even when WriteOnDb throws, so the next run starts with no command and
  // inCorsa_ false.
  struct Fine {  // the run's command goes with the run, however it ends
    RicorrenzaForm *f;
    ~Fine() {
      f->inCorsa_ = false;
      f->comando_.reset();
    }
  } fine{this};
  for (const QDate &d : date) {
    if (!WriteOnDb(d)) {
      fallita_ = true;
      break;
    }
    // n counts only the dates whose rows were all accepted.
    ++n;
  }
  // On a server the run's rows go without waiting for each answer: a refused one shows here.
  if (!fallita_ && comando_ && DAL::FinishPrepared(*comando_)) fallita_ = true;
  return n;
}

bool RicorrenzaForm::esegui(const QString &comando, const QVariantList &valori) {
  try {
    // The command is prepared again only when its text differs from the one held. A failure to
    // prepare shows its box and refuses the row.
    if (!comando_ || comando_->statement() != comando) comando_ = DAL::connection().prepare(
          comando, inCorsa_ ? DAL::Connection::Outcome::Later : DAL::Connection::Outcome::AtOnce);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
  // ExecutePrepared returns true on failure, hence the negation.
  const bool ok = !DAL::ExecutePrepared(*comando_, valori);
  // Outside a run, each command is dropped after its single use.
  if (!inCorsa_) comando_.reset();
  return ok;
}

int RicorrenzaForm::GeneraGiornaliera(bool scrivi) { return conta(Ricorrenza::giornaliera, scrivi); }

int RicorrenzaForm::GeneraSettimanale(bool scrivi) { return conta(Ricorrenza::settimanale, scrivi); }

int RicorrenzaForm::GeneraMensile(bool scrivi) { return conta(Ricorrenza::mensile, scrivi); }

int RicorrenzaForm::genera(bool scrivi) {
  if (!corrente_) return 0;
  // The criterion comes from the last schema read, not from the radios as they stand now.
  switch (corrente_->criterio) {
    case Criterio::Giornaliero: return GeneraGiornaliera(scrivi);
    case Criterio::Settimanale: return GeneraSettimanale(scrivi);
    case Criterio::Mensile: return GeneraMensile(scrivi);
  }
  return 0;
}
