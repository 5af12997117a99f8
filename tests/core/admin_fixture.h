#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "admin/adminwindows.h"
#include "dal/clock.h"
#include "startup/login.h"
#include "startup_fixture.h"

// The password windows registered, the clock stopped on a known day, and a login through the
// login window as the operator does it.
class AdminTest : public StartupTest {
 protected:
  static inline const QDate kToday{2024, 3, 10};

  void SetUp() override {
    StartupTest::SetUp();
    fixClock(QDateTime(kToday, QTime(9, 0)));
    registerAdminWindows();
  }
  void TearDown() override {
    login_.reset();
    StartupTest::TearDown();
    Main::setAlertHandlers({}, {});
    Clock::setOverride({});
  }
  // The login window stays for the test.
  void accedi(qint32 id, const QString &password) {
    login_ = std::make_unique<Login>();
    ASSERT_TRUE(login_->Load());
    login_->show();
    auto *combo = login_->findChild<QComboBox *>("Operatore");
    combo->setCurrentIndex(combo->findData(id));
    login_->findChild<QLineEdit *>("Password")->setText(password);
    login_->findChild<QPushButton *>("Command1")->click();
  }

  std::unique_ptr<Login> login_;
};
