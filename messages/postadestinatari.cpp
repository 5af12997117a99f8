/*
 * Lets the user tick, among all employees, the recipients of a message and hands the ticked ones
 * back in a caller's dictionary. scegli opens the window through the registry, sets News_Id and
 * the dictionary pointer before the modal show, and clears the pointer afterwards. Every
 * program-driven show re-reads the list, so the ticks reflect the News_Id just set. Closing only
 * hides, which keeps the instance for the registry to reuse. The Posta helpers load a message's
 * stored recipients and turn such a dictionary into surnames or an id list.
 */
#include "postadestinatari.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"

Posta_Destinatari::Posta_Destinatari() {
  setObjectName(QStringLiteral("Posta_Destinatari"));
  setWindowTitle(QStringLiteral("Destinatari Posta"));
  setChildWindow(false);
  resize(360, 420);

  Forms::make(this, {Lista, "Lista"});
  Lista->setColumnCount(2);
  Lista->setHeaderLabels({QStringLiteral("Cognome"), QStringLiteral("Nome")});
  Lista->setRootIsDecorated(false);
  Lista->setSelectionMode(QAbstractItemView::SingleSelection);
  Lista->header()->setSectionResizeMode(QHeaderView::Stretch);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Lista, 1);
  layout->addLayout(Forms::buttonRow(this, {{Command1, "Command1", Forms::Caption("Ok")},
                                            {Command2, "Command2", Forms::Caption("Annulla")}}));
  connect(Command1, &QPushButton::clicked, this, &Posta_Destinatari::ok);
  connect(Command2, &QPushButton::clicked, this, &QWidget::hide);
  Forms::setDefaultButton(this, Command1);
}

void Posta_Destinatari::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring a minimized window; skipping
  // them keeps the ticks the user has already made.
  if (!event->spontaneous()) Refresh_List();
}

void Posta_Destinatari::closeEvent(QCloseEvent *event) {
  // The widget stays alive and the caller's dictionary is left untouched, exactly as with
  // "Annulla".
  event->ignore();
  hide();
}

void Posta_Destinatari::Refresh_List() {
  Lista->clear();
  DAL::Recordset rs;
  try {
    // The columns are read by position below: 0 the id, 1 the surname, 2 the name, 3 Presente,
    // which is true when a NEWS_EMPLOYEE_RT row links the employee to News_Id.
    rs = DAL::OpenRecordset(QStringLiteral("SELECT E.EMPLOYEE_ID AS ID,COGNOME,NOME,"
                                           "EXISTS (SELECT  NEWS_ID FROM NEWS_EMPLOYEE_RT RT "
                                           "WHERE RT.EMPLOYEE_ID=E.EMPLOYEE_ID AND NEWS_ID=") +
                            QString::number(News_Id) + QStringLiteral(")  AS Presente FROM EMPLOYEE E "));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    // The list stays empty, so pressing "Ok" afterwards would leave the caller's dictionary empty.
    return;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    auto *item = new QTreeWidgetItem(Lista);
    item->setText(0, DAL::NullToStr(rs.Fields(1), DAL::vbString));
    item->setText(1, DAL::NullToStr(rs.Fields(2), DAL::vbString));
    // ok() reads the id back from here; the row's text holds only the names.
    item->setData(0, Qt::UserRole, rs.Fields(0).toInt());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, rs.Fields(3).toBool() ? Qt::Checked : Qt::Unchecked);
  }
}

void Posta_Destinatari::ok() {
  // Null when the window was opened other than through scegli; "Ok" then only hides it.
  if (Rtn_Employees) {
    // The ticked set replaces the dictionary rather than adding to it. For example, {"7":"Rossi"}
    // with only employee 12 Bianchi ticked becomes {"12":"Bianchi"}.
    Rtn_Employees->RemoveAll();
    for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
      const QTreeWidgetItem *item = Lista->topLevelItem(i);
      if (item->checkState(0) == Qt::Checked)
        Rtn_Employees->setItem(QString::number(item->data(0, Qt::UserRole).toInt()), item->text(0));
    }
  }
  hide();
}

bool Posta_Destinatari::scegli(qint32 newsId, Dictionary &destinatari) {
  WindowRegistry &registry = WindowRegistry::instance();
  auto *picker = qobject_cast<Posta_Destinatari *>(registry.open(QStringLiteral("Posta_Destinatari")));
  // A missing window, or one of another type, returns before the dictionary is touched.
  if (!picker) return false;
  // Both must be set before the modal show, because showEvent refreshes the list from News_Id and
  // "Ok" writes through Rtn_Employees.
  picker->News_Id = newsId;
  picker->Rtn_Employees = &destinatari;
  const bool shown = registry.showModal(QStringLiteral("Posta_Destinatari"));
  // The dictionary belongs to the caller: the picker keeps no hold on it between uses.
  if (auto *still = qobject_cast<Posta_Destinatari *>(registry.existing(QStringLiteral("Posta_Destinatari"))))
    still->Rtn_Employees = nullptr;
  return shown;
}

namespace Posta {

void caricaDestinatari(qint32 newsId, Dictionary &destinatari) {
  // Cleared first, so a message with no recipient rows yields an empty dictionary.
  destinatari.RemoveAll();
  try {
    DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT E.EMPLOYEE_ID,COGNOME FROM NEWS_EMPLOYEE_RT RT "
                                          "INNER JOIN EMPLOYEE E ON E.EMPLOYEE_ID=RT.EMPLOYEE_ID "
                                          "WHERE NEWS_ID=") +
                           QString::number(newsId));
    for (; !rs.Eof(); rs.MoveNext())
      destinatari.setItem(QString::number(rs.Fields(0).toInt()), DAL::NullToStr(rs.Fields(1), DAL::vbString));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    // Rows already read before the failure are dropped as well.
    destinatari.RemoveAll();
  }
}

QString cognomi(const Dictionary &destinatari) {
  QStringList names;
  // The surnames follow the order Keys() returns, so two recipients give something like
  // "Rossi;Bianchi".
  for (const QString &key : destinatari.Keys()) names << destinatari.text(key);
  return names.join(QLatin1Char(';'));
}

QString chiavi(const Dictionary &destinatari) {
  QStringList ids;
  for (const QString &key : destinatari.Keys()) {
    bool ok = false;
    const qint32 id = key.toInt(&ok);
    // The round trip through toInt normalises each key and drops non-numbers. For example, keys
    // "07", "x" and "12" give "7,12".
    if (ok) ids << QString::number(id);
  }
  return ids.join(QLatin1Char(','));
}

}  // namespace Posta
