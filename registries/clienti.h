#pragma once

#include <array>

#include "forms/registryeditor.h"

class QCheckBox;
class QPushButton;
class QTabBar;

// "Gestione Clienti": the clients among the subjects of CLIENTI, with their identity and
// statistical classification on the tab "Anagrafica" (frame Dettaglio) and their billing data
// and shipping address on the tab "Dati Fatturazione" (frame TabFatturazione). Whatever kind a
// subject had, saving it here makes it a client.
//
// Other windows show one client through extDetail, called by name:
//   if (Ui::OpenRecord(WindowRegistry::instance().open("Clienti"), "extDetail", id)) ...
// False when the user kept the client being typed.
class Clienti : public RegistryEditor {
  Q_OBJECT
 public:
  Clienti();

  // Search panel (not bound).
  QGroupBox *SearchBox;
  QLineEdit *Ragione_Soc;
  QLineEdit *PIva;
  QPushButton *Search;

  QTabBar *TabStrip1;  // 0 "Anagrafica", 1 "Dati Fatturazione"
  QWidget *TabFatturazione;

  // Dettaglio
  QLineEdit *Ragione_Sociale;
  Lookup *Titolo;
  QLineEdit *Nome;
  QLineEdit *Cognome;
  QLineEdit *Partita_Iva;
  QLineEdit *Indirizzo;
  QLineEdit *Cap;
  QLineEdit *Citta;
  QLineEdit *Provincia;
  QLineEdit *Telefono1;
  QLineEdit *Telefono2;
  QLineEdit *Cellulare;
  QLineEdit *Fax;
  QLineEdit *Email;
  QCheckBox *Stato;
  Lookup *Tipologia_Commerciale;
  help *Tipo_Contabilita;
  help *Periodo_Liquidazione;
  help *Modello_Reddito;

  // TabFatturazione
  QCheckBox *Escludi_Iva;
  QCheckBox *Escludi_RA;
  help *Condizione_Pagamento;
  QCheckBox *Spedizione_Uguale_A_Sede;
  QLineEdit *Ragione_Sociale_Sped;
  QLineEdit *Indirizzo_Sped;
  QLineEdit *Cap_Sped;
  QLineEdit *Citta_SPed;
  QLineEdit *Provincia_Sped;

  using AddressBoxes = std::array<QLineEdit *, 5>;
  // which 0: the seat's name, street, postal code, town and province; which 1: the same of the
  // shipping address; any other value leaves `boxes` as it is.
  void GetVetAddress(int which, AddressBoxes &boxes) const;
  void ResetAddress();  // empties the shipping address
  void SincAddress();   // the shipping address becomes a copy of the seat's

  Q_INVOKABLE void CancelEditRow() override;  // the selected row again, locked; the detail hidden
  Q_INVOKABLE void NewRow() override;
  // The current client becomes `id` and the window is shown; only a showing that loads the
  // window reads the client. A client being typed stays as typed unless the user lets it go:
  // false then, and the window comes forward as it is.
  Q_INVOKABLE bool EditCliente(int id);
  Q_INVOKABLE void Detail() override;
  // That client, locked; the list is left as it is. A client being typed stays as typed (another
  // one replaces it only once the user lets the typing go).
  Q_INVOKABLE bool extDetail(int id);
  Q_INVOKABLE bool EditRow() override;

  void CercaClienti();  // the search panel's "Cerca"

 protected:
  void loadStep() override;
  void activateStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void prepareEditing(bool isNew) override;
  void completeFields(DAL::FieldSet &fields) override;
  void afterSave() override;

 private:
  void applyTab(int index);  // 1 "Anagrafica", 2 "Dati Fatturazione"; other values: nothing
  void applyCurrentTab();
  void showFirstTab();
};
