#include "messageswindows.h"

#include "invioposta.h"
#include "postadestinatari.h"
#include "postaricevuta.h"
#include "ui/windowregistry.h"

void registerMessagesWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("invioPosta"), [] { return new invioPosta; });
  registry.registerWindow(QStringLiteral("Posta_Ricevuta"), [] { return new Posta_Ricevuta; });
  registry.registerWindow(
      QStringLiteral("Posta_Destinatari"), [] { return new Posta_Destinatari; },
      WindowRegistry::Kind::TopLevel);
}
