#include "notebox.h"

#include <QPlainTextEdit>

namespace NoteBox {
namespace {
const char *const kOwner = "noteOwner";
}

void show(QPlainTextEdit *box, const QVariant &owner, const QString &stored) {
  if (box->property(kOwner) == owner && box->document()->isModified()) return;
  box->setProperty(kOwner, owner);
  box->setPlainText(stored);
  saved(box);
}

void saved(QPlainTextEdit *box) { box->document()->setModified(false); }

}  // namespace NoteBox
