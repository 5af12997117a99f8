#include "cambiopasswordobbligato.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "startup/startup.h"

CambioPasswordObbligato::CambioPasswordObbligato(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CambioPasswordObbligato"));
  setWindowTitle(QStringLiteral("Cambio Password"));
  auto *text = new QLabel(
      QStringLiteral("La password è scaduta oppure è stata impostata dall'amministratore e deve essere "
                     "cambiata prima di entrare nel programma.\n\nIn questa versione la finestra per il "
                     "cambio della password non è disponibile: rivolgersi all'amministratore.\n"
                     "Il programma verrà chiuso."),
      this);
  text->setObjectName(QStringLiteral("Messaggio"));
  text->setWordWrap(true);
  auto *esci = new QPushButton(QStringLiteral("Esci"), this);
  esci->setObjectName(QStringLiteral("Command1"));
  esci->setDefault(true);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(esci);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(buttons);
  resize(420, 180);
  connect(esci, &QPushButton::clicked, this, &QWidget::close);
}

void CambioPasswordObbligato::reject() { close(); }

void CambioPasswordObbligato::closeEvent(QCloseEvent *event) {
  event->accept();
  Startup::EndProgram(0);
}
