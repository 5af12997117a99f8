#include "registryeditor.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

// The first control of a container Tab stops on, in the order the controls were made (the
// column order of the detail); nullptr when none is shown and enabled.
QWidget *firstTabStop(const QWidget *container) {
  for (QObject *o : container->children()) {
    auto *w = qobject_cast<QWidget *>(o);
    if (!w || w->isWindow() || w->isHidden() || !w->isEnabled()) continue;
    if (w->focusPolicy() & Qt::TabFocus) return w;
    if (QWidget *inner = firstTabStop(w)) return inner;
  }
  return nullptr;
}

}  // namespace

RegistryEditor::RegistryEditor(const QString &windowName, const QString &caption, const QString &table,
                               const QString &keyColumn, const QString &containerName)
    : table_(table), key_(keyColumn) {
  setObjectName(windowName);
  setWindowTitle(caption);

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  MainContainer = new QGroupBox(QStringLiteral("Dettaglio/Modifica"), this);
  MainContainer->setObjectName(containerName);
  Dettaglio = new QWidget(MainContainer);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  // The grid the window's detail() fills, flush with the frame.
  auto *grid = new QGridLayout(Dettaglio);
  grid->setContentsMargins(0, 0, 0, 0);

  auto *frame = new QVBoxLayout(MainContainer);
  frame->addWidget(Dettaglio);
  frame->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(CList1, 1);
  layout->addWidget(MainContainer);
}

void RegistryEditor::loadStep() {
  id_ = 0;
  Dettaglio->hide();
  try {
    CList1->setQuery(listQuery());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void RegistryEditor::recordShownAgainStep() {
  if (!DAL::IsEditing(this)) return;
  prepareEditing(false);
  DAL::MarkUnchanged(this);  // the presets are no change of the user's
}

QString RegistryEditor::rowQuery(qint32 id) const {
  return QStringLiteral("SELECT * FROM ") + table_ + QStringLiteral(" WHERE ") + key_ + QLatin1Char('=') +
         QString::number(id);
}

bool RegistryEditor::showRow(const QString &sql) {
  try {
    DAL::ReadRecord(this, sql);
    return true;
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
}

bool RegistryEditor::isEmpty(const QLineEdit *box) { return box->text().isEmpty(); }

bool RegistryEditor::refuse(const QString &text, const QString &title, QWidget *focus) {
  Ui::MsgBox(text, Ui::Buttons::Ok, title, Ui::Icon::Critical);
  if (focus) focus->setFocus();
  Main::ErrOnSave = true;
  return false;
}

void RegistryEditor::showFieldError(const DAL::FieldError &error) { DAL::ShowFieldError(error); }

std::optional<DAL::FieldSet> RegistryEditor::collectFields() {
  try {
    return DAL::FormToDictionary(this);
  } catch (const DAL::FieldError &e) {
    showFieldError(e);
    Main::ErrOnSave = true;
    return std::nullopt;
  }
}

void RegistryEditor::setTable(const QString &table, const QString &keyColumn) {
  table_ = table;
  key_ = keyColumn;
}

bool RegistryEditor::writeRow(const DAL::FieldSet &fields) {
  const bool ownTable = !rowTable_.isEmpty();
  const QString table = ownTable ? rowTable_ : table_;
  const QString key = ownTable ? rowKey_ : key_;
  const auto id = DAL::WriteRecord(fields, loadedRecord(table, key));
  if (!id) return false;  // the detail stays as typed
  id_ = *id;
  rowTable_ = table;
  rowKey_ = key;
  return true;
}

DAL::LoadedRecord RegistryEditor::loadedRecord(const QString &table, const QString &keyColumn) {
  const QPointer<RegistryEditor> self(this);
  return {this, table, keyColumn, id_, [self] {
            if (self) self->rereadRow();
          }};
}

void RegistryEditor::rereadRow() {
  if (id_ == 0) return;
  // As "Modifica" opens it, with the window's own steps, while its list still highlights it.
  if (CList1->RecordID() == id_ && (rowTable_.isEmpty() || rowTable_ == table_)) {
    if (EditRow()) DAL::MarkUnchanged(this);
    return;
  }
  const QString table = rowTable_.isEmpty() ? table_ : rowTable_;
  const QString key = rowKey_.isEmpty() ? key_ : rowKey_;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  if (!showRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + key + QLatin1Char('=') +
               QString::number(id_)))
    return;
  editingToolbar();
  prepareEditing(false);
  DAL::MarkUnchanged(this);
}

void RegistryEditor::refreshList() {
  try {
    CList1->Refresh();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void RegistryEditor::hideDetail() {
  // Hiding the control that has the focus hands it to the next one in the chain, which may sit
  // in another window of the frame: that window would then come to the front over this one.
  if (QWidget *focus = QApplication::focusWidget(); focus && Dettaglio->isAncestorOf(focus))
    CList1->setFocus();
  Dettaglio->hide();
  CList1->clearHighlight();
}

void RegistryEditor::hideDetailOnLoad() {
  connect(CList1, &CList::AfterRefresh, this, [this] {
    if (!DAL::IsEditing(this)) hideDetail();
  });
}

void RegistryEditor::finishSave() {
  hideDetail();
  refreshList();
  // The saved row is highlighted and shown, so "Modifica" opens it again; a list since switched to
  // another table does not hold it, and one whose search leaves it out shows none.
  const bool listed = id_ != 0 && (rowTable_.isEmpty() || rowTable_ == table_);
  if (listed) CList1->setRecordID(id_);
}

void RegistryEditor::editingToolbar() { SetToolbarButtons(true, true, false, false, true); }

void RegistryEditor::CancelEditRow() { hideDetail(); }

void RegistryEditor::Detail() {
  id_ = CList1->RecordID();
  if (id_ == 0) {  // no row highlighted: no record shown
    DAL::SetFormEditMode(this, 0);
    hideDetail();
    return;
  }
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  rowTable_ = table_;
  rowKey_ = key_;
  showRow(rowQuery(id_));
}

void RegistryEditor::NewRow() {
  id_ = 0;
  // A new record goes to the table shown when it was begun, whatever the list shows at its save.
  rowTable_ = table_;
  rowKey_ = key_;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  prepareEditing(true);
  if (QWidget *first = focusField_ ? focusField_ : firstTabStop(Dettaglio)) first->setFocus();
}

bool RegistryEditor::EditRow() {
  const qint32 id = CList1->RecordID();
  if (id == 0) return false;  // the placeholder row, or none selected
  id_ = id;
  rowTable_ = table_;
  rowKey_ = key_;
  Dettaglio->show();
  DAL::SetFormEditMode(this, 1);
  if (!showRow(rowQuery(id_))) {
    DAL::SetFormEditMode(this, 0);
    return false;
  }
  editingToolbar();  // showing the row put the toolbar in browse state
  prepareEditing(false);
  if (focusField_) {
    focusField_->setFocus();
    focusField_->selectAll();
  }
  return true;
}

void RegistryEditor::SaveRow() {
  if (!checkRequired()) return;
  auto fields = collectFields();
  if (!fields) return;
  completeFields(*fields);
  if (!writeRow(*fields)) return;
  afterSave();
  finishSave();
}
