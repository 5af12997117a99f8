#pragma once

#include <QDate>
#include <memory>

#include "dal/recordset.h"
#include "reports.h"
#include "ui/form.h"

class DTPicker;
class Lookup;
class QGroupBox;
class QPushButton;

// Client profitability: for every active client of one commercial type, the yearly flat fee
// pro-rated to a period against what the client cost in it (its time reports plus its share of
// the fixed costs). "Stampa" refills the work table RENDITA_CLIENTI and prints it.
namespace Analyses {

class dteRenditaClienti : public Report::DataCommand {
 public:
  void ApplyFilter();
};

class dtrRendita_Clienti : public StampaComando {
 public:
  explicit dtrRendita_Clienti(dteRenditaClienti &dte);
  void Refresh() override;

 private:
  dteRenditaClienti &dte_;
};

// The command and its report, one of each for the run; the report is created on first use.
struct StampaRendita {
  dteRenditaClienti dte;
  dtrRendita_Clienti &report();

 private:
  std::unique_ptr<dtrRendita_Clienti> report_;
};
StampaRendita &stampaRendita();
void resetStampaRendita();  // tests: each starts without a report

// Registers "Rendita_Clienti" and "Clienti_Forfait".
void registerRenditaWindows();

}  // namespace Analyses

class Rendita_Clienti : public Ui::Form {
  Q_OBJECT
 public:
  Rendita_Clienti();

  QGroupBox *Frame1;  // "Definizione Ricerca"
  Lookup *Tipologia_Commerciale;
  DTPicker *Data_Ini;
  DTPicker *Data_Fine;
  QPushButton *Search;  // "Stampa"

  // The cost of the client's time reports in the window's period; 0 without any.
  void CostoCliente(qint32 clienteId, double &costo);
  // Empties RENDITA_CLIENTI and fills it again for the chosen type and period. Throws
  // DAL::DbError on the first statement that fails, no box shown: the caller shows it.
  void GetData();
  // The rows of the last GetData, as it wrote them: what the print shows. Every desk shares the
  // table, and another desk's fill may land in it before this one reads it back.
  const DAL::Recordset &righe() const { return righe_; }
  // GetData in one transaction, the rows it wrote given to the report, then the report shown.
  // A failure rolls the work table back to the previous run and prints nothing.
  void Stampa();

 protected:
  void loadStep() override;

 private:
  void periodo(QDate &dal, QDate &al) const;
  DAL::Recordset righe_;
};
