#include "startup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "dal/dal.h"
#include "ui/msgbox.h"

namespace Startup {

int run(QApplication &app) {
  try {
    DAL::ApriConnessione();
  } catch (const DAL::DbError &e) {
    Ui::MsgBox(QStringLiteral("Impossibile aprire il database dello studio:\n") + e.description,
               Ui::Buttons::Ok, Ui::applicationTitle(), Ui::Icon::Critical);
    return 1;
  }
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Orvix Calvasto :: Menù Principale"));
  w.setCentralWidget(new QLabel(QStringLiteral("Calvasto"), &w));
  w.resize(1024, 700);
  w.show();
  const int rc = app.exec();
  DAL::ChiudiConnessione();
  return rc;
}

}  // namespace Startup
