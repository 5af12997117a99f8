#pragma once

#include <optional>

#include <QVariantList>
#include <array>

#include "ui/form.h"

class CList;
namespace Charts {
class View;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Desktop Clienti": one client's year at a glance. The client is found in a searchable list;
// for the year in `Anno` the window lists the client's activities, time reports and open cases,
// sets its activities, hours and calls beside the office's (with the client's share), counts its
// cases, charts its flat fee and billable reports against its other reports and its share of the
// fixed costs, and keeps the client's note. Every activation, valid year and client click
// refreshes it all; a double click opens the client, activity or time report in its own window.
class Desktop_Clienti : public Ui::Form {
  Q_OBJECT
 public:
  Desktop_Clienti();

  QLabel *Label1;
  QLineEdit *NomeCliente;  // "Desktop Cliente:"
  QLabel *Label2;
  QLineEdit *Anno;  // "Anno in corso:"
  QLabel *Label3;
  QLineEdit *Ragione_Soc;  // "Ragione Sociale:", the client search
  QGroupBox *Frame1;       // "Ricerca Cliente"
  CList *lstClienti;
  QGroupBox *Frame2;  // "Attività da Svolgere"
  CList *lstAttivita;
  QGroupBox *Frame3;  // "Rapportini"
  CList *LstRapportini;
  QGroupBox *Frame4;  // "Pratiche"
  CList *lstPratiche;
  QGroupBox *Frame5;  // "Analisi"
  Charts::View *Rendita;
  std::array<QLabel *, 15> Label4{};  // all named Label4, property "Index": captions and values
  std::array<QLabel *, 3> Label5{};   // all named Label5, property "Index": the client's shares
  QLabel *TotPratiche;
  QLabel *PratichePrev;
  QLabel *PraticheCosto;
  QGroupBox *Frame6;  // "Appunti"
  QPlainTextEdit *AppuntiCliente;
  QPushButton *Command1;  // "Salva"

  // The chart's four series: row 0 the labels, row 1 the values.
  struct GraphData {
    std::array<QString, 4> etichette;
    std::array<double, 4> valori{};
  };

  QSize sizeHint() const override { return {1100, 760}; }

  Q_INVOKABLE void Detail();
  Q_INVOKABLE bool EditRow();
  Q_INVOKABLE QString FormatPer(double value, double total) const;
  Q_INVOKABLE double GetCostoPratiche() const;
  Q_INVOKABLE int GetNPratiche() const;
  Q_INVOKABLE double GetPrevPratiche() const;
  Q_INVOKABLE void RefreshAllList();
  GraphData GetGraphData() const;
  // Activities that are no calls, hours reported, calls, and an empty fourth value; the office's
  // for the year, and the client's (client 0: the hours of every client).
  Q_INVOKABLE QVariantList GetTotaliStudio() const;
  Q_INVOKABLE QVariantList GetTotaliCliente(int clientiId) const;

  void SalvaAppunti();  // "Salva"
  qint32 clienteId() const { return cliente_; }

 protected:
  void loadStep() override;
  void activateStep() override;
  void refreshStep() override {}  // the activation step reads its lists and figures again
  bool confirmUnload() override;  // a note being written is not dropped unasked

 private:
  bool annoValido();
  // True when no note is being written, or the user lets it go on this question.
  bool lasciaAppunti(const QString &domanda);
  void cerca();
  void disegna(const GraphData &dati);
  int anno() const;  // the year typed, else the last valid one
  // `ore`: the period's hours when already read (client 0 stands for the whole office).
  QVariantList totali(const QString &condizione, qint32 clientiId, std::optional<double> ore = {}) const;
  CList *listaAttiva() const;  // the list of the click or double click
  // The refresh's two halves; they throw the data layer's errors.
  void aggiornaCifre();  // the client's and the office's figures of the year, with the shares
  void mostraCifre(const QVariantList &studio);  // the same, the office's totals given
  void aggiornaListe();  // the lists, the cases' figures, the chart and the note

  qint32 cliente_ = 0;
  CList *ultima_ = nullptr;  // the list clicked last
  int inizioAnno_ = 0;       // the year whose 1 January starts the chart's billable reports
  bool caricato_ = false;
  bool cifreInAttesa_ = false;  // the figures' refresh after an activation is on its way
};
