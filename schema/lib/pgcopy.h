#pragma once

#include <QList>
#include <QString>

// An office file put on a PostgreSQL server: every table with its keys, in one transaction that
// is kept only when the server's rows match the file's (row counts, per-column sums of numbers
// and yes/no, checksums of texts, dates and times).
//   const auto done = Schema::copyOfficeToServer(folder + "/Vazazuru_Ravarad.mdb", "service=studio");
namespace Schema {

struct CopyDifference {
  QString table;
  QString column;  // empty: the row count
  QString file, server;
};

struct CopyResult {
  int tables = 0;
  qint64 rows = 0;
};

// The office file of a working folder, or the file itself when given one.
QString officeFilePath(const QString &folderOrFile);

// Copies the file into an empty server database: schema, rows, key sequences past the largest
// key the file ever handed out. Throws DAL::DbError (in Italian) and leaves the database as it
// found it when the database is not empty, the file holds a table or column the office's schema
// lacks, a value does not fit its column, or the copy differs from the file.
CopyResult copyOfficeToServer(const QString &file, const QString &conninfo);

// What differs between the file and the office on the server (nothing, after a good copy).
QList<CopyDifference> compareOfficeCopy(const QString &file, const QString &conninfo);

}  // namespace Schema
