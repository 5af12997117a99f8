#include "toolbar.h"

#include "ui/runstate.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QStyle>

#include "binders/binders.h"

namespace Ui {
namespace {

QPointer<Toolbar> &currentToolbar() {
  static QPointer<Toolbar> t;
  return t;
}

struct ButtonDef {
  const char *key;  // UTF-8: "attività"
  const char *tooltip;
  QStyle::StandardPixmap standard;  // SP_CustomBase: a badge drawn below
  const char *badge;
  QRgb colour;
};

const ButtonDef kButtons[] = {
    {"Nuovo", "Nuovo", QStyle::SP_FileIcon, "", 0},
    {"Modifica", "Modifica", QStyle::SP_FileDialogDetailedView, "", 0},
    {"Annulla", "Annulla", QStyle::SP_DialogCancelButton, "", 0},
    {"Salva", "Salva", QStyle::SP_DialogSaveButton, "", 0},
    {"Allega", "Allega Documento", QStyle::SP_DirLinkIcon, "", 0},
    {"Cerca", "Cerca", QStyle::SP_FileDialogContentsView, "", 0},
    {"Desktop", "Desktop", QStyle::SP_CustomBase, "D", 0xff3465a4},
    {"Agenda", "Agenda", QStyle::SP_CustomBase, "Ag", 0xff4e9a06},
    {"attività", "Attività", QStyle::SP_CustomBase, "At", 0xff73d216},
    {"Scadenze", "Scadenze Mensili", QStyle::SP_CustomBase, "Sc", 0xffcc0000},
    {"Riunioni", "Riunioni", QStyle::SP_CustomBase, "Ri", 0xff75507b},
    {"Rapportini", "Rapportini", QStyle::SP_CustomBase, "Ra", 0xffc17d11},
    {"Telefonate", "Call Center", QStyle::SP_CustomBase, "Te", 0xff06989a},
    {"ricevuti", "Posta ricevuta", QStyle::SP_CustomBase, "Pr", 0xff204a87},
    {"InviaPosta", "Invia Messaggio", QStyle::SP_CustomBase, "Pi", 0xff5c3566},
    {"Pratiche", "Pratiche", QStyle::SP_CustomBase, "P", 0xff8f5902},
    {"Documenti", "Documenti", QStyle::SP_CustomBase, "Do", 0xff555753},
    {"GestioneContatti", "Contatti", QStyle::SP_CustomBase, "Co", 0xff2e3436},
    {"ConsegnaDocumenti", "Consegna Documenti", QStyle::SP_CustomBase, "Cd", 0xffa40000},
    {"Cronometri", "Cronometri", QStyle::SP_CustomBase, "Cr", 0xffce5c00},
    {"RapportiniSettimana", "Consunitvazione Settimanale", QStyle::SP_CustomBase, "Cs", 0xff346524},
};

QIcon badgeIcon(const QString &text, QColor colour) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(text.size() > 1 ? 13 : 17);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, text);
  return QIcon(pm);
}

}  // namespace

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("Toolbar1"));
  setWindowTitle(QStringLiteral("Barra degli strumenti"));
  setMovable(false);
  setIconSize(QSize(24, 24));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  for (const ButtonDef &b : kButtons) {
    const QString key = QString::fromUtf8(b.key);
    const QIcon icon = b.standard == QStyle::SP_CustomBase
                           ? badgeIcon(QString::fromLatin1(b.badge), QColor::fromRgba(b.colour))
                           : style()->standardIcon(b.standard);
    QAction *a = addAction(icon, QString());
    a->setObjectName(key);
    a->setToolTip(QString::fromUtf8(b.tooltip));
    a->setData(key);
    connect(a, &QAction::triggered, this, [this, key] { emit buttonClicked(key); });
    if (key == QLatin1String("Cerca")) addSeparator();
  }
  currentToolbar() = this;
}

Toolbar::~Toolbar() = default;

Toolbar *Toolbar::current() { return currentToolbar(); }

QAction *Toolbar::button(const QString &key) const {
  for (QAction *a : actions())
    if (a->data().toString() == key) return a;
  return nullptr;
}

QStringList Toolbar::keys() const {
  QStringList k;
  for (QAction *a : actions())
    if (!a->isSeparator()) k << a->data().toString();
  return k;
}

bool Toolbar::isOn(const QString &key) const {
  QAction *a = button(key);
  return a && a->isEnabled();
}

void Toolbar::setOn(const QString &key, bool on) {
  if (QAction *a = button(key)) a->setEnabled(on);
}

bool CallByName(QObject *target, const char *operation) {
  if (!target) return false;
  const QMetaObject *mo = target->metaObject();
  const int index = mo->indexOfMethod(
      QMetaObject::normalizedSignature((QByteArray(operation) + "()").constData()).constData());
  if (index < 0) return false;
  const QMetaMethod method = mo->method(index);
  try {
    if (method.returnType() == QMetaType::Bool) {
      bool done = false;
      if (!method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, done))) return false;
      return done;
    }
    return method.invoke(target, Qt::DirectConnection);
  } catch (...) {
    // The toolbar swallows what an operation lets escape; the call counts as failed.
    return false;
  }
}

}  // namespace Ui

void SetToolbarButtons(bool nuovoOff, bool modificaOff, bool salvaOff, bool annullaOff, bool cercaOff) {
  Ui::Toolbar *t = Ui::Toolbar::current();
  if (!t) return;
  t->setOn(QStringLiteral("Nuovo"), !nuovoOff);
  t->setOn(QStringLiteral("Modifica"), !modificaOff);
  t->setOn(QStringLiteral("Salva"), !salvaOff);
  t->setOn(QStringLiteral("Annulla"), !annullaOff);
  t->setOn(QStringLiteral("Cerca"), !cercaOff);
}

void ShowChildForm(QWidget *window, bool canEdit) {
  if (window) {
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
      if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
      frame->move(0, 0);
      frame->raise();
      frame->update();
    }
  }
  SetToolbarButtons(false, !canEdit, true, true, true);
  // A window left in edit mode comes back to it: what it holds can still be saved or dropped.
  if (window && DAL::IsEditing(window)) SetToolbarButtons(true, true, false, false, true);
  if (Ui::Toolbar *t = Ui::Toolbar::current()) t->setOn(QStringLiteral("Allega"), false);
  if (window && window->isVisible()) window->setFocus();
}

void AbilitaAllega(qint32 recordId, qint32 kind) {
  if (Ui::Toolbar *t = Ui::Toolbar::current()) t->setOn(QStringLiteral("Allega"), true);
  AllegaId() = recordId;
  AllegaTipo() = kind;
}
