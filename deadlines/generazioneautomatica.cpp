/*
 * Generates one deadline row for each date of the recurrence pattern and each client of a chosen
 * set. btnDefLista_Click shows the set window modally and keeps its "query" statement;
 * mostraInsieme and clienti both run that statement. btnOk_Click reads the pattern with schema(),
 * counts the dates with genera(false) and multiplies them by the clients. It then checks the
 * limits, the description and the type, and writes inside one transaction with genera(true). That
 * call reaches WriteOnDb once per date, which inserts one row per client of clientiCorsa_ through
 * esegui. avanza moves the progress bar in steps of passo_.
 */
#include "generazioneautomatica.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {
const QString kTitolo = QStringLiteral("Generazione Automatica Scadenze");
const QString kInsieme = QStringLiteral("Definizione_Insieme_Clienti");
const QString kInserisci = QStringLiteral("INSERT INTO SCADENZE(DATA,TIPO,CLIENTE,RESPONSABILE,DESCRIZIONE) ");
// The placeholders follow the column list: date, type, client, responsible, description, the order
// WriteOnDb passes at its esegui call.
const QString kInserisciValori = kInserisci + QStringLiteral("VALUES(?,?,?,?,?)");
}  // namespace

Scadenze_Generazione_Automatica::Scadenze_Generazione_Automatica()
    : RicorrenzaForm(QStringLiteral("Fine Dopo:"), Ricorrenza::Confronto::Giorni) {
  setObjectName(QStringLiteral("Scadenze_Generazione_Automatica"));
  setWindowTitle(kTitolo);

  fraDati = new QWidget(this);
  fraDati->setObjectName(QStringLiteral("fraDati"));
  Forms::Grid(fraDati).add({
      {Descrizione, "Descrizione", "Descrizione:"},
      {Tipo, "Tipo", "Tipo Scadenza:"},
      {Responsabile, "Responsabile", "Responsabile:"},
  });
  // Index 0 puts the deadline's own fields above the pattern frames the base window placed in
  // corpo.
  corpo->insertWidget(0, fraDati);
  lblInsieme = new QLabel(QStringLiteral("Nessun insieme di clienti scelto"), this);
  lblInsieme->setObjectName(QStringLiteral("lblInsieme"));
  lblInsieme->setWordWrap(true);
  corpo->addWidget(lblInsieme);
  corpo->addLayout(
      Forms::buttonRow(this, {{btnDefLista, "btnDefLista", Forms::Caption("Applica per i clienti...")},
                              {btnOk, "btnOk", Forms::Caption("Genera")}}));
  Forms::make(this, {Attesa, "Attesa", Forms::Caption("Generazione Attivita/Scadenza")});
  Barra = new QProgressBar(Attesa);
  Barra->setObjectName(QStringLiteral("Barra"));
  (new QVBoxLayout(Attesa))->addWidget(Barra);
  corpo->addWidget(Attesa);
  Attesa->hide();

  connect(btnDefLista, &QPushButton::clicked, this, &Scadenze_Generazione_Automatica::btnDefLista_Click);
  connectSave(btnOk, this, [this] { btnOk_Click(); });
}

void Scadenze_Generazione_Automatica::loadStep() {
  Barra->setMinimum(0);
  Barra->setValue(0);
  // Each load starts the pattern again from today.
  DataInizio->setValue(Clock::today());
  Tipo->setTabella(QStringLiteral("Tipi_Scadenze"));
  Responsabile->setTabella(QStringLiteral("Employee"));
  for (help *h : {Tipo, Responsabile}) h->setModo(1);
}

void Scadenze_Generazione_Automatica::activateStep() {
  RicorrenzaForm::activateStep();
  // Every activation returns to the daily criterion and its page.
  selezionaGiornaliero();
}

void Scadenze_Generazione_Automatica::btnDefLista_Click() {
  WindowRegistry &registry = WindowRegistry::instance();
  // When showModal returns false, the previous set stays in force.
  if (!registry.showModal(kInsieme)) return;
  // The set window only hides on Ok or Annulla, so existing still finds it and its query property.
  if (QWidget *w = registry.existing(kInsieme)) insieme_ = w->property("query").toString();
  mostraInsieme();
}

void Scadenze_Generazione_Automatica::mostraInsieme() {
  if (insieme_.isEmpty()) {
    lblInsieme->setText(QStringLiteral("Nessun insieme di clienti scelto"));
    return;
  }
  QStringList nomi;
  try {
    for (DAL::Recordset rs = DAL::OpenRecordset(insieme_); !rs.Eof(); rs.MoveNext())
      nomi << DAL::NullToStr(rs.Fields(1), DAL::vbString);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  // The first names tell which set it is; the count tells its size.
  constexpr int kMostrati = 10;
  // With 25 clients, the label shows the first 10 names, then ", …", as "Insieme clienti (25):
  // ...".
  QString elenco = QStringList(nomi.mid(0, kMostrati)).join(QStringLiteral(", "));
  if (nomi.size() > kMostrati) elenco += QStringLiteral(", …");
  lblInsieme->setText(nomi.isEmpty() ? QStringLiteral("Insieme clienti: nessun cliente")
                                     : QStringLiteral("Insieme clienti (%1): %2").arg(nomi.size()).arg(elenco));
}

bool Scadenze_Generazione_Automatica::CrtData() {
  // An id of 0 means no type was picked.
  if (Tipo->GetValue() != 0) return true;
  Ui::MsgBox(QStringLiteral("Impossibile generare scadenze,\"tipo scadenza\" non fornito "), Ui::Buttons::Ok,
             QStringLiteral("Parametri insufficienti"), Ui::Icon::Critical);
  return false;
}

QString Scadenze_Generazione_Automatica::GetQuery(const QDate &data, int cliente) {
  Barra->setValue(Barra->value() + 1);
  const qint32 responsabile = Responsabile->GetValue();
  // A responsible of 0 is written as NULL; the description goes through DAL::SqlString as a quoted
  // literal.
  return kInserisci + QStringLiteral("VALUES(") + DAL::SqlDate(data) + ',' + QString::number(Tipo->GetValue()) +
         ',' + QString::number(cliente) + ',' +
         (responsabile != 0 ? QString::number(responsabile) : QStringLiteral("NULL")) + ',' +
         DAL::SqlString(Descrizione->text()) + ')';
}

QList<qint32> Scadenze_Generazione_Automatica::clienti() {
  QList<qint32> out;
  if (insieme_.isEmpty()) return out;
  try {
    for (DAL::Recordset rs = DAL::OpenRecordset(insieme_); !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).toInt();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  return out;
}

bool Scadenze_Generazione_Automatica::WriteOnDb(const QDate &data) {
  // The rows of GetQuery, through one command prepared for the whole run.
  const qint32 responsabile = Responsabile->GetValue();
  // Values shared by every row of the run. An empty QVariant stands for no responsible and is
  // bound in place of an id.
  const QVariantList comuni{Tipo->GetValue(), responsabile != 0 ? QVariant(responsabile) : QVariant(),
                            Descrizione->text()};
  // During a run, clientiCorsa_ holds the set read once in btnOk_Click, so the statement is not
  // run again for each date. Outside a run, clienti() reads it now.
  for (qint32 cliente : clientiCorsa_ ? *clientiCorsa_ : clienti()) {
    avanza();
    // A refused row returns false, and conta then stops the run and marks it failed.
    if (!esegui(kInserisciValori, {data, comuni[0], cliente, comuni[1], comuni[2]})) return false;
  }
  return true;
}

void Scadenze_Generazione_Automatica::avanza() {
  ++scritte_;
  // With n = 500 rows, the maximum is 501 and passo_ is 501 / 20 = 25. The bar therefore moves
  // every 25 rows and again at the end.
  if (scritte_ - Barra->value() >= passo_ || scritte_ >= Barra->maximum()) Barra->setValue(scritte_);
}

void Scadenze_Generazione_Automatica::btnOk_Click() {
  if (!schema()) return;
  // The count also caches the dates, so the later write reuses them.
  const qint64 date = genera(false);
  const QList<qint32> insieme = clienti();  // read once: every date writes for the same clients
  // For example, 12 dates for 40 clients make 480 deadlines.
  const qint64 n = date * insieme.size();
  // ammessa refuses a series past the last storable day or a total above Ricorrenza::kMassimo.
  if (!ammessa(n, kTitolo)) return;
  Barra->setMaximum(static_cast<int>(n) + 1);
  // The bar is back at its minimum after loadStep and after each run, so the count of rows written
  // starts there.
  scritte_ = Barra->value();
  passo_ = std::max(1, (Barra->maximum() - Barra->minimum()) / 20);
  if (Descrizione->text().isEmpty()) {
    Ui::MsgBox(QStringLiteral("Campo descrizione obbligatorio"), Ui::Buttons::Ok,
               QStringLiteral("Errore Campo descrizione"), Ui::Icon::Critical);
    return;
  }
  bool si = false;
  // With zero rows there is no question to ask; an error box is shown instead.
  if (n != 0)
    si = Ui::MsgBox(QStringLiteral("Verranno generate %1,Continuare?").arg(n), Ui::Buttons::YesNo, kTitolo,
                    Ui::Icon::Question) == Ui::Answer::Yes;
  else
    Ui::MsgBox(QStringLiteral("Insieme dei clienti vuoto,generazione impossibile"), Ui::Buttons::Ok,
               QStringLiteral("Insieme clienti vuoto"), Ui::Icon::Critical);
  // The type is checked even after a No.
  if (!CrtData() || !si || n == 0) return;

  // While it runs the pattern is out of reach.
  fraPeriodo->hide();
  Attesa->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  repaint();
  bool scritte = false;
  try {
    // All the deadlines or none: a row refused takes the earlier ones back.
    DAL::Transaction transazione;
    // Dates are written for exactly the clients counted above.
    clientiCorsa_ = insieme;
    genera(true);
    clientiCorsa_.reset();
    // fallita() reports a row refused during the run or a failure when the prepared command was
    // finished.
    if (!fallita()) {
      transazione.commit();
      scritte = true;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // The window is restored the same way whether the run succeeded, failed or threw.
  fraPeriodo->show();
  selezionaGiornaliero();
  Attesa->hide();
  QApplication::restoreOverrideCursor();
  if (scritte)
    Ui::MsgBox(QStringLiteral("Scadenze Generate con successo"), Ui::Buttons::Ok,
               QStringLiteral("Generazione Completata"), Ui::Icon::Information);
  // Resetting the bar lets the next run start counting from the minimum again.
  Barra->setValue(Barra->minimum());
}
