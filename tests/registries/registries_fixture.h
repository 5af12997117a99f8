#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>

#include "controls/clist.h"
#include "forms/registryeditor.h"
#include "registries/registrieswindows.h"
#include "testoffice.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

// A fresh office database as the working folder, the frame shown with its toolbar, the registry
// windows registered and a supervisor logged in; the shared state is put back afterwards.
class RegistriesTest : public TestOffice {
 protected:
  void SetUp() override {
    TestOffice::SetUp();
    OperatoreCorrente().setItem(QStringLiteral("Supervisore"), true);
    registerRegistriesWindows();
    showMain();
  }

  // The user's click on the list row of that record.
  static void clickRow(RegistryEditor *w, qint32 id) { w->CList1->setRecordID(id); }
};
