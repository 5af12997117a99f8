#include "forfait.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <utility>

#include "binders/binders.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"

namespace {

const QString kSoloClienti = QStringLiteral(" WHERE TIPO_ANAGRAFICA='Cliente'");
constexpr int kColId = 0, kColNome = 1, kColForfait = 2;
constexpr int kNomeWidth = 307;    // 4600 twips
constexpr int kForfaitWidth = 73;  // 1100 twips

// A fee as the grid shows it and offers it for editing: decimal comma, no grouping.
QString feeText(const QVariant &fee) {
  if (fee.isNull() || !fee.isValid()) return {};
  QLocale italian(QLocale::Italian, QLocale::Italy);
  italian.setNumberOptions(QLocale::OmitGroupSeparator);
  return italian.toString(fee.toDouble(), 'f', QLocale::FloatingPointShortest);
}

// The fee typed in a cell, read as every number box reads it; an emptied cell is no fee, 0.
std::optional<double> leggiForfait(const QString &text) {
  if (text.trimmed().isEmpty()) return 0.0;
  double value = 0;
  if (!DAL::parseNumber(text, value)) return std::nullopt;
  return value;
}

}  // namespace

// The grid's rows: id, company name and fee of each client. The cell's own write is always
// refused: the window writes the fee itself and reads the rows again.
class ForfaitModel : public QAbstractTableModel {
 public:
  struct Row {
    qint32 id = 0;
    QString nome;
    QVariant forfait;
    std::optional<QString> digitato;  // shown while a write of it failed
  };
  std::function<void(int row, const QString &text)> onEdit;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows_.size(); }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const Row &r = rows_[index.row()];
    switch (index.column()) {
      case kColId: return r.id;
      case kColNome: return r.nome;
      case kColForfait: return r.digitato ? *r.digitato : feeText(r.forfait);
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
      case kColId: return QStringLiteral("ID");
      case kColNome: return QStringLiteral("Ragione Soc");
      case kColForfait: return QStringLiteral("Forfait");
      default: return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == kColForfait) f |= Qt::ItemIsEditable;
    return f;
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (role != Qt::EditRole || index.column() != kColForfait || index.row() >= rows_.size()) return false;
    const Row &r = rows_[index.row()];
    const QString text = value.toString();
    // Leaving a cell unchanged writes nothing.
    if (!r.digitato && text == feeText(r.forfait)) return false;
    if (onEdit) onEdit(index.row(), text);
    return false;
  }

  // The rows read again; the same clients in the same order keep the view's place and cursor.
  void load(QVector<Row> rows) {
    bool same = rows.size() == rows_.size();
    for (int i = 0; same && i < rows.size(); ++i) same = rows[i].id == rows_[i].id;
    if (!same) {
      beginResetModel();
      rows_ = std::move(rows);
      endResetModel();
      return;
    }
    rows_ = std::move(rows);
    if (!rows_.isEmpty()) emit dataChanged(index(0, 0), index(rows_.size() - 1, columnCount() - 1));
  }

  void keepTyped(int row, const QString &text) {
    rows_[row].digitato = text;
    emit dataChanged(index(row, kColForfait), index(row, kColForfait));
  }

  qint32 idAt(int row) const { return rows_.value(row).id; }
  QVariant forfaitAt(int row) const { return rows_.value(row).forfait; }  // as read, not as typed
  int rowOf(qint32 id) const {
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_[i].id == id) return i;
    return -1;
  }

 private:
  QVector<Row> rows_;
};

Forfait::Forfait() {
  setObjectName(QStringLiteral("Forfait"));
  setWindowTitle(QStringLiteral("Inserimento Forfait Clienti"));

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Ricerca Clienti")});
  Forms::Grid(SearchBox, 2)
      .add({
          {Ragione_Soc, "Ragione_Soc", "Ragione Sociale:"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  connect(Ragione_Soc, &QLineEdit::returnPressed, this, &Forfait::Cerca);
  connect(Search, &QPushButton::clicked, this, &Forfait::Cerca);

  Forms::make(this, {Label1, "Label1", Forms::Caption("Valorizzare il campo Forfait:")});
  Forms::make(this, {lblDataGrid1, "lblDataGrid1", Forms::Caption("Digitare il campo Forfait")});
  Forms::make(this, {DataGrid1, "DataGrid1"});
  model_ = new ForfaitModel(this);
  model_->onEdit = [this](int row, const QString &text) { scrivi(row, text); };
  DataGrid1->setModel(model_);
  DataGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DataGrid1->verticalHeader()->setDefaultSectionSize(DataGrid1->fontMetrics().height() + 8);
  DataGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  connect(DataGrid1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) { cellaChiusa(hint); });
  // Only the fee is typed: a click anywhere on a client's row puts the cursor on its fee, so what
  // is typed next goes there.
  connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid() && current.column() != kColForfait)
              DataGrid1->setCurrentIndex(model_->index(current.row(), kColForfait));
          });
  applyLayout();

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(SearchBox);
  layout->addWidget(Label1);
  layout->addWidget(lblDataGrid1);
  layout->addWidget(DataGrid1, 1);
}

Forfait::~Forfait() = default;

void Forfait::loadStep() {
  where_ = kSoloClienti;
  apri();
}

// The window sets no toolbar state of its own: "Salva" is the only record button it answers.
void Forfait::activateStep() {}

void Forfait::applyLayout() {
  DataGrid1->setColumnHidden(kColId, true);
  DataGrid1->setColumnWidth(kColNome, kNomeWidth);
  DataGrid1->setColumnWidth(kColForfait, kForfaitWidth);
}

void Forfait::apri() {
  QVector<ForfaitModel::Row> rows;
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Ragione_Sociale as [Ragione Soc],Forfait")),
                      DAL::sqlSelect, QStringLiteral("CLIENTI")) +
        where_);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
      rows.append({static_cast<qint32>(rs.Fields(kColId).toLongLong()),
                   DAL::NullToStr(rs.Fields(kColNome), DAL::vbString), rs.Fields(kColForfait), std::nullopt});
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return;
  }
  model_->load(std::move(rows));
  applyLayout();
}

void Forfait::Cerca() {
  where_ = kSoloClienti;
  if (!Ragione_Soc->text().isEmpty())
    where_ += QStringLiteral(" AND RAGIONE_SOCIALE LIKE '%") + DAL::SqlEscape(Ragione_Soc->text()) +
              QStringLiteral("%'");
  apri();
}

void Forfait::scrivi(int row, const QString &text) {
  // The box below takes the focus from the cell's editor, which would hand the same text in
  // again: one write at a time.
  if (scrivendo_) return;
  scrivendo_ = true;
  scritto_ = 0;
  const qint32 id = model_->idAt(row);
  const auto fee = leggiForfait(text);
  if (!fee) {
    Ui::MsgBox(QStringLiteral("Forfait deve contenere valori numerici"), Ui::Buttons::Ok,
               Ui::applicationTitle(), Ui::Icon::None);
    model_->keepTyped(row, text);
    // The box has closed the cell's editor: it opens again on what was typed, to be corrected.
    QMetaObject::invokeMethod(this, [this, id] { correggi(id); }, Qt::QueuedConnection);
  } else {
    // Kept to be corrected when refused (its box shown); the rows read again when written.
    model_->keepTyped(row, text);
    if (scriviSeComeMostrato(row, *fee)) {
      apri();
      scritto_ = id;  // Enter goes on to the next client
    }
  }
  scrivendo_ = false;
}

bool Forfait::scriviSeComeMostrato(int row, double fee) {
  const qint32 id = model_->idAt(row);
  const QVariant mostrato = model_->forfaitAt(row);
  bool cambiato = false, scritto = false;
  try {
    DAL::Transaction transaction;
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT FORFAIT FROM CLIENTI WHERE CLIENTI_ID=") + QString::number(id));
    // Another desk's fee for the client is never overwritten unseen.
    cambiato = !rs.Eof() && !DAL::SameStoredValue(rs.Fields(0), mostrato);
    if (!cambiato && DAL::ExecuteOnRecord(QStringLiteral("Update CLIENTI SET FORFAIT=") +
                                          QString::number(fee, 'g', 15) + QStringLiteral(" WHERE CLIENTI_ID=") +
                                          QString::number(id))) {
      transaction.commit();
      scritto = true;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  if (cambiato) {
    const QPointer<Forfait> self(this);
    DAL::ShowRecordChanged({QStringLiteral("Forfait")}, [self] {
      if (self) self->apri();
    });
  }
  return scritto;
}

void Forfait::correggi(qint32 id) {
  const int row = model_->rowOf(id);
  if (row < 0) return;
  if (QMdiSubWindow *frame = subWindow(); frame && frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
  // A cell being typed in already keeps the keyboard.
  if (QWidget *focus = QApplication::focusWidget(); focus && DataGrid1->viewport()->isAncestorOf(focus)) return;
  const QModelIndex cell = model_->index(row, kColForfait);
  DataGrid1->setFocus();
  DataGrid1->setCurrentIndex(cell);
  DataGrid1->edit(cell);
}

void Forfait::cellaChiusa(QAbstractItemDelegate::EndEditHint hint) {
  const qint32 id = std::exchange(scritto_, 0);
  if (hint == QAbstractItemDelegate::RevertModelCache) {  // Esc: the fee as it is stored
    apri();
    return;
  }
  // Only Enter moves on: a click has put the cursor where the user wants it.
  if (hint != QAbstractItemDelegate::SubmitModelCache || id == 0) return;
  const int row = model_->rowOf(id);
  if (row >= 0) scendi(row);
}

void Forfait::scendi(int row) {
  // The rows in view, the last one even when partly shown; the cursor stays on the last one.
  const int top = DataGrid1->rowAt(0);
  if (top < 0 || row < top) return;
  const int height = DataGrid1->viewport()->height();
  int visibili = 0;
  for (int r = top; r < model_->rowCount() && DataGrid1->rowViewportPosition(r) < height; ++r) ++visibili;
  if (row - top < visibili - 1) DataGrid1->setCurrentIndex(model_->index(row + 1, kColForfait));
}
