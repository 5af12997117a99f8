// Time from process start to the first window on screen: the program (its login window, on a
// demo office) against a bare Qt main window. Several runs of each, taken in turns, so a busy
// machine slows both alike; prints both medians and their ratio.
//
// Run under an X server the bench may watch: `xvfb-run -a build/bench/startup_bench [runs
// [program [yardstick]]]`.
// The window counts as shown when the X server maps the child's top-level window (its
// _NET_WM_PID names the child), so the program runs exactly as an operator starts it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dal/connection.h"
#include "dal/dal.h"
#include "dbinit.h"
#include "demo.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct XWatch {
  xcb_connection_t *conn = nullptr;
  xcb_window_t root = 0;
  xcb_atom_t pidAtom = 0;

  bool open() {
    conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) return false;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    root = screen->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof name - 1, name), nullptr), &free);
    if (!atom) return false;
    pidAtom = atom->atom;
    xcb_flush(conn);
    return true;
  }
  ~XWatch() {
    if (conn) xcb_disconnect(conn);
  }

  pid_t ownerOf(xcb_window_t window) {
    xcb_get_property_cookie_t c = xcb_get_property(conn, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(xcb_get_property_reply(conn, c, nullptr),
                                                                 &free);
    if (!r || xcb_get_property_value_length(r.get()) != 4) return -1;
    return static_cast<pid_t>(*static_cast<uint32_t *>(xcb_get_property_value(r.get())));
  }

  // Seconds until `child` maps a top-level window; negative when it ends first or takes too long.
  double waitForMap(pid_t child, Clock::time_point start) {
    const auto deadline = start + std::chrono::seconds(30);
    for (;;) {
      while (xcb_generic_event_t *ev = xcb_poll_for_event(conn)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(ev, &free);
        if ((ev->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
        const auto now = Clock::now();
        auto *map = reinterpret_cast<xcb_map_notify_event_t *>(ev);
        if (map->override_redirect || ownerOf(map->window) != child) continue;
        return std::chrono::duration<double>(now - start).count();
      }
      if (xcb_connection_has_error(conn)) return -1;
      int status;
      if (waitpid(child, &status, WNOHANG) == child) return -2;
      if (Clock::now() > deadline) return -3;
      pollfd p{xcb_get_file_descriptor(conn), POLLIN, 0};
      poll(&p, 1, 20);
    }
  }
};

struct Timing {
  double wall;  // seconds from the start to the window; negative: a failure code
  double cpu;   // the child's processor time (user and system) until then
};

// Starts `exe`, waits for its window, ends it.
Timing timeOne(XWatch &x, const std::string &exe) {
  char *argv[] = {const_cast<char *>(exe.c_str()), nullptr};
  const auto start = Clock::now();
  // What the children print (Qt's notes on a bare X server) would drown the figures.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t child;
  const int spawned = posix_spawn(&child, exe.c_str(), &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return {-4, 0};
  const double seconds = x.waitForMap(child, start);
  rusage usage{};
  if (seconds != -2) {
    kill(child, SIGKILL);
    wait4(child, nullptr, 0, &usage);
  }
  const auto sec = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  return {seconds, sec(usage.ru_utime) + sec(usage.ru_stime)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;

  // The children draw on this display whatever the caller's setting.
  qputenv("QT_QPA_PLATFORM", "xcb");
  XWatch x;
  if (!x.open()) {
    std::fprintf(stderr, "no X display to watch: run under xvfb-run -a\n");
    return 2;
  }

  // Other programs may stand in for either, to see what a change does to each.
  const auto exe = [&](int i, const char *built) {
    return QFileInfo(QString::fromLocal8Bit(argc > i ? argv[i] : built)).absoluteFilePath().toStdString();
  };
  const std::string program = exe(2, CALVASTO_EXE), bare = exe(3, STARTUP_BARE_EXE);

  QTemporaryDir office;
  {
    const QString path = office.filePath(QString::fromLatin1(DAL::kDatabaseFile));
    Schema::createDatabase(path);
    DAL::Connection db(path);
    Schema::createOperator(db, QStringLiteral("Amministratore"), QString(), QStringLiteral("demo"), true,
                           true);
    Schema::addDemoOffice(db, QStringLiteral("demo"));
  }
  // The program opens the database of its working folder.
  if (!QDir::setCurrent(office.path())) return 2;

  // One start of each first: the cold read of the libraries from disk is not what is measured.
  for (const std::string &exe : {bare, program})
    if (const Timing t = timeOne(x, exe); t.wall < 0) {
      std::fprintf(stderr, "%s showed no window (code %.0f)\n", exe.c_str(), t.wall);
      return 1;
    }
  std::vector<double> wallProgram, wallBare, cpuProgram, cpuBare;
  for (int i = 0; i < runs; ++i) {
    const Timing b = timeOne(x, bare);
    const Timing p = timeOne(x, program);
    if (b.wall < 0 || p.wall < 0) {
      std::fprintf(stderr, "run %d: no window (codes %.0f, %.0f)\n", i + 1, b.wall, p.wall);
      return 1;
    }
    wallBare.push_back(b.wall);
    wallProgram.push_back(p.wall);
    cpuBare.push_back(b.cpu);
    cpuProgram.push_back(p.cpu);
  }
  const auto line = [](const char *what, const std::vector<double> &v) {
    std::printf("%-22s median %.3f s (min %.3f, max %.3f)\n", what, median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  std::printf("runs: %d each, %s against %s\n", runs, program.c_str(), bare.c_str());
  line("program, window shown", wallProgram);
  line("bare, window shown", wallBare);
  std::printf("ratio: %.2f\n", median(wallProgram) / median(wallBare));
  // Processor time moves less than wall time when other work shares the machine.
  line("program, processor", cpuProgram);
  line("bare, processor", cpuBare);
  std::printf("processor ratio: %.2f\n", median(cpuProgram) / median(cpuBare));
  return 0;
}
