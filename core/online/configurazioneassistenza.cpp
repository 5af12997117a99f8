#include "configurazioneassistenza.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTime>

#include "online/funzregistry.h"

namespace {

using FunzRegistry::kChiaveAssistenza;

QString leggi(const QString &name) { return FunzRegistry::GetRegistryValue(kChiaveAssistenza, name); }
void scrivi(const QString &name, const QString &value) {
  FunzRegistry::SetRegistryValue(kChiaveAssistenza, name, value);
}

QString nomeOperatore(int i) { return QStringLiteral("OPE%1").arg(i); }

}  // namespace

ConfigurazioneAssistenza::ConfigurazioneAssistenza(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Configurazione"));
  setWindowTitle(QStringLiteral("Configurazione Assistenza Remota"));

  auto *grid = new QGridLayout(this);
  int row = 0;
  auto *attenzione = new QLabel(QStringLiteral("ATTENZIONE"), this);
  attenzione->setObjectName(QStringLiteral("Label9"));
  QFont bold = attenzione->font();
  bold.setBold(true);
  attenzione->setFont(bold);
  grid->addWidget(attenzione, row++, 0, 1, 3);
  auto *avviso =
      new QLabel(QStringLiteral("Le impostazioni in questa maschera devono essere modificate solo "
                                "sotto esplicita indicazione del fornitore del servizio di assistenza."),
                 this);
  avviso->setObjectName(QStringLiteral("Label2"));
  avviso->setWordWrap(true);
  grid->addWidget(avviso, row++, 0, 1, 3);

  auto *labelIp = new QLabel(QStringLiteral("IP Centro Assistenza"), this);
  labelIp->setObjectName(QStringLiteral("LabelIP"));
  grid->addWidget(labelIp, row, 0);
  // Read-only: the address is only shown (it may also show the reader's error text in full).
  ip_ = new QLineEdit(this);
  ip_->setObjectName(QStringLiteral("IP_Centro_Ass"));
  ip_->setReadOnly(true);
  grid->addWidget(ip_, row++, 1);

  auto *labelDefault = new QLabel(QStringLiteral("Default"), this);
  labelDefault->setObjectName(QStringLiteral("LabelDefault"));
  grid->addWidget(labelDefault, row++, 2, Qt::AlignCenter);

  options_ = new QButtonGroup(this);
  for (int i = 0; i < kOperatori; ++i) {
    labelOp_[i] = new QLabel(QStringLiteral("Operatore %1").arg(i), this);
    labelOp_[i]->setObjectName(QStringLiteral("LabelOP%1").arg(i));
    op_[i] = new QLineEdit(this);
    op_[i]->setObjectName(QStringLiteral("OP%1").arg(i));
    op_[i]->setMaxLength(40);  // limits typing; a longer stored name is saved back whole unless edited
    option_[i] = new QRadioButton(this);
    option_[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    option_[i]->setProperty("index", i);
    options_->addButton(option_[i], i);
    grid->addWidget(labelOp_[i], row, 0);
    grid->addWidget(op_[i], row, 1);
    grid->addWidget(option_[i], row++, 2, Qt::AlignCenter);
    connect(op_[i], &QLineEdit::textEdited, this, [this, i] { opModificato_[i] = true; });
    if (i > 0) {
      labelOp_[i]->hide();
      op_[i]->hide();
      option_[i]->hide();
    }
  }
  connect(options_, &QButtonGroup::idClicked, this, [this] { defaultModificato_ = true; });

  auto *labelTempo = new QLabel(QStringLiteral("Totale Interventi:"), this);
  labelTempo->setObjectName(QStringLiteral("LabelTempo"));
  grid->addWidget(labelTempo, row, 0);
  tempo_ = new QLineEdit(this);
  tempo_->setObjectName(QStringLiteral("TextTempoAss"));
  tempo_->setReadOnly(true);
  grid->addWidget(tempo_, row, 1);
  auto *reset = new QPushButton(QStringLiteral("Azzera"), this);
  reset->setObjectName(QStringLiteral("CmdResetTime"));
  reset->setAutoDefault(false);
  grid->addWidget(reset, row++, 2);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  auto *save = new QPushButton(QStringLiteral("Salva"), this);
  save->setObjectName(QStringLiteral("Cmd_salva"));
  save->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("Annulla"), this);
  cancel->setObjectName(QStringLiteral("Cmd_annulla"));
  cancel->setAutoDefault(false);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, row, 0, 1, 3);

  connect(reset, &QPushButton::clicked, this, &ConfigurazioneAssistenza::azzera);
  connect(save, &QPushButton::clicked, this, &ConfigurazioneAssistenza::salva);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);

  carica();
}

QString ConfigurazioneAssistenza::formatoTempo(qint64 secondi) {
  const qint64 delGiorno = ((secondi % 86400) + 86400) % 86400;
  return QTime(0, 0).addSecs(static_cast<int>(delGiorno)).toString(QStringLiteral("hh:mm:ss"));
}

std::optional<qint64> ConfigurazioneAssistenza::leggiTempo(const QString &testo) {
  const QString t = testo.trimmed();
  bool ok = false;
  const qint64 secondi = t.toLongLong(&ok);
  if (ok) return secondi >= 0 ? std::optional<qint64>(secondi) : std::nullopt;
  // Totals saved as shown (hh:mm:ss) by earlier versions.
  static const QRegularExpression hms(QStringLiteral("^(\\d+):([0-5]\\d):([0-5]\\d)$"));
  const auto m = hms.match(t);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
}

void ConfigurazioneAssistenza::carica() {
  const QString ip = leggi(QStringLiteral("IPCentroAss"));
  ip_->setText(ip);
  if (ip != FunzRegistry::kErroreChiave) ipLetto_ = ip;

  const QString op0 = leggi(nomeOperatore(0)).trimmed();
  if (!op0.isEmpty()) op_[0]->setText(op0);
  if (op0 != FunzRegistry::kErroreChiave) opLetto_[0] = op0;
  for (int i = 1; i < kOperatori; ++i) {
    const QString value = leggi(nomeOperatore(i)).trimmed();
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
  int index = m.hasMatch() ? m.captured(1).toInt() : 0;
  if (index >= kOperatori) index = 0;
  option_[index]->setChecked(true);

  const QString tempo = leggi(QStringLiteral("TempoTotAss"));
  if (!tempo.contains(QLatin1String("errore"), Qt::CaseInsensitive)) tempoLetto_ = leggiTempo(tempo);
  tempo_->setText(tempoLetto_ ? formatoTempo(*tempoLetto_) : QStringLiteral("00:00:00"));
}

void ConfigurazioneAssistenza::azzera() {
  tempo_->setText(QStringLiteral("0"));
  tempoAzzerato_ = true;
}

void ConfigurazioneAssistenza::salva() {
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
  if (defaultModificato_ || defaultLetto_)
    scrivi(QStringLiteral("OPEDefault"), QString::number(options_->checkedId()));
  close();
}
