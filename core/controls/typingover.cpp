#include "typingover.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TypingOver : public QObject {
 public:
  explicit TypingOver(QDateTimeEdit *edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    QLineEdit *line = edit_->findChild<QLineEdit *>();
    if (!line || key->text().size() != 1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    const QChar typed = key->text().front();
    const QString text = line->text();
    if (typed.isDigit()) {
      // At the start of a part, with nothing selected: the part is written anew.
      const int at = line->cursorPosition();
      if (!line->hasSelectedText() && at < text.size() && (at == 0 || !text.at(at - 1).isDigit()))
        edit_->setSelectedSection(edit_->currentSection());
      return false;
    }
    // A part just filled up moved on to the next one and selected it: the separator typed after
    // it is already behind the cursor.
    if (typed.isPrint() && line->hasSelectedText()) {
      const int start = line->selectionStart();
      if (start > 0 && text.at(start - 1) == typed) return true;
    }
    return false;
  }

 private:
  QDateTimeEdit *edit_;
};

}  // namespace

void typeOverSections(QDateTimeEdit *edit) { new TypingOver(edit); }
