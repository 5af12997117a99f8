#pragma once

#include "forms/registryeditor.h"

// A registry of one column, DESCRIZIONE, which must be filled: the categories of the service
// items and the payment terms of the clients.
class RegistroDescrizione : public RegistryEditor {
  Q_OBJECT
 public:
  QLineEdit *Descrizione;

 protected:
  RegistroDescrizione(const QString &windowName, const QString &caption, const QString &table);
  QString listQuery() const override;
  bool checkRequired() override;
};

// "Gestione Categorie": the categories (CATEGORIE) the service items belong to.
class Categorie : public RegistroDescrizione {
  Q_OBJECT
 public:
  Categorie();
};

// "Condizioni Pagamento": the payment terms (CONDIZIONI_PAGAMENTO) of the clients.
class Condizioni_Pagamento : public RegistroDescrizione {
  Q_OBJECT
 public:
  Condizioni_Pagamento();
};
