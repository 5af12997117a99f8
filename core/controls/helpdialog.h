#pragma once

#include <QPointer>

#include "ui/form.h"

class CList;
class DTPicker;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The shared picker window of the record-picker control: a list of the rows of one key, with
// a search panel for clients, activities and service items. One instance for the run, hidden
// (never closed) after each pick, so its list and employee box survive. Each pick opens with
// the search texts empty and the focus in the search box of the rows' name (the company name
// for clients), else in the list. From the keyboard: Down leaves a search box for the list,
// Enter picks the current row, Esc cancels.
class HelpDialog : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(qint32 Return_Id MEMBER Return_Id)
 public:
  // How the last pick ended: a row chosen (EditRow), "Chiudi", or neither (hidden from elsewhere).
  enum class Outcome { None, Chosen, Closed };

  HelpDialog();
  // Subsystem 1 registers the picker window under its name "HelpDialog".
  static void registerWindow();
  static HelpDialog *open();  // nullptr until registered

  QString query;         // kept for the windows that write it; not used
  qint32 Return_Id = 0;  // the chosen id, 0 for none
  QString Tabella;       // the key the description panel filters for

  Q_INVOKABLE void EditRow();  // chooses the list's selected row and hides the window
  Q_INVOKABLE void ResetFields();
  Q_INVOKABLE void LoadEmployeeLk();
  void HideSearch();

  // Prepares a pick of a key in use (not PRATICHE): resets Return_Id, empties the search texts,
  // lays the window out, restricts and loads the list. Throws DAL::DbError when the list's query
  // fails.
  void preparePick(const QString &key, const QString &pickerQuery);
  Outcome outcome() const { return outcome_; }

  // The controls, by their names.
  QGroupBox *srcAttivita, *srcClienti, *srcRapportini;
  QLineEdit *Titolo;
  DTPicker *Data_Ini;
  QComboBox *Dipendente;
  QPushButton *Search;
  QLineEdit *srcNome, *srcCognome, *Ragione_Soc, *Descrizione_Voce;
  CList *CList1;
  QPushButton *OKButton;

 protected:
  void loadStep() override;
  void activateStep() override {}
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  // The keyboard's way through a pick: Down from a search box into the list, Enter on the
  // current row picks it, Esc ends the pick leaving the field as it was.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showPanel(QGroupBox *panel);
  void filterList(const QString &conditions);
  void searchActivities();
  void chiudi();
  void annulla();
  Outcome outcome_ = Outcome::None;
  QPointer<QWidget> searchBox_;  // where the pick's typing goes: its search box, else the list
};
