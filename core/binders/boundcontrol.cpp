/*
 * Default literal for a bound control: NULL when its value is null, else SqlValue of that value.
 */
#include "boundcontrol.h"

#include "dal/literals.h"

QString BoundControl::boundLiteral() const {
  const QVariant value = boundValue();
  return value.isNull() ? QStringLiteral("NULL") : DAL::SqlValue(value);
}
