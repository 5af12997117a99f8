#include "toolbar.h"

#include "ui/form.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QStyle>
#include <future>

#include "binders/binders.h"
#include "dal/dberror.h"
#include "ui/msgbox.h"

namespace Ui {
namespace {

constexpr const char *kThemeIconProperty = "themeIcon";

QPointer<Toolbar> &currentToolbar() {
  static QPointer<Toolbar> t;
  return t;
}

struct ButtonDef {
  const char *key;  // UTF-8: "attività"
  const char *tooltip;
  const char *themeIcon;            // freedesktop icon name
  QStyle::StandardPixmap standard;  // without the theme: the style's picture, or SP_CustomBase for
  const char *badge;                // a badge drawn with these letters and colour
  QRgb colour;
};

const ButtonDef kButtons[] = {
    {"Nuovo", "Nuovo", "document-new", QStyle::SP_FileIcon, "", 0},
    {"Modifica", "Modifica", "document-properties", QStyle::SP_FileDialogDetailedView, "", 0},
    {"Annulla", "Annulla", "edit-undo", QStyle::SP_DialogCancelButton, "", 0},
    {"Salva", "Salva", "document-save", QStyle::SP_DialogSaveButton, "", 0},
    {"Allega", "Allega Documento", "mail-attachment", QStyle::SP_DirLinkIcon, "", 0},
    {"Cerca", "Cerca", "edit-find", QStyle::SP_FileDialogContentsView, "", 0},
    {"Desktop", "Desktop", "user-desktop", QStyle::SP_CustomBase, "D", 0xff3465a4},
    {"Agenda", "Agenda", "x-office-calendar", QStyle::SP_CustomBase, "Ag", 0xff4e9a06},
    {"attività", "Attività", "task-past-due", QStyle::SP_CustomBase, "At", 0xff73d216},
    {"Scadenze", "Scadenze Mensili", "task-due", QStyle::SP_CustomBase, "Sc", 0xffcc0000},
    {"Riunioni", "Riunioni", "system-users", QStyle::SP_CustomBase, "Ri", 0xff75507b},
    {"Rapportini", "Rapportini", "accessories-text-editor", QStyle::SP_CustomBase, "Ra", 0xffc17d11},
    {"Telefonate", "Call Center", "call-start", QStyle::SP_CustomBase, "Te", 0xff06989a},
    {"ricevuti", "Posta ricevuta", "mail-read", QStyle::SP_CustomBase, "Pr", 0xff204a87},
    {"InviaPosta", "Invia Messaggio", "mail-send", QStyle::SP_CustomBase, "Pi", 0xff5c3566},
    {"Pratiche", "Pratiche", "folder", QStyle::SP_CustomBase, "P", 0xff8f5902},
    {"Documenti", "Documenti", "folder-documents", QStyle::SP_CustomBase, "Do", 0xff555753},
    {"GestioneContatti", "Contatti", "x-office-address-book", QStyle::SP_CustomBase, "Co", 0xff2e3436},
    {"ConsegnaDocumenti", "Consegna Documenti", "document-send", QStyle::SP_CustomBase, "Cd", 0xffa40000},
    {"Cronometri", "Cronometri", "appointment-soon", QStyle::SP_CustomBase, "Cr", 0xffce5c00},
    {"RapportiniSettimana", "Consunitvazione Settimanale", "x-office-spreadsheet", QStyle::SP_CustomBase,
     "Cs", 0xff346524},
};

// The theme the program is installed with, for desktops that bring none of their own (a bare X
// server, the offscreen platform) or whose theme lacks a picture.
constexpr const char *kIconTheme = "Adwaita";

void useIconTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  // Some platforms (offscreen) search only the program's resources: add the system's folders.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString icons = QDir(data).filePath(QStringLiteral("icons"));
    if (!paths.contains(icons) && QDir(icons).exists()) paths << icons;
  }
  QIcon::setThemeSearchPaths(paths);
  const QString theme = QIcon::themeName();
  if (theme.isEmpty() || theme == QLatin1String("hicolor")) QIcon::setThemeName(QLatin1String(kIconTheme));
  const QString fallback = QIcon::fallbackThemeName();
  if (fallback.isEmpty() || fallback == QLatin1String("hicolor"))
    QIcon::setFallbackThemeName(QLatin1String(kIconTheme));
}

QIcon badgeIcon(const QString &text, QColor colour) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const qreal m = size / 16.0;
    p.drawRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), 3 * m, 3 * m);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qRound(size * (text.size() > 1 ? 0.42 : 0.55)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// A switched-off button shows a faint grey ghost of its picture, plainly unlike the coloured one.
QPixmap switchedOff(const QPixmap &pm) {
  QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int grey = 150 + qGray(line[x]) / 3;
      line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 30 / 100);
    }
  }
  QPixmap off = QPixmap::fromImage(img);
  off.setDevicePixelRatio(pm.devicePixelRatio());
  return off;
}

// The button's picture from the icon theme, or drawn when the theme lacks it; its switched-off
// look is made here rather than left to the style, whose grey is hard to tell from the colours.
QIcon buttonIcon(const ButtonDef &b, QStyle *style, QString *themeName) {
  const QString name = QString::fromLatin1(b.themeIcon);
  QIcon source;
  if (QIcon::hasThemeIcon(name)) {
    source = QIcon::fromTheme(name);
    *themeName = name;
  } else if (b.standard != QStyle::SP_CustomBase) {
    source = style->standardIcon(b.standard);
  } else {
    source = badgeIcon(QString::fromLatin1(b.badge), QColor::fromRgba(b.colour));
  }
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48}) {
    const QPixmap pm = source.pixmap(QSize(size, size));
    if (pm.isNull()) continue;
    icon.addPixmap(pm, QIcon::Normal);
    icon.addPixmap(pm, QIcon::Active);
    icon.addPixmap(switchedOff(pm), QIcon::Disabled);
  }
  return icon;
}

// The desktop's own keys for the record buttons. A button is off where it does not apply (Annulla
// outside editing, Cerca where the window has no search), and so is its key.
QKeySequence standardKey(const QString &key) {
  if (key == QLatin1String("Nuovo")) return QKeySequence(QKeySequence::New);
  if (key == QLatin1String("Salva")) return QKeySequence(QKeySequence::Save);
  if (key == QLatin1String("Annulla")) return QKeySequence(Qt::Key_Escape);
  if (key == QLatin1String("Cerca")) return QKeySequence(QKeySequence::Find);
  return {};
}

}  // namespace

Toolbar::Toolbar(QWidget *parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("Toolbar1"));
  setWindowTitle(QStringLiteral("Barra degli strumenti"));
  setMovable(false);
  setIconSize(QSize(24, 24));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  useIconTheme();
  for (const ButtonDef &b : kButtons) {
    const QString key = QString::fromUtf8(b.key);
    QString themeName;
    QAction *a = addAction(buttonIcon(b, style(), &themeName), QString());
    a->setProperty(kThemeIconProperty, themeName);
    a->setObjectName(key);
    a->setData(key);
    a->setShortcut(standardKey(key));
    // The tip names the key, so the keyboard way is found where the button is.
    a->setToolTip(a->shortcut().isEmpty() ? QString::fromUtf8(b.tooltip)
                                          : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(b.tooltip),
                                                                        a->shortcut().toString(QKeySequence::NativeText)));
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

QString Toolbar::iconName(const QString &key) const {
  QAction *a = button(key);
  return a ? a->property(kThemeIconProperty).toString() : QString();
}

bool Toolbar::isOn(const QString &key) const {
  QAction *a = button(key);
  return a && a->isEnabled();
}

void Toolbar::setOn(const QString &key, bool on) {
  if (QAction *a = button(key)) a->setEnabled(on);
}

QImage programIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  // A blue tile with a sheet of paper and an orange clock: the office's work and its hours.
  QLinearGradient tile(0, 0, 0, 64);
  tile.setColorAt(0, QColor(0x3b, 0x7d, 0xd8));
  tile.setColorAt(1, QColor(0x1c, 0x4f, 0x96));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(14, 10), QPointF(38, 10), QPointF(48, 20), QPointF(48, 54), QPointF(14, 54)}));
  p.setBrush(QColor(0xc8, 0xd6, 0xea));
  p.drawPolygon(QPolygonF({QPointF(38, 10), QPointF(48, 20), QPointF(38, 20)}));
  p.setPen(QPen(QColor(0x9a, 0xb0, 0xcc), 3, Qt::SolidLine, Qt::RoundCap));
  for (int y : {22, 30, 38}) p.drawLine(QPointF(20, y), QPointF(y == 22 ? 32 : 40, y));
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(QColor(0xf5, 0x79, 0x00));
  p.drawEllipse(QPointF(44, 44), 13, 13);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(44, 44), QPointF(44, 36));
  p.drawLine(QPointF(44, 44), QPointF(50, 44));
  p.end();
  return image;
}

QPixmap programIconPixmap(int size) { return QPixmap::fromImage(programIconImage(size)); }

namespace {

QList<QImage> drawProgramIcon() {
  QList<QImage> sizes;
  for (int size : {16, 32, 48}) sizes.append(programIconImage(size));
  return sizes;
}

std::future<QList<QImage>> &programIconDrawnAhead() {
  static std::future<QList<QImage>> drawing;
  return drawing;
}

}  // namespace

void drawProgramIconAhead() {
  std::future<QList<QImage>> &drawing = programIconDrawnAhead();
  if (!drawing.valid()) drawing = std::async(std::launch::async, drawProgramIcon);
}

QIcon programIcon() {
  // Pixmaps belong to the main thread: only their images may come from the second one.
  static const QIcon icon = [] {
    std::future<QList<QImage>> &drawing = programIconDrawnAhead();
    QIcon i;
    for (const QImage &image : drawing.valid() ? drawing.get() : drawProgramIcon())
      i.addPixmap(QPixmap::fromImage(image));
    return i;
  }();
  return icon;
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
  } catch (const DAL::DbError &e) {
    // An operation that let a database failure escape has been undone by its transaction's
    // scope; the operator still learns of it.
    showQueryError(e);
    return false;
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
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    // Called from a load step, the window is not in the frame yet: put it there first, or the
    // area would place it after this move, wherever it finds room.
    if (auto *form = qobject_cast<Ui::Form *>(window);
        !frame && form && form->isChildWindow() && !window->parentWidget())
      frame = WindowRegistry::instance().adopt(window);
    if (frame) {
      if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
      frame->move(0, 0);
      frame->raise();
      frame->update();
    }
  }
  SetToolbarButtons(false, !canEdit, true, true, true);
  // A window left in edit mode comes back to it: what it holds can still be saved or dropped.
  auto *form = qobject_cast<Ui::Form *>(window);
  if (form ? form->isEditing() : DAL::IsEditing(window)) SetToolbarButtons(true, true, false, false, true);
  if (Ui::Toolbar *t = Ui::Toolbar::current()) t->setOn(QStringLiteral("Allega"), false);
  // Like a form's own SetFocus, a control of the window that has the focus keeps it: the window
  // may be coming forward because that control was clicked, and its handlers ask who has it.
  if (!window || !window->isVisible() || window->isAncestorOf(QApplication::focusWidget())) return;
  // Otherwise the control that had the keyboard when the window went back takes it again: the
  // typing goes on where it stopped.
  if (QWidget *last = WindowRegistry::instance().lastFocus(window))
    last->setFocus(Qt::OtherFocusReason);
  else
    window->setFocus();
}

void AbilitaAllega(qint32 recordId, qint32 kind) {
  // A record not saved yet has nothing to attach files to: they would land on no record or on
  // the one shown before.
  if (Ui::Toolbar *t = Ui::Toolbar::current()) t->setOn(QStringLiteral("Allega"), recordId != 0);
  AllegaId() = recordId;
  AllegaTipo() = kind;
}
