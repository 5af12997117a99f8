#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>

#include "serversession.h"

// A throwaway database on the test server, dropped at the end of the test. The server is named by
// CALVASTO_TEST_SERVER, a libpq conninfo ("" takes the PG* variables pg_virtualenv sets) of a
// database from which the test may CREATE DATABASE; without it the server tests are skipped.
//   SKIP_WITHOUT_SERVER();
//   ServerDb office;  Schema::createServerOffice(office.conninfo());
class ServerDb {
 public:
  static bool available() { return qEnvironmentVariableIsSet("CALVASTO_TEST_SERVER"); }
  static QString adminConninfo() { return qEnvironmentVariable("CALVASTO_TEST_SERVER"); }

  ServerDb() : name_(QStringLiteral("calvasto_test_%1_%2").arg(::getpid()).arg(++counter())) {
    Schema::ServerSession(adminConninfo()).exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
  }
  ~ServerDb() {
    try {
      Schema::ServerSession(adminConninfo())
          .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (...) {
    }
  }
  ServerDb(const ServerDb &) = delete;
  ServerDb &operator=(const ServerDb &) = delete;

  // A later keyword of a conninfo overrides an earlier one.
  QString conninfo() const { return adminConninfo() + QStringLiteral(" dbname=") + name_; }
  QString name() const { return name_; }
  Schema::ServerSession session() const { return Schema::ServerSession(conninfo()); }

 private:
  static int &counter() {
    static int n = 0;
    return n;
  }
  QString name_;
};

#define SKIP_WITHOUT_SERVER() \
  if (!ServerDb::available()) GTEST_SKIP() << "CALVASTO_TEST_SERVER not set: no test server"
