#pragma once

#include <QString>

#include "ui/form.h"
#include "ui/runstate.h"

class CList;
class DTPicker;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Posta Ricevuta": the operator's in-box, newest first, searched by the sender's surname and a
// start date. A message is shown read-only; the first opening marks it read and, when its sender
// asked for it, sends the sender a read receipt, both in one transaction. "Rispondi" and
// "Inoltra..." turn the detail into a new message to the sender, or to recipients picked anew,
// which "Salva" sends and "Annulla" drops.
//
// Other windows open a message by name: Ui::OpenRecord(w, "extDetail", newsId), false when the
// user kept the reply being written.
class Posta_Ricevuta : public Ui::Form {
  Q_OBJECT
 public:
  Posta_Ricevuta();

  QGroupBox *SearchBox;  // "Posta ricevuta"
  QLineEdit *Cognome;    // a fragment of the sender's surname
  DTPicker *Data_Pub;    // with a tick box: unticked, no date
  QPushButton *Search;
  CList *CList1;
  QGroupBox *Frame1;  // "Dettaglio Messaggio"
  QWidget *Dettaglio;
  QLineEdit *Mittente;  // always locked
  QLineEdit *Oggetto;
  QPlainTextEdit *testo;
  QCheckBox *Notifica_Lettura;
  QPushButton *btnRispondi;
  QPushButton *btnInoltra;
  QPushButton *btnDestinatari;

  QSize sizeHint() const override { return {640, 620}; }

  Q_INVOKABLE void Detail();               // the list's selected message, read
  Q_INVOKABLE bool extDetail(int newsId);  // that message, read; the window shown
  // The reading step of the current message for the operator: false when its write failed
  // (its box shown, nothing changed).
  Q_INVOKABLE bool Lettura_News();
  // The read receipt of the current message to its sender; false when it could not be sent.
  Q_INVOKABLE bool Conferma_Lettura();
  // The recipients' surnames joined by ";", as a quoted SQL literal.
  Q_INVOKABLE QString GetDestinatari() const;
  Q_INVOKABLE void SaveRow();        // sends the reply or forward
  Q_INVOKABLE void CancelEditRow();  // drops it: the list's selected message again

  void Rispondi();
  void Inoltra();
  Q_INVOKABLE void Cerca();  // "Search"; the alert of new mail calls it on an in-box already open
  void scegliDestinatari();

  qint32 currentId() const { return id_; }
  qint32 mittenteId() const { return mittente_; }
  bool inRisposta() const { return risposta_; }  // reply or forward mode
  const Dictionary &destinatari() const { return destinatari_; }

 protected:
  void loadStep() override;
  void activateStep() override;
  bool isEditing() override { return risposta_; }  // a reply or forward being written
  void showEvent(QShowEvent *event) override;

 private:
  void leggi(qint32 id, bool fromList);
  void mostraSelezionato();
  bool apriRisposta(const QString &destinatarioColumn);
  bool SaveDestinatari(qint32 newsId);

  qint32 id_ = 0;
  qint32 mittente_ = 0;
  bool risposta_ = false;
  Dictionary destinatari_;
};
