/*
 * Hashes and checks operator passwords with libsodium; both hash and verify call ensureInit first
 * and work on the UTF-8 bytes of the normalized text.
 */
#include "password.h"

#include <sodium.h>

#include <stdexcept>

namespace Password {
namespace {
void ensureInit() {
  // The static runs sodium_init once per process; a failed start is kept, so every later call
  // throws.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium non inizializzabile");
}
}  // namespace

QString normalized(const QString &typed) { return typed.trimmed().toUpper(); }

QString hash(const QString &typed) {
  ensureInit();
  const QByteArray pw = normalized(typed).toUtf8();
  char out[crypto_pwhash_STRBYTES];
  // Interactive limits: a login must stay quick on an office PC.
  if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("memoria insufficiente per il calcolo della password");
  // The hash text libsodium writes is NUL-terminated, and its length is below
  // crypto_pwhash_STRBYTES.
  return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &typed) {
  ensureInit();
  // An empty stored hash never matches, and libsodium is not asked.
  if (storedHash.isEmpty()) return false;
  const QByteArray h = storedHash.toLatin1();
  const QByteArray pw = normalized(typed).toUtf8();
  return crypto_pwhash_str_verify(h.constData(), pw.constData(),
                                  static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace Password
