#pragma once

#include "forms/registryeditor.h"

class DTPicker;
class QGroupBox;
class QPushButton;
class help;

// A list of deadlines with the search frame "Ricerca": a date bound, the responsible employee and
// the clients' classification. The managing and the deleting window differ only in the bound's
// direction and in what they do with the rows.
class ElencoScadenze : public RegistryEditor {
  Q_OBJECT
 public:
  QGroupBox *Frame1 = nullptr;  // "Ricerca"
  DTPicker *DataIni = nullptr;
  help *srcResponsabile = nullptr;
  help *Tipo_Contabilita = nullptr;
  help *Periodo_Liquidazione = nullptr;
  help *Modello_Reddito = nullptr;
  QPushButton *Refresh = nullptr;

  // The search button: the list keeps the deadlines the filled filters allow.
  void Refresh_Click();

 protected:
  enum class Limite { Da, A };  // DataIni as the first or the last day
  ElencoScadenze(const QString &name, const QString &caption, const QString &dataCaption, Limite limite);
  void loadStep() override;
  // " FROM ..." of the lists: each deadline with its type and client (both required) and the
  // employees who executed, verified and answer for it. The deadlines come first, so that the
  // rows are read in their order of entry on a server as on the file, whatever happens to a row.
  static QString daScadenze();

 private:
  Limite limite_;
};
