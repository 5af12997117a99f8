#pragma once

#include <QHash>
#include <QString>
#include <array>

#include "ui/form.h"

class CList;
namespace Charts {
class View;
}
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Gestione Pratiche": the cases desktop. A tree of the cases opened from a year on, filtered by
// client and state; for the selected case its data, its activities and time reports, how much
// of it is done and its estimated value against the cost of its time reports.
//
// The windows it opens call it back by name: the case dialog calls Refresh_Data, the activity
// and time-report windows Agenda_Refresh. Those windows are reached only by their names.
class Pratiche : public Ui::Form {
  Q_OBJECT
 public:
  Pratiche();

  // The image of a node: "Pianificata", "InCorso", "Sospesa", "Eseguita", "Annullata", "Scaduta".
  static constexpr int kImmagineRole = Qt::UserRole + 1;

  QGroupBox *frmPratiche;  // "Pratiche"
  QTreeWidget *trPratiche;
  QLineEdit *Anno;
  QLineEdit *txtCliente;
  QGroupBox *Frame5;                     // "Visualizza"
  std::array<QCheckBox *, 6> Filtro{};   // all named Filtro, property "Index" and the state in "tag"
  QGroupBox *Frame4;                     // "Dati Pratica"
  std::array<QLabel *, 7> lblPratica{};  // title, client, opening, due date, value, manager, state
  QPlainTextEdit *Descrizione_Estesa;
  QGroupBox *Frame1;  // "Attivita della Pratica"
  CList *ListaAttivita;
  QPushButton *Command2;  // "Nuova": a new activity of the case
  QPushButton *CopiaDaPratica;
  QGroupBox *Frame2;  // "Rapportini della Pratica"
  CList *ListaRapportini;
  QPushButton *Command3;  // "Nuovo": a new time report of the case
  QProgressBar *Completamento;
  QLabel *lblCompletamento;
  QGroupBox *Frame3;  // "Margine Pratica"
  Charts::View *Grafico;

  QSize sizeHint() const override { return {1040, 720}; }

  // The chart's data: labels and values of the estimated value (0) and of the cost (1).
  struct GraphData {
    std::array<QString, 2> etichetta;
    std::array<double, 2> valore{};
  };

  qint32 GetPratiche_Id() const;  // the selected case, 0 when none
  GraphData GetGraphData() const;
  double completamento() const { return completamento_; }  // the bar's value, with its decimals
  qint16 anno() const { return anno_; }                    // the year listed

  Q_INVOKABLE void NewRow();
  Q_INVOKABLE void Refresh_Activity();
  Q_INVOKABLE void Refresh_Rapportini();
  Q_INVOKABLE void Refresh_Completamento();
  // reload: the tree too; otherwise the selected case's lists, completion, data and chart.
  Q_INVOKABLE void Refresh_Data(bool reload = false);
  Q_INVOKABLE void Refresh_Dettaglio();
  Q_INVOKABLE void Agenda_Refresh() { Refresh_Data(false); }
  // Opens what has the focus: an activity, a time report or the selected case. False when
  // nothing was opened.
  Q_INVOKABLE bool EditRow();
  // Copies the activities of one case, not cancelled, into another, with their dates moved by
  // the difference of the two cases' opening dates. All of them or none.
  Q_INVOKABLE void CopiaAttDaPratica(int target, int source);

  // The buttons' actions, for the tests that press them.
  void nuovaAttivita();    // Command2
  void nuovoRapportino();  // Command3
  void copiaDaPratica();   // CopiaDaPratica

 protected:
  void loadStep() override;
  void activateStep() override;
  void refreshStep() override { Refresh_Data(true); }  // cases saved elsewhere since are in the tree

 private:
  void annoCambiato();
  void caricaAlbero();  // the tree from the year, client and state filters
  void aggiornaGrafico();
  void editOn(QWidget *control);
  qint32 clienteDi(qint32 pratica) const;  // 0 when the case has none

  qint16 anno_ = 0;
  double completamento_ = 0;
  QHash<QString, qint32> clienti_;    // case id as text -> client id
  QHash<QString, double> valori_;     // case id as text -> estimated value
  bool caricando_ = false;            // the tree is being rebuilt
  bool graficoPronto_ = false;        // the chart is drawn from the load step on
};
