#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;

// The start window: its load step prepares the run (dictionaries, configuration, database
// upgrade, operator list); the operator picks a name, types the password and enters.
class Login : public QDialog {
  Q_OBJECT
 public:
  explicit Login(QWidget *parent = nullptr);
  ~Login() override;
  static Login *existing();  // the login window of the run, or nullptr

  // The load step. False when the program cannot go on (no database, no office row).
  bool Load();
  void setLogo(const QPixmap &picture);

  // Hides every menu entry of the frame that CONF_APPLICATION switches off ("0").
  void NascondiVociDiMenu();

 public slots:
  void Accedi();
  void Esci();

 protected:
  void reject() override;  // Esc leaves the window as it is
  void closeEvent(QCloseEvent *event) override;

 private:
  void caricaOperatori();
  void mostraCambioPassword();

  QLabel *logo_;
  QLabel *title_;
  QComboBox *operatore_;
  QLineEdit *password_;
  QPushButton *accedi_;
  QPushButton *esci_;
};
