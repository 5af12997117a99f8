#pragma once

#include "ui/form.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class help;

// "Dati Studio": the office's letterhead and billing settings, the single row of STUDIO. Always
// editable; "Salva" writes the row and reloads the configuration, so the next billing uses the
// new parameters; "Salva" and "Annulla" hide the window ("Annulla" drops what was typed), and
// the window shown again shows the row as stored (DAL::ShowRecord).
class Studio : public Ui::Form {
  Q_OBJECT
 public:
  Studio();

  QGroupBox *Dettaglio;
  QLineEdit *Ragione_Sociale;
  QLineEdit *Indirizzo;
  QLineEdit *Cap;
  QLineEdit *Citta;
  QLineEdit *Provincia;
  QLineEdit *telefono;
  QLineEdit *Fax;
  QLineEdit *Email;
  QLineEdit *Partita_Iva;
  QLineEdit *Codice_Fiscale;
  QCheckBox *Stampa_Intestazione_Ft;
  QCheckBox *Applica_Cassa;
  QLineEdit *Percentuale_Cassa;  // "Decimal"
  QCheckBox *Applica_RA;
  QLineEdit *Percentuale_Ra;  // "Decimal"
  QCheckBox *Applica_RA_Cassa;
  help *Iva_Per_Cassa;

  QSize sizeHint() const override { return {680, 400}; }

  Q_INVOKABLE void CancelEditRow();  // hides the window
  Q_INVOKABLE void SaveRow();        // a refused value or write keeps the window and sets ErrOnSave

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void leggi();  // the row as stored, editable
};
