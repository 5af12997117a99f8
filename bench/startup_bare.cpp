// The yardstick of startup_bench: a bare Qt main window, shown as the program shows its login
// window. The bench ends it.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(360, 160);
  window.show();
  return app.exec();
}
