#pragma once

#include <QVariant>

class QPlainTextEdit;

// A free-text note read from the database into a box and saved by a button of its own. A window
// that reads the note again (each time it comes forward) keeps what the user has typed and not
// saved yet, as long as the box still holds the same note:
//
//   NoteBox::show(Appunti, operatore, testoLetto);  // on every refresh
//   NoteBox::saved(Appunti);                         // after the note was written
namespace NoteBox {

// Shows `stored` as the note of `owner`, unless the box holds typing not saved yet for that owner.
void show(QPlainTextEdit *box, const QVariant &owner, const QString &stored);
void saved(QPlainTextEdit *box);  // what the box shows is what is stored

}  // namespace NoteBox
