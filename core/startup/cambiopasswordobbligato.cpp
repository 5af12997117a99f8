/*
 * A dialog with a fixed message and an Esci button, where every way of closing it ends the
 * program. The button calls close, reject is routed to close, and closeEvent accepts and then
 * calls Startup::EndProgram(0).
 */
#include "cambiopasswordobbligato.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "forms/formbuilder.h"
#include "startup/startup.h"

CambioPasswordObbligato::CambioPasswordObbligato(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CambioPasswordObbligato"));
  setWindowTitle(QStringLiteral("Cambio Password"));
  QLabel *messaggio;
  QPushButton *esci;
  Forms::Grid(this)
      .addRow({messaggio, "Messaggio",
               Forms::Caption(QStringLiteral(
                   "La password è scaduta oppure è stata impostata dall'amministratore e deve essere "
                   "cambiata prima di entrare nel programma.\n\nIn questa versione la finestra per il "
                   "cambio della password non è disponibile: rivolgersi all'amministratore.\n"
                   "Il programma verrà chiuso."))})
      .addRow(Forms::buttonRow(this, {{esci, "Command1", Forms::Caption("Esci")}}));
  messaggio->setWordWrap(true);
  esci->setDefault(true);
  resize(420, 180);
  connect(esci, &QPushButton::clicked, this, &QWidget::close);
}

// QDialog's own reject, reached by Escape, would only hide the dialog without a close event, so
// EndProgram would never run.
void CambioPasswordObbligato::reject() { close(); }

void CambioPasswordObbligato::closeEvent(QCloseEvent *event) {
  event->accept();
  Startup::EndProgram(0);
}
