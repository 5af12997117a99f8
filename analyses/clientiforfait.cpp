/*
 * Shows the clients with their flat fee and lets the user type a new fee onto a row from the
 * keyboard. The list forwards the characters of a fee to carattere, which grows the Forfait box
 * and remembers the row where typing began. Return, Up and Down go to tasto, which uses
 * Lista_SelChange to put the typed fee on that row and writeFee to save it to the database. Each
 * row keeps the client id in column 0 and the stored fee under kStored in column 1, so a refused
 * fee can be put back. A mouse click drops the fee being typed.
 */
#include "clientiforfait.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

// Kept apart from the text of column 1, which may hold a typed value that has not been saved.
constexpr int kStored = Qt::UserRole + 1;  // the fee as the database holds it

// A fee as the list shows it: decimal comma, no grouping, so the text reads back as typed.
QString feeText(const QVariant &fee) {
  if (fee.isNull() || !fee.isValid()) return {};
  QLocale italian(QLocale::Italian, QLocale::Italy);
  italian.setNumberOptions(QLocale::OmitGroupSeparator);
  // FloatingPointShortest gives the fewest digits that read back as the same double, so 12.5 shows
  // as "12,5".
  return italian.toString(fee.toDouble(), 'f', QLocale::FloatingPointShortest);
}

// The list hands its typed characters and its row-leaving keys to the window once it has moved
// its own selection; a click drops the value being typed.
class ListaForfait : public QTreeWidget {
 public:
  ListaForfait(Clienti_Forfait *window, QWidget *parent) : QTreeWidget(parent), window_(window) {}

 protected:
  void keyPressEvent(QKeyEvent *e) override {
    // The keypad's decimal key types '.' on some keyboard maps: it is the decimal comma here.
    const bool keypadPoint = e->text() == QLatin1String(".") && (e->modifiers() & Qt::KeypadModifier);
    const QString text = keypadPoint ? QStringLiteral(",") : e->text();
    // Characters typed with Ctrl, Alt or Meta never start or extend a fee.
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A fee begins with a digit or a decimal sign; once begun, every character typed is part of it
    // (the number reader judges it whole) and never the list's search by initial letter.
    const bool printable = text.size() == 1 && text[0].isPrint() && !text[0].isSpace() && !command;
    const bool starts = printable && (text[0].isDigit() || text[0] == QLatin1Char(',') || text[0] == QLatin1Char('.'));
    // Once a fee is under way, letters go to it too, so "12a" reaches writeFee and is refused
    // there instead of moving the selection by initial letter.
    if (starts || (printable && window_->typingFee())) {
      window_->carattere(text);
      return;
    }
    const int key = e->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter) {
      // These keys are handled before the list sees them, so the list never moves the selection on
      // Return itself.
      window_->tasto(key, currentRow());
      return;
    }
    const int before = currentRow();
    QTreeWidget::keyPressEvent(e);
    // Up and Down let the list move first and then pass the row held before. This lets tasto tell
    // whether the move happened: at the first row, Up leaves the row unchanged.
    if (key == Qt::Key_Up || key == Qt::Key_Down) window_->tasto(key, before);
  }

  void mousePressEvent(QMouseEvent *e) override {
    // The typed text is cleared before the click selects another row, so a half-typed fee is
    // dropped and never written.
    window_->ClearForfait();
    QTreeWidget::mousePressEvent(e);
  }

 private:
  int currentRow() const { return currentItem() ? indexOfTopLevelItem(currentItem()) : -1; }
  Clienti_Forfait *window_;
};

}  // namespace

Clienti_Forfait::Clienti_Forfait() {
  setObjectName(QStringLiteral("Clienti_Forfait"));
  setWindowTitle(QStringLiteral("Inserimento Forfait"));
  using Forms::Caption;
  Forms::make(this, {Contenitore, "Contenitore", Caption("Inserimento Forfait")});
  Forms::make(Contenitore, {SearchBox, "SearchBox", Caption("Gestione Clienti")});
  Forms::Grid(SearchBox, 1)
      .add({
          {Ragione_Soc, "Ragione_Soc", "Ragione Sociale:"},
          {PIva, "PIva", "Partita Iva:"},
      });
  Forms::Grid(SearchBox, 1).add({Search, "Search"}, Qt::AlignRight);
  Search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Search->setToolTip(QStringLiteral("Cerca"));

  Lista = new ListaForfait(this, Contenitore);
  Lista->setObjectName(QStringLiteral("Lista"));
  Lista->setColumnCount(2);
  Lista->setHeaderLabels({QStringLiteral("Cliente"), QStringLiteral("Forfait")});
  Lista->setRootIsDecorated(false);
  Lista->setSelectionMode(QAbstractItemView::SingleSelection);
  Lista->header()->setStretchLastSection(false);
  Lista->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  Lista->setColumnWidth(1, 100);

  Forms::make(Contenitore, {Frame1, "Frame1", Caption("Nuovo Forfait:")});
  Forms::Grid(Frame1, 1).add({Forfait, "Forfait"});

  auto *inner = new QVBoxLayout(Contenitore);
  inner->addWidget(SearchBox);
  inner->addWidget(Lista, 1);
  inner->addWidget(Frame1);
  auto *outer = new QVBoxLayout(this);
  outer->addWidget(Contenitore);

  connect(Search, &QPushButton::clicked, this, &Clienti_Forfait::cerca);
}

QString Clienti_Forfait::statement() {
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Clienti_Id,Ragione_Sociale as [Ragione Soc],"
                                                             "Forfait")),
                       DAL::sqlSelect, QStringLiteral("CLIENTI"));
}

void Clienti_Forfait::loadStep() {
  DAL::SetFormEditMode(this, 0);
  try {
    // Refresh_Lista reads the recordset to its end, so RsAux is left past its last row.
    RsAux = DAL::OpenRecordset(statement() + QStringLiteral(" WHERE TIPO_ANAGRAFICA='cliente'"));
    Refresh_Lista(RsAux);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Clienti_Forfait::activateStep() {
  ShowChildForm(this, false);
  Ragione_Soc->setFocus();
}

void Clienti_Forfait::Refresh_Lista(DAL::Recordset &rs) {
  // Lista->clear() deletes every item, so the remembered row is dropped before it can dangle. The
  // typed text is kept.
  typedOn_ = nullptr;
  Lista->clear();
  for (; !rs.Eof(); rs.MoveNext()) {
    auto *item = new QTreeWidgetItem(Lista);
    item->setText(0, DAL::NullToStr(rs.Fields(QStringLiteral("Ragione Soc")), DAL::vbString));
    item->setData(0, Qt::UserRole, rs.Fields(QStringLiteral("CLienti_Id")));
    const QVariant fee = rs.Fields(QStringLiteral("Forfait"));
    item->setData(1, kStored, fee);
    item->setText(1, feeText(fee));
  }
}

void Clienti_Forfait::cerca() {
  QString condition = QStringLiteral(" AND TIPO_ANAGRAFICA='Cliente'");
  if (!Ragione_Soc->text().isEmpty())
    condition += QStringLiteral(" AND RAGIONE_SOCIALE LIKE '%") + DAL::SqlEscape(Ragione_Soc->text()) +
                 QStringLiteral("%'");
  if (!PIva->text().isEmpty())
    condition +=
        QStringLiteral(" AND PARTITA_IVA LIKE '%") + DAL::SqlEscape(PIva->text()) + QStringLiteral("%'");
  try {
    DAL::Recordset rs = DAL::OpenRecordset(statement() + QStringLiteral(" WHERE (1=1)") + condition);
    Refresh_Lista(rs);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Clienti_Forfait::carattere(const QString &text) {
  // A second decimal comma is ignored; a point is not checked here.
  if (text == QLatin1String(",") && Forfait->text().contains(QLatin1Char(','))) return;
  // The first character fixes the row the fee belongs to, even if the selection moves before the
  // fee is written.
  if (Forfait->text().isEmpty()) typedOn_ = Lista->currentItem();
  Forfait->setText(Forfait->text() + text);
}

bool Clienti_Forfait::typingFee() const { return !Forfait->text().isEmpty(); }

void Clienti_Forfait::tasto(int key, int rowBefore) {
  QTreeWidgetItem *current = Lista->currentItem();
  const int row = current ? Lista->indexOfTopLevelItem(current) : -1;
  switch (key) {
    case Qt::Key_Backspace:
      // The guard keeps chopped from being asked for a character an empty box does not have.
      Forfait->setText(Forfait->text().chopped(Forfait->text().isEmpty() ? 0 : 1));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row < 0) return;
      // A fee refused stays on its row, to be typed again there.
      if (!Lista_SelChange(0)) return;
      // After a successful write the selection steps to the next row; on the last row it stays.
      if (row < Lista->topLevelItemCount() - 1) Lista->setCurrentItem(Lista->topLevelItem(row + 1));
      break;
    case Qt::Key_Up:
      // The offset counts from the row now current. If the list moved up by one, +1 points back to
      // the row just left: moving from row 4 to row 3 writes row 4. If no move happened, offset 0
      // writes the current row.
      if (rowBefore >= 0 && row >= 0) Lista_SelChange(row == rowBefore - 1 ? 1 : 0);
      break;
    case Qt::Key_Down:
      // The same for Down: offset -1 reaches back to the row just left.
      if (rowBefore >= 0 && row >= 0) Lista_SelChange(row == rowBefore + 1 ? -1 : 0);
      break;
    default: break;
  }
}

bool Clienti_Forfait::Lista_SelChange(int offset) {
  QTreeWidgetItem *current = Lista->currentItem();
  // With no current row, or an offset past either end, nothing is written and the result is
  // success.
  if (!current) return true;
  QTreeWidgetItem *item = Lista->topLevelItem(Lista->indexOfTopLevelItem(current) + offset);
  if (!item) return true;
  if (!Forfait->text().isEmpty()) {
    // The fee goes to the row it was typed on, wherever the selection stands now.
    if (typedOn_ && Lista->indexOfTopLevelItem(typedOn_) >= 0) item = typedOn_;
    // The fee goes into the cell and the box is cleared before the write. A refused fee therefore
    // does not stay in the box, and writeFee restores the cell to the stored value.
    item->setText(1, Forfait->text());
    ClearForfait();
  }
  // With nothing typed, this still writes the target row's shown fee to the database again.
  return writeFee(item);
}

void Clienti_Forfait::UpdateValue(int offset, int) {
  QTreeWidgetItem *current = Lista->currentItem();
  if (!current) return;
  // The cell's own text is written, never the typed fee in the box.
  if (QTreeWidgetItem *item = Lista->topLevelItem(Lista->indexOfTopLevelItem(current) + offset)) writeFee(item);
}

bool Clienti_Forfait::writeFee(QTreeWidgetItem *item) {
  const QString text = item->text(1);
  if (text.isEmpty()) return true;  // no fee yet, none typed
  double fee = 0;
  // If parseNumber refuses the text, the cell goes back to the stored fee, so "12,5x" shows "12,5"
  // again when 12.5 is stored.
  if (!DAL::parseNumber(text, fee)) {
    Ui::MsgBox(QStringLiteral("Forfait deve contenere valori numerici"), Ui::Buttons::Ok,
               Ui::applicationTitle(), Ui::Icon::None);
    item->setText(1, feeText(item->data(1, kStored)));
    return false;
  }
  const qint32 id = item->data(0, Qt::UserRole).toInt();
  // The 'g' form with 15 significant digits writes the number with a point, whatever the locale,
  // so 12.5 goes into the statement as 12.5.
  if (!DAL::ExecuteOnRecord(QStringLiteral("Update CLIENTI SET FORFAIT=") + QString::number(fee, 'g', 15) +
                            QStringLiteral(" WHERE CLIENTI_ID=") + QString::number(id))) {
    item->setText(1, feeText(item->data(1, kStored)));  // its box has been shown
    return false;
  }
  // The stored value changes only after the update succeeds, so a later refusal restores the last
  // saved fee.
  item->setData(1, kStored, fee);
  item->setText(1, feeText(fee));
  return true;
}

void Clienti_Forfait::ClearForfait() {
  Forfait->clear();
  typedOn_ = nullptr;
}
