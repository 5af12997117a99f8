/*
 * Opens report data through the data layer. openCommand sends a text that ShapeCommand::parse
 * accepts to openMasterDetail, which opens the master recordset, then the child, and pairs them by
 * their key columns in ReportData. Any other text becomes a single recordset.
 */
#include "datacommand.h"

#include "dal/dal.h"

namespace Report {

ReportData openMasterDetail(const QString &masterSql, const QString &childSql, const QString &masterKey,
                            const QString &childKey) {
  const DAL::Recordset master = DAL::OpenRecordset(masterSql);
  const DAL::Recordset child = DAL::OpenRecordset(childSql);
  return ReportData(master, child, masterKey, childKey);
}

ReportData openCommand(const QString &commandText) {
  if (const auto shape = ShapeCommand::parse(commandText))
    return openMasterDetail(shape->masterSql, shape->childSql, shape->masterKey, shape->childKey);
  return ReportData(DAL::OpenRecordset(commandText));
}

}  // namespace Report
