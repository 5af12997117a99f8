#pragma once

#include "ricorrenzaform.h"

class QPushButton;

// "Attivita Ricorrente": copies one saved activity onto every date of a recurrence pattern.
// Shown modally by the activity window, which sets Activity_id first; Ok and Annulla hide it.
class Attivita_Ricorrenti : public RicorrenzaForm {
  Q_OBJECT
  Q_PROPERTY(int Activity_id READ Activity_id WRITE setActivity_id)
 public:
  QPushButton *btnOk = nullptr;
  QPushButton *btnAnnulla = nullptr;

  Attivita_Ricorrenti();

  int Activity_id() const { return activityId_; }
  void setActivity_id(int id);  // "Ok" is live only with a source activity

  // The copy of the source activity dated `data`.
  Q_INVOKABLE QString GetQuery(const QDate &data) const;
  bool WriteOnDb(const QDate &data) override;
  // The source's own day: a copy there would sit beside it at the same time.
  bool skips(const QDate &data) const override { return data == giornoSorgente_; }

  void btnOk_Click();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  // The copy statement with `giorno` (a date literal, or a "?" mark) as the new date.
  QString copia(const QString &giorno) const;
  QString comandoCorsa_;  // the copy's text for the run under way: built once, not for each date
  int activityId_ = 0;
  QDate giornoSorgente_;
};
