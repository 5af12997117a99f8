#pragma once

#include <QVariant>
#include <optional>

class QPlainTextEdit;
class QString;
class QWidget;

// A free-text note read from the database into a box and saved by a button of its own. A window
// that reads the note again (each time it comes forward) keeps what the user has typed and not
// saved yet, as long as the box still holds the same note:
//
//   NoteBox::show(Appunti, operatore, testoLetto);             // on every refresh
//   if (NoteBox::write(Appunti, "EMPLOYEE_ID", operatore)) ...  // the save button
namespace NoteBox {

// Shows `stored` as the note of `owner`, unless the box holds typing not saved yet for that owner.
void show(QPlainTextEdit *box, const QVariant &owner, const QString &stored);
void saved(QPlainTextEdit *box);  // what the box shows is what is stored
// Typing in the box not saved yet.
bool hasChanges(const QPlainTextEdit *box);
// True when the box holds no typing not saved yet, or the user lets it go: "Gli appunti non
// salvati andranno persi. " and `question`, asked in `window`'s name.
bool letGo(const QPlainTextEdit *box, const QWidget *window, const QString &question);

// Writes the box as the note (APPUNTI.TESTO) of the owner whose `ownerColumn` is `owner`: the
// owner's row updated, or one added when there is none. In one transaction, and only while the
// stored note is still the one the box showed: another desk's note is never overwritten unseen
// (the box of a record changed meanwhile; its "Sì" shows the stored note). Gives the note's key,
// or nullopt when nothing was written (its box shown, the typing kept).
std::optional<qint32> write(QPlainTextEdit *box, const QString &ownerColumn, qint32 owner);

}  // namespace NoteBox
