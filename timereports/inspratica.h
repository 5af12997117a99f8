#pragma once

#include <QPointer>
#include <QVariant>

#include "ui/form.h"

class DTPicker;
class Lookup;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class help;

// "Inserimento Pratica": one case, new or edited, saved and dropped with the toolbar's "Salva"
// and "Annulla". Its opener asks for a new case or an edit, then sets itself as the opener:
//
//   if (!Ui::OpenRecord(dialog, "NewPratica")) return;  // the user kept the case being typed
//   dialog->setProperty("ObjSorgente", QVariant::fromValue<QObject *>(this));
//
// After a save the opener's Refresh_Data is called by name; an opener closed since is skipped.
class insPratica : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QVariant Pratiche_Id MEMBER Pratiche_Id)
  Q_PROPERTY(QObject *ObjSorgente READ objSorgente WRITE setObjSorgente)
 public:
  insPratica();

  QVariant Pratiche_Id = 0;  // the case edited, 0 for a new one
  QObject *objSorgente() const { return ObjSorgente; }
  void setObjSorgente(QObject *opener) { ObjSorgente = opener; }
  QPointer<QObject> ObjSorgente;

  QGroupBox *Dettaglio;  // "Inserimento/Modifica Pratica"
  QLineEdit *Nome;
  help *Clienti_Id;
  DTPicker *Data_Apertura;
  DTPicker *Data_Scadenza;
  QLineEdit *Valore_Preventivato;
  help *Responsabile;
  Lookup *Stato;
  QPlainTextEdit *Descrizione_Estesa;

  QSize sizeHint() const override { return {520, 420}; }

  Q_INVOKABLE void CancelEditRow();
  Q_INVOKABLE void SaveRow();
  // Each asks before another case takes the place of one being typed: false when the user kept it.
  Q_INVOKABLE bool EditPratica(int id);
  Q_INVOKABLE bool NewPratica();

 protected:
  void loadStep() override;
  void activateStep() override;
  void unloadStep() override;

 private:
  void chiavi();  // the pickers' tables
  void mostra(qint32 id);  // the case as stored, nothing typed yet
  qint32 id() const { return Pratiche_Id.toInt(); }
};
