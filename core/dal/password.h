#pragma once

#include <QString>

// Operator passwords are compared trimmed and without regard to letter case, and only
// their Argon2id hash is ever stored.
namespace Password {

QString normalized(const QString &typed);  // trimmed, upper case
QString hash(const QString &typed);        // hash of normalized(typed); throws on failure
bool verify(const QString &storedHash, const QString &typed);

}  // namespace Password
