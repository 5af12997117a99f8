#pragma once

#include <QVariantList>
#include <array>
#include <memory>
#include <optional>

#include "dal/connection.h"

#include "ricorrenza.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

// The recurrence pattern's controls and generators, shared by the windows that write one row per
// date of a pattern. A window adds its own controls to `corpo` and writes each date in WriteOnDb.
class RicorrenzaForm : public Ui::Form {
  Q_OBJECT
 public:
  QGroupBox *fraCriterio = nullptr;
  QRadioButton *opGiorno = nullptr;
  QRadioButton *opSettimanale = nullptr;
  QRadioButton *opMensile = nullptr;

  QGroupBox *fraPeriodo = nullptr;  // holds the three criteria's frames
  QWidget *frmGiorno = nullptr;
  QLineEdit *OgniXGiorni = nullptr;
  QWidget *frmSettimanale = nullptr;
  QLineEdit *nSettimane = nullptr;
  std::array<QCheckBox *, 7> GiorniSettimana{};  // Monday ... Sunday, tags "1" ... "7"
  QWidget *frmMese = nullptr;
  QLineEdit *OgniXMesi = nullptr;
  QGroupBox *fraAlGiorno = nullptr;
  QRadioButton *alGiorno = nullptr;
  QLineEdit *GiornoMese = nullptr;
  QRadioButton *UltimoDelMese = nullptr;

  DTPicker *DataInizio = nullptr;
  QGroupBox *fraIntervallo = nullptr;
  QRadioButton *opNOccorrenze = nullptr;
  QLineEdit *nOccorrenze = nullptr;
  QRadioButton *opDataTermine = nullptr;
  DTPicker *DataFine = nullptr;

  static QDate GetWeekDayinDate(const QDate &d, int wd) { return Ricorrenza::GetWeekDayinDate(d, wd); }
  static QDate GetUltimoDelMese(int anno, int mese) { return Ricorrenza::GetUltimoDelMese(anno, mese); }

  // Writes the row(s) of one date; false when the database refused (its box already shown).
  virtual bool WriteOnDb(const QDate &data) = 0;
  // A date of the pattern the window writes nothing on (left out of the count too).
  virtual bool skips(const QDate &data) const {
    Q_UNUSED(data);
    return false;
  }

 protected:
  // `fineDopo`: the caption of the option ending after a number of occurrences.
  RicorrenzaForm(const QString &fineDopo, Ricorrenza::Confronto confronto);

  // The criterion's generators: counting, the count of dates (capped just above
  // Ricorrenza::kMassimo), the series kept for the writing that follows; writing, every date of
  // that series through WriteOnDb until one fails (fallita() then tells).
  int GeneraGiornaliera(bool scrivi);
  int GeneraSettimanale(bool scrivi);
  int GeneraMensile(bool scrivi);
  int genera(bool scrivi);  // the selected criterion's
  bool fallita() const { return fallita_; }
  // Runs `comando` (a command with "?" marks) with `valori`; false when the database refused (its
  // box shown). Prepared once for a whole run of the generators and reused for every date;
  // outside a run, for this call alone.
  bool esegui(const QString &comando, const QVariantList &valori);

  // The pattern as typed, or nullopt after the box of the first value it cannot use (the focus
  // goes back to that box). Only the boxes of the chosen criterion and end are read.
  std::optional<Ricorrenza::Schema> schema();
  // The daily criterion with its frame, the other two hidden.
  void selezionaGiornaliero();
  // False, after its box titled `titolo`, when the series just counted goes past the last day the
  // office can hold or `righe` (the rows it would write) are too many.
  bool ammessa(qint64 righe, const QString &titolo) const;

  QVBoxLayout *corpo = nullptr;  // the window's layout, the pattern already on it

 private:
  using Generatore = QList<QDate> (*)(const Ricorrenza::Schema &, Ricorrenza::Confronto);
  int conta(Generatore criterio, bool scrivi);
  void mostraFrame();

  QStackedWidget *pagine_ = nullptr;  // the three criteria's frames
  Ricorrenza::Confronto confronto_;
  std::optional<Ricorrenza::Schema> corrente_;
  std::optional<QList<QDate>> serie_;       // the dates counted, written as they are
  Generatore serieDi_ = nullptr;            // their criterion
  bool fallita_ = false;
  bool inCorsa_ = false;                    // the generators are writing
  std::unique_ptr<DAL::Prepared> comando_;  // the run's command, made on its first date
};
