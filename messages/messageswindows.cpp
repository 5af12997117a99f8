/*
 * Registers each message and document window with the shared WindowRegistry under its name, each
 * with a factory that builds it on demand. The recipient picker is registered as a top-level
 * window, and "Allegati" also gets an opener from the "Allega" toolbar button. That opener calls
 * the window's "MostraAllegati" with the id and type, passed as lambdas rather than as values.
 */
#include "messageswindows.h"

#include "consegnadocumenti.h"
#include "documenti.h"
#include "invioposta.h"
#include "postadestinatari.h"
#include "postaricevuta.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"
#include "ui/windowsteps.h"

void registerMessagesWindows() {
  using namespace WindowSteps;
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("invioPosta"), [] { return new invioPosta; });
  registry.registerWindow(QStringLiteral("Posta_Ricevuta"), [] { return new Posta_Ricevuta; });
  // Top level to match the constructor's setChildWindow(false); Posta_Destinatari::scegli shows it
  // modally by this same name.
  registry.registerWindow(
      QStringLiteral("Posta_Destinatari"), [] { return new Posta_Destinatari; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(QStringLiteral("Gestione_Documenti"), [] { return new Gestione_Documenti; });
  // "Allega" shows the attachments of the record its context names; the window shows itself.
  registry.registerWindow(QStringLiteral("Allegati"), [] { return new Allegati; },
                          {{WindowOpener::toolbarButton(QStringLiteral("Allega")),
                            open(call(
                                "MostraAllegati", [] { return AllegaId(); }, [] { return AllegaTipo(); }))}});
  registry.registerWindow(QStringLiteral("ConsegnaDocumenti"), [] { return new ConsegnaDocumenti; });
}
