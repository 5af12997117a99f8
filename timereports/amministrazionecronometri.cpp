/*
 * The supervisor's window over every operator's stopwatches, built on the shared detail of
 * CronometriDettaglio: a search frame goes above the list, loadStep fills the list with an
 * unfiltered query that adds the operator's surname, and SetState chooses which of the detail's
 * two buttons each state shows.
 */
#include "amministrazionecronometri.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "forms/formbuilder.h"
#include "ui/toolbar.h"

Amministrazione_Cronometri::Amministrazione_Cronometri()
    : CronometriDettaglio(QStringLiteral("Amministrazione_Cronometri"),
                          QStringLiteral("Gestione Cronometri")) {
  // The search frame is laid out for a later filter; nothing reads it yet.
  Forms::make(this, {frmSearch, "frmSearch", Forms::Caption("Ricerca")});
  // Two columns: the four search fields fill two rows.
  Forms::Grid(frmSearch, 2)
      .add({
          {srcCliente, "srcCliente", "Cliente:"},
          {srcPrestazione, "srcPrestazione", "Prestazione:"},
          {srcStato, "srcStato", "Stato:"},
          {chStato, "chStato", Forms::Caption(QString())},
      });
  srcCliente->setTabella(QStringLiteral("CLIENTI"));
  srcPrestazione->setTabella(QStringLiteral("PRESTAZIONI_ORARIE"));
  // Index 0 puts the frame above the list and detail that the base constructor placed in its
  // vertical layout.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, frmSearch);
  resize(620, 520);
}

void Amministrazione_Cronometri::loadStep() {
  // The stopwatches of every operator, in any state, with their operator's surname.
  loadList(QStringLiteral(
               "SELECT Cr.Id,E.Cognome as Operatore,RV.DESCRIZIONE AS Prestazione,C.RAGIONE_SOCIALE AS "
               "Cliente,Cr.Stato "
               "FROM RAPPORTINI_VOCI AS RV INNER JOIN (EMPLOYEE AS E INNER JOIN (CLIENTI AS C INNER JOIN "
               "Cronometri AS Cr ON C.CLIENTI_ID = Cr.Cliente) ON E.EMPLOYEE_ID = Cr.Operatore) "
               "ON RV.RAPPORTINI_VOCI_ID = Cr.Prestazione"),
           QString());
  // Nothing is shown after loading, and the form is left in edit mode 0.
  id_ = 0;
  DAL::SetFormEditMode(this, 0);
  Dettaglio->hide();
}

void Amministrazione_Cronometri::SetState(const QString &state) {
  // Compared trimmed and uppercased, so "Attivo " matches; stato_ keeps the text as given, and a
  // state outside these five changes no button.
  const QString s = state.trimmed().toUpper();
  if (s == QLatin1String("ATTIVO")) {
    btnRap->hide();
    btnDel->hide();
  } else if (s == QLatin1String("PAUSA")) {
    btnRap->hide();
    btnDel->show();
  } else if (s == QLatin1String("STOP")) {
    btnRap->show();
    btnDel->show();
    lblTempo->setText(testoTempo(QTime(0, 0)));
  } else if (s == QLatin1String("CHIUSO") || s == QLatin1String("ANNULLATO")) {
    btnRap->hide();
    btnDel->show();
  }
  stato_ = state;
}

// Every toolbar flag on, where the operator's window turns the first one off.
void Amministrazione_Cronometri::detailToolbar() { SetToolbarButtons(true, true, true, true, true); }
