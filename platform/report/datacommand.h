#pragma once

#include <QString>

#include "reportdata.h"

namespace Report {

// Runs a report's command text through the data layer: a SHAPE text as its two statements
// (master first, then child), any other text as one statement. Throws DAL::DbError.
ReportData openCommand(const QString &commandText);
ReportData openMasterDetail(const QString &masterSql, const QString &childSql, const QString &masterKey,
                            const QString &childKey);

// Base of the report data command objects (dteAttivita, dteBilancio, ...). A subclass holds the
// filter as public members, composes the command text in its own filter operation (named as
// its report expects: ApplyFilter, AppliFilter, FixDetail) and stores it with setCommandText;
// the report then binds to open(). For example:
//
//   class dteAttivita : public Report::DataCommand {
//   public:
//     QString Data_Ini, Data_Fine, Stato, query;
//     qint32 Cliente = 0;
//     void ApplyFilter() {
//       query = "SELECT ... WHERE (1=1)";
//       if (!Data_Ini.isEmpty()) query += " AND DATA_PIANIFICATA>=" + Data_Ini;
//       ...
//       setCommandText(query);
//     }
//   };
class DataCommand {
 public:
  virtual ~DataCommand() = default;
  const QString &commandText() const { return commandText_; }
  void setCommandText(const QString &text) { commandText_ = text; }
  void setCommand(const ShapeCommand &shape) { commandText_ = shape.text(); }
  // Runs the current command text (see openCommand).
  ReportData open() const { return openCommand(commandText_); }

 private:
  QString commandText_;
};

}  // namespace Report
