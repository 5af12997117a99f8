#pragma once

#include "billing/elencodocumenti.h"

// The drafts: a draft may be rebuilt in the wizard only while none of its reports is in another
// document; its header shown may be saved back (numbers of drafts are unique over all years).
class Bozze : public ElencoDocumenti {
  Q_OBJECT
 public:
  Bozze();

  Q_INVOKABLE void SaveRow();
  Q_INVOKABLE void CancelEditRow();
  Q_INVOKABLE bool CanEdit();     // none of the draft's reports is in another document
  Q_INVOKABLE bool CheckField();  // the header's number unused by other drafts, fields filled

 protected:
  bool consentiModifica() override;
  bool libera(qint32 id);  // CanEdit of that draft
  QString rapportiniQuery() const override;
  bool confermaEliminazione() override;
  void dopoModifica() override;
};

// The invoices: rebuilt in the wizard at any time, reprinted from their stored rows; a deleted
// invoice leaves its number and year in FATTURE_ANNULLATE, for the counters to be put right.
class Fatture : public ElencoDocumenti {
  Q_OBJECT
 public:
  Fatture();

  QPushButton *btnStampa = nullptr;  // "Stampa"

  void btnStampa_Click();

 protected:
  void activateStep() override;
  QString rapportiniQuery() const override;
  bool confermaEliminazione() override;
  QStringList primaDellEliminazione() const override;
  void dopoModifica() override;
  void mostraPulsanti(bool visibili) override;
};

// Registers Bozze and Fatture; called by the billing library's registration.
void registerBozzeFattureWindows();
