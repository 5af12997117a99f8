#pragma once

#include <QColor>
#include <QDate>
#include <QGroupBox>
#include <QList>
#include <QRect>
#include <QVariant>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace DAL {
class Recordset;
}

// A month of coloured day cells: a header row of day buttons, then one row per item (an employee,
// a room) with a label and a cell per day coloured by the item's hours on that day. The grid is
// the frame itself; its window names it and sets its caption.
//
//   grid = new MonthGrid(QStringLiteral("lblSale"), QStringLiteral("Sale"), this);
//   grid->ClearTimeSheet();
//   grid->MakeTimeSheet(QDate(2024, 2, 1), rooms, [](qint32 room, const QDate &day) { ... });
//   connect(grid, &MonthGrid::cellClicked, this, ...);  // the cell's day and its row's key
//
// Places are kept in twips as the layout was drawn (15 twips a pixel): the header row and the
// row-label template at top 360, row n at 360 + 350 * n; the labels at left 120, 1215 x 255;
// day d at left 720 + 300 * d; day buttons and cells 255 x 255. Each control's place in twips
// is its dynamic property "twips" (a QRect), read with twips().
class MonthGrid : public QGroupBox {
  Q_OBJECT
 public:
  static constexpr int kTwipsPerPixel = 15;

  struct Row {
    qint32 key = 0;
    QString name;
  };
  // The hours of a row's item on a day; may throw the data layer's errors.
  using Hours = std::function<double(qint32 key, const QDate &day)>;

  // rowLabelName names the row labels (the template, element 0, shows `heading`); the day
  // buttons are "btnLbl" and the cells "Rettangolo", each with its element number in "Index".
  MonthGrid(const QString &rowLabelName, const QString &heading, QWidget *parent = nullptr);

  // The colour of a day's total: grey at 0 or less, yellow below 4, light red below 8, green.
  static QColor colore(double ore);
  // The days of that month in the current calendar year.
  static int GiorniMese(int mese);
  // The total, in decimal hours, of field 0 of the rows whose DATA is that day.
  static double SumHourInDay(DAL::Recordset &rs, const QDate &day);
  // The hours of every row and day read by one statement (fields: the row's key, the hours, DATA;
  // in the order they are summed), for MakeTimeSheet: a statement per cell is hundreds of them.
  // A row whose key is null counts for key 0. Throws the data layer's errors.
  static Hours oreLette(const QString &sql);
  // The frame "Legenda" with the four colours, named Frame1.
  static QGroupBox *legenda(QWidget *parent);
  // The twelve month names, January first, each with its number as item data.
  static void riempiMesi(QComboBox *mese);
  // The year box's rule and its check on leaving: "Anno non valido", focus kept.
  static void controllaAnno(QLineEdit *anno);

  // Opens a day list by name: sets its properties, shows it and gives it the focus.
  static void apriLista(const QString &finestra, const QList<std::pair<const char *, QVariant>> &valori);

  // Removes every cell and day button of earlier builds; the templates and row labels stay.
  void ClearTimeSheet();
  // Builds the month of firstDay, a row per item in order. Without rows nothing is built, not
  // even the day buttons. A failing hours call ends the build there and reaches the caller.
  void MakeTimeSheet(const QDate &firstDay, const QList<Row> &rows, const Hours &hours);

  // Element 0 is the template of each array. Null when absent.
  QLabel *rowLabel(int row) const;
  QPushButton *dayButton(int day) const;
  QPushButton *cell(int row, int day) const;
  int days() const { return static_cast<int>(dayButtons_.size()) - 1; }  // day buttons built
  int rows() const { return rows_; }                                     // rows built
  static QRect twips(const QWidget *control);
  static QColor coloreDi(const QPushButton *cell);

 signals:
  void cellClicked(const QDate &day, qint32 key);
  void dayClicked(const QDate &day);

 private:
  // A template stays hidden; the others show with the grid.
  QPushButton *nuovoTasto(const QString &name, int index, const QRect &twips, bool nascosto = true);
  void place(QWidget *control, const QRect &twips);
  void adatta();
  void disponi();  // gives the row names the room they need where the frame has it

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:

  QString rowLabelName_;
  QList<QLabel *> labels_;               // [0] the template
  QList<QPushButton *> dayButtons_;      // [0] the template
  QList<QList<QPushButton *>> cells_;    // per row from 1, per day from 1
  QPushButton *cellTemplate_ = nullptr;  // Rettangolo(0)
  int rows_ = 0;
  int spazio_ = 0;  // pixels added to the row names' place
};
