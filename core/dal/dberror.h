#pragma once

#include <QString>
#include <stdexcept>

namespace DAL {

// An engine failure: number and description as the engine reports them, plus the statement.
struct DbError : std::runtime_error {
  DbError(int number, QString description, QString statement = {})
      : std::runtime_error(description.toStdString()),
        number(number),
        description(std::move(description)),
        statement(std::move(statement)) {}
  int number;
  QString description;
  QString statement;
};

}  // namespace DAL
