/*
 * Keeps a note box in step with its APPUNTI row. Two dynamic properties carry the box's owner and
 * the stored text it last showed, and the document's modified flag marks unsaved typing. write
 * compares the stored text with the remembered one inside a transaction, then inserts or updates,
 * so a note changed elsewhere is reported rather than overwritten.
 */
#include "notebox.h"

#include <QPlainTextEdit>
#include <QPointer>

#include "binders/binders.h"
#include "dal/dal.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"

namespace NoteBox {
namespace {
const char *const kOwner = "noteOwner";
const char *const kLoaded = "noteLoaded";  // the stored text the box last showed

// TOP 1: only the owner's first row is read, compared and updated.
DAL::Recordset stored(const QString &ownerColumn, qint32 owner) {
  return DAL::OpenRecordset(QStringLiteral("SELECT TOP 1 APPUNTI_ID,TESTO FROM APPUNTI WHERE ") +
                            ownerColumn + QLatin1Char('=') + QString::number(owner));
}
}  // namespace

void show(QPlainTextEdit *box, const QVariant &owner, const QString &stored) {
  // Same owner with unsaved typing: the typing is kept and the stored text is not shown.
  if (box->property(kOwner) == owner && box->document()->isModified()) return;
  box->setProperty(kOwner, owner);
  box->setPlainText(stored);
  box->setProperty(kLoaded, stored);
  saved(box);
}

void saved(QPlainTextEdit *box) { box->document()->setModified(false); }

bool hasChanges(const QPlainTextEdit *box) { return box->document()->isModified(); }

bool letGo(const QPlainTextEdit *box, const QWidget *window, const QString &question) {
  // As a record window asks before it drops what is typed.
  return !hasChanges(box) ||
         Ui::ConfirmDiscard(window, QStringLiteral("Gli appunti non salvati andranno persi. ") + question);
}

std::optional<qint32> write(QPlainTextEdit *box, const QString &ownerColumn, qint32 owner) {
  QString valore;
  try {
    // A value that cannot be converted is reported before any transaction starts, and the box
    // keeps its text.
    valore = DAL::SqlValueTextBox(box);
  } catch (const DAL::ValueError &e) {
    Ui::MsgBox(e.message, Ui::Buttons::Ok, QString(), Ui::Icon::Exclamation);
    return std::nullopt;
  }
  std::optional<qint32> id;
  try {
    DAL::Transaction transaction;
    const DAL::Recordset rs = stored(ownerColumn, owner);
    const QString now = rs.Eof() ? QString() : DAL::NullToStr(rs.Fields(1), DAL::vbString);
    const QString loaded = box->property(kLoaded).toString();
    if (rs.Eof() && !loaded.isEmpty()) {
      // The note shown was deleted meanwhile: said once; a save after that writes a new one.
      box->setProperty(kLoaded, QString());
      DAL::ShowRecordDeleted();
      return std::nullopt;
    }
    if (now != loaded) {
      // A guarded pointer, because the callback may run after the box is gone. It reloads the
      // stored text and marks it saved.
      const QPointer<QPlainTextEdit> target(box);
      DAL::ShowRecordChanged({}, [target, ownerColumn, owner] {
        if (!target) return;
        try {
          const DAL::Recordset again = stored(ownerColumn, owner);
          const QString text = again.Eof() ? QString() : DAL::NullToStr(again.Fields(1), DAL::vbString);
          target->setPlainText(text);
          target->setProperty(kLoaded, text);
          saved(target);
        } catch (const DAL::DbError &e) {
          Ui::showQueryError(e);
        }
      });
      return std::nullopt;
    }
    // No row yet, so one is inserted. A true result from ExecuteSQL or ExecuteOnRecord returns
    // nullopt before the commit, leaving kLoaded and the modified flag as they were.
    if (rs.Eof()) {
      if (DAL::ExecuteSQL(QStringLiteral("INSERT INTO APPUNTI(") + ownerColumn +
                          QStringLiteral(",TESTO)VALUES(") + QString::number(owner) + QLatin1Char(',') +
                          valore + QLatin1Char(')')))
        return std::nullopt;
      id = static_cast<qint32>(DAL::LastInsertId());
    } else {
      id = rs.Fields(0).toInt();
      if (!DAL::ExecuteOnRecord(QStringLiteral("UPDATE APPUNTI SET TESTO=") + valore +
                                QStringLiteral(" WHERE APPUNTI_ID=") + QString::number(*id)))
        return std::nullopt;
    }
    // The note as stored (trimmed as every text is): what the next save compares with.
    const DAL::Recordset written = stored(ownerColumn, owner);
    const QString text = written.Eof() ? QString() : DAL::NullToStr(written.Fields(1), DAL::vbString);
    // The commit comes before kLoaded changes, so a commit that throws DbError leaves the old
    // comparison text in place.
    transaction.commit();
    box->setProperty(kLoaded, text);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return std::nullopt;
  }
  // Reached only after a commit, so the modified flag is cleared only once the note is stored.
  saved(box);
  return id;
}

}  // namespace NoteBox
