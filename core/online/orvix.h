#pragma once

#include <QWidget>

class QLabel;

// "Orvix": the maker, the version and the revision of the program.
class orvix : public QWidget {
  Q_OBJECT
 public:
  explicit orvix(QWidget *parent = nullptr);
  void mostra();  // shows the window and brings it forward

  static constexpr int kRevisione = 1;
};
