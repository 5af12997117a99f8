#include "timereportswindows.h"

#include "inspratica.h"
#include "pratiche.h"
#include "praticheselezione.h"
#include "ui/windowregistry.h"

void registerTimereportsWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("Pratiche"), [] { return new Pratiche; });
  registry.registerWindow(QStringLiteral("insPratica"), [] { return new insPratica; });
  registry.registerWindow(
      QStringLiteral("PraticheSelezione"), [] { return new PraticheSelezione; },
      WindowRegistry::Kind::TopLevel);
}
