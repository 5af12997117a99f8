#pragma once

#include <QWidget>

#include "binders/boundcontrol.h"
#include "dal/recordset.h"

class LockableComboBox;

// The value-list control: an editable drop-down of the enabled values of one named list of
// LOOKUP_ITEM, used where a record stores a kind or a state as its text. The binders set it
// with SetValue, read it with GetValue and lock it with Modo (BoundControl: the text, null when
// none).
//
//   Stato->setElenco("Activity_Stato");   // load step: loads the enabled values in their order
//   Stato->SetValue(rs.Fields("STATO").toString());
//   QString v = Stato->GetValue();
class Lookup : public QWidget, public BoundControl {
  Q_OBJECT
  Q_PROPERTY(QString Elenco READ Elenco WRITE setElenco)
  Q_PROPERTY(int Modo READ Modo WRITE setModo)
  Q_PROPERTY(bool CanAdd READ CanAdd WRITE setCanAdd)
 public:
  explicit Lookup(QWidget *parent = nullptr);

  QString Elenco() const { return elenco_; }
  // Stores the name and loads its enabled values (appending to any entries already there).
  // A failing query reaches the caller as DAL::DbError.
  void setElenco(const QString &name);

  // Rebuilds the entries with the given value first (when it is an enabled value of the list)
  // and selects the first entry. On a list without entries the control stays empty; on a
  // control whose list was never loaded it throws std::logic_error.
  void SetValue(const QString &value);
  QString GetValue() const;

  int Modo() const { return modo_; }
  void setModo(int mode);  // 1 editable look, any other value locked look
  bool CanAdd() const { return canAdd_; }
  void setCanAdd(bool on) { canAdd_ = on; }  // before setElenco: the entry "Altro..." is offered

  LockableComboBox *Combo() const { return combo_; }

  QVariant boundValue() const override;
  void setBoundValue(const QVariant &value) override;  // a null column: the list's first value
  void setEditMode(int mode) override;                 // Modo, and the list's first value

 signals:
  void onChange();  // the shown text changed, by the user or by the control itself

 private:
  void setEntries(const QStringList &entries);
  LockableComboBox *combo_;
  QString elenco_;
  DAL::Recordset items_;
  bool loaded_ = false;
  int modo_ = 1;
  bool canAdd_ = false;
  bool rebuilding_ = false;
};
