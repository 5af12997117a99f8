#pragma once

#include <QList>
#include <QString>

namespace DAL {
class Connection;
}

// The office database's definition as the program carries it: the schema and seed scripts, and
// the indexes the schema declares, which an office file made before one of them was added gets
// when the program opens it.
namespace Schema {

QString schemaSql();  // every table and index of the office database
QString seedSql();    // value lists, settings and the office row

struct Index {
  QString name;
  QString table;
  QString sql;  // CREATE INDEX IF NOT EXISTS ...
};
QList<Index> schemaIndexes();

// Creates the schema's indexes the file lacks (on tables it has), in one transaction of their
// own or within the caller's. An index changes no table and no result: nothing else is touched.
// On a server (whose indexes the init tool makes) the same step brings the program's functions
// to this version's and adds the change announcements an office made before them lacks. Returns how many objects were created; throws DAL::DbError
// when one cannot be (nothing is kept then).
int addMissingIndexes(DAL::Connection &db);

// What a server office announces to the desks listening (schema/pg/announce.sql): run after its
// tables are made; it may run again.
QString serverAnnouncementsSql();

// The program's functions on a server (schema/pg/functions.sql), stamped with their version: run
// before the tables are made, and again by a desk that opens an office whose functions are of
// another version of the program.
QString serverFunctionsSql();

}  // namespace Schema
