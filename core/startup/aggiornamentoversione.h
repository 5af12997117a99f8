#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// The database upgrade window: runs the statements of "Aggiornamento_DDL.txt" in one
// transaction, then waits for "Chiudi".
class AggiornamentoVersione : public QDialog {
  Q_OBJECT
 public:
  explicit AggiornamentoVersione(QWidget *parent = nullptr);

  // The statements of the statements file, or nothing (after telling the operator) when the
  // file cannot be read.
  std::optional<QStringList> GetDDLQuery();

  // The load step: runs the statements and, when all succeeded, writes the version row, all in
  // one transaction. False when there was no statements file (the window is then not shown).
  bool Esegui();
  bool riuscito() const { return riuscito_; }

 private:
  QProgressBar *avanzamento_;
  QLabel *esito_;
  QPushButton *chiudi_;
  bool riuscito_ = false;
};
