#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

#include "dal/recordset.h"

namespace Report {

// The rows a report prints: a flat result (one detail per row), or a master/detail pair where
// each master row prints a group (header, its children as details, footer). Children relate to
// their master by one column on each side: names without regard to letter case, values
// compared as text without regard to letter case (5, '5' and 5.0 relate; Null relates to
// nothing). Masters and children keep the order the database gave them; children that relate
// to no master are not printed. The rows are shared, so copies are cheap.
class ReportData {
 public:
  ReportData();  // no rows at all
  explicit ReportData(const DAL::Recordset &rows);
  // Throws ReportError when a key column is missing.
  ReportData(const DAL::Recordset &master, const DAL::Recordset &child, const QString &masterKey,
             const QString &childKey);

  bool isMasterDetail() const;

  // Detail rows: every row of a flat result, or every child row.
  int rowCount() const;
  DAL::RowRef row(int i) const;
  int column(const QString &name) const;  // -1 when absent; "T.COL" also finds "COL"
  QStringList columns() const;

  // Groups (master/detail only; none for a flat result).
  int groupCount() const;
  DAL::RowRef masterRow(int group) const;
  const QVector<int> &groupRows(int group) const;  // indexes of its detail rows, in order
  int masterColumn(const QString &name) const;
  QStringList masterColumns() const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> d;
};

// The master/detail command text of the data-shaping style,
//   SHAPE {master} AS Clienti APPEND ({child} AS Fatture RELATE 'CLIENTI_ID' TO 'CLIENTE') AS
//   Fatture
// kept for display and for the command objects that compose it; it is run as two statements.
struct ShapeCommand {
  QString masterSql;
  QString masterName;
  QString childSql;
  QString childName;
  QString masterKey;  // the column of the master ...
  QString childKey;   // ... related to this column of the child
  QString chapterName;

  QString text() const;
  // Reads a SHAPE text (keywords in any case, relate columns quoted or not, a trailing ';' in
  // a statement ignored). Empty when the text is not a SHAPE command.
  static std::optional<ShapeCommand> parse(const QString &text);
};

}  // namespace Report
