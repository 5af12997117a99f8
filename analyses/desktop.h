#pragma once

#include "ui/form.h"

class CList;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace Ui {
class WebView;
}

// "Desktop": the first window an operator sees after logging in. The news page (the address of
// the setting Url_OrvixNews, shown only when the page that came up is titled "Orvix News"), the
// operator's open activities (overdue ones in red), unread messages, open calls, cases in
// progress and a personal note. Every activation reloads the lists; a double click opens the
// activity, call or message in its own window, reached by name:
//   Ui::OpenRecord(w, "extDetail", id)  // Attivita also nullptr as the opener
class VirtualDesktop : public Ui::Form {
  Q_OBJECT
 public:
  VirtualDesktop();

  QLabel *Label1;
  QLineEdit *NomeUtente;
  QGroupBox *FrameNews;  // "News Orvix"
  Ui::WebView *Browser;
  QLabel *lblNoNews;  // under the web view, seen when the view is hidden
  QGroupBox *Frame3;  // "Attività da Svolgere"
  CList *lstAttivita;
  QGroupBox *Frame4;  // "Posta in arrivo"
  CList *lstPosta;
  QGroupBox *Frame2;  // "Chiamate ricevute"
  CList *lstChiamate;
  QGroupBox *Frame1;  // "Pratiche in corso"
  CList *lstPratiche;
  QGroupBox *Frame5;  // "Appunti"
  QPlainTextEdit *Appunti;
  QPushButton *Command4;  // "Salva"

  QSize sizeHint() const override { return {980, 700}; }

  Q_INVOKABLE void CheckActivitiesDate();  // paints the overdue activities red
  Q_INVOKABLE void Refresh_List();         // name, lists and note
  Q_INVOKABLE void Detail();
  Q_INVOKABLE bool EditRow();  // opens the row's window; false: nothing left to edit here

  void SalvaAppunti();                           // "Salva"
  qint32 appuntiId() const { return appunti_; }  // the operator's note row, 0 while none is known

 protected:
  void loadStep() override;
  void activateStep() override;
  void refreshStep() override {}  // the activation step reads its lists again
  bool confirmUnload() override;  // a note being written is not dropped unasked

 private:
  void newsCaricate(bool ok);
  void senzaNews();
  CList *listaAttiva() const;  // the list of the click or double click

  qint32 appunti_ = 0;
  CList *ultima_ = nullptr;  // the list clicked last
};

// Registers "VirtualDesktop" and "Desktop_Clienti".
void registerDesktopWindows();
