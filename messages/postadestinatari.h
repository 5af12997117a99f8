#pragma once

#include <QString>

#include "ui/form.h"

class Dictionary;
class QPushButton;
class QTreeWidget;

// "Destinatari Posta": ticks the recipients of a message among all employees. The caller sets
// the message whose stored recipients start ticked and its own recipient dictionary (key the
// employee id as text, item the surname), then shows the window modally; "Ok" fills that
// dictionary with the ticked employees, "Annulla" leaves it as it was.
//
//   if (Posta_Destinatari::scegli(newsId, destinatari_)) Destinatari->setText(...);
class Posta_Destinatari : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(qint32 News_Id MEMBER News_Id)
 public:
  Posta_Destinatari();

  qint32 News_Id = 0;                   // 0 for a message not yet saved: nobody ticked
  Dictionary *Rtn_Employees = nullptr;  // the caller's dictionary, filled by "Ok"

  QTreeWidget *Lista;     // a row per employee: surname, name; the id as the row's datum
  QPushButton *Command1;  // "Ok"
  QPushButton *Command2;  // "Annulla"

  // Refills Lista from the employees, ticking the stored recipients of News_Id.
  Q_INVOKABLE void Refresh_List();

  // Opens the picker on a message for a dictionary and waits until it closes; false when the
  // window could not be opened.
  static bool scegli(qint32 newsId, Dictionary &destinatari);

 protected:
  void activateStep() override {}
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;  // hidden, as "Annulla"

 private:
  void ok();
};

// Recipients as the message windows handle them.
namespace Posta {
// The recipients stored for a message, key the employee id as text, item the surname. A failing
// query shows its box and leaves the dictionary empty.
void caricaDestinatari(qint32 newsId, Dictionary &destinatari);
// The surnames joined by ";".
QString cognomi(const Dictionary &destinatari);
// The employee ids of the keys, joined by ",": keys that are no number are left out.
QString chiavi(const Dictionary &destinatari);
}  // namespace Posta
