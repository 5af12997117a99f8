#pragma once

#include <QColor>
#include <QDate>
#include <QGroupBox>
#include <QList>
#include <QRect>
#include <QVariant>
#include <functional>

class QLineEdit;

namespace DAL {
class Recordset;
}

// A month of coloured day cells: a header row of day numbers, then one row per item (an employee,
// a room) with its name and a cell per day coloured by the item's hours on that day. The grid is
// the frame itself; its window names it and sets its caption.
//
//   grid = new MonthGrid(QStringLiteral("Sale"), this);
//   grid->ClearTimeSheet();
//   grid->MakeTimeSheet(QDate(2024, 2, 1), rooms, [](qint32 room, const QDate &day) { ... });
//   connect(grid, &MonthGrid::cellClicked, this, ...);  // the cell's day and its row's key
//
// The frame draws the names, day numbers and cells itself: a month of a large office is hundreds
// of cells, and a widget each made opening the window slow. A day number and a cell act as push
// buttons: a click, or Space or Enter on the one the keyboard is on (arrows move it); assistive
// tools see each as a push button named by its number, or by its row's name and its number.
// Places are kept in twips as the layout was drawn (15 twips a pixel): the header row and the
// heading at top 360, row n at 360 + 350 * n; the names at left 120, 1215 x 255; day d at left
// 720 + 300 * d; day numbers and cells 255 x 255. twips() gives a place, rect() where it is drawn.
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

  // The heading stands above the names.
  explicit MonthGrid(const QString &heading, QWidget *parent = nullptr);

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
  // The year box's rule and its check on leaving: "Anno non valido", focus kept.
  static void controllaAnno(QLineEdit *anno);

  // Opens a day list by name: sets its properties, shows it and gives it the focus.
  static void apriLista(const QString &finestra, const QList<std::pair<const char *, QVariant>> &valori);

  // Forgets every row and day of earlier builds.
  void ClearTimeSheet();
  // Builds the month of firstDay in place of any earlier build, a row per item in order. Without
  // rows nothing is built, not even the day numbers. A failing hours call ends the build there
  // and reaches the caller.
  void MakeTimeSheet(const QDate &firstDay, const QList<Row> &rows, const Hours &hours);

  // What the grid shows, by row and day: row 0 is the header (the heading, the day numbers),
  // rows from 1 the items; day 0 is a row's name, days from 1 its cells.
  int days() const { return days_; }                                  // day numbers built
  int rows() const { return static_cast<int>(righe_.size()); }        // rows built
  bool has(int row, int day) const;                                   // built, so drawn
  QString text(int row, int day) const;   // a name as shown (shortened), a day's number
  QString toolTip(int row, int day) const;  // an item's whole name where it is shortened
  QColor colour(int row, int day) const;  // a cell's; invalid for anything else
  QDate date(int day) const;              // the day of a column
  qint32 key(int row) const;              // the item of a row
  QRect twips(int row, int day) const;    // the place as drawn, in twips
  QRect rect(int row, int day) const;     // where it is now, in the grid's pixels; null if absent
  // A left click on a day number or a cell, pressed and released at its middle.
  void click(int row, int day);

 signals:
  void cellClicked(const QDate &day, qint32 key);
  void dayClicked(const QDate &day);

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  struct Riga {
    qint32 key = 0;
    QString name;
    QString shown;            // the name shortened to its place
    int width = 0;            // the whole name's width in pixels, measured once
    QList<QRgb> colours;      // per day from 1
  };
  struct Posto {
    int row = -1, day = -1;
    bool valid() const { return row >= 0; }
    bool operator==(const Posto &) const = default;
  };
  Posto at(const QPoint &pos) const;        // the day number or cell there
  bool clickable(const Posto &p) const { return p.valid() && p.day >= 1 && has(p.row, p.day); }
  void activate(const Posto &p);
  void annunciaFuoco();  // tells assistive tools where the keyboard is
  void adatta();
  void disponi();  // gives the row names the room they need where the frame has it

  QString heading_;
  QList<Riga> righe_;
  QDate primo_;   // the first day of the month built
  int days_ = 0;
  int spazio_ = -1;    // pixels added to the row names' place; -1 until they are shortened
  Posto premuto_;      // pressed by the mouse
  bool dentro_ = false;  // the mouse is still over the pressed one
  Posto corrente_{0, 1};  // where the keyboard is
};
