#pragma once

#include <QDateTime>
#include <QString>

#include "ui/form.h"

class CList;
class DTPicker;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class help;

// What the operator's stopwatch window and their administration share: the list CList1 of
// stopwatches (table CRONOMETRI, key ID) above the frame Dettaglio with the stopwatch's client,
// item and time, its state and the buttons "Rapportino" (a time report from a stopped
// stopwatch, through the time-report window's NewFromCronometro) and "Elimina ".
// A window gives its caption, its list and which buttons each state shows (SetState).
class CronometriDettaglio : public Ui::Form {
  Q_OBJECT
 public:
  CList *CList1 = nullptr;
  QGroupBox *Dettaglio = nullptr;
  help *Cliente = nullptr;
  help *Prestazione = nullptr;
  DTPicker *Tempo_Impiegato = nullptr;
  QLabel *lblTempo = nullptr;
  QPushButton *btnRap = nullptr;
  QPushButton *btnDel = nullptr;

  qint32 currentId() const { return id_; }
  QString currentState() const { return stato_; }

  // The toolbar's "Annulla": the detail hidden.
  Q_INVOKABLE virtual void CancelEditRow();
  // Shows one stopwatch, locked: id 0 takes the list's selected row.
  Q_INVOKABLE virtual void Detail(int id = 0);
  // Shows the buttons of a state and keeps the text as the current state.
  Q_INVOKABLE virtual void SetState(const QString &state) = 0;

  // The time shown for a stopwatch: hours, minutes and seconds.
  static QString testoTempo(const QTime &t);

 protected:
  CronometriDettaglio(const QString &name, const QString &caption);

  // The list of the window: its base query and filter, loaded.
  void loadList(const QString &query, const QString &filter);
  void refreshList();
  // After the detail showed a stored row: the toolbar as the window wants it.
  virtual void detailToolbar() = 0;
  // The time lblTempo shows for the row just read (the running time, for a running one).
  virtual QTime tempoMostrato() const;

  void Rapportino();  // btnRap: a time report from the current stopwatch
  void Elimina();     // btnDel: the stopwatch deleted after a question

  QHBoxLayout *buttons_ = nullptr;  // the row of the detail's buttons
  qint32 id_ = 0;
  QString stato_;
};

// The operator's stopwatches: at most one runs; the running time comes from the clock (the
// instant of the last Play plus the time stored then), shown every second and written when the
// stopwatch is paused or stopped. While one runs the list is locked, "Nuovo" is refused, the
// window refuses to close and Main::Cronometro_Attivo is set.
class Cronometri : public CronometriDettaglio {
  Q_OBJECT
 public:
  QPushButton *btnPlay = nullptr;
  QPushButton *btnPause = nullptr;
  QPushButton *btnStop = nullptr;
  QTimer *T = nullptr;

  Cronometri();

  // Recounts the operator's running stopwatches: the list, the frame's flag.
  Q_INVOKABLE void SetAllSuspend();
  Q_INVOKABLE void HideButtons();
  Q_INVOKABLE void ShowButtons();
  Q_INVOKABLE void SetState(const QString &state) override;
  Q_INVOKABLE bool NewRow();  // false: refused while a stopwatch runs
  Q_INVOKABLE void SaveRow();
  Q_INVOKABLE void CancelEditRow() override;

  // The buttons and the timer, as the user and the timer use them.
  void Play();
  void Pause();
  void Stop();
  void T_Timer();

  bool nessunoAttivo() const { return allSuspended_; }

 protected:
  void loadStep() override;
  bool queryUnload() override;
  void detailToolbar() override;
  QTime tempoMostrato() const override;

 private:
  QString operatore() const;
  QTime tempoCorrente() const;  // the running time by the clock
  // The statement that pauses the stopwatch this window counts with the time it counted; empty
  // when it counts none.
  QString pausaConteggio() const;
  // Runs it, then `sql` (the pause of the operator's other running stopwatches); false when one
  // failed (its box shown).
  bool pausaAltri(const QString &sql);
  void avviaConteggio(qint32 id);  // counts from startedAt_ and the time stored in the row
  // Writes state and time of the current stopwatch (Pause, Stop); false when refused.
  bool ferma(const QString &stato);

  bool allSuspended_ = true;
  QString startTime_;       // the START_TIME expression of the last Play
  QDateTime startedAt_;     // the clock at the last Play
  qint32 runningId_ = 0;    // the stopwatch this window counts
  QDateTime runningSince_;  // when it was started
  int runningBase_ = 0;     // its stored time then, in seconds
};
