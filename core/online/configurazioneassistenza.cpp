/*
 * Builds and drives the dialog that shows and edits the remote-assistance settings kept under
 * kChiaveAssistenza through FunzRegistry. The constructor lays out the address, up to kOperatori
 * operator names with one radio button each for the default, and the read-only total of
 * interventions, then calls carica. carica fills the boxes and keeps in the *Letto_ members
 * whatever could be read. User edits only raise the *Modificato_ flags, and azzera only raises the
 * reset flag. salva then writes a value back only when it was read or changed, and closes the
 * dialog.
 */
#include "configurazioneassistenza.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTime>
#include <algorithm>

#include "forms/formbuilder.h"
#include "online/funzregistry.h"

namespace {

using FunzRegistry::kChiaveAssistenza;

// Both helpers go through the assistance path. leggi returns kErroreChiave when the store or the
// value cannot be read, and scrivi ignores the result of the write.
QString leggi(const QString &name) { return FunzRegistry::GetRegistryValue(kChiaveAssistenza, name); }
void scrivi(const QString &name, const QString &value) {
  FunzRegistry::SetRegistryValue(kChiaveAssistenza, name, value);
}

// The stored name of operator i: 0 gives OPE0, 5 gives OPE5.
QString nomeOperatore(int i) { return QStringLiteral("OPE%1").arg(i); }

// Widens a box that cannot be typed in to show its whole text (the reader's error text too).
void mostraIntero(QLineEdit *box) {
  // As the box measures itself: its text, its inner margin of 2 on each side, the text margins.
  const QMargins tm = box->textMargins();
  const QFontMetrics fm = box->fontMetrics();
  QStyleOptionFrame opt;
  opt.initFrom(box);
  // Takes the frame width as the style reports it, or 0 for a frameless box, so sizeFromContents
  // adds the same border the box would add for itself.
  opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
  const QSize text(fm.horizontalAdvance(box->text()) + 2 * 2 + 1 + tm.left() + tm.right(),
                   fm.height() + tm.top() + tm.bottom());
  const int width = box->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, box).width();
  // Taking the larger of the two never makes the box narrower than its default hint, so a short
  // address keeps the usual width.
  box->setMinimumWidth(std::max(width, box->sizeHint().width()));
}

}  // namespace

ConfigurazioneAssistenza::ConfigurazioneAssistenza(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Configurazione"));
  setWindowTitle(QStringLiteral("Configurazione Assistenza Remota"));
  using Forms::Caption;
  using Forms::Label;

  // The second pair of each row holds an operator's option, or the reset of the total.
  Forms::Grid grid(this, 2);
  // Forms::Grid fills each pointer passed to it, so these are usable right after their addRow or
  // add.
  QLabel *attenzione, *avviso, *labelDefault;
  grid.addRow({attenzione, "Label9", Caption("ATTENZIONE")});
  QFont bold = attenzione->font();
  bold.setBold(true);
  attenzione->setFont(bold);
  grid.addRow({avviso, "Label2",
               Caption("Le impostazioni in questa maschera devono essere modificate solo "
                       "sotto esplicita indicazione del fornitore del servizio di assistenza.")});
  avviso->setWordWrap(true);
  grid.add({{ip_, "IP_Centro_Ass", Label("IP Centro Assistenza", "LabelIP")}, Forms::br, Forms::skip})
      .add({labelDefault, "LabelDefault", Caption("Default")}, Qt::AlignCenter);  // over the options
  // Read-only: the address is only shown (it may also show the reader's error text in full).
  ip_->setReadOnly(true);

  options_ = new QButtonGroup(this);
  for (int i = 0; i < kOperatori; ++i) {
    grid.add({op_[i], QStringLiteral("OP%1").arg(i),
              Label(QStringLiteral("Operatore %1").arg(i), QStringLiteral("LabelOP%1").arg(i))});
    grid.add({option_[i], QStringLiteral("Option1_%1").arg(i)}, Qt::AlignCenter);
    labelOp_[i] = Forms::labelOf(op_[i]);
    op_[i]->setMaxLength(40);  // limits typing; a longer stored name is saved back whole unless edited
    option_[i]->setProperty("index", i);
    options_->addButton(option_[i], i);
    // textEdited fires only when the user types, not on setText, so the values carica puts in do
    // not count as changes.
    connect(op_[i], &QLineEdit::textEdited, this, [this, i] { opModificato_[i] = true; });
    if (i > 0) {
      // Operators after the first stay hidden until carica finds a readable name for them.
      labelOp_[i]->hide();
      op_[i]->hide();
      option_[i]->hide();
    }
  }
  // idClicked comes only from a click, so the setChecked call in carica does not mark the default
  // as changed.
  connect(options_, &QButtonGroup::idClicked, this, [this] { defaultModificato_ = true; });

  QPushButton *reset, *save, *cancel;
  grid.add({{tempo_, "TextTempoAss", Label("Totale Interventi:", "LabelTempo")},
            {reset, "CmdResetTime", Caption("Azzera")}});
  tempo_->setReadOnly(true);
  reset->setAutoDefault(false);
  grid.addRow(Forms::buttonRow(
      this, {{save, "Cmd_salva", Caption("Salva")}, {cancel, "Cmd_annulla", Caption("Annulla")}}));
  save->setDefault(true);
  cancel->setAutoDefault(false);

  connect(reset, &QPushButton::clicked, this, &ConfigurazioneAssistenza::azzera);
  connect(save, &QPushButton::clicked, this, &ConfigurazioneAssistenza::salva);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);

  // Loaded last, once every box exists.
  carica();
}

QString ConfigurazioneAssistenza::formatoTempo(qint64 secondi) {
  // The double modulo keeps the remainder in 0..86399 for negative counts too: 90061 gives 3661,
  // shown as 01:01:01, and -1 gives 86399, shown as 23:59:59.
  const qint64 delGiorno = ((secondi % 86400) + 86400) % 86400;
  return QTime(0, 0).addSecs(static_cast<int>(delGiorno)).toString(QStringLiteral("hh:mm:ss"));
}

std::optional<qint64> ConfigurazioneAssistenza::leggiTempo(const QString &testo) {
  const QString t = testo.trimmed();
  bool ok = false;
  const qint64 secondi = t.toLongLong(&ok);
  // A whole number is taken only when it is not negative: " 3725 " gives 3725, while "-5" gives
  // nothing and no hh:mm:ss reading is tried for it.
  if (ok) return secondi >= 0 ? std::optional<qint64>(secondi) : std::nullopt;
  // Totals saved as shown (hh:mm:ss) by earlier versions.
  static const QRegularExpression hms(QStringLiteral("^(\\d+):([0-5]\\d):([0-5]\\d)$"));
  const auto m = hms.match(t);
  if (!m.hasMatch()) return std::nullopt;
  // Hours may have any number of digits, but minutes and seconds need exactly two digits below 60:
  // "1:02:05" gives 3600 + 120 + 5 = 3725, while "1:2:3" gives nothing.
  return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
}

void ConfigurazioneAssistenza::carica() {
  const QString ip = leggi(QStringLiteral("IPCentroAss"));
  ip_->setText(ip);
  mostraIntero(ip_);
  // The error text is shown in the box but not kept, so salva does not write it back.
  if (ip != FunzRegistry::kErroreChiave) ipLetto_ = ip;

  const QString op0 = leggi(nomeOperatore(0)).trimmed();
  if (!op0.isEmpty()) op_[0]->setText(op0);
  // Only the exact error text marks the first operator as unreadable. An empty value is still kept
  // as read, and its box stays empty.
  if (op0 != FunzRegistry::kErroreChiave) opLetto_[0] = op0;
  for (int i = 1; i < kOperatori; ++i) {
    const QString value = leggi(nomeOperatore(i)).trimmed();
    // An operator from 1 up whose value contains the word errore, in any letter case, stays hidden
    // and unread.
    if (value.contains(QLatin1String("errore"), Qt::CaseInsensitive)) continue;
    opLetto_[i] = value;
    op_[i]->setText(value);
    op_[i]->show();
    labelOp_[i]->show();
    option_[i]->show();
  }

  const QString def = leggi(QStringLiteral("OPEDefault"));
  if (def != FunzRegistry::kErroreChiave) defaultLetto_ = def;
  static const QRegularExpression leading(QStringLiteral("^\\s*(\\d+)"));
  const auto m = leading.match(def);
  // The default is the number at the start of the stored value: "3" selects operator 3, while a
  // value with no leading number, or one of 6 or more, selects operator 0.
  int index = m.hasMatch() ? m.captured(1).toInt() : 0;
  if (index >= kOperatori) index = 0;
  option_[index]->setChecked(true);

  const QString tempo = leggi(QStringLiteral("TempoTotAss"));
  // An unreadable or malformed total leaves tempoLetto_ empty, and the box then shows 00:00:00.
  if (!tempo.contains(QLatin1String("errore"), Qt::CaseInsensitive)) tempoLetto_ = leggiTempo(tempo);
  tempo_->setText(tempoLetto_ ? formatoTempo(*tempoLetto_) : QStringLiteral("00:00:00"));
}

void ConfigurazioneAssistenza::azzera() {
  // Only the box and the flag change here. The store is written by salva, so closing without
  // saving keeps the old total.
  tempo_->setText(QStringLiteral("0"));
  tempoAzzerato_ = true;
}

void ConfigurazioneAssistenza::salva() {
  // The address box is read-only, so only the value that was read is written back.
  if (ipLetto_) scrivi(QStringLiteral("IPCentroAss"), *ipLetto_);
  for (int i = 0; i < kOperatori; ++i) {
    if (opModificato_[i])
      scrivi(nomeOperatore(i), op_[i]->text());
    else if (opLetto_[i])
      scrivi(nomeOperatore(i), *opLetto_[i]);
  }
  // Seconds, the form the load reads back.
  if (tempoAzzerato_)
    scrivi(QStringLiteral("TempoTotAss"), QStringLiteral("0"));
  else if (tempoLetto_)
    scrivi(QStringLiteral("TempoTotAss"), QString::number(*tempoLetto_));
  // checkedId is the operator index, because each button was added to the group with its own index
  // as its id.
  if (defaultModificato_ || defaultLetto_)
    scrivi(QStringLiteral("OPEDefault"), QString::number(options_->checkedId()));
  close();
}
