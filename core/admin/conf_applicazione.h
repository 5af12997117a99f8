#pragma once

#include <QStringList>

#include "dal/recordset.h"
#include "ui/form.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Configurazione Applicazione": the rows of CONF_APPLICATION that a supervisor edits: the menu
// rights of operators who are not supervisors, three display options, the on-line services
// address, the shared documents folder and the password policy. It reads and writes the table
// itself (a key without a row counts as on); what it saves takes effect at the next start.
// Saving also recomputes every password's expiry from the validity saved.
class Conf_Applicazione : public Ui::Form {
  Q_OBJECT
 public:
  Conf_Applicazione();

  // A key's value in the table as it was when the window loaded: trimmed, "" when null or absent.
  QString GetValue(const QString &key);
  // A key's value taken as a boolean: false only for "0"; true when the key has no row.
  bool CheckAbilitato(const QString &key);
  // Writes a key's row (updated, or inserted when absent) with `value`, an SQL literal. False when
  // the statement failed (its box has been shown).
  bool SetValue(const QString &key, const QString &value);
  // The value of a check box for a boolean: 1 or 0.
  static qint16 AdjustCheck(bool value);

  // The control name of the menu entry listed at a Funzioni position (0 = first), or "".
  QString funzioneAt(int position) const { return funzioni_.value(position); }

  QListWidget *Funzioni;
  QCheckBox *Rapportini_Importo;
  QCheckBox *Rapportini_Da_Fatturare;
  QCheckBox *Attivita_Operatore;
  QLineEdit *Plumedo_Url;
  QPushButton *Command2;  // "Test Url"
  QLineEdit *Directory_Encyclopedia;
  QPushButton *Command3;  // "Sfoglia..."
  QLineEdit *Lunghezza_Password;
  QLineEdit *Scadenza_Password;
  QPushButton *Command1;  // "Salva Impostazioni"

 public slots:
  bool Command1_Click();  // the save; false when refused or not written
  void Command2_Click();
  void Command3_Click();

 protected:
  void loadStep() override;

 private:
  QString storedValue(const QString &key, bool &found);

  DAL::Recordset conf_;   // the table as it was when the window loaded
  QStringList funzioni_;  // control names, by Funzioni position
};
