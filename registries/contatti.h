#pragma once

#include <QList>

#include "ui/form.h"

class CList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Lookup;

// "Contatti": every subject of CLIENTI, of any kind, active or not, found by the first letter of
// its name or by parts of its name, first name, surname and first telephone. "Nuovo" and
// "Modifica" (or a double click) open the subject in dettaglio_contatti, which saves it.
class Contatti : public Ui::Form {
  Q_OBJECT
 public:
  Contatti();

  QGroupBox *Frame2;  // "Ricerca"
  QLineEdit *Ragione_Soc;
  QLineEdit *Nome;
  QLineEdit *Cognome;
  QLineEdit *telefono;
  QPushButton *Search;
  QGroupBox *Frame1;
  QList<QPushButton *> Command1;  // "A" to "Z", all named Command1, property "Index" 0 to 25
  CList *CList1;
  QPushButton *Sincronizza;

  QSize sizeHint() const override { return {900, 600}; }

  Q_INVOKABLE void NewRow();   // dettaglio_contatti on a new subject
  Q_INVOKABLE void EditRow();  // dettaglio_contatti on the selected subject, locked

  void Lettera(const QString &letter);  // a letter button
  void Cerca();                         // "Search"
  void Esporta();                       // "Sincronizza": the export, once confirmed

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void filter(const QString &conditions);
};

// "Dettaglio Contatti": one subject of CLIENTI, opened by Contatti: its name, kind, addresses
// and telephones. The columns it has no control for are left as they are.
class dettaglio_contatti : public Ui::Form {
  Q_OBJECT
 public:
  dettaglio_contatti();

  QGroupBox *Frame1;  // "Dettaglio/Modifica"
  QWidget *Dettaglio;
  QLineEdit *Ragione_Sociale;
  QComboBox *tipo_anagrafica;  // "Contatto", "Referente", "Fornitore", "Cliente", "Altro"
  QLineEdit *Nome;
  QLineEdit *Cognome;
  QLineEdit *Telefono1;
  QLineEdit *Telefono2;
  QLineEdit *Cellulare;
  QLineEdit *Fax;
  QLineEdit *Email;
  QLineEdit *Partita_Iva;
  QLineEdit *Indirizzo;
  QLineEdit *Cap;
  QLineEdit *Citta;
  QLineEdit *Provincia;
  QCheckBox *Stato;
  Lookup *Tipologia_Commerciale;

  QSize sizeHint() const override { return {640, 460}; }
  qint32 currentId() const { return id_; }

  // The subject Id, locked. A subject being typed comes forward as typed; another one, or a new one,
  // takes its place only once the user lets the typing go.
  Q_INVOKABLE bool extDetail(int Id);
  Q_INVOKABLE void EditRow();          // the current subject, editable
  Q_INVOKABLE void CancelEditRow();    // the subject shown before, locked
  // Writes the subject and hides the window; a write the database refuses keeps it editing.
  Q_INVOKABLE void SaveRow();
  Q_INVOKABLE void NewRow();  // an empty, editable subject, active

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void showRow(qint32 id);
  void showSubject(qint32 id);  // locked, whatever was typed
  qint32 id_ = 0;
  qint32 previousId_ = 0;  // the subject shown when "Nuovo" was pressed
  bool nuovo_ = false;
};
