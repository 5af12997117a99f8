#pragma once

#include <QDate>
#include <QStringList>
#include <QTime>
#include <optional>
#include <utility>

#include "ui/form.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The participants as the meeting shows them, in surname order: "Nome Cognome;" each, a missing
// name or surname standing for nothing. Pairs are {nome, cognome}.
QString testoPartecipanti(QList<std::pair<QString, QString>> nomiCognomi);

// Books a meeting's room and participants for its interval inside the caller's transaction. Their
// rows are held till the transaction ends, so two desks booking at once are checked one after the
// other against what the first one stored, whatever lock the transaction's own start takes. Gives what clashes, one line each, naming the room or
// the participant and the meeting or activity it clashes with; empty when nothing does. The
// meeting's own entries (riunione, 0 for a new one) are no clash; sala 0 books no room. Throws
// DAL::DbError.
QString prenotaRiunione(qint32 riunione, const QDate &data, const QTime &ora, const QTime &durata, qint32 sala,
                        QList<qint32> partecipanti);
// The box of a refused booking, shown once the transaction is over.
void rifiutaPrenotazione(const QString &conflitti);

// "Selezione Partecipanti": ticks a meeting's participants among all employees, showing who
// confirmed and who is free at the day, time and length on the meetings window's screen. For a
// stored meeting "Ok" rebuilds its participants and their agenda entries at once; for a meeting
// not yet stored (Riunioni_Id 0) it keeps the ticked ids until the first save (SaveFromNew).
class Riunioni_Partecipanti : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(int Riunioni_Id MEMBER Riunioni_Id)
 public:
  Riunioni_Partecipanti();

  int Riunioni_Id = 0;
  QTreeWidget *Lista;     // "Cognome", "Nome", "Confermato", "Disponibile"; the id as datum
  QPushButton *Command1;  // "Ok"
  QPushButton *Command2;  // "Annulla"

  // One participant; meeting 0 stands for Riunioni_Id. False when the write failed (box shown).
  bool InsertInRT(qint32 employee, qint32 meeting, bool confermato);
  // The participant's agenda entry, copied from the stored meeting; meeting 0 as above.
  bool MakeActivity(qint32 employee, qint32 meeting);
  // The participants ticked for a meeting before its first save, unconfirmed. Joins the caller's
  // transaction; false when a write failed (box shown).
  Q_INVOKABLE bool SaveFromNew(int meeting);
  Q_INVOKABLE void ClearTempEmpList();
  Q_INVOKABLE void Refresh_List();
  void ok();

  // The ids ticked for a meeting not yet stored; nullopt before the first "Ok" of one.
  const std::optional<QStringList> &tempList() const { return temp_; }

  // The writes of a participant and of his entry, without boxes: they throw DAL::DbError. The
  // entry is created by `operatore` on today's date.
  static void inserisciPartecipante(qint32 meeting, qint32 employee, bool confermato);
  static void creaAttivita(qint32 meeting, qint32 employee, qint32 operatore);

 protected:
  void activateStep() override {}
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;  // hidden, as "Annulla"

 private:
  bool scrivi();  // the participants and entries of a stored meeting, from the ticks
  std::optional<QStringList> temp_;
};

// "Selezione Sala Riunioni": the rooms free in the interval being edited by its caller (Tipo 0:
// the meetings window, else the activity window), then "Nessuna Sala"; a click writes the room's
// key and name into the caller's Sale_Riunioni_Id and Sala and hides the picker. A meeting being
// edited (Riunioni_Id, read when Tipo is 0) does not make its own room busy.
class Selezione_Sala_Riunioni : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(int Tipo MEMBER Tipo)
  Q_PROPERTY(int Riunioni_Id MEMBER Riunioni_Id)
 public:
  Selezione_Sala_Riunioni();

  int Tipo = 0;
  int Riunioni_Id = 0;
  QDate Data;
  QTime Ora;
  QTime Durata;
  QTreeWidget *Lista;  // "Descrizione", "Posti Disponibili"; the key (or "NULL") as datum
  QPushButton *btnOk = nullptr;  // picks the current row, as a double click does

  Q_INVOKABLE void Refresh_List();
  void scegli(QTreeWidgetItem *item);

 protected:
  void activateStep() override {}
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

 private:
  QWidget *chiamante() const;
};
