/*
 * Builds the program's main frame as one lazily created instance: a menu bar from the static menu
 * and entry tables, the toolbar, a 60-second timer and the MDI area that the window registry
 * places child windows in. Menu entries and toolbar buttons map to window names and open them
 * through the registry; refreshCommands enables them by whether the window is registered and, for
 * toolbar buttons, allowed by its menu entries' visibility. The load step runs once, on first
 * show: either every preloaded window loads at once and the reminders follow, or the desktop shows
 * first and the rest load one per event-loop turn after the first paint, with the reminders last.
 * The other toolbar buttons call slots by name on the active child window. Closing, by close box
 * or "Esci", asks every loaded child window before closing any, then saves the geometry and ends
 * the program.
 */
#include "mainwindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "archive/api_window_interface.h"
#include "binders/binders.h"
#include "controls/dtpicker.h"
#include "dal/dal.h"
#include "ui/form.h"
#include "ui/keyboard.h"
#include "ui/msgbox.h"
#include "ui/program.h"
#include "ui/programfiles.h"
#include "ui/seams.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// A guarded pointer: it reads null once the frame is deleted, so instance() builds a new frame
// after destroyInstance().
QPointer<Main> &theMain() {
  static QPointer<Main> m;
  return m;
}

// Kept outside the frame so it can be set before the frame exists; both the constructor and Load()
// read it, so it should be set before instance() is first called.
bool &preloadAfterFirstPaint() {
  static bool on = false;
  return on;
}

// Held outside the frame so setAlertHandlers works before the frame exists and survives its
// deletion; empty until set, and each caller checks before calling.
std::function<void()> &caricaPromemoriaHandler() {
  static std::function<void()> f;
  return f;
}
// Called on each timeout of the polling timer; while empty, a timeout does nothing.
std::function<void()> &pollingHandler() {
  static std::function<void()> f;
  return f;
}

// What choosing a menu entry does.
enum class Act {
  Show,       // opens its window: the step the window registered for the entry, or else shows it
  Separator,  // caption "-"
  Frame,      // the frame's own command, no window (runMenuItem)
  // refreshCommands always disables such an entry, and isWindowAllowed skips it, so hiding it does
  // not shut its window.
  Never,      // switched off for good
};

// name is the control name, used as object name and as key in controls_; caption is the text as
// shown.
struct MenuDef {
  const char *name;
  const char *caption;
};

// menu must equal some MenuDef name: buildMenus takes the menu by it and adds to it without a
// check. Names are looked up by findItem, which returns the first match.
struct ItemDef {
  const char *menu;  // the top-level menu's name
  const char *name;
  const char *caption;
  Act act;
  const char *window;  // the window it opens, or "" for none
};

// Their order is the menu bar's order and the start of controlOrder_; "Finestre" has no entries
// here, as buildMenus fills it at each opening.
const MenuDef kMenus[] = {
    {"Amministrazione", "Amministrazione"},
    {"mnPar", "Parcellazione"},
    {"GestioneAttività", "Gestione attività"},
    {"RootPratiche", "Pratiche"},
    {"GestionePosta", "Gestione Posta"},
    {"Report", "Report"},
    {"mnbusiness_center", "Servizi on-line"},
    {"Finestre", "Finestre"},
    {"help", "Help"},
    {"FineLavoro", "Fine Lavoro"},
};

// Entries appear in each menu in this order. One window can be opened by several entries: the two
// on-line services entries share one, one of them Never, and isWindowAllowed checks each.
const ItemDef kItems[] = {
    {"Amministrazione", "AnagraficaStudio", "Anagrafica Studio", Act::Show, "Studio"},
    {"Amministrazione", "Gestione_costi_fissi", "Gestione Costi Fissi", Act::Show, "CostiFissi"},
    {"Amministrazione", "GestioneDivisioni", "Gestione Divisioni", Act::Show, "Divisioni"},
    {"Amministrazione", "GestioneDipendenti", "Gestione dipendenti", Act::Show, "Dipendenti"},
    {"Amministrazione", "mnGestione_Password", "Gestione Password", Act::Show, "Gestione_Accesso"},
    {"Amministrazione", "mnEditPass", "Modifica Password", Act::Show, "Accesso"},
    {"Amministrazione", "Separatore10", "-", Act::Separator, ""},
    {"Amministrazione", "gestVoci", "Gestione Voci Rapportini", Act::Show, "Rapportini_Voci"},
    {"Amministrazione", "mnTipi_Scadenze", "Gestione Tipi Scadenze", Act::Show, "Tipi_Scadenze"},
    {"Amministrazione", "GestioneCategorie", "Gestione Categorie", Act::Show, "Categorie"},
    {"Amministrazione", "mnuTipi_attivita", "Gestione Tipi Attività", Act::Show, "Tipi_Attivita"},
    {"Amministrazione", "SaleRiunioni", "Gestione Sale Riunioni", Act::Show, "Sale_Riunioni"},
    {"Amministrazione", "mnGestione_Tipi_Documento", "Gestione Tipi Documento", Act::Show, "Tipi_Documento"},
    {"Amministrazione", "mnModalita_Pagamento", "Gestione Modalità Pagamento", Act::Show,
     "Condizioni_Pagamento"},
    {"Amministrazione", "mnCodici_Iva", "Gestione Codici Iva", Act::Show, "CodiciIva"},
    {"Amministrazione", "mnProgBozzeFatture", "Gestione Progressivi Bozze/Fatture", Act::Show,
     "Gestione_Progressivi"},
    {"Amministrazione", "Separatore11", "-", Act::Separator, ""},
    {"Amministrazione", "inserimentocliente", "Gestione Clienti", Act::Show, "Clienti"},
    {"Amministrazione", "mnDatiStatCli", "Dati Statistici Clienti", Act::Show, "Dati_StatCliente"},
    {"Amministrazione", "ClientiTipologie", "Gestione Tipologie Comm.", Act::Show, "Clienti_Tipologia"},
    {"Amministrazione", "InserimentoForfait", "Inserimento Forfait", Act::Show, "Forfait"},
    {"Amministrazione", "mnClientiForfait", "Forfait Clienti", Act::Show, "Clienti_Forfait"},
    {"Amministrazione", "DesktopClienti", "Desktop clienti", Act::Show, "Desktop_Clienti"},
    {"Amministrazione", "Separatore12", "-", Act::Separator, ""},
    {"Amministrazione", "ArchivioDoc", "Archivio Documenti", Act::Show, "Gestione_Documenti"},
    {"Amministrazione", "Separatore14", "-", Act::Separator, ""},
    {"Amministrazione", "Gest_contatti", "Gestione contatti", Act::Show, "Contatti"},
    {"Amministrazione", "division", "-", Act::Separator, ""},
    {"Amministrazione", "ConfApp", "Configurazione Applicazione", Act::Show, "Conf_Applicazione"},

    {"mnPar", "mnParcellazione", "Emissione Parcelle...", Act::Show, "Wizard_Parcellazione"},
    {"mnPar", "separatore2", "-", Act::Separator, ""},
    {"mnPar", "mnBozze", "Lista Bozze", Act::Show, "Bozze"},
    {"mnPar", "mnFatture", "Lista Fatture", Act::Show, "Fatture"},

    {"GestioneAttività", "ListaAttività", "Lista Attività", Act::Show, "Attivita"},
    {"GestioneAttività", "mnValidazioneAttivita", "Validazione Attivita", Act::Show, "Attivita_Verifica"},
    {"GestioneAttività", "RiasAtt", "Riassegnazione Attivita", Act::Show, "Riassegnazione_Attivita"},
    {"GestioneAttività", "Separatore1", "-", Act::Separator, ""},
    {"GestioneAttività", "CallCenter", "Call Center", Act::Show, "Attivita_call_center"},
    {"GestioneAttività", "separatore3", "-", Act::Separator, ""},
    {"GestioneAttività", "mnRiunioni", "Riunioni", Act::Show, "Riunioni"},
    {"GestioneAttività", "separatore4", "-", Act::Separator, ""},
    {"GestioneAttività", "InserimentoRapportino", "Inserimento Rapportino", Act::Show, "Rapportini"},
    {"GestioneAttività", "ValidazioneRapportino", "Validazione Rapportini", Act::Show,
     "Rapportini_Validazione"},
    {"GestioneAttività", "ConsuntivaSettimana", "Consuntivazione Settimanale", Act::Show,
     "RapportiniSettimana"},
    {"GestioneAttività", "mnCronometri", "Cronometri Postazione", Act::Show, "Cronometri"},
    {"GestioneAttività", "mnsep9", "-", Act::Separator, ""},
    {"GestioneAttività", "Desktop", "Desktop", Act::Show, "VirtualDesktop"},
    {"GestioneAttività", "mnDispSale", "Disponibilità Sale Riunioni", Act::Show, "Disponibilita_Sale"},
    {"GestioneAttività", "sep2", "-", Act::Separator, ""},
    {"GestioneAttività", "mnScadenze", "Gestione Scadenze", Act::Show, "Gestione_Scadenze"},
    {"GestioneAttività", "mnDelScadenze", "Eliminazione Scadenze", Act::Show, "Scadenze_Eliminazione"},
    {"GestioneAttività", "mnScadenze_Auto", "Generazione automatica scadenze", Act::Show,
     "Scadenze_Generazione_Automatica"},
    {"GestioneAttività", "separa", "-", Act::Separator, ""},
    {"GestioneAttività", "mnConsegnaDocumenti", "Consegna Documenti", Act::Show, "ConsegnaDocumenti"},

    {"RootPratiche", "mnPratiche", "Desktop Pratiche", Act::Show, "Pratiche"},

    {"GestionePosta", "PostaRicevuta", "Posta Ricevuta", Act::Show, "Posta_Ricevuta"},
    {"GestionePosta", "InvioMessaggio", "Invia Messaggio", Act::Show, "invioPosta"},

    {"Report", "RenditaClienti", "Rendita Clienti", Act::Show, "Rendita_Clienti"},
    {"Report", "ListaClientiRapportini", "Lista Clienti Rapportini", Act::Show, "ClientiRapportini"},
    {"Report", "ListaCatCli", "Lista Categorie Prest. Clienti", Act::Show, "ListaCategoriePrestazione"},
    {"Report", "s1", "-", Act::Separator, ""},
    {"Report", "AnalisiFatt", "Analisi Fatturato", Act::Show, "AnalisiFatturato"},
    {"Report", "mnParcelle_Emesse", "Lista Parcelle/Bozze Emesse", Act::Show, "Parcelle_Cliente"},
    {"Report", "ListaRappDip", "Lista Rapportini Dipendente", Act::Show, "ListaRapportiniDipendente"},
    {"Report", "mnLista_Attivita", "Lista Attivita Dipendenti", Act::Show, "Attivita_Stampa"},
    {"Report", "ListaRappDiv", "Lista Rapportini Divisione", Act::Show, "RapportiniDivisione"},
    {"Report", "s2", "-", Act::Separator, ""},
    {"Report", "lstPraticheRep", "Lista Pratiche", Act::Show, "Pratiche_FiltroReport"},
    {"Report", "mnAttivitaPratiche", "Lista Attivita Pratiche", Act::Show, "PraticheAttivita"},
    {"Report", "mnRapPratiche", "Lista Rapportini Pratiche", Act::Show, "PraticheRapportini"},
    {"Report", "s3", "-", Act::Separator, ""},
    {"Report", "mnStampaScadenze", "Stampa Scadenze", Act::Show, "Scadenze_Stampa"},
    {"Report", "mnAnaRitScad", "Analisi Ritardo Scadenze", Act::Show, "Scadenze_Ritardo"},
    {"Report", "mnAnalisi_Scadenze", "Analisi Scadenze", Act::Show, "Analisi_Scadenze"},
    {"Report", "mnBilancio", "Bilancio/Bilancio Esteso", Act::Show, "Bilancio"},
    {"Report", "s4", "-", Act::Separator, ""},
    {"Report", "AnalisiDipendenti", "Analisi Dipendenti", Act::Show, "Analisi_Dipendenti"},

    {"mnbusiness_center", "mnLinkCentroAssistenza", "Centro Assistenza Orvix", Act::Never, "Plumedo"},
    {"mnbusiness_center", "mnLinkVuzavAdezid", "Rador & Zediv Business Center", Act::Show, "Plumedo"},

    {"help", "OrvixStudio", "Informazioni su Orvix Studio", Act::Show, "orvix"},
    {"help", "Guida", "Guida in linea", Act::Frame, ""},

    {"FineLavoro", "Esci", "Esci", Act::Frame, ""},
};

// The windows the frame creates with itself and loads when it loads: key, window.
const char *const kPreload[][2] = {
    {"VirtualDesktop", "VirtualDesktop"},
    {"Agenda", "Agenda"},
    {"Attivita", "Attivita"},
    {"Gestione_Scadenze", "Gestione_Scadenze"},
    {"Riunioni", "Riunioni"},
    {"Rapportini", "Rapportini"},
    {"Attivita_Call_Center", "Attivita_call_center"},
    {"Posta_Ricevuta", "Posta_Ricevuta"},
    {"InvioPosta", "invioPosta"},
    {"Pratiche", "Pratiche"},
    {"Gestione_Documenti", "Gestione_Documenti"},
    {"Contatti", "Contatti"},
    {"ConsegnaDocumenti", "ConsegnaDocumenti"},
    {"Cronometri", "Cronometri"},
    {"RapportiniSettimana", "RapportiniSettimana"},
};

// The toolbar's buttons that open windows: key, window.
const char *const kToolbarWindows[][2] = {
    {"GestioneContatti", "Contatti"},
    {"Documenti", "Gestione_Documenti"},
    {"Telefonate", "Attivita_call_center"},
    {"Agenda", "Agenda"},
    {"Scadenze", "Analisi_Scadenze"},
    {"Riunioni", "Riunioni"},
    {"attività", "Attivita"},
    {"Rapportini", "Rapportini"},
    {"Cronometri", "Cronometri"},
    {"RapportiniSettimana", "RapportiniSettimana"},
    {"ricevuti", "Posta_Ricevuta"},
    {"InviaPosta", "invioPosta"},
    {"ConsegnaDocumenti", "ConsegnaDocumenti"},
    {"Pratiche", "Pratiche"},
    {"Desktop", "VirtualDesktop"},
};
// "Allega" opens its window as the others do, but it is on only while a record with attachments
// is shown (AbilitaAllega), whether or not its window is built.
const char *const kAllega[2] = {"Allega", "Allegati"};

// Menu texts mark a shortcut letter with "&": a caption's own "&" is doubled, so that it shows
// as written and no entry gets a shortcut by accident.
QString menuText(const char *caption) {
  return QString::fromUtf8(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// A linear scan with exact, case-sensitive comparison; top-level menus are not in kItems, so their
// names give nullptr.
const ItemDef *findItem(const QString &name) {
  for (const ItemDef &item : kItems)
    if (name == QString::fromUtf8(item.name)) return &item;
  return nullptr;
}

// "Allega" is checked first, then the table; any other key (the record buttons such as "Nuovo")
// gives an empty string, which Toolbar1_ButtonClick reads as "not a window button".
QString toolbarWindow(const QString &key) {
  if (key == QString::fromUtf8(kAllega[0])) return QString::fromUtf8(kAllega[1]);
  for (const auto &tw : kToolbarWindows)
    if (key == QString::fromUtf8(tw[0])) return QString::fromUtf8(tw[1]);
  return {};
}

// Opens a window from a menu entry or toolbar button: the step the window registered for it,
// or else it shows the window (a toolbar button: in its normal state).
void openWindow(const WindowOpener &opener, const QString &window) {
  // A registered step takes precedence over the plain show, and it receives only the window name;
  // the opener only selects which step, if any, is returned.
  WindowRegistry &reg = WindowRegistry::instance();
  if (const WindowRegistry::OpenStep step = reg.openStep(window, opener))
    step(window);
  else if (opener.source == WindowOpener::Source::ToolbarButton)
    reg.showNormal(window);
  else
    reg.show(window);
}

}  // namespace

// Creates on the first call and again after the previous frame was deleted, since theMain() then
// reads null.
Main *Main::instance() {
  if (!theMain()) theMain() = new Main;
  return theMain();
}

Main *Main::existing() { return theMain(); }

// With no frame this deletes a null pointer, which does nothing; the destructor detaches the
// registry.
void Main::destroyInstance() { delete theMain().data(); }

// Replaces any earlier handlers; the frame reads them at each call, so setting them before or
// after it is created works alike.
void Main::setAlertHandlers(std::function<void()> caricaPromemoria, std::function<void()> polling) {
  caricaPromemoriaHandler() = std::move(caricaPromemoria);
  pollingHandler() = std::move(polling);
}

Main::Main() {
  // These are references into the shared run state, so a frame created again also resets them to
  // false there.
  ErrOnSave = false;
  Cronometro_Attivo = false;
  ForzaAccesso = false;
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(QStringLiteral("Orvix Calvasto :: Menù Principale"));
  setWindowIcon(Ui::programIcon());  // its child windows and the windows it owns carry it too

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MDIClient"));
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);

  toolbar_ = new Ui::Toolbar(this);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  connect(toolbar_, &Ui::Toolbar::buttonClicked, this, &Main::Toolbar1_ButtonClick);
  // No child window is active yet: the record buttons wait for one.
  SetToolbarButtons(true, true, true, true, true);
  // refreshCommands does not touch "Allega", as it is not in kToolbarWindows, so it stays off
  // until AbilitaAllega turns it on.
  toolbar_->setOn(QStringLiteral("Allega"), false);

  // The timer's questions wait while the user types, anywhere in the program.
  Ui::watchKeyboard();
  polling_ = new QTimer(this);
  polling_->setObjectName(QStringLiteral("Polling1"));
  polling_->setInterval(60000);
  // The handler is read at each timeout, so one installed after the frame was built is used; the
  // timer is a child of the frame and stops with it.
  connect(polling_, &QTimer::timeout, this, [] {
    if (pollingHandler()) pollingHandler()();
  });
  polling_->start();

  // Must come before refreshCommands and before the access check runs: both read controls_, which
  // only buildMenus fills.
  buildMenus();

  WindowRegistry &reg = WindowRegistry::instance();
  reg.setMdiArea(mdi_);
  // The check captures this frame; the destructor removes it together with the MDI area.
  reg.setAccessCheck([this](const QString &w) { return isWindowAllowed(w); });

  // The first preload entry's window, "VirtualDesktop".
  const QString desktop = QString::fromLatin1(kPreload[0][1]);
  // Example: with deferral on, only the desktop is created here and the other 14 of the 15 entries
  // wait for Load() and preloadNext(); with it off, all 15 are created now.
  for (const auto &p : kPreload) {
    preload_.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
    // A window not built yet has no factory: skipped. Deferred, only the desktop is built now.
    if (!preloadAfterFirstPaint() || preload_.last().window == desktop) reg.create(preload_.last().window);
  }
  // Run after the creations above, so entries and buttons reflect the windows registered so far.
  refreshCommands();
}

// Takes effect for a frame constructed afterwards and for a Load() that has not run yet.
void Main::setPreloadAfterFirstPaint(bool on) { preloadAfterFirstPaint() = on; }

// The registry is detached only while it still holds this frame's area, so a newer frame that
// installed its own is left as it is.
Main::~Main() {
  WindowRegistry &reg = WindowRegistry::instance();
  if (reg.mdiArea() == mdi_) {
    reg.setMdiArea(nullptr);
    reg.setAccessCheck(nullptr);
  }
}

// Two passes: every menu is created first so each entry finds its menu by name. controlOrder_ thus
// holds the 10 menus first, then each entry in table order. Each menu's aboutToShow reruns
// refreshCommands, so its entries reflect windows registered since the last refresh.
void Main::buildMenus() {
  QHash<QString, QMenu *> menus;
  for (const MenuDef &m : kMenus) {
    const QString name = QString::fromUtf8(m.name);
    QMenu *menu = menuBar()->addMenu(menuText(m.caption));
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    controls_.insert(name, menu->menuAction());
    controlOrder_ << name;
    menus.insert(name, menu);
    connect(menu, &QMenu::aboutToShow, this, &Main::refreshCommands);
  }
  // "Finestre" gets both refreshCommands and fillWindowList on opening.
  windowList_ = menus.value(QStringLiteral("Finestre"));
  connect(windowList_, &QMenu::aboutToShow, this, &Main::fillWindowList);

  for (const ItemDef &item : kItems) {
    const QString name = QString::fromUtf8(item.name);
    const QString top = QString::fromUtf8(item.menu);
    QMenu *menu = menus.value(top);
    // Separators are actions too, so they are stored in controls_ and can be hidden by name like
    // entries.
    QAction *a = item.act == Act::Separator ? menu->addSeparator() : menu->addAction(menuText(item.caption));
    a->setObjectName(name);
    // F1 triggers this same action, so it goes through runMenuItem and its enabled check.
    if (name == QLatin1String("Guida")) a->setShortcut(QKeySequence(Qt::Key_F1));
    if (item.act != Act::Separator)
      connect(a, &QAction::triggered, this, [this, name] { runMenuItem(name); });
    controls_.insert(name, a);
    controlOrder_ << name;
    topOf_.insert(name, top);
  }
}

// Top-level menus are found too, as their menu actions; nullptr for unknown names.
QAction *Main::menuItem(const QString &name) const { return controls_.value(name); }

QStringList Main::menuItemNames() const { return controlOrder_; }

// Menus are searched first, then entries; a separator gives "-" and an unknown name an empty
// string. This is the table caption, without the doubling of "&" that menuText applies.
QString Main::caption(const QString &name) const {
  for (const MenuDef &m : kMenus)
    if (name == QString::fromUtf8(m.name)) return QString::fromUtf8(m.caption);
  const ItemDef *item = findItem(name);
  return item ? QString::fromUtf8(item->caption) : QString();
}

// The control stays in controls_, only hidden. Example: hiding "mnPratiche" (or its menu
// "RootPratiche") makes isWindowAllowed refuse "Pratiche", and the refresh turns the toolbar
// button "Pratiche" off.
bool Main::hideMenuControl(const QString &name) {
  QAction *a = controls_.value(name);
  if (!a) return false;
  a->setVisible(false);
  refreshCommands();
  return true;
}

// A window that no entry opens, such as "Agenda" or "Allegati", is always allowed; only visibility
// counts, not whether the entry is enabled.
bool Main::isWindowAllowed(const QString &window) const {
  for (const ItemDef &item : kItems) {
    if (item.act == Act::Separator || item.act == Act::Never) continue;
    if (window != QString::fromUtf8(item.window)) continue;
    const QAction *entry = controls_.value(QString::fromUtf8(item.name));
    const QAction *top = controls_.value(QString::fromUtf8(item.menu));
    if ((entry && !entry->isVisible()) || (top && !top->isVisible())) return false;
  }
  return true;
}

// Menu entries are enabled by registration alone; toolbar window buttons also need the window
// allowed. Frame entries have no window and so stay on; Never entries stay off.
void Main::refreshCommands() {
  const WindowRegistry &reg = WindowRegistry::instance();
  for (const ItemDef &item : kItems) {
    if (item.act == Act::Separator) continue;
    QAction *a = controls_.value(QString::fromUtf8(item.name));
    const QString window = QString::fromUtf8(item.window);
    bool on = false;
    switch (item.act) {
      case Act::Show:
      case Act::Frame: on = window.isEmpty() || reg.isRegistered(window); break;
      case Act::Never:
      case Act::Separator: on = false; break;
    }
    // Every non-separator name in kItems was inserted by buildMenus, so the action is found.
    a->setEnabled(on);
  }
  for (const auto &tw : kToolbarWindows) {
    const QString window = QString::fromUtf8(tw[1]);
    toolbar_->setOn(QString::fromUtf8(tw[0]), reg.isRegistered(window) && isWindowAllowed(window));
  }
}

// Keys may differ from window names, e.g. key "InvioPosta" for window "invioPosta".
QStringList Main::preloadKeys() const {
  QStringList keys;
  for (const Preload &p : preload_) keys << p.key;
  return keys;
}

// loaded_ is set before anything else, so a second call, including one reached through setVisible,
// returns at once; with ForzaAccesso the step counts as done though nothing was preloaded.
void Main::Load() {
  if (loaded_) return;
  loaded_ = true;
  // A forced password change comes first: the password window shows the desktop and loads the
  // reminders after the change; the other windows load on first use.
  if (ForzaAccesso) return;
  WindowRegistry &reg = WindowRegistry::instance();
  if (!preloadAfterFirstPaint()) {
    // Immediate path: every preloaded window loads in list order, then the desktop shows and the
    // reminders run, all before Load() returns.
    for (const Preload &p : preload_) reg.load(p.window);
    reg.show(QStringLiteral("VirtualDesktop"));
    runReminders();
    return;
  }
  // The operator sees the desktop as soon as it is ready; the other windows (some read many
  // rows) are built while he looks at it.
  reg.show(QStringLiteral("VirtualDesktop"));
  for (const Preload &p : preload_)
    if (p.window != QLatin1String("VirtualDesktop")) pending_ << p.window;
  remindersPending_ = true;
  // event() watches this flag for the first paint.
  waitingForPaint_ = true;
  // Should no paint come (a frame shown minimized), the preload starts all the same.
  QTimer::singleShot(1000, this, [this] {
    if (waitingForPaint_) {
      waitingForPaint_ = false;
      preloadNext();
    }
  });
}

// The base class handles the event first; the chain is queued with a zero timer so loading begins
// after this paint completes rather than inside it.
bool Main::event(QEvent *e) {
  const bool done = QMainWindow::event(e);
  if (waitingForPaint_ && e->type() == QEvent::Paint) {
    waitingForPaint_ = false;
    QTimer::singleShot(0, this, &Main::preloadNext);
  }
  return done;
}

// Loads one window per call and queues itself again, so input and paints are handled between
// windows. Example: 14 pending windows take 14 calls; the 15th finds the queue empty and runs the
// reminders. After endRun or finishPreload cleared the queue and the flag, a call still queued
// does nothing.
void Main::preloadNext() {
  if (!pending_.isEmpty()) {
    // A window the operator opened meanwhile is already built and loaded: load() does nothing.
    WindowRegistry::instance().load(pending_.takeFirst());
    QTimer::singleShot(0, this, &Main::preloadNext);
    return;
  }
  if (remindersPending_) runReminders();
}

// Drains the queue synchronously; clearing waitingForPaint_ keeps a later paint or the fallback
// timer from starting the chain again.
void Main::finishPreload() {
  waitingForPaint_ = false;
  while (!pending_.isEmpty()) WindowRegistry::instance().load(pending_.takeFirst());
  if (remindersPending_) runReminders();
}

// The flag is cleared before the handler runs, so the reminders run once even when both the chain
// and finishPreload reach here.
void Main::runReminders() {
  remindersPending_ = false;
  if (caricaPromemoriaHandler()) caricaPromemoriaHandler()();
}

namespace {
// The per-user store the program's other settings live in.
const QString kOrganizzazione = QStringLiteral("Orvix srl");
const QString kApplicazione = QStringLiteral("Calvasto");
// The setting holds the saveGeometry() bytes as Base64 text.
const QString kGeometria = QStringLiteral("Finestra_Principale");
}  // namespace

// The flag is set first, so this runs once per frame even when the restore fails. An absent
// setting, or one restoreGeometry rejects, falls back to the primary screen's available area,
// maximised.
void Main::restoreWindowGeometry() {
  geometryRestored_ = true;
  const std::optional<QString> saved = Ui::settingsStore().read(kOrganizzazione, kApplicazione, kGeometria);
  if (saved && restoreGeometry(QByteArray::fromBase64(saved->toLatin1()))) return;
  // With no primary screen the size is left as it is, but the frame is still maximised.
  if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
}

// create() must succeed before write(); the value is Base64 in Latin-1, the form
// restoreWindowGeometry decodes.
void Main::saveWindowGeometry() const {
  Ui::SettingsStore &store = Ui::settingsStore();
  if (!store.create(kOrganizzazione, kApplicazione)) return;  // nothing to remember it in
  store.write(kOrganizzazione, kApplicazione, kGeometria,
                            QString::fromLatin1(saveGeometry().toBase64()));
}

// Geometry is restored and Load() runs before the base class shows the frame, so on the immediate
// path every preloaded window loads before the frame appears; hiding does neither.
void Main::setVisible(bool visible) {
  if (visible && !geometryRestored_) restoreWindowGeometry();
  if (visible) Load();
  QMainWindow::setVisible(visible);
}

// Returns for unknown names, menu names and disabled entries, so Never entries stop here; Frame
// entries are told apart by name.
void Main::runMenuItem(const QString &name) {
  const ItemDef *item = findItem(name);
  if (!item || !menuItem(name) || !menuItem(name)->isEnabled()) return;
  if (item->act == Act::Show) {
    openWindow(WindowOpener::menuEntry(name), QString::fromUtf8(item->window));
  } else if (name == QLatin1String("Esci")) {
    Esci();
  } else if (name == QLatin1String("Guida")) {
    API_WINDOW_INTERFACE::ApriGuida(Ui::programFile(Ui::ProgramFile::Manual, Ui::kManuale));
  }
}

// Rebuilt on each opening; hidden subwindows are skipped, the current one is checked, and titles
// get "&" doubled as menuText does.
void Main::fillWindowList() {
  windowList_->clear();
  QMdiSubWindow *current = mdi_->currentSubWindow();
  for (QMdiSubWindow *frame : mdi_->subWindowList()) {
    if (frame->isHidden()) continue;
    QAction *a =
        windowList_->addAction(QString(frame->windowTitle()).replace(QLatin1Char('&'), QLatin1String("&&")));
    a->setCheckable(true);
    a->setChecked(frame == current);
    // Guarded so choosing the entry after its subwindow was destroyed does nothing.
    QPointer<QMdiSubWindow> target(frame);
    connect(a, &QAction::triggered, this, [this, target] {
      if (target) mdi_->setActiveSubWindow(target);
    });
  }
}

// Window buttons go to openWindow; any other key acts on the active child window through slots
// called by name.
void Main::Toolbar1_ButtonClick(const QString &key) {
  const QString window = toolbarWindow(key);
  if (!window.isEmpty()) {
    openWindow(WindowOpener::toolbarButton(key), window);
    return;
  }
  // A guarded pointer, so the later steps see null if the window is destroyed during one of the
  // calls.
  QPointer<QWidget> active = WindowRegistry::instance().activeChild();
  if (key == QLatin1String("Nuovo") || key == QLatin1String("Modifica")) {
    WindowRegistry::setNormal(active);
    // ok is what the call returns; "Salva" and "Annulla" are switched on only when it is true.
    const bool ok = Ui::CallByName(active, key == QLatin1String("Nuovo") ? "NewRow" : "EditRow");
    if (ok && active) DAL::MarkUnchanged(active);  // the presets are no change of the user's
    toolbar_->setOn(QStringLiteral("Salva"), ok);
    toolbar_->setOn(QStringLiteral("Annulla"), ok);
    // The record shown before is gone: a new one has no attachments until it is saved.
    if (ok && key == QLatin1String("Nuovo")) AbilitaAllega(0, AllegaTipo());
  } else if (key == QLatin1String("Annulla")) {
    WindowRegistry::setNormal(active);
    cancelTypedIn(active);
    // The buttons change only when the window's cancel call returns true.
    if (Ui::CallByName(active, "CancelEditRow")) {
      toolbar_->setOn(QStringLiteral("Nuovo"), true);
      toolbar_->setOn(QStringLiteral("Salva"), false);
      toolbar_->setOn(QStringLiteral("Annulla"), false);
    }
  } else if (key == QLatin1String("Salva")) {
    WindowRegistry::setNormal(active);
    // Reset before this save, so a true value after the call marks this save as failed and keeps
    // the toolbar unchanged.
    ErrOnSave = false;
    // A date or time still being typed is read first, as leaving its box reads it; a refused one
    // is a refused save, before the window's own checks.
    if (!commitTypedIn(active))
      ErrOnSave = true;
    else if (Ui::CallByName(active, "SaveRow") && !ErrOnSave) {
      // A detail still taking typing after the save keeps "Salva" and "Annulla": the toolbar never
      // says browsing over what no "Salva" would write.
      const bool editing = active && DAL::IsEditing(active);
      toolbar_->setOn(QStringLiteral("Nuovo"), !editing);
      toolbar_->setOn(QStringLiteral("Salva"), editing);
      toolbar_->setOn(QStringLiteral("Annulla"), editing);
    }
    // Called whatever the outcome, also after a refused save.
    Ui::CallByName(active, "RestoreButton");
  }
  // "Cerca" does nothing.
}

// The result of endRun is not used here: a refusal or a "No" leaves the program running with no
// further message.
void Main::Esci() {
  if (Cronometro_Attivo) {
    Ui::MsgBox(QStringLiteral("L'applicazione non può essere chiusa perchè è stato rilevato un cronometro "
                              "\"Attivo\",cambiare lo stato del cronometro e riprovare"),
               Ui::Buttons::Ok, QStringLiteral("Cronometro \"Attivo\""), Ui::Icon::Critical);
    return;
  }
  // As the close box: a window holding what is being typed asks first.
  endRun();
}

// The close is accepted only when endRun ended the run.
void Main::closeEvent(QCloseEvent *event) {
  if (endRun())
    event->accept();
  else
    event->ignore();
}

// forms[i] matches names[i], as one entry, null for a non-Form window, is appended per name; null
// entries are unloaded through the registry in the last pass.
bool Main::endRun() {
  // Every loaded child window closes first. Each is asked before any closes: a window that refuses
  // (a running stopwatch) does so before any question, and a "No" keeps every window as it was,
  // the program going on.
  WindowRegistry &reg = WindowRegistry::instance();
  const QStringList names = reg.loadedNames(WindowRegistry::Kind::Child);
  QList<QPointer<Ui::Form>> forms;
  for (const QString &name : names) forms << qobject_cast<Ui::Form *>(reg.existing(name));
  for (const QPointer<Ui::Form> &form : forms)
    if (form && !form->mayClose()) return false;
  for (const QPointer<Ui::Form> &form : forms)
    if (form && !form->confirmClose()) return false;
  for (int i = 0; i < names.size(); ++i) {
    // A window that fails to close stops the loop; windows closed before it stay closed.
    const bool closed = forms[i] ? forms[i]->closeConfirmed() : reg.unload(names[i]);
    if (!closed) return false;
  }
  // Saved only after every child window closed, before the connection closes and the program ends.
  saveWindowGeometry();
  preload_.clear();
  pending_.clear();
  // Cleared so a still-queued preloadNext or fallback timer finds nothing to do.
  remindersPending_ = waitingForPaint_ = false;
  DAL::ChiudiConnessione();
  Startup::EndProgram(0);
  return true;
}
