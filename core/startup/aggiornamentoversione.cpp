/*
 * A dialog that applies the upgrade statements read from the DDL file in the working folder,
 * showing progress and the outcome. Esegui gets the statements from GetDDLQuery, which tells the
 * operator and returns nothing when the file cannot be read. The statements then run inside one
 * DAL::Transaction followed by ScriviVersione, and the commit happens only when both succeed.
 * riuscito_ keeps the result for the caller, and Chiudi only hides the window.
 */
#include "aggiornamentoversione.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "dal/textfile.h"
#include "startup/upgrade.h"
#include "ui/msgbox.h"

AggiornamentoVersione::AggiornamentoVersione(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AggiornamentoVersione"));
  setWindowTitle(QStringLiteral("Aggiornamento Versione V1.5"));
  Forms::Grid(this)
      .addRow({avanzamento_, "Avanzamento"})
      .addRow({esito_, "Esito"})
      .addRow(Forms::buttonRow(this, {{chiudi_, "Command1", Forms::Caption("Chiudi")}}));
  esito_->setWordWrap(true);
  chiudi_->setDefault(true);
  resize(420, 130);
  connect(chiudi_, &QPushButton::clicked, this, &QWidget::hide);
}

std::optional<QStringList> AggiornamentoVersione::GetDDLQuery() {
  QString refused;
  const auto text = TextFile::read(TextFile::inWorkingDir(kAggiornamentoDDL), &refused);
  if (!text) {
    Ui::MsgBox(QStringLiteral("Attenzione , la versione del DB non è aggiornata e il file aggiornamento_ddl ") +
               (refused.isEmpty() ? QStringLiteral("non è stato trovato") : refused));
    return std::nullopt;
  }
  return SplitDDL(*text);
}

bool AggiornamentoVersione::Esegui() {
  const auto pieces = GetDDLQuery();
  if (!pieces) return false;
  const int last = static_cast<int>(pieces->size()) - 1;
  // A range from 0 to 0 would show as "busy" for ever: one statement or none fills 0..1.
  avanzamento_->setRange(0, last > 0 ? last : 1);
  avanzamento_->setValue(0);
  riuscito_ = false;
  try {
    DAL::Transaction transaction;
    bool ok = true;
    for (int i = 0; i <= last; ++i) {
      const QString &statement = pieces->at(i);
      // A piece of blanks only (blanks after the last pilcrow) is no statement.
      if (!statement.trimmed().isEmpty() && DAL::ExecuteSQL(statement)) {
        ok = false;
        break;
      }
      // With five pieces, the range is 0..4 and the bar follows i. With one piece, the range is
      // 0..1 and the bar jumps to 1, so it shows full.
      avanzamento_->setValue(last > 0 ? i : 1);
    }
    if (ok && ScriviVersione()) {
      transaction.commit();
      riuscito_ = true;
    }
  } catch (const DAL::DbError &e) {
    // Opening or committing the transaction failed (a full disk, a locked file): nothing of the
    // upgrade is kept.
    Ui::showQueryError(e);
    riuscito_ = false;
  }
  esito_->setText(riuscito_
                      ? QStringLiteral("Aggiornamento del database completato.")
                      : QStringLiteral("Aggiornamento non riuscito: il database non è stato modificato. "
                                       "L'aggiornamento sarà ripetuto al prossimo avvio."));
  // True only says the file was read; whether the upgrade took effect is in riuscito_.
  return true;
}
