#pragma once

#include <QWidget>

#include "binders/boundcontrol.h"

class QLineEdit;
class QToolButton;

// The record-picker control: holds the id of one row of the table named by its key, shows the
// row's description, and offers a button that opens the picker window "HelpDialog" (for the
// key PRATICHE the case picker "PraticheSelezione", when the program has it).
//
//   Cliente->setTabella("CLIENTI");     // load step (or the design's "Tabella" property)
//   Cliente->SetValue(12);             // shows the client's name, raises onChange(old, 12)
//   qint32 id = Cliente->GetValue();   // 0 when none
//
// Bound to a column, it holds the id: null when 0.
//
// Keys: DIVISION, EMPLOYEE, CLIENTI, CONTATTI, CATEGORIE, ACTIVITY, PRATICHE, TIPI_CONTABILITA,
// PERIODI_LIQUIDAZIONE, MODELLI_REDDITI, TIPI_SCADENZE, CONDIZIONI_PAGAMENTO, CODICI_IVA,
// RAPPORTINI_VOCI, PRESTAZIONI_ORARIE; letter case, surrounding blanks and blanks written for
// underscores do not matter.
class help : public QWidget, public BoundControl {
  Q_OBJECT
  Q_PROPERTY(QString Tabella READ Tabella WRITE setTabella)
  Q_PROPERTY(int Modo READ Modo WRITE setModo)
 public:
  explicit help(QWidget *parent = nullptr);

  // Stores the key and computes its picker query; an unknown key keeps the previous query.
  void setTabella(const QString &key);
  QString Tabella() const;  // the stored key, upper case, trimmed
  QString key() const;      // the key in use: trimmed, upper case, blanks as "_"
  QString pickerQuery() const { return pickerQuery_; }

  // Shows the row with that id (empty text and id 0 when there is none) and raises onChange
  // with the previous id and the given one unless notRaiseOnChange. A failing query reaches the
  // caller as DAL::DbError (also on a control that never had a known key).
  void SetValue(qint32 id, bool notRaiseOnChange = false);
  qint32 GetValue() const { return id_; }

  int Modo() const { return modo_; }
  // 0 locked look with the button off; any other value editable. A new control holds 0 without
  // its look: its button works until a Modo is written.
  void setModo(int mode);

  // The button's click: the modal pick. A pick ended from elsewhere (the picker hidden by other
  // code or closed by its frame) changes nothing; "Chiudi" empties the field.
  void Pick();
  void HideSearch();  // lays the picker window out without search panel

  QVariant boundValue() const override;
  void setBoundValue(const QVariant &value) override;  // a null column leaves the id as it is
  void setEditMode(int mode) override;                 // Modo, and no id (without onChange)

  QLineEdit *laBEL() const { return label_; }
  QToolButton *Bottone() const { return button_; }

 signals:
  void onChange(qint32 OldValue, qint32 NewValue);

 protected:
  // Hidden by itself while its window stays visible, the control shows its button again only
  // when Modo is 1.
  void hideEvent(QHideEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void clearValue();
  bool hiddenByItself_ = false;
  QLineEdit *label_;
  QToolButton *button_;
  QString tabella_;
  QString pickerQuery_;
  qint32 id_ = 0;
  int modo_ = 0;
};

namespace HelpKeys {
// The picker query of a key in use, and its id filter (" WHERE CLIENTI_ID="); empty for an
// unknown key.
QString pickerQuery(const QString &key);
QString idFilter(const QString &key);
}  // namespace HelpKeys
