#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Configurazione Assistenza Remota" (window name "Configurazione"): the settings of the
// remote-assistance service in the user's settings store. Values load when the window is created.
// Saving writes back what was read and what the user changed; a value that could not be read and
// was not changed is left as it is in the store.
class ConfigurazioneAssistenza : public QDialog {
  Q_OBJECT
 public:
  explicit ConfigurazioneAssistenza(QWidget *parent = nullptr);

  // "hh:mm:ss" of the time of day that many seconds after midnight (a day or more wraps round).
  static QString formatoTempo(qint64 secondi);
  // Seconds of a stored total: whole seconds, or the hh:mm:ss text; nothing when unreadable.
  static std::optional<qint64> leggiTempo(const QString &testo);

  static constexpr int kOperatori = 6;

 private:
  void carica();
  void salva();
  void azzera();

  QLineEdit *ip_;
  std::array<QLineEdit *, kOperatori> op_{};
  std::array<QLabel *, kOperatori> labelOp_{};
  std::array<QRadioButton *, kOperatori> option_{};
  QButtonGroup *options_;
  QLineEdit *tempo_;

  // What was read from the store (nothing = not readable) and what the user changed.
  std::optional<QString> ipLetto_;
  std::array<std::optional<QString>, kOperatori> opLetto_{};
  std::array<bool, kOperatori> opModificato_{};
  std::optional<QString> defaultLetto_;
  bool defaultModificato_ = false;
  std::optional<qint64> tempoLetto_;
  bool tempoAzzerato_ = false;
};
