/*
 * Registers the help dialog as a top-level window with the window registry, and shows a failed
 * query's description and statement in a message box with only an OK button, titled with the
 * application's title.
 */
#include "controlswindows.h"

#include "controls/helpdialog.h"
#include "dal/dberror.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

void registerControlsWindows() {
  WindowRegistry::instance().registerWindow(
      QStringLiteral("HelpDialog"), [] { return new HelpDialog; }, WindowRegistry::Kind::TopLevel);
}

namespace Controls {

void showQueryError(const DAL::DbError &error) {
  // A carriage return separates the error's description from the statement that failed.
  Ui::MsgBox(QStringLiteral("Errore nell'esecuzione della query : ") + error.description + QLatin1Char('\r') +
                 error.statement,
             Ui::Buttons::Ok, Ui::applicationTitle());
}

}  // namespace Controls
