// calvasto-screenshot: starts the program as an operator does, in the working folder's office,
// logs in, opens a window or a menu of the menu bar, and saves a picture of the main window.
//
//   CALVASTO_PASSWORD=... calvasto-screenshot --operatore Rossi
//       --password-env CALVASTO_PASSWORD --window Dipendenti --out dipendenti.png
//   calvasto-screenshot --operatore Rossi --password-stdin --menu Amministrazione
//       --out menu.png < password.txt
//
// The password never goes on the command line, where other users of the machine can read it.
// Each step waits for the window it needs to be on screen; a message box (wrong password, a
// failed statement) or the time-out ends the run with a message and exit code 2.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "calvastoapp.h"
#include "startup/login.h"
#include "startup/startup.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {

struct Request {
  QString operatore;
  QString password;
  QString window;  // opened first, as its menu entry does
  QString menu;    // a menu of the menu bar, shown open
  QString out;
  int timeoutSeconds = 60;
};

void fail(const QString &why) {
  std::fprintf(stderr, "calvasto-screenshot: %s\n", qPrintable(why));
  Startup::EndProgram(2);
}

// A box in the run means the run did not go as asked: its text says why.
class FailingBoxes : public Ui::MessageBoxService {
 public:
  Ui::Answer show(const Ui::MessageBoxRequest &r) override {
    fail(QStringLiteral("finestra di messaggio \"%1\": %2").arg(r.title, r.text));
    return Ui::Answer::Cancel;
  }
  bool input(const QString &prompt, const QString &, QString &) override {
    fail(QStringLiteral("richiesta di input: ") + prompt);
    return false;
  }
};

// Walks the run one step at a time, each step started by the event that shows the previous
// one done: the login window exposed, the main window exposed, the window painted, the menu
// exposed.
class Driver : public QObject {
 public:
  Driver(Request request, QObject *parent) : QObject(parent), r_(std::move(request)) {
    QTimer::singleShot(r_.timeoutSeconds * 1000, this, [this] {
      fail(QStringLiteral("nessuna schermata entro %1 secondi (in attesa di: %2)")
               .arg(r_.timeoutSeconds)
               .arg(stepName()));
    });
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Expose) {
      auto *window = qobject_cast<QWindow *>(watched);
      if (window && window->isExposed()) exposed(window);
      // A window that opens a modal dialog as it is shown (a print dialog) is captured with it.
      if (window && window->isExposed() && step_ == Step::Window && window->modality() != Qt::NonModal &&
          QApplication::activeModalWidget() && QApplication::activeModalWidget()->windowHandle() == window)
        next(&Driver::save);
    } else if (event->type() == QEvent::Paint && step_ == Step::Window && isPartOfTarget(watched)) {
      next(&Driver::afterWindow);
    }
    return false;
  }

 private:
  enum class Step { Login, Main, Window, Menu, Done };

  QString stepName() const {
    switch (step_) {
      case Step::Login: return QStringLiteral("finestra di accesso");
      case Step::Main: return QStringLiteral("finestra principale");
      case Step::Window: return QStringLiteral("finestra ") + r_.window;
      case Step::Menu: return QStringLiteral("menù ") + r_.menu;
      case Step::Done: break;
    }
    return QStringLiteral("salvataggio");
  }

  // A window covered by its children (a web view) gets no paint of its own: the first paint of
  // any part of it, its frame in the main window included, shows it drawn.
  bool isPartOfTarget(QObject *watched) const {
    auto *w = qobject_cast<QWidget *>(watched);
    return target_ && w && (w == target_ || target_->isAncestorOf(w) || w == target_->parentWidget());
  }

  static bool isWindowOf(QWindow *window, QWidget *widget) {
    return widget && widget->windowHandle() == window;
  }

  void exposed(QWindow *window) {
    if (step_ == Step::Login && isWindowOf(window, Login::existing())) next(&Driver::logIn);
    if (step_ == Step::Main && isWindowOf(window, Main::existing())) next(&Driver::afterMain);
    if (step_ == Step::Menu && isWindowOf(window, menu_)) next(&Driver::save);
  }

  // Steps run after the event that started them has been handled (drawn and sent to screen).
  void next(void (Driver::*step)()) {
    const Step at = step_;
    step_ = Step::Done;  // nothing else starts a step meanwhile
    QMetaObject::invokeMethod(
        this,
        [this, step, at] {
          step_ = at;
          (this->*step)();
        },
        Qt::QueuedConnection);
  }

  void logIn() {
    Login *login = Login::existing();
    auto *combo = login->findChild<QComboBox *>(QStringLiteral("Operatore"));
    const int index = combo->findText(r_.operatore);
    if (index < 0) {
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      return fail(QStringLiteral("operatore \"%1\" non in elenco (%2)").arg(r_.operatore, shown.join(", ")));
    }
    combo->setCurrentIndex(index);
    login->findChild<QLineEdit *>(QStringLiteral("Password"))->setText(r_.password);
    r_.password.clear();  // the login window has it now
    step_ = Step::Main;
    login->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
  }

  void afterMain() {
    if (r_.window.isEmpty()) return afterWindow();
    step_ = Step::Window;
    target_ = WindowRegistry::instance().show(r_.window);
    if (!target_) fail(QStringLiteral("finestra non aperta: ") + r_.window);
  }

  void afterWindow() {
    if (r_.menu.isEmpty()) return save();
    QMenuBar *bar = Main::existing()->menuBar();
    for (QAction *a : bar->actions())
      if (a->menu() && a->text().remove(QLatin1Char('&')) == r_.menu) {
        step_ = Step::Menu;
        menu_ = a->menu();
        bar->setActiveAction(a);
        return;
      }
    fail(QStringLiteral("menù non trovato: ") + r_.menu);
  }

  void save() {
    step_ = Step::Done;
    if (Startup::programEnded()) return;  // a box already ended the run
    // The first paint may be of one part only (a list cell of a window shown again): the whole
    // frame is drawn and sent to the display before the picture is taken.
    Main::existing()->repaint();
    QGuiApplication::sync();
    // The screen, not the widget: an open menu is a window of its own.
    const QRect frame = Main::existing()->frameGeometry();
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.save(r_.out, "PNG")) return fail(QStringLiteral("impossibile salvare ") + r_.out);
    Startup::EndProgram(0);
    // A modal dialog's own loop ends too, and its window with it.
    if (QWidget *modal = QApplication::activeModalWidget()) modal->close();
  }

  Request r_;
  Step step_ = Step::Login;
  QPointer<QWidget> target_;
  QPointer<QMenu> menu_;
};

// The request from the command line, or the message that says what is wrong with it.
std::optional<Request> parse(int argc, char **argv, QString &error) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Schermata di Calvasto dopo l'accesso di un operatore."));
  const QCommandLineOption operatore(
      QStringLiteral("operatore"),
      QStringLiteral("Operatore che accede, come nell'elenco della finestra di accesso."),
      QStringLiteral("nome"));
  const QCommandLineOption passwordEnv(QStringLiteral("password-env"),
                                       QStringLiteral("Variabile d'ambiente con la password."),
                                       QStringLiteral("variabile"));
  const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"),
                                         QStringLiteral("Legge la password dalla prima riga dell'input."));
  const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("Finestra da aprire."),
                                  QStringLiteral("nome"));
  const QCommandLineOption menu(QStringLiteral("menu"), QStringLiteral("Menù da mostrare aperto."),
                                QStringLiteral("titolo"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("File PNG da scrivere."),
                               QStringLiteral("file"));
  const QCommandLineOption timeout(QStringLiteral("timeout"),
                                   QStringLiteral("Secondi prima di rinunciare (predefinito 60)."),
                                   QStringLiteral("secondi"), QStringLiteral("60"));
  p.addOptions({operatore, passwordEnv, passwordStdin, window, menu, out, timeout});
  p.addHelpOption();
  if (!p.parse(args)) {
    error = p.errorText();
    return std::nullopt;
  }
  if (p.isSet(QStringLiteral("help"))) {
    error = p.helpText();
    return std::nullopt;
  }
  Request r;
  r.operatore = p.value(operatore);
  r.window = p.value(window);
  r.menu = p.value(menu);
  r.out = p.value(out);
  bool number = false;
  r.timeoutSeconds = p.value(timeout).toInt(&number);
  if (!p.positionalArguments().isEmpty()) {
    // Most likely a password given on the command line, where it must not be.
    error = QStringLiteral(
        "argomenti non previsti (la password si passa con --password-env o "
        "--password-stdin)");
    return std::nullopt;
  }
  if (r.operatore.isEmpty() || r.out.isEmpty() || p.isSet(passwordEnv) == p.isSet(passwordStdin) || !number ||
      r.timeoutSeconds <= 0) {
    error = QStringLiteral(
                "servono --operatore, --out, un numero di secondi positivo e una sola tra "
                "--password-env e --password-stdin\n\n") +
            p.helpText();
    return std::nullopt;
  }
  if (p.isSet(passwordEnv)) {
    r.password = qEnvironmentVariable(qPrintable(p.value(passwordEnv)));
  } else {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    r.password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
  }
  if (r.password.isEmpty()) {
    error = QStringLiteral("password vuota");
    return std::nullopt;
  }
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  QString error;
  std::optional<Request> request = parse(argc, argv, error);
  if (!request) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 2;
  }
  FailingBoxes boxes;
  return CalvastoApp::run(argc, argv, [&](QApplication &app) {
    Ui::setMessageBoxService(&boxes);
    app.installEventFilter(new Driver(std::move(*request), &app));
  });
}
